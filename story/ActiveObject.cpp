/*
 * Switches accessory objects as an animator state is entered, looking their lists up on the
 * animator's own object each time and doing nothing if it has none.
 */
#include "story/ActiveObject.h"

#include <cstddef>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "story/AccessoryObjects.h"

namespace game {

namespace {

// Gives null for an index outside the list, so a wrong number on a state changes nothing.
engine::GameObject* At(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

}  // namespace

void ActiveObject::OnStateEnter(engine::Animator& animator) {
    const AccessoryObjects* accessories = animator.gameObject().GetComponent<AccessoryObjects>();
    if (!accessories) return;
    if (disableAll && !accessories->objects.empty()) {
        for (const auto& o : accessories->objects)
            if (o) o->SetActive(false);
    } else if (engine::GameObject* o = At(accessories->objects, objectNumber)) {
        o->SetActive(enableObject);
    }
    // Runs after either branch above and reads the other list: 1 hides disobjects[1], the default
    // -1 hides none.
    if (disableObjectNumber >= 0)
        if (engine::GameObject* o = At(accessories->disobjects, disableObjectNumber)) o->SetActive(false);
}

}  // namespace game
