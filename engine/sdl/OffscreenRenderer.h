#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

struct SDL_Surface;

namespace engine::sdl {

// Writes a surface as PNG through the engine's whole-file write (a temporary file, synced and
// renamed), so a full disk leaves no empty or torn picture; false with the reason in `why`.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& why);

// Draws frames of an engine without a window: SDL's software renderer on a memory surface,
// with the same scene and text drawing as the window. Needs no video driver.
class OffscreenRenderer {
  public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // A surface of `width` x `height` pixels; false (with the reason in Error()) when SDL
    // cannot make one. Fonts for text labels are found through fontconfig; without them
    // labels are left out and the reason logged on the engine at the first draw.
    bool Open(int width, int height);

    // Draws the engine's current state (it sets the engine's screen to the surface first,
    // so lay-out and the pointer agree with the picture).
    bool Draw(Engine& engine);
    // Writes the last drawn frame as PNG.
    bool SavePng(const std::filesystem::path& file);
    // Open at the engine's screen size (unless open at it), Draw and SavePng.
    bool Capture(Engine& engine, const std::filesystem::path& file);

    int width() const;
    int height() const;
    const std::string& Error() const { return error_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace engine::sdl
