#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: the whole dining table is swapped for its taken-apart form. The two chair
// lists are kept for the scenes that author them; this script does not move chairs.
class CS0023_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> diningTable_all;
    engine::Ref<engine::GameObject> diningTableSeperated_all;
    std::vector<engine::Ref<engine::GameObject>> chair4forEating;
    std::vector<engine::Ref<engine::GameObject>> chair4forDrinking;

    template <class C>
    static void Describe(C& c) {
        c.Field("diningTable_all", &CS0023_Before::diningTable_all);
        c.Field("diningTableSeperated_all", &CS0023_Before::diningTableSeperated_all);
        c.Field("chair4forEating", &CS0023_Before::chair4forEating);
        c.Field("chair4forDrinking", &CS0023_Before::chair4forDrinking);
    }
    void Start() override;
};

}  // namespace game
