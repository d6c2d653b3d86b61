/*
 * Runs the pre-level window from opening to either play or close. The opening call checks that the
 * level exists and activates the window; OnEnable then fills it from the level file and the prefs
 * and resets the booster choices. UseBooster only records a choice in the prefs. GoMatch3 and
 * ReturnFrom each start a timed routine, one loading the level scene and the other handing the
 * page back, and the flags GoingToMatch3 and returning keep the two from running together.
 */
#include "board/IntroToMatch3Window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelFile.h"
#include "board/LevelProperties.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "story/PanZoom.h"
#include "story/SFXManager.h"
#include "story/WindowManager.h"

namespace game {

namespace {

// An unset reference is skipped, so a window with some objects left out still works.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->SetActive(active);
}

void PlayState(const engine::Ref<engine::Animator>& animator, const char* state) {
    if (engine::Animator* a = animator.get()) a->Play(state);
}

// A goal kind names its picture by index; a kind the list does not have leaves the picture
// as it is rather than failing the rest of the window.
void ShowGoalPicture(const engine::Ref<engine::Image>& image, const std::vector<std::string>& pictures,
                     std::string_view kindField) {
    engine::Image* target = image.get();
    const std::optional<int> kind = LevelFile::ParseInt(kindField);
    if (!target || !kind || *kind < 0 || static_cast<std::size_t>(*kind) >= pictures.size()) return;
    target->sprite = pictures[static_cast<std::size_t>(*kind)];
}

// Maps 0 to 255 onto 0 to 1, clamping first: 51 gives 0.2 and 300 gives 1.
float ColorPart(int byte) {
    return static_cast<float>(std::clamp(byte, 0, 255)) / 255.0f;
}

}  // namespace

void IntroToMatch3Window::CheckLevelNumberAndShowIntroWindow() {
    const int next = engine().prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
    // The last level itself still opens: with lastLevelNumber 50, level 50 shows the window and 51
    // shows noLevel.
    if (next > lastLevelNumber) {
        SetActive(noLevel, true);
        return;
    }
    // The root first, so the window is filled once, when both are shown.
    SetActive(introUI, true);
    gameObject().SetActive(true);
    // The camera and generalUI stay off until CloseIntro turns them on again, so a new way of
    // closing the window has to restore both.
    if (PanZoom* cam = mainCamera.get()) cam->SetEnabled(false);
    SFXManager::PlaySFX(engine(), CurtainSound);
    SetActive(generalUI, false);
    SetActive(notEnoughStars, false);
    SetActive(taskWindow, false);
}

void IntroToMatch3Window::OnEnable() {
    engine::Prefs& prefs = engine().prefs;
    const int next = prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
    if (engine::Text* t = LevelNumber.get()) t->text = std::to_string(next);
    LoadLevelProperties(next);
    if (EventManager* events = eventManager.get()) events->RunEvent(next);
    // The saved choices are cleared along with the marks, which ShowBoosters draws as not chosen
    // without reading the prefs.
    for (int k = 1; k <= 3; ++k) prefs.SetInt(PrefKeys::UsePreGameBooster(k), 0);
    ShowBoosters();
}

void IntroToMatch3Window::LoadLevelProperties(int LevelNumber) {
    if (!textFile) return;
    const std::string& text = textFile->text;
    const std::string number = std::to_string(LevelNumber);
    bool found = false;
    for (std::string_view line : LevelFile::SplitLines(text)) {
        const std::vector<std::string_view> fields = LevelFile::SplitFields(line);
        // The number is compared as text, so a line starting with "012" or " 12" is not level 12.
        if (fields.empty() || fields[0] != number) continue;
        found = true;
        // A short line shows what it has.
        auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view{}; };
        // Only the exact text "True" means two goals; a missing or differently written field means
        // one.
        TwoGoals = field(2) == "True";
        if (!TwoGoals)
            if (engine::Image* goal2 = Goal2Sprite.get()) {
                // The one goal left takes the middle of the two places, not the first of them.
                if (engine::Image* goal1 = Goal1Sprite.get();
                    goal1 && goal1->gameObject().parent() == goal2->gameObject().parent()) {
                    // Local positions can be averaged only under a common parent, hence the check
                    // above: places at x = -100 and x = 100 put the single goal at 0.
                    auto& at = goal1->gameObject().transform.localPosition;
                    at.x = (at.x + goal2->gameObject().transform.localPosition.x) / 2.0f;
                }
                engine().Destroy(goal2->gameObject());
            }
        ShowGoalPicture(Goal1Sprite, GoalsTypes, field(3));
        if (engine::Text* t = Goal1Counter.get(); t && fields.size() > 4) t->text = std::string(field(4));
        ShowGoalPicture(Goal2Sprite, GoalsTypes, field(5));
        if (engine::Text* t = Goal2Counter.get(); t && fields.size() > 6) t->text = std::string(field(6));
    }
    // Without a line for the level, or without looks to choose from, the window keeps the look it
    // has.
    if (!found || difficultyLevels.empty()) return;

    // The difficulty sits after the variable-length lists; the board's reader knows where.
    LevelProperties level;
    LevelFile::Read(text, LevelNumber, level);
    const int d = level.difficulty;
    // A difficulty with no entry in the list also leaves the look unchanged.
    if (d < 0 || static_cast<std::size_t>(d) >= difficultyLevels.size()) return;
    const DifficultyLevels& look = difficultyLevels[static_cast<std::size_t>(d)];
    if (engine::Image* w = window.get()) w->sprite = look.IntroWindow;
    if (engine::Image* b = closeButton.get()) b->sprite = look.CloseButton;
    if (engine::Text* t = levelNumber.get())
        t->color = engine::Color(ColorPart(look.ColorR), ColorPart(look.ColorG), ColorPart(look.ColorB), 1.0f);
}

// Any type other than 1 and 2 gives the third button, so callers must keep to 1 to 3, as the loop
// in ShowBoosters and the check in UseBooster do.
engine::Ref<engine::GameObject>& IntroToMatch3Window::BoosterButton(int type) {
    return type == 1 ? booster1 : type == 2 ? booster2 : booster3;
}

engine::Ref<engine::Text>& IntroToMatch3Window::BoosterCount(int type) {
    return type == 1 ? booster1Count : type == 2 ? booster2Count : booster3Count;
}

void IntroToMatch3Window::ShowChoice(int type, bool chosen) {
    engine::GameObject* button = BoosterButton(type).get();
    if (!button) return;
    if (engine::GameObject* badge = button->GetChild(0)) badge->SetActive(!chosen);
    if (engine::GameObject* mark = button->GetChild(1)) mark->SetActive(chosen);
}

void IntroToMatch3Window::ShowBoosters() {
    if (!enableBoosters) return;
    engine::Prefs& prefs = engine().prefs;
    for (int k = 1; k <= 3; ++k) {
        const int stock = prefs.GetInt(PrefKeys::PreGameBooster(k), 0);
        // A kind with no stock has its button hidden, so it cannot be chosen there.
        if (stock > 0) {
            SetActive(BoosterButton(k), true);
            if (engine::Text* t = BoosterCount(k).get()) t->text = std::to_string(stock);
            ShowChoice(k, false);
        } else {
            SetActive(BoosterButton(k), false);
        }
    }
}

void IntroToMatch3Window::UseBooster(int type) {
    if (type < 1 || type > 3) return;
    engine::Prefs& prefs = engine().prefs;
    const std::string key = PrefKeys::UsePreGameBooster(type);
    // The stock is spent when the level starts, not here.
    const bool chosen = prefs.GetInt(key, 0) == 0;
    // The pref itself is the switch: a first press stores 1 and a second press stores 0 again.
    prefs.SetInt(key, chosen ? 1 : 0);
    ShowChoice(type, chosen);
}

void IntroToMatch3Window::GoMatch3() {
    // Closing hides the window and would end the load half-way, leaving play blocked.
    if (returning) return;
    // Starting needs a life but spends none: losing or leaving the level does.
    if (engine().prefs.GetInt(PrefKeys::currentLives, PrefKeys::kDefaultLives) <= 0) {
        // With no life left nothing is started, even if the manager or the refill window is not
        // set.
        if (WindowManager* manager = windowManager.get())
            if (engine::GameObject* refill = refillLives.get()) manager->OpenWindow(*refill);
        return;
    }
    PlayState(curtain, kHalfCurtainReverse);
    // A repeated press replays the half curtain but must not start a second load.
    if (GoingToMatch3) return;
    GoingToMatch3 = true;
    StartRoutine(LoadMatch3());
}

// The scene changes 2.8 s after the press: 0.8 s after the half curtain starts, the full curtain
// begins to close, and it gets 2 s to cover the screen.
engine::Routine IntroToMatch3Window::LoadMatch3() {
    co_await engine::WaitForSeconds(0.8);
    if (engine::Animator* full = curtainFull.get()) {
        full->gameObject().SetActive(true);
        if (auto* audio = full->GetComponent<engine::AudioSource>()) audio->Play();
        full->Play(kCloseCurtain);
    }
    co_await engine::WaitForSeconds(2.0);
    engine().LoadScene(kMatch3Scene);
}

void IntroToMatch3Window::ReturnFrom() {
    // Once play has started the level is on its way; closing now would strand it.
    if (returning || GoingToMatch3) return;
    // Set before the routine starts, so that further presses on close or play are ignored during
    // the animation.
    returning = true;
    if (auto* own = GetComponent<engine::Animator>()) own->Play(kCloseWindow);
    PlayState(curtain, kHalfCurtainReverse);
    StartRoutine(CloseIntro());
}

engine::Routine IntroToMatch3Window::CloseIntro() {
    co_await engine::WaitForSeconds(0.4);
    SFXManager::PlaySFX(engine(), CurtainSound);
    // The page comes back halfway through the sound: a clip of 1.5 s waits 0.75 s, which makes
    // 1.15 s from the press. Without a clip the second wait is 0.
    const double half = CurtainSound ? CurtainSound->length / 2.0 : 0.0;
    co_await engine::WaitForSeconds(half);
    SetActive(generalUI, true);
    if (PanZoom* cam = mainCamera.get()) cam->SetEnabled(true);
    // Cleared before the root is hidden, because hiding the window can end this routine, and a
    // flag left set would block both play and close at the next opening.
    returning = false;
    SetActive(introUI, false);
}

}  // namespace game
