/*
 * Adds three component types to the registry the caller passes in, each under a string that
 * matches its class name.
 */
#include "board/GameClasses.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/Text.h"
#include "shell/Intro.h"
#include "shell/MainPageSettings.h"
#include "shell/Settings.h"
#include "story/EventManager.h"

namespace game {

void RegisterShellClasses(engine::ComponentRegistry& r) {
    r.Add<Settings>("Settings");
    r.Add<Intro>("Intro");
    r.Add<MainPageSettings>("MainPageSettings");
}

}  // namespace game
