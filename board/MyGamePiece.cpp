/*
 * Runs one piece on the board, from being bound to a cell, through sliding, losing damage stages
 * and showing hints, to its own removal. Pointer events are passed to the grid, which decides what
 * they mean; the piece keeps its own cell, colour and level controller. SubmitProperties must bind
 * the grid before a colour is drawn, because the draw goes through the level controller. Slides
 * and clearing are routines spread over frames, while the board data changes at their start. Hints
 * and clearing share one animator, and Update watches it only while a hint is playing.
 */
#include "board/MyGamePiece.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board/LevelManager.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

namespace game {

namespace {
// The board keeps its level controller from its wake-up on; a board not awake yet is asked.
LevelManager* LevelManagerOf(MyGrid& g) {
    LevelManager* lm = g.levelManager();
    return lm ? lm : g.GetComponent<LevelManager>();
}
}  // namespace

// Besides the template values this carries over live state: the cell, the board, the animator and
// the hint cycle being watched. Awake looks the animator up again and rebuilds myFamilyColors.
MyGamePiece& MyGamePiece::operator=(const MyGamePiece& other) {
    if (this == &other) return *this;
    Component::operator=(other);
    color = other.color;
    engine::AssignIfChanged(NormalSprites, other.NormalSprites);
    engine::AssignIfChanged(ClearAnimation, other.ClearAnimation);
    engine::AssignIfChanged(HelpAnimation, other.HelpAnimation);
    engine::AssignIfChanged(HelpAnimationRight, other.HelpAnimationRight);
    engine::AssignIfChanged(HelpAnimationLeft, other.HelpAnimationLeft);
    engine::AssignIfChanged(HelpAnimationTop, other.HelpAnimationTop);
    engine::AssignIfChanged(HelpAnimationBottom, other.HelpAnimationBottom);
    StopAfterEnd = other.StopAfterEnd;
    engine::AssignIfChanged(steps, other.steps);
    engine::AssignIfChanged(stepAudio, other.stepAudio);
    currentStep = other.currentStep;
    clearByMatch = other.clearByMatch;
    clearByResetBoard = other.clearByResetBoard;
    moveByFillBoard = other.moveByFillBoard;
    // Most pieces have no family: two empty lists are left alone.
    if (!myFamily.empty() || !other.myFamily.empty()) myFamily = other.myFamily;
    engine::AssignIfChanged(myFamilyColors, other.myFamilyColors);
    x = other.x;
    y = other.y;
    type = other.type;
    grid = other.grid;
    levelManager = other.levelManager;
    boardBuild = other.boardBuild;
    animator_ = other.animator_;
    hintPlayed_ = other.hintPlayed_;
    engine::AssignIfChanged(watchedState_, other.watchedState_);
    watchedCycle_ = other.watchedCycle_;
    return *this;
}
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(MyGamePiece) == 544, "a member was added or removed: assign it in operator= too");
#endif

void MyGamePiece::Awake() {
    // Rebuilt from myFamily, so colours filled in beforehand are dropped. Null members are
    // skipped, so an index here need not match the same index in myFamily.
    myFamilyColors.clear();
    for (const auto& member : myFamily)
        if (const MyGamePiece* m = member.get()) myFamilyColors.push_back(m->color);
    // Damage counts down from the last entry: three steps start at 2. With no steps, currentStep
    // keeps its value.
    if (!steps.empty()) currentStep = static_cast<int>(steps.size()) - 1;
    animator_ = GetComponent<engine::Animator>();
}

void MyGamePiece::Start() {
    // A piece bound to its cell has its board's level controller already: kept, not taken again.
    if (MyGrid* g = grid.get())
        if (LevelManager* lm = LevelManagerOf(*g); levelManager.get() != lm) levelManager = lm;
}

void MyGamePiece::OnDestroy() {
    if (MyGrid* g = grid.get()) g->CountDestroyedPiece(*this);
}

// --- Pointer ---------------------------------------------------------------------------------

void MyGamePiece::OnPointerUp() {
    if (MyGrid* g = grid.get()) g->ReleasePiece(this);
}

void MyGamePiece::OnPointerDown() {
    if (MyGrid* g = grid.get()) g->PressPiece(this);
}

void MyGamePiece::OnPointerEnter() {
    MyGrid* g = grid.get();
    if (!g) return;
    g->enteredPiece = this;
    // With a press under way, reaching a piece already ends it, so a drag acts without waiting for
    // the pointer to be lifted.
    if (g->pressedPiece) g->ReleasePiece(this);
}

// --- Colour and look -------------------------------------------------------------------------

void MyGamePiece::SubmitProperties(int _x, int _y, MyGrid* _grid, MyGrid::PieceType _type) {
    grid = _grid;
    if (_grid) boardBuild = _grid->build();
    x = _x;
    y = _y;
    type = _type;
    // Must be set before RandomExcept below, which hands it to the draw.
    levelManager = _grid ? LevelManagerOf(*_grid) : nullptr;
    if (type == MyGrid::PieceType::Normal) {
        color = RandomExcept();
        ShowColour();
    }
}

void MyGamePiece::SetColor2(int color2) {
    if (MyGrid* g = grid.get()) levelManager = LevelManagerOf(*g);
    // The draw excludes the colour still held in the member, so it has to come before the
    // assignment.
    if (color2 == -1) color2 = RandomExcept();
    color = color2;
    ShowColour();
}

int MyGamePiece::RandomExcept() {
    return MyGrid::RandomColourExcept(engine().random, levelManager.get(), color);
}

void MyGamePiece::ShowColour() const {
    if (color >= 0 && static_cast<std::size_t>(color) < NormalSprites.size())
        ShowSprite(NormalSprites[static_cast<std::size_t>(color)]);
}

engine::SpriteRenderer* MyGamePiece::MainSprite() const {
    engine::GameObject* first = gameObject().GetChild(0);
    return first ? first->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void MyGamePiece::ShowSprite(const std::string& sprite) const {
    if (engine::SpriteRenderer* r = MainSprite()) r->sprite = sprite;
}

// --- Moving and clearing ---------------------------------------------------------------------

void MyGamePiece::Move(int newX, int newY, float time) {
    if (engine().settings().instantMotion) {
        // Nothing but the picture follows the slide, so it ends where it is going at once.
        x = newX;
        y = newY;
        if (MyGrid* g = grid.get()) transform().SetPosition(glm::vec3(g->GetWorldPosition(newX, newY), 0.0f));
        return;
    }
    StartRoutine(MoveRoutine(newX, newY, time));
}

engine::Routine MyGamePiece::MoveRoutine(int newX, int newY, float time) {
    // The new cell is taken before the first wait, so code asking for X() and Y() during the slide
    // gets the destination, not the place on screen.
    x = newX;
    y = newY;
    const glm::vec3 start = transform().position();
    // Without a grid the end equals the start: the routine still runs its time, but the piece
    // stays put.
    glm::vec3 end = start;
    if (MyGrid* g = grid.get()) end = glm::vec3(g->GetWorldPosition(newX, newY), 0.0f);
    float t = 0;
    // With time 0.1 and frames of 0.04, t is 0, 0.04, 0.08 and k is 0, 0.4, 0.8; at 0.12 the loop
    // ends. A time of 0 gives k = 1 at once and avoids the division.
    while (t <= time) {
        const float k = time > 0 ? std::clamp(t / time, 0.0f, 1.0f) : 1.0f;
        transform().SetPosition(start + (end - start) * k);
        co_await engine::NextFrame{};
        t += engine().time.deltaTime;
    }
    // The last step in the loop usually falls short of the target, so the exact position is set
    // here.
    transform().SetPosition(end);
}

void MyGamePiece::Clear(bool /*isNessesory*/) {
    MyGrid* g = grid.get();
    // Starts only if the board holds something at this cell. The coordinates are passed by value,
    // so the routine keeps this cell even if x and y change later.
    if (g && g->Pieces(x, y)) StartRoutine(ClearPiece(x, y));
}

engine::Routine MyGamePiece::ClearPiece(int _x, int _y) {
    if (MyGrid* g = grid.get()) {
        g->PlayOnce(stepAudio);
        // The cell is refilled before the wait, so the board need not wait for the animation; this
        // object lives on only to play it.
        g->SpawnNewPiece(_x, _y, MyGrid::PieceType::Empty);
    }
    const float length = PlayClearAnimation();
    // A length of 0 means nothing to play, and the object is destroyed without waiting.
    if (length > 0) co_await engine::WaitForSeconds(length);
    engine().Destroy(gameObject());
}

// Unlike ClearPiece, leaves the cell untouched and plays no sound; whoever starts it answers for
// what the cell holds.
engine::Routine MyGamePiece::ClearPieceWithoutSpawnEmpty() {
    const float length = PlayClearAnimation();
    if (length > 0) co_await engine::WaitForSeconds(length);
    engine().Destroy(gameObject());
}

float MyGamePiece::PlayClearAnimation() {
    engine::Animator* a = animator();
    if (!a || ClearAnimation.empty()) return 0;
    // The name is looked up once: enabling the animator leaves its controller as it is.
    const int state = a->StateIndex(ClearAnimation);
    if (state < 0) return 0;
    // A hint may have switched the controller off; the piece still plays its way out.
    a->SetEnabled(true);
    a->PlayState(state);
    // Asked for after PlayState, since it is the length of the current state.
    return a->currentStateLength();
}

void MyGamePiece::DecreaseStep() {
    // With three steps, currentStep goes 2, 1, 0 and shows steps[1], then steps[0]. Below 0 the
    // last sprite stays and the sound still plays; removing the piece is not done here.
    currentStep -= 1;
    if (currentStep >= 0 && static_cast<std::size_t>(currentStep) < steps.size())
        ShowSprite(steps[static_cast<std::size_t>(currentStep)]);
    if (MyGrid* g = grid.get()) g->PlayOnce(stepAudio);
}

// --- Hints -------------------------------------------------------------------------------

engine::Animator* MyGamePiece::animator() const {
    return animator_.get();
}

const std::string& MyGamePiece::HelpClip(int kind) const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    switch (kind) {
        case 0:
            return HelpAnimation;
        case 1:
            return HelpAnimationRight;
        case 2:
            return HelpAnimationLeft;
        case 3:
            // 3 is bottom and 4 is top, the reverse of the order in which the members are
            // declared.
            return HelpAnimationBottom;
        case 4:
            return HelpAnimationTop;
        default:
            return none;
    }
}

void MyGamePiece::ShowBackgroundForHelp(int Kind) {
    MyGrid* g = grid.get();
    if (!g || !g->Pieces(x, y)) return;
    // Lets the hint loop: until the flag is set again, the end of a cycle does not switch the
    // animator off.
    StopAfterEnd = false;
    g->HintAnimationStarted();
    engine::Animator* a = animator();
    if (a) a->SetEnabled(true);
    const std::string& clip = HelpClip(Kind);
    if (a && !clip.empty()) {
        a->Play(clip);
        hintPlayed_ = true;
        // Update turns itself off when no hint is playing, so each hint has to ask for it again.
        SetUpdateWanted(true);
    }
    g->isHelpShowing = true;
}

void MyGamePiece::StopPlayingAfterStateEnding() {
    if (!StopAfterEnd) return;
    if (engine::Animator* a = animator()) a->SetEnabled(false);
}

void MyGamePiece::Update() {
    // The hint clips end each cycle with StopPlayingAfterStateEnding; the controller has no
    // events of its own, so the cycle is watched here, from the moment a hint is played.
    if (!hintPlayed_) {
        SetUpdateWanted(false);  // until a hint plays
        return;
    }
    engine::Animator* a = animator();
    if (!a || !a->enabled()) {
        watchedState_.clear();
        hintPlayed_ = false;
        return;
    }
    const std::string& state = a->currentStateName();
    bool hint = false;
    // Matches any of the five clips, not just the one last played. Unset clips are skipped.
    for (int kind = 0; kind <= 4 && !hint; ++kind) hint = !HelpClip(kind).empty() && HelpClip(kind) == state;
    if (!hint) {
        watchedState_.clear();
        // Another state has taken over, such as the clear animation, so the watch ends and the
        // animator is left running.
        hintPlayed_ = false;
        return;
    }
    // The whole part counts finished cycles: 0.9 gives 0 and 1.1 gives 1.
    const auto cycle = static_cast<long long>(std::floor(a->normalizedTime()));
    // The first sight of a clip only records where it stands, so cycles finished earlier don't
    // count as an end.
    if (state != watchedState_) {
        watchedState_ = state;
        watchedCycle_ = cycle;
        return;
    }
    // Going from 0 to 1 reports an end. A restarted clip falls back to a lower count, which
    // reports nothing and becomes the new base.
    if (cycle > watchedCycle_) StopPlayingAfterStateEnding();
    watchedCycle_ = cycle;
}

}  // namespace game
