#include "board/GameClasses.h"
#include "economy/LivesManager.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Text.h"
#include "story/PanZoom.h"

namespace game {

void RegisterEconomyClasses(engine::ComponentRegistry& r) {
    r.Add<LivesManager>("LivesManager");
}

}  // namespace game
