/*
 * Gives the development panel its actions, which change the stored stars, the stored next cutscene
 * number and the running time scale.
 */
#include "story/TestPanel.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

void TestPanel::AddStar() {
    engine::Prefs& prefs = engine().prefs;
    const int stars = prefs.GetInt(PrefKeys::Stars, 0) + 1;
    prefs.SetInt(PrefKeys::Stars, stars);
    if (engine::Text* label = starsInUI.get()) label->text = std::to_string(stars);
}

// Each press adds a whole step, so 1 becomes 2, then 3.
void TestPanel::IncreaseSpeed() { engine().time.timeScale += 1.0f; }

void TestPanel::DecreaseCutsceneNumber() {
    engine::Prefs& prefs = engine().prefs;
    prefs.SetInt(PrefKeys::NextCutsceneNumber, prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) + 1);
}

}  // namespace game
