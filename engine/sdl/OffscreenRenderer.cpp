/*
 * Renders engine frames into a surface in memory and saves them as PNG files. Open makes the
 * surface and a software renderer that draws straight into it, Draw builds a scene renderer on
 * first use and paints one frame, and SavePng encodes the surface; Capture chains the three. The
 * scene renderer and its sprites last until the surface is reopened or an engine with other
 * directories is drawn. Failures return false and leave the reason in `error_`.
 */
#include "engine/sdl/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& why) {
    // Encoded in memory first: the size of raw pixels plus room for the format's overhead is
    // more than any PNG of them can take.
    const std::size_t room = static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h) +
                             static_cast<std::size_t>(surface->h) * 8 + 65536;
    // SDL cannot grow a fixed memory target, so the whole room is reserved: a 100 x 50 picture
    // with 400 bytes a row gets 20000 + 400 + 65536 bytes.
    std::string bytes(room, '\0');
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    // The 0 leaves the stream open after encoding, because its position is read next as the length
    // of the PNG.
    const bool encoded = IMG_SavePNG_RW(surface, rw, 0) == 0;
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    if (!encoded || size <= 0) {
        why = std::string("cannot encode the picture: ") + IMG_GetError();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // A silent log of its own catches the reason for a failed write, so that it can be returned in
    // `why`.
    Log log;
    log.SetEcho(false);
    if (!files::WriteTextAtomic(file, bytes, &log)) {
        why = log.Recent().empty() ? "the file could not be written" : log.Recent().back().message;
        // Said once: the caller names the file.
        if (const std::string named = "Cannot write " + file.string() + ": "; why.rfind(named, 0) == 0)
            why = why.substr(named.size());
        return false;
    }
    return true;
}

// Holds what depends on the surface, plus the fonts, which outlast a reopening.
struct OffscreenRenderer::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    TextRenderer text;
    bool fontsTried = false;
    std::string fontError;
    std::unique_ptr<SceneRenderer> scene;
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;

    ~Impl() { Close(); }
    void Close() {
        // The order matters: the scene's textures belong to the renderer, and the renderer draws
        // into the surface, so each goes before what it needs.
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
};

OffscreenRenderer::OffscreenRenderer() : impl_(std::make_unique<Impl>()) {}
OffscreenRenderer::~OffscreenRenderer() = default;

int OffscreenRenderer::width() const {
    return impl_->surface ? impl_->surface->w : 0;
}
int OffscreenRenderer::height() const {
    return impl_->surface ? impl_->surface->h : 0;
}

// The old surface is closed first, so after a failed Open there is nothing to draw on and both
// sizes read 0.
bool OffscreenRenderer::Open(int width, int height) {
    impl_->Close();
    if (width <= 0 || height <= 0) {
        error_ = "the picture needs a positive size, not " + std::to_string(width) + " x " +
                 std::to_string(height);
        return false;
    }
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl_->surface) {
        error_ = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) {
        error_ = std::string("cannot make a software renderer: ") + SDL_GetError();
        impl_->Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    // Fonts are looked for once, even if that fails. Missing fonts do not fail Open; the reason
    // waits for Draw, which has an engine to log it on.
    if (!impl_->fontsTried) {
        impl_->fontsTried = true;
        if (!impl_->text.OpenSystemFonts()) impl_->fontError = impl_->text.Error();
    }
    return true;
}

bool OffscreenRenderer::Draw(Engine& engine) {
    if (!impl_->renderer) {
        error_ = "nothing to draw on: Open was not called or failed";
        return false;
    }
    engine.screen.width = impl_->surface->w;
    engine.screen.height = impl_->surface->h;
    // The sprites and effects are the engine's content; a renderer is made for the first
    // engine drawn and kept, so each sprite is rasterised once (and, with a data directory,
    // kept there for the next run).
    if (!impl_->scene || impl_->contentDir != engine.contentDir() || impl_->dataDir != engine.dataDir()) {
        SceneRenderer::Settings drawing;
        drawing.spritesDir = engine.contentDir() / "sprites";
        drawing.effectsDir = engine.contentDir() / "effects";
        drawing.spriteCache = SpriteCache::ForDataDir(engine.dataDir());
        // The scene keeps pointers to the renderer and to the text drawer, both of which live in
        // the same Impl and outlast it.
        impl_->scene = std::make_unique<SceneRenderer>(impl_->renderer, drawing, &impl_->text);
        impl_->contentDir = engine.contentDir();
        impl_->dataDir = engine.dataDir();
        if (!impl_->fontError.empty()) engine.log.Error("No font for text labels: " + impl_->fontError);
    }
    glm::vec4 bg{0.06f, 0.05f, 0.09f, 1.0f};
    if (Camera* cam = Camera::Main(engine)) bg = cam->backgroundColor;
    auto c = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Cleared with full alpha, so the saved picture has no see-through background.
    SDL_SetRenderDrawColor(impl_->renderer, c(bg.r), c(bg.g), c(bg.b), 255);
    SDL_RenderClear(impl_->renderer);
    impl_->scene->Draw(engine);
    // SDL may queue its drawing, and presenting makes sure that it has reached the surface before
    // it is saved.
    SDL_RenderPresent(impl_->renderer);
    return true;
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) {
    if (!impl_->surface) {
        error_ = "nothing drawn yet";
        return false;
    }
    return WritePng(impl_->surface, file, error_);
}

// Reopening discards the scene and its sprites, so captures at a steady size are much cheaper.
// With an engine screen of 0 x 0 and nothing open the sizes agree, Open is skipped and Draw
// reports the failure.
bool OffscreenRenderer::Capture(Engine& engine, const std::filesystem::path& file) {
    if (width() != engine.screen.width || height() != engine.screen.height)
        if (!Open(engine.screen.width, engine.screen.height)) return false;
    return Draw(engine) && SavePng(file);
}

}  // namespace engine::sdl
