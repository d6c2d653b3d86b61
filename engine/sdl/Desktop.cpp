/*
 * Runs an engine in a desktop window: SDL events become pointer, touch and key input, frames are
 * drawn, and the loop is held to a target frame rate. Open creates the window and renderer that
 * Describe queries and Run draws with, so it has to succeed before Run. Run lends the engine
 * callbacks that refer to its own local variables, then loops over polling events, advancing a
 * frame, pumping audio, reporting timings and waiting. On the way out it takes those callbacks
 * back before the locals go away. Pointer and touch positions reach the engine in output pixels
 * with the origin at the bottom left.
 */
#include "engine/sdl/Desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/sdl/AudioDevice.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

// Keeps the SDL handles out of the header, so code that includes it needs no SDL. A null handle
// means Open has not got that far.
struct Desktop::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Options options;
    bool sdlStarted = false;

    // Tears down in reverse order of creation: the renderer draws into the window, and SDL_Quit
    // shuts down the video system under both. The checks let a half-finished Open be cleaned up
    // too, for example a window that never got a renderer.
    ~Impl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }
};

namespace {

// Letters, digits and function keys are mapped by offset, which needs A to Z, Alpha0 to Alpha9 and
// F1 to F12 to be consecutive in KeyCode. SDLK_c, for instance, is SDLK_a + 2 and so becomes
// KeyCode::A + 2. Keys outside the ranges and the switch give None.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        // The system's back key shares Escape, so the game handles both as one key.
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        default:
            return KeyCode::None;
    }
}

}  // namespace

Desktop::Desktop() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr can only delete Impl where the type
// is complete.
Desktop::~Desktop() = default;

// A failure part way leaves what was already created in impl_, where the destructor releases it.
// The SDL error text is copied at once, since a later SDL call may replace it.
bool Desktop::Open(const Options& options) {
    impl_->options = options;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // Set only after SDL_Init succeeded, so the destructor does not quit a library that never
    // started.
    impl_->sdlStarted = true;
    // Touches arrive as touches; the mouse is the pointer. A finger also moves the pointer
    // through SDL's own mouse emulation, as on a phone.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With high DPI allowed, the drawable area can have more pixels than the window has points.
    // That is why Run asks for the renderer's output size and scales mouse positions by the ratio
    // of the two.
    impl_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        error_ = SDL_GetError();
        return false;
    }
    // Half the default 540 x 960 in both directions, so the smallest window has the same portrait
    // shape.
    SDL_SetWindowMinimumSize(impl_->window, 270, 480);
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED);
    // Software rendering is the fallback for machines without a usable accelerated driver; Open
    // fails only if that cannot be created either.
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) {
        error_ = SDL_GetError();
        return false;
    }
    return true;
}

// Fills in only what SDL can answer. A query that fails leaves the field in device as the caller
// set it, and before a successful Open nothing is touched.
void Desktop::Describe(DeviceInfo& device) const {
    if (!impl_->window || !impl_->renderer) return;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name) {
        std::string name = info.name;
        // An OpenGL renderer can also name the card the driver drives.
        using GetString = const unsigned char* (*)(unsigned int);
        // The prefix test accepts variants such as opengles2 as well. glGetString needs a current
        // context, and its address is looked up at run time, so the program does not have to link
        // OpenGL for it. The result reads like "opengl (card name)".
        if (name.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext())
            if (auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                if (const unsigned char* card = glGetString(0x1F01 /* GL_RENDERER */))
                    name += std::string(" (") + reinterpret_cast<const char*>(card) + ")";
        device.graphicsDeviceName = name;
    }
    // SDL returns a negative index on failure; display 0 is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        device.screenWidth = mode.w;
        device.screenHeight = mode.h;
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) device.screenDpi = ddpi;
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
    // Without a display SDL says no at once; the terminal has the line already.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    // Has no parent window and works before SDL_Init, so it can also report that Open failed. It
    // blocks until the player closes it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

// Needs a successful Open. The locals below outlive the loop but not the call, so the callbacks
// that capture them are removed at the end.
int Desktop::Run(Engine& engine) {
    using clock = std::chrono::steady_clock;
    SDL_Renderer* r = impl_->renderer;
    auto syncScreen = [&] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        // Kept at 1 or more, so the screen size given to the engine is never zero even if SDL
        // reports an empty output.
        engine.screen.width = std::max(1, w);
        engine.screen.height = std::max(1, h);
    };
    syncScreen();
    if (impl_->options.logUrls) {
        // Only says where it would go: for trying the game without a browser opening.
        engine.app.urlOpener = [&engine](const std::string& url) { engine.log.Info("would open " + url); };
    } else {
        engine.app.urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
    }
    bool capture = false;
    bool shotFailed = false;
    std::filesystem::path shot = impl_->options.screenshot;
    TextRenderer text;
    if (!text.OpenSystemFonts()) engine.log.Error("No font for text labels: " + text.Error());
    SceneRenderer::Settings drawing;
    drawing.spritesDir = engine.contentDir() / "sprites";
    drawing.effectsDir = engine.contentDir() / "effects";
    drawing.spriteCache = SpriteCache::ForDataDir(engine.dataDir());
    // Declared after text, whose address it receives, so it is destroyed first and the pointer
    // stays valid for its whole life.
    SceneRenderer scene(r, drawing, &text);
    AudioDevice audio;
    // Not a fault of the game: one plain line, and play on.
    if (!audio.Open()) engine.log.Info("no sound device: playing silent");
    // Draws and presents one frame. The captured references are to locals of Run: the loop sets
    // capture before the frame that should be saved, and shotFailed carries the result back to the
    // exit code.
    engine.SetRenderer([r, &capture, &shot, &shotFailed, &scene](Engine& e) {
        // The background used while the scene has no main camera.
        glm::vec4 bg{0.06f, 0.05f, 0.09f, 1.0f};
        if (Camera* cam = Camera::Main(e)) bg = cam->backgroundColor;
        // Turns a 0 to 1 colour channel into a byte. Clamping comes first because converting an
        // out-of-range float to Uint8 is undefined; adding 0.5 rounds to nearest, so 0.5 becomes
        // 127.5 + 0.5 = 128.
        auto c = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        SDL_SetRenderDrawColor(r, c(bg.r), c(bg.g), c(bg.b), 255);
        SDL_RenderClear(r);
        scene.Draw(e);
        if (capture && !shot.empty()) {
            // Read back before presenting: after it the back buffer is undefined.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(r, &w, &h);
            // Uses the same pixel format as the read below, so the rows can be written straight
            // into the surface with its own pitch.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            if (surface && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                                surface->pitch) == 0) {
                if (std::string why; !WritePng(surface, shot, why)) {
                    e.log.Error("screenshot " + shot.string() + " failed: " + why);
                    shotFailed = true;
                }
            }
            if (surface) SDL_FreeSurface(surface);
            // Cleared after one attempt, whether or not it worked, so a frame is not saved twice.
            capture = false;
        }
        SDL_RenderPresent(r);
    });

    // Window coordinates (top-left origin, points) to screen pixels (bottom-left origin).
    auto toScreen = [&](float x, float y) {
        // Scales by output pixels per window point, then flips y. With a 540 x 960 window and a
        // 1080 x 1920 output, the point (100, 200) becomes (200, 1920 - 400) = (200, 1520).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        float sx = x * static_cast<float>(engine.screen.width) / static_cast<float>(std::max(1, ww));
        float sy = y * static_cast<float>(engine.screen.height) / static_cast<float>(std::max(1, wh));
        return glm::vec2(sx, static_cast<float>(engine.screen.height) - sy);
    };
    // SDL gives finger positions as fractions of the window from 0 to 1, so they are multiplied by
    // the screen size without asking for the window's own.
    auto fingerToScreen = [&](float nx, float ny) {
        return glm::vec2(nx * static_cast<float>(engine.screen.width),
                         (1.0f - ny) * static_cast<float>(engine.screen.height));
    };

    // The first finger down is the pointer until it lifts, as on a phone.
    SDL_FingerID primary = 0;
    // A separate flag is needed because 0 may be a real finger id and cannot stand for "no
    // finger".
    bool hasPrimary = false;
    auto last = clock::now();
    int frames = 0;
    bool running = true;
    // --report-startup: the start of the frame that loaded a scene not yet drawn.
    bool timingLoad = false;
    clock::time_point sceneLoadBegan = clock::now();
    // Frame statistics for --report-fps: the first frame is left out (it loads the sprites).
    clock::time_point firstPresented{};
    std::vector<double> workMs;
    while (running && !engine.app.quitRequested) {
        SDL_Event ev;
        // Empties the queue before the frame, so input that has already arrived is applied in this
        // frame and not spread over later ones.
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // SDL also makes up mouse events from touches, marked SDL_TOUCH_MOUSEID. They
                    // are skipped because the finger cases below move the pointer themselves;
                    // taking both would press it twice for one tap.
                    if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                        engine.input.PressPointer(
                            toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                        engine.input.ReleasePointer(
                            toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        engine.input.MovePointer(
                            toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                    break;
                case SDL_MOUSEWHEEL:
                    // The precise value keeps the fractions that trackpads send. One full wheel
                    // notch of 1.0 adds 0.1.
                    engine.input.AddScroll(ev.wheel.preciseY * 0.1f);
                    break;
                case SDL_FINGERDOWN: {
                    glm::vec2 p = fingerToScreen(ev.tfinger.x, ev.tfinger.y);
                    engine.input.BeginTouch(static_cast<int>(ev.tfinger.fingerId), p);
                    // Further fingers are passed on as touches only. If the first lifts while a
                    // second is still down, the second does not take over; the next finger to come
                    // down does.
                    if (!hasPrimary) {
                        hasPrimary = true;
                        primary = ev.tfinger.fingerId;
                        engine.input.PressPointer(p);
                    }
                    break;
                }
                case SDL_FINGERMOTION: {
                    glm::vec2 p = fingerToScreen(ev.tfinger.x, ev.tfinger.y);
                    engine.input.MoveTouch(static_cast<int>(ev.tfinger.fingerId), p);
                    if (hasPrimary && primary == ev.tfinger.fingerId) engine.input.MovePointer(p);
                    break;
                }
                case SDL_FINGERUP: {
                    glm::vec2 p = fingerToScreen(ev.tfinger.x, ev.tfinger.y);
                    engine.input.EndTouch(static_cast<int>(ev.tfinger.fingerId), p);
                    // Only the finger that pressed the pointer may release it, so lifting a second
                    // finger does not end a drag.
                    if (hasPrimary && primary == ev.tfinger.fingerId) {
                        hasPrimary = false;
                        engine.input.ReleasePointer(p);
                    }
                    break;
                }
                case SDL_KEYDOWN:
                    // F5 is kept from the game only when a reload callback is set; otherwise it is
                    // pressed like other keys. Holding it down does not reload again, because
                    // repeats are ignored here and below.
                    if (ev.key.keysym.sym == SDLK_F5 && !ev.key.repeat && impl_->options.reload) {
                        impl_->options.reload(engine);
                        break;
                    }
                    if (!ev.key.repeat) engine.input.PressKey(MapKey(ev.key.keysym.sym));
                    break;
                case SDL_KEYUP:
                    engine.input.ReleaseKey(MapKey(ev.key.keysym.sym));
                    break;
                case SDL_WINDOWEVENT:
                    switch (ev.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            // Later events in the same queue are converted with the new size, so
                            // this cannot wait until the frame.
                            syncScreen();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            engine.Focus(true);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            engine.Focus(false);
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            // A game that runs in the background is not paused here, and the
                            // restored case resumes only an engine that is paused.
                            if (!engine.app.runInBackground) engine.Pause(true);
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                            if (engine.app.paused) engine.Pause(false);
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    break;
            }
        }
        // Closing the window skips the rest of this turn, so no further frame is run.
        if (!running) break;
        if (impl_->options.beforeFrame) impl_->options.beforeFrame(engine);
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        // Marks the start of the frame, both for the next dt and for the pacing below. The wait is
        // therefore part of the next dt.
        last = now;
        // Decided before the frame runs, since the render callback reads it. With maxFrames = 10
        // it is true when frames is 9, which is the tenth and last frame.
        capture = impl_->options.maxFrames >= 0 && frames + 1 == impl_->options.maxFrames;
        // A value that differs after Frame means a scene was loaded during this frame.
        const int loadsBefore = engine.frameOfLastLoad();
        engine.Frame(dt);
        audio.Pump(engine);
        ++frames;
        if (impl_->options.reportFps) {
            // The first frame only starts the clock. Later ones record the time since now, so
            // event handling, beforeFrame and the pacing wait are left out.
            if (frames == 1)
                firstPresented = clock::now();
            else
                workMs.push_back(std::chrono::duration<double, std::milli>(clock::now() - now).count());
        }
        if (frames == 1 && impl_->options.reportStartup) {
            double ms =
                std::chrono::duration<double, std::milli>(clock::now() - impl_->options.started).count();
            // Stays 0 where /proc cannot be read, and the line is still printed.
            long rssKb = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                long pages = 0, resident = 0;
                if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2) rssKb = resident * 4;
                std::fclose(f);
            }
            std::printf("first frame after %.1f ms, resident %.1f MB\n", ms,
                        static_cast<double>(rssKb) / 1024.0);
            std::fflush(stdout);
        }
        if (impl_->options.reportStartup) {
            // A scene loaded at the end of a frame is drawn by the next: from the start of the
            // frame that loaded it to the end of the one that drew it.
            if (timingLoad) {
                // Checked before a new load is noted below, so a load in frame 10 is reported at
                // the end of frame 11 and not at once. If frame 11 loads another scene, its timing
                // starts right after this report.
                const double ms = std::chrono::duration<double, std::milli>(clock::now() - sceneLoadBegan).count();
                std::printf("scene %s first drawn %.1f ms after its load began\n",
                            engine.activeScene() ? engine.activeScene()->name().c_str() : "?", ms);
                std::fflush(stdout);
                timingLoad = false;
            }
            // A load in the very first frame is left to the startup line above.
            if (engine.frameOfLastLoad() != loadsBefore && frames > 1) {
                timingLoad = true;
                sceneLoadBegan = now;
            }
        }
        // Leaves before the pacing wait, so a limited run does not end with an idle pause.
        if (impl_->options.maxFrames >= 0 && frames >= impl_->options.maxFrames) break;

        // Pace to the target frame rate (120 unless the game set another).
        int fps = engine.app.targetFrameRate > 0 ? engine.app.targetFrameRate : 120;
        // Counted from the start of the frame, so the work already done shortens the wait. A frame
        // that took too long gets no wait, and the lost time is not made up later.
        auto frameEnd =
            last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        auto remaining = frameEnd - clock::now();
        // A sleep can wake late, so it stops 1 ms short and the loop below yields through the
        // rest. At 120 frames per second a frame lasts 8.33 ms; after 3 ms of work it sleeps about
        // 4.33 ms and yields for the last one.
        if (remaining > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(remaining - std::chrono::milliseconds(1));
        while (clock::now() < frameEnd) std::this_thread::yield();
    }
    if (impl_->options.reportFps) {
        // Empty after fewer than two frames. The averages below divide by the number of samples
        // and read the last one, so they need at least one.
        if (workMs.empty()) {
            std::printf("fps: too few frames to measure (%d)\n", frames);
        } else {
            const double seconds = std::chrono::duration<double>(clock::now() - firstPresented).count();
            double sum = 0;
            for (double ms : workMs) sum += ms;
            std::vector<double> sorted = workMs;
            std::sort(sorted.begin(), sorted.end());
            // The samples are in ascending order, so with 200 frames this takes index 198, the
            // second slowest.
            const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(r, &w, &h);
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r, &info);
            std::printf(
                "fps: %.1f average over %zu frames in %.2f s (paced to %d); frame work %.2f ms average, "
                "%.2f ms at the 99th percentile, %.2f ms worst; %d x %d, renderer %s\n",
                static_cast<double>(workMs.size()) / seconds, workMs.size(), seconds,
                engine.app.targetFrameRate > 0 ? engine.app.targetFrameRate : 120,
                sum / static_cast<double>(workMs.size()), p99, sorted.back(), w, h,
                info.name ? info.name : "?");
        }
        std::fflush(stdout);
    }
    // Closing the window or reaching the frame limit ends the loop without the game having asked
    // to quit, so the engine is told here.
    if (!engine.app.quitRequested) engine.Quit();
    // Both callbacks go before Run returns: the renderer refers to scene, capture and other locals
    // that are about to be destroyed.
    engine.SetRenderer(nullptr);
    engine.app.urlOpener = nullptr;
    return shotFailed ? 1 : 0;
}

}  // namespace engine::sdl
