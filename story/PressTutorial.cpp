/*
 * Returns the press control only while it is active in the hierarchy, otherwise null.
 */
#include "story/PressTutorial.h"

#include "engine/GameObject.h"

namespace game {

engine::GameObject* PressTutorial::PressControl() const {
    engine::GameObject* button = buttonPage1.get();
    return button && button->activeInHierarchy() ? button : nullptr;
}

}  // namespace game
