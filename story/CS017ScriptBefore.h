#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "story/ChangeMaterial.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Before-script: the man's shoe takes another look (his bare, hurt foot).
class CS017ScriptBefore : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> manShoe;
    ChangeMaterial::Material manFootMaterial;

    template <class C>
    static void Describe(C& c) {
        c.Field("manShoe", &CS017ScriptBefore::manShoe);
        c.Field("manFootMaterial", &CS017ScriptBefore::manFootMaterial);
    }
    void Start() override;
};

}  // namespace game
