#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "story/GroupOfObjects.h"

namespace engine {
class GameObject;
}

namespace game {

// One place of the house (a carpet, a sofa) and its variants, in the order of the chooser's
// entries. At most one variant has stored state numbers: the one the house shows.
class ObjectsManager : public engine::Component {
public:
    std::vector<GroupOfObjects> groupOfObjects;
    engine::Ref<engine::GameObject> SelectUI;  // the chooser, set when it opens
    int selectedObject = 0;

    template <class C>
    static void Describe(C& c) {
        c.Field("groupOfObjects", &ObjectsManager::groupOfObjects);
        c.Call("SelectObject", &ObjectsManager::SelectObject);
        c.Call("SubmitObject", &ObjectsManager::SubmitObject);
        c.Call("CloseUI", &ObjectsManager::CloseUI);
    }

    // Previews variant `objectNumber` and hides the others.
    void SelectObject(int objectNumber);
    // Applies the variant `selectedObject` and forgets the others.
    void SubmitObject();
    // Back to the stored look; the chooser closes half a second later.
    void CloseUI();

    // Hides the objects of variant `index` and the replacements their stored states name.
    void HideVariant(int index);
    // The highest variant whose first object has a stored state, or -1.
    int StoredVariant() const;

private:
    engine::Routine CloseAfterDelay();
};

}  // namespace game
