#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class ObjectsManager;

// Press and hold on a renovated object: after half a second an hourglass shows over it, after
// 1.25 s the variant chooser opens on the object's place. Needs a hit area on the object.
class ChangeObject : public engine::Component {
public:
    float timeAtButtonDown = 0;
    float timeAtButtonUp = 0;
    float timeButtonHeld = 0;
    bool mouseIsDown = false;
    engine::Ref<engine::GameObject> glassHour;
    engine::Ref<engine::GameObject> selectObject;  // the chooser window
    engine::Ref<ObjectsManager> objectsManager;
    engine::Ref<engine::GameObject> generals;

    template <class C>
    static void Describe(C& c) {
        c.Field("glassHour", &ChangeObject::glassHour);
        c.Field("selectObject", &ChangeObject::selectObject);
        c.Field("objectsManager", &ChangeObject::objectsManager);
        c.Field("generals", &ChangeObject::generals);
    }

    void OnPointerDown() override;
    void OnPointerEnter() override { Hover(true); }
    void OnPointerExit() override { Hover(false); }
    void OnPointerUp() override;
    void Update() override;
    void OnEnable() override { Hover(false); }

private:
    // Another window than the general interface, the tutorial layer or the full curtain is open.
    bool AWindowIsOpen() const;
    // The house has many of these: only the one under the pointer takes part in the frame loop.
    void Hover(bool over) {
        over_ = over;
        SetUpdateWanted(over);
    }
    bool over_ = false;
};

}  // namespace game
