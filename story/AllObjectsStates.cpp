#include "story/AllObjectsStates.h"

#include "engine/Scene.h"
#include "story/ObjectManager.h"

namespace game {

void AllObjectsStates::OnEnable() {
    // Restoring hides objects, so the list is taken whole before the first one changes.
    for (ObjectManager* o : scene().FindObjectsOfType<ObjectManager>()) o->Restore();
}

}  // namespace game
