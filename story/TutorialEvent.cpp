/*
 * Gives level tutorials their shared helpers for the board's touch state and for showing or
 * animating pages and pointers. An unset or vanished board or object makes a helper do nothing, or
 * answer false, so tutorial steps need no null checks of their own.
 */
#include "story/TutorialEvent.h"

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"

namespace game {

void TutorialEvent::ActivePieces(const std::vector<Piece>& pieces) {
    MyGrid* g = grid.get();
    if (!g) return;
    for (const Piece& p : pieces) {
        MyGamePiece* piece = g->Pieces.Get(p.x, p.y);
        if (!piece) continue;
        // A piece may carry several hit areas, and all of them are enabled.
        for (engine::HitArea2D* area : piece->gameObject().GetComponents<engine::HitArea2D>()) area->SetEnabled(true);
    }
}

bool TutorialEvent::Shown(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* o = object.get();
    // Looks at the object's own flag only; an inactive parent does not make this false.
    return o && o->activeSelf();
}

void TutorialEvent::Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void TutorialEvent::Play(const engine::Ref<engine::GameObject>& object, const std::string& state) {
    engine::GameObject* o = object.get();
    if (!o) return;
    if (auto* animator = o->GetComponent<engine::Animator>()) animator->Play(state);
}

void TutorialEvent::PlayOnChild0(const engine::Ref<engine::GameObject>& object, const std::string& state) {
    engine::GameObject* o = object.get();
    engine::GameObject* child = o && o->childCount() > 0 ? o->GetChild(0) : nullptr;
    if (!child) return;
    if (auto* animator = child->GetComponent<engine::Animator>()) animator->Play(state);
}

void TutorialEvent::SetHelp(bool enable) {
    if (MyGrid* g = grid.get()) g->enableHelp = enable;
}

void TutorialEvent::SetAllPieces(bool touchable) {
    // The board's call takes the opposite sense, hence the negation. To leave only some pieces
    // touchable, call SetAllPieces(false) first and ActivePieces after it.
    if (MyGrid* g = grid.get()) g->DeactiveAllPieces(!touchable);
}

void TutorialEvent::ClearPlayerPlayed() {
    if (MyGrid* g = grid.get()) g->PlayerPlayed = false;
}

bool TutorialEvent::PlayerPlayed() const {
    const MyGrid* g = grid.get();
    return g && g->PlayerPlayed;
}

void TutorialEvent::DestroySelf() { engine().Destroy(gameObject()); }

}  // namespace game
