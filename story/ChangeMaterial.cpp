/*
 * Overwrites the renderer's tint even when its sprite is kept, so an unset colour turns it white.
 */
#include "story/ChangeMaterial.h"

#include "engine/SpriteRenderer.h"

namespace game {

void ChangeMaterial::Start() {
    engine::SpriteRenderer* renderer = Object.get();
    if (!renderer) return;
    if (!newMaterial.sprite.empty()) renderer->sprite = newMaterial.sprite;
    renderer->color = newMaterial.color;
}

}  // namespace game
