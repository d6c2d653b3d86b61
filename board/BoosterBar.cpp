/*
 * Arms a booster kind on the board and plays the arming sound only if the board then reports that
 * kind, so a refused press stays silent.
 */
#include "board/BoosterBar.h"

#include "board/MyGrid.h"
#include "engine/AudioSource.h"

namespace game {

void BoosterBar::PlayOn(engine::AudioSource* source, const std::shared_ptr<const engine::AudioClip>& clip) {
    if (source && clip && source->isActiveAndEnabled()) source->PlayOneShot(clip);
}

void BoosterBar::Arm(int kind) {
    MyGrid* board = grid.get();
    if (!board) return;
    board->UseInGameBooster(kind);
    if (board->InGameBoosterType == kind) PlayOn(audio.get(), armSound);
}

}  // namespace game
