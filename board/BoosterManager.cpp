/*
 * Walks the button list and the level list in step, switches each button on or off for the level
 * and labels the open ones from the saved stock.
 */
#include "board/BoosterManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

void BoosterManager::OpenBooster(int levelNumber) {
    for (std::size_t i = 0; i < boostersOpeningLevel.size() && i < boosters.size(); ++i) {
        engine::GameObject* button = boosters[i].get();
        if (!button) continue;
        engine::GameObject* first = button->GetChild(0);
        const bool open = levelNumber >= boostersOpeningLevel[i];
        button->SetActive(open);
        if (first) first->SetActive(open);
        if (!open || !first) continue;
        engine::GameObject* labelObject = first->GetChild(0);
        auto* label = labelObject ? labelObject->GetComponent<engine::Text>() : nullptr;
        if (!label) continue;
        // Kinds count from 1: button 0 reads the stock of kind 1, and a stock of 0 or less shows
        // "+".
        const int stock = engine().prefs.GetInt(PrefKeys::InGameBoosterCount(static_cast<int>(i) + 1), 0);
        label->text = stock <= 0 ? "+" : std::to_string(stock);
    }
}

}  // namespace game
