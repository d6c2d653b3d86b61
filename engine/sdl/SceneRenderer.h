#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace engine::sdl {

class TextRenderer;

// Draws one frame of an engine: the world's sprite renderers through the main camera, then
// each canvas's images and text labels over it. Animators on an object or its parents move,
// scale, fade, turn and swap the sprites as their current state says. Sprites are SVG files
// named after the sprite in the sprites folder; they are rasterised at the size they are
// drawn and kept.
class SceneRenderer {
public:
    struct Settings {
        std::filesystem::path spritesDir;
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
