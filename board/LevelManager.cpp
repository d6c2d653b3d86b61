#include "board/LevelManager.h"

#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"

namespace game {

MyGrid* LevelManager::grid() const {
    return GetComponent<MyGrid>();
}

void LevelManager::LoadLevelProperties(int LevelNumber) {
    if (MyGrid* g = grid()) g->LoadLevelProperties(LevelNumber);
}

void LevelManager::OnEnable() {
    if (usePreferenceStore) levelNumber = engine().prefs.GetInt(PrefKeys::FinalLevel, 1);
    if (MyGrid* g = grid()) g->SetEnabled(true);
}

}  // namespace game
