/*
 * Dresses the buy panel around the sale that BoosterProperties on the same object carries out.
 * Update copies the texts of the current type into the labels and locks the buttons while the
 * closing state plays, and Buy wraps the sale with a sound.
 */
#include "board/BoosterPanel.h"

#include "board/BoosterBar.h"
#include "board/BoosterProperties.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

void BoosterPanel::OnEnable() { BoosterBar::PlayOn(GetComponent<engine::AudioSource>(), panelIn); }

void BoosterPanel::Buy() {
    auto* sale = GetComponent<BoosterProperties>();
    if (!sale) return;
    engine::Prefs& prefs = engine().prefs;
    // BuyBooster returns nothing, so a sale is told by the coins: 900 before and 600 after plays
    // buySound, an unchanged sum refusedSound.
    const int before = prefs.GetInt(PrefKeys::Coins, 0);
    sale->BuyBooster();
    BoosterBar::PlayOn(GetComponent<engine::AudioSource>(),
                       prefs.GetInt(PrefKeys::Coins, 0) < before ? buySound : refusedSound);
}

void BoosterPanel::Update() {
    auto* panel = GetComponent<BoosterProperties>();
    // The type counts from 0 and indexes directly; one outside the list gives an empty text.
    auto byKind = [panel](const std::vector<std::string>& texts) {
        return panel && panel->type >= 0 && static_cast<std::size_t>(panel->type) < texts.size()
                   ? texts[static_cast<std::size_t>(panel->type)]
                   : std::string();
    };
    if (engine::Text* t = title.get(); t && panel) t->text = byKind(names);
    if (engine::Text* d = description.get(); d && panel) d->text = byKind(descriptions);
    const auto* animator = GetComponent<engine::Animator>();
    const bool closing = animator && animator->currentStateName() == closingState;
    for (const auto& r : buttons)
        if (engine::GameObject* o = r.get())
            if (auto* b = o->GetComponent<engine::Button>()) b->interactable = !closing;
}

}  // namespace game
