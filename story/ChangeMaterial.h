#pragma once

#include <string>

#include "engine/AssetKind.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// On its first frame: gives a sprite renderer another look. A look is a tint and,
// optionally, another sprite (empty keeps the renderer's own).
class ChangeMaterial : public engine::Component {
public:
    struct Material {
        std::string sprite;
        engine::Color color = engine::Color::white();

        template <class B>
        static void Describe(B& r) {
            r.Field("sprite", &Material::sprite, engine::AssetKind::Sprite);
            r.Field("color", &Material::color);
        }
    };

    engine::Ref<engine::SpriteRenderer> Object;
    Material newMaterial;

    template <class C>
    static void Describe(C& c) {
        c.Field("Object", &ChangeMaterial::Object);
        c.Field("newMaterial", &ChangeMaterial::newMaterial);
    }

    void Start() override;
};

}  // namespace game
