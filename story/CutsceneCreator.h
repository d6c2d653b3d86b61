#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class ObjectManager;
class ObjectsManager;

// The set-up of one story cutscene: a child of the cutscene driver's object, child i being
// cutscene i. What the house does in it: the renovatable objects it changes and the place
// whose variant the player chooses at its choice point.
class CutsceneCreator : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> cameraTargets;  // the camera flies to the first at the start
    std::vector<engine::Ref<ObjectManager>> objectFocusedFirst;
    std::vector<engine::Ref<ObjectManager>> objectFocusedSecond;
    engine::Ref<ObjectsManager> objectsManager;
    engine::Ref<engine::GameObject> scriptBefore;
    engine::Ref<engine::GameObject> scriptAfter;

    template <class C>
    static void Describe(C& c) {
        c.Field("cameraTargets", &CutsceneCreator::cameraTargets);
        c.Field("objectFocusedFirst", &CutsceneCreator::objectFocusedFirst);
        c.Field("objectFocusedSecond", &CutsceneCreator::objectFocusedSecond);
        c.Field("objectsManager", &CutsceneCreator::objectsManager);
        c.Field("scriptBefore", &CutsceneCreator::scriptBefore);
        c.Field("scriptAfter", &CutsceneCreator::scriptAfter);
    }
};

}  // namespace game
