#include "board/GameClasses.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "shell/LoadLevelAtOnce.h"
#include "shell/Settings.h"

namespace game {

void RegisterShellClasses(engine::ComponentRegistry& r) {
    r.Add<Settings>("Settings");
    r.Add<LoadLevelAtOnce>("LoadLevelAtOnce");
}

}  // namespace game
