#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: the dining table is taken apart and each eating chair is swapped for its
// drinking one of the same index.
class CS0006_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> diningTable;
    engine::Ref<engine::GameObject> diningTableSeperated;
    std::vector<engine::Ref<engine::GameObject>> chair4forEating;
    std::vector<engine::Ref<engine::GameObject>> chair4forDrinking;

    template <class C>
    static void Describe(C& c) {
        c.Field("diningTable", &CS0006_Before::diningTable);
        c.Field("diningTableSeperated", &CS0006_Before::diningTableSeperated);
        c.Field("chair4forEating", &CS0006_Before::chair4forEating);
        c.Field("chair4forDrinking", &CS0006_Before::chair4forDrinking);
    }
    void Start() override;
};

}  // namespace game
