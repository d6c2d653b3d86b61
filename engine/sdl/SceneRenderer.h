#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <cstdint>
#include <vector>

struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace engine::sdl {

class TextRenderer;

// How an effect looks, read from "<effectsDir>/<effect>.json":
//   { "sprite": "particle_star", "count": 14, "lifetime": 0.6, "speed": [2, 5],
//     "gravity": -9, "size": [0.25, 0.45], "endSize": 0.1, "spin": 360,
//     "colors": ["#FFE58AFF", "#FFFFFFFF"] }
// Particles leave the effect's position in random directions (seeded by the effect, so a
// burst is the same from frame to frame), fall with gravity, shrink and fade over their
// lifetime, drawn over the world's sprites. Sizes and speeds are in world units.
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
};

// Draws one frame of an engine: the world's sprite renderers and particle effects through the
// main camera, then each canvas's images and text labels over it. Animators on an object or its parents move,
// scale, fade, turn and swap the sprites as their current state says. Sprites are SVG files
// named after the sprite in the sprites folder; they are rasterised at the size they are
// drawn and kept.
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
    };

    SceneRenderer(SDL_Renderer* renderer, Settings settings, TextRenderer* text);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void Draw(Engine& engine);

    // Sprites that could not be loaded, once each (for the log and tests).
    const std::vector<std::string>& MissingSprites() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
