/*
 * Registers the economy's components with the engine, each under a name given as text.
 */
#include "board/GameClasses.h"
#include "economy/DesktopPurchaseSheet.h"
#include "economy/LivesManager.h"
#include "economy/MyCafebazaar.h"
#include "economy/MyMyket.h"
#include "economy/Store.h"
#include "engine/AudioClip.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/Text.h"
#include "story/CutsceneManagerNew.h"
#include "story/PanZoom.h"
#include "story/WindowManager.h"

namespace game {

// The name is independent of the C++ type: renaming a class leaves its registered name unchanged
// until the string here is edited too.
void RegisterEconomyClasses(engine::ComponentRegistry& r) {
    r.Add<LivesManager>("LivesManager");
    r.Add<Store>("Store");
    r.Add<MyMyket>("MyMyket");
    r.Add<MyCafebazaar>("MyCafebazaar");
    r.Add<DesktopPurchaseSheet>("DesktopPurchaseSheet");
}

}  // namespace game
