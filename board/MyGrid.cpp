#include "board/MyGrid.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <glm/gtc/quaternion.hpp>

#include "board/BoosterManager.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/PieceTypeNames.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"

namespace game {

// --- PieceTable ----------------------------------------------------------------------------

void MyGrid::PieceTable::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    slots_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), {});
    ++version_;
    writtenAt_.assign(slots_.size(), version_);
}

void MyGrid::PieceTable::Set(int x, int y, MyGamePiece* piece) {
    if (!InRange(x, y)) return;
    ++version_;
    const std::size_t i = static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
    slots_[i] = engine::Ref<MyGamePiece>(piece);
    writtenAt_[i] = version_;
}

// --- Model ---------------------------------------------------------------------------------

glm::vec2 MyGrid::GetWorldPosition(int x, int y) const {
    glm::vec3 b = transform().position();
    return {b.x - static_cast<float>(xDim) / 2.0f + static_cast<float>(x),
            b.y + static_cast<float>(yDim) * 0.5f - static_cast<float>(y)};
}

glm::vec2 MyGrid::GetWorldPositionForParticels(int x, int y) const {
    return GetWorldPosition(x, y) + glm::vec2(0.5f, -0.5f);
}

bool MyGrid::IsPresent(int x, int y) const {
    return x >= 0 && y >= 0 && x < xDim && y < yDim && !IsPieceDeleted(x, y);
}

MyGamePiece* MyGrid::SpawnNewPiece(int x, int y, PieceType type) {
    auto it = PieceTemplateDict.find(type);
    engine::GameObject* tmpl = it != PieceTemplateDict.end() ? it->second.get() : nullptr;
    if (!tmpl) {
        engine().log.Warning("MyGrid: there is no piece template of kind " +
                             std::string(PieceTypeNames::Name(type)));
        return nullptr;
    }
    glm::vec2 at = GetWorldPosition(x, y);
    glm::quat rotation(1, 0, 0, 0);
    if (type == PieceType::PaperPlane)
        rotation = glm::angleAxis(-glm::pi<float>() / 4.0f, glm::vec3(0, 0, 1));
    engine::GameObject& copy = engine().Instantiate(*tmpl, glm::vec3(at, 0.0f), rotation, &gameObject());
    auto* piece = copy.GetComponent<MyGamePiece>();
    if (!piece) {
        engine().log.Warning("MyGrid: the template '" + tmpl->name + "' has no piece component");
        engine().Destroy(copy);
        return nullptr;
    }
    Pieces.Set(x, y, piece);
    piece->SubmitProperties(x, y, this, type);
    if (type == PieceType::Normal) CellNameInto(copy.name, "Normal", " (", x, y, ")");
    return piece;
}

int MyGrid::RandomColourExcept(engine::Random& random, const LevelManager* levelManager, int except) {
    static const std::vector<int> kAllColours{0, 1, 2, 3, 4};
    const std::vector<int>* colours = levelManager ? &levelManager->availableNormalPieces : &kAllColours;
    if (colours->empty()) colours = &kAllColours;
    if (std::none_of(colours->begin(), colours->end(), [except](int c) { return c != except; }))
        return except;
    const int count = static_cast<int>(colours->size());
    for (;;) {
        int c = (*colours)[static_cast<std::size_t>(random.Range(0, count))];
        if (c != except) return c;
    }
}

int MyGrid::RandomExcept(int except) {
    return RandomColourExcept(engine().random, levelManager_.get(), except);
}

bool MyGrid::IsSpecial(PieceType type) const {
    return std::find(SpecialTypes.begin(), SpecialTypes.end(), type) != SpecialTypes.end();
}

void MyGrid::PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip) const {
    if (!clip) return;
    if (engine::AudioSource* a = audio_.get()) a->PlayOneShot(clip);
}

// --- Life ----------------------------------------------------------------------------------

void MyGrid::Awake() {
    levelManager_ = GetComponent<LevelManager>();
    audio_ = GetComponent<engine::AudioSource>();
    LevelManager* lm = levelManager_.get();
    int level = lm ? lm->levelNumber : 0;
    if (lm && lm->usePreferenceStore) {
        level = engine().prefs.GetInt(PrefKeys::FinalLevel, 1);
        LoadLevelProperties(level);
    }
    if (EventManager* events = eventManager.get()) events->RunEvent(level);
    if (enableIngameBoosters)
        if (BoosterManager* boosters = boosterManager.get()) boosters->OpenBooster(level);
}

void MyGrid::OnEnable() {
    running_ = true;
    ++build_;
    SpawnBackgroundPiecesAndBorders();
    Pieces.Reset(xDim, yDim);
    PieceTemplateDict.clear();
    for (const PieceTemplate& t : PieceTemplates) PieceTemplateDict.emplace(t.Type, t.Template);
    SpecialTypes = {PieceType::Clear_Column, PieceType::Clear_Row, PieceType::Bomb, PieceType::PaperPlane,
                    PieceType::Lighting};
    SpawnObstaclePieces();
    SpawnDefinedNormalPieces();
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y)
            if (!deleted(x, y) && !PieceAt(x, y)) SpawnNewPiece(x, y, PieceType::Empty);
    FirstFill();
    StartRoutine(EnableGamePlay());
}

void MyGrid::OnDisable() {
    running_ = false;
}

void MyGrid::Update() {
    const bool held = engine().input.anyKey();
    if (GamePlayEnable && enableHelp) {
        if (held) {
            freeTime = 0;
        } else {
            freeTime += engine().time.deltaTime;
            if (freeTime >= 2.5f) {
                FindBestMatch();
                freeTime = 0;
            }
        }
    }
    // Hint animations wind down whenever input is closed, hints are off, or the player
    // touches the board while a hint shows.
    if (!(GamePlayEnable && enableHelp && (!held || !isHelpShowing))) {
        // Input stays closed for whole fills: the board is swept when it has changed since the
        // last sweep, or a hint has started, not on every frame.
        if (!hintsWoundDown_ || windDownVersion_ != Pieces.version()) {
            const std::uint64_t since = windDownVersion_;
            StopHintsAfterTheirCycle(hintsWoundDown_ ? &since : nullptr);
            hintsWoundDown_ = true;
            windDownVersion_ = Pieces.version();
        }
    } else {
        hintsWoundDown_ = false;
    }
}

void MyGrid::StopHintsAfterTheirCycle(const std::uint64_t* since) {
    DeletedCells& deleted = sweepDeleted_;
    // Other deleted cells than at the last sweep: pieces it skipped may be live now.
    if (deleted.Refresh(*this)) since = nullptr;
    // A slot unwritten since the last sweep holds the piece that sweep saw (or none, once it
    // is destroyed); a piece's kind is set as it is made, and only a starting hint takes its
    // StopAfterEnd down again (which asks for a whole sweep).
    const bool whole = !since || Pieces.width() != xDim || Pieces.height() != yDim;
    auto stop = [this, &deleted](int x, int y) {
        if (deleted(x, y)) return;
        MyGamePiece* p = PieceAt(x, y);
        if (p && p->type != PieceType::Bubble && p->type != PieceType::Stone) p->StopAfterEnd = true;
    };
    // With the table of the board's size, its slots are read in their own order (x * height + y,
    // the order of the loops above), and a board without deleted cells skips their test.
    const bool fits = Pieces.width() == xDim && Pieces.height() == yDim;
    const bool anyDeleted = !deleted.none();
    auto stopAt = [this, &deleted, anyDeleted](std::size_t i, int x, int y) {
        if (anyDeleted && deleted(x, y)) return;
        MyGamePiece* p = Pieces.At(i);
        if (p && p->type != PieceType::Bubble && p->type != PieceType::Stone) p->StopAfterEnd = true;
    };
    if (whole) {
        if (!fits) {
            for (int x = 0; x < xDim; ++x)
                for (int y = 0; y < yDim; ++y) stop(x, y);
            return;
        }
        std::size_t i = 0;
        for (int x = 0; x < xDim; ++x)
            for (int y = 0; y < yDim; ++y, ++i) stopAt(i, x, y);
        return;
    }
    // Most slots are unwritten since the last sweep: one pass over the table's write marks, in
    // the same column-by-column order, finds the few that are not.
    const std::uint64_t seen = *since;
    const std::size_t h = static_cast<std::size_t>(yDim), n = Pieces.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Pieces.WrittenAt(i) > seen) stopAt(i, static_cast<int>(i / h), static_cast<int>(i % h));
}

}  // namespace game
