/*
 * Requests the scene named in sceneName as soon as Start runs.
 */
#include "shell/LoadLevelAtOnce.h"

#include "engine/Engine.h"

namespace game {

void LoadLevelAtOnce::Start() { engine().LoadScene(sceneName); }

}  // namespace game
