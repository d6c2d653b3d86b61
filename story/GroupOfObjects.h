#pragma once

#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Ref.h"

namespace game {

class ObjectManager;

// One variant of a place of the house: renovatable objects that appear and disappear
// together. The first object names the variant in the preference store.
struct GroupOfObjects {
    std::vector<engine::Ref<ObjectManager>> objects;
    std::string sprite;  // its picture in the chooser
    bool isLocked = false;  // bought with paper money before it is applied
    int openInLevelNumber = 0;  // applied only once "FinalLevel" reaches it
    int price = 0;  // paper money

    template <class B>
    static void Describe(B& r) {
        r.Field("objects", &GroupOfObjects::objects);
        r.Field("sprite", &GroupOfObjects::sprite, engine::AssetKind::Sprite);
        r.Field("isLocked", &GroupOfObjects::isLocked);
        r.Field("openInLevelNumber", &GroupOfObjects::openInLevelNumber);
        r.Field("price", &GroupOfObjects::price);
    }

    ObjectManager* first() const { return objects.empty() ? nullptr : objects.front().get(); }
};

}  // namespace game
