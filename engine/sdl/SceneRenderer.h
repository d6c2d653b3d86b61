#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <cstdint>
#include <vector>

struct SDL_Renderer;

namespace engine {
class Engine;
class SpriteRenderer;
}

namespace engine::sdl {

class TextRenderer;
class SpriteCache;

// How an effect looks, read from "<effectsDir>/<effect>.json":
//   { "sprite": "particle_star", "count": 14, "lifetime": 0.6, "speed": [2, 5],
//     "gravity": -9, "size": [0.25, 0.45], "endSize": 0.1, "spin": 360,
//     "colors": ["#FFE58AFF", "#FFFFFFFF"] }
// Particles leave the effect's position in random directions (seeded by the effect, so a
// burst is the same from frame to frame), fall with gravity, shrink and fade over their
// lifetime, drawn over the world's sprites. Sizes and speeds are in world units.
// With "trail": true the particles are left behind along the path the effect has moved
// (ParticleEffect.trail keeps it) instead of thrown from where it is now.
// Shapes may be drawn under the particles, each fading over its own lifetime (seconds):
//   "sweep": {"axis": "row" | "column", "sprite": "fx_beam", "width": 0.9, "speed": 30, "lifetime": 0.45}
//       a beam along the row or column through the effect, growing both ways at `speed` world
//       units a second, `width` thick, kept within the sprite mask of the effect's parents;
//   "ring": {"sprite": "fx_ring", "from": 0.6, "to": 5, "lifetime": 0.4}
//       a ring whose diameter grows from `from` to `to`;
//   "arcs": {"sprite": "fx_bolt", "state": "NormalClear", "width": 0.35, "lifetime": 0.45}
//       a bolt from the effect to every sibling object (a child of the effect's parent) whose
//       animator plays `state`, drawn at that object's sprite.
struct ParticleLook {
    std::string sprite = "particle_spark";
    int count = 12;
    float lifetime = 0.6f;
    float speedMin = 2, speedMax = 5;
    float gravity = -9;
    float sizeMin = 0.2f, sizeMax = 0.4f;
    float endSize = 0.05f;
    float spin = 0;
    std::vector<std::uint32_t> colors{0xFFFFFFFFu};  // RRGGBBAA
    bool trail = false;
    struct Shape {
        std::string sprite;
        float lifetime = 0.4f;
        float width = 0.9f, speed = 30.0f;  // sweep; width also for arcs
        bool column = false;                // sweep: along the column instead of the row
        float from = 0.5f, to = 5.0f;       // ring
        std::string state;                  // arcs
    };
    std::vector<Shape> sweeps, rings, arcs;
};

// Draws one frame of an engine: the world's sprite renderers and particle effects through the
// main camera, then each canvas's images and text labels over it. Animators on an object or its parents move,
// scale, fade, turn and swap the sprites as their current state says. The bones of playing
// SkeletonAnimations are posed first, in their parents' space (RigPose.h); an Animator's pose
// goes on top of a bone's, and its sprite wins. Sprites are SVG files
// named after the sprite in the sprites folder; they are rasterised at the size they are
// drawn and kept. A sprite over the bounds of SvgSprite.h, missing, empty or named out of its
// folder is not drawn, and the engine's log says so once.
class SceneRenderer {
public:
    struct Settings {
        std::filesystem::path spritesDir;
        // Particle effects, one JSON file each, named after the effect (see ParticleLook).
        std::filesystem::path effectsDir;
        // World sprites: this many SVG units make one world unit.
        float pixelsPerUnit = 100.0f;
        // Sorting layers from back to front; a layer not listed draws with "Default".
        std::vector<std::string> sortingLayers = {"Background", "Default", "Board", "Pieces", "Effects", "Foreground"};
        // Rasterised sprites kept between runs; null: each is rasterised from its SVG.
        std::shared_ptr<SpriteCache> spriteCache = nullptr;
    };

    SceneRenderer(SDL_Renderer* renderer, Settings settings, TextRenderer* text);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void Draw(Engine& engine);

    // Where each world sprite that would be drawn now lands: its centre and size in screen
    // pixels (y down) and its turn in degrees (counter-clockwise), before any mask clips it.
    struct SpriteBox {
        const SpriteRenderer* sprite = nullptr;
        std::string name;
        float cx = 0, cy = 0, w = 0, h = 0, degrees = 0;
    };
    std::vector<SpriteBox> WorldSprites(Engine& engine);

    // Sprites that could not be loaded, once each (for the log and tests).
    const std::vector<std::string>& MissingSprites() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
