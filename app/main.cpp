/*
 * Parses the command line and sends the run down one of several paths. Content checks, sound
 * rendering, formatting and the schema return before a game exists. Otherwise a window is opened
 * if the mode asks for one, the game is started, and the mode decides who drives it: a script, a
 * single off-screen picture, a bounded loop of headless frames, or the desktop's own loop. The
 * order matters, since the start-up hook given to the game describes a device from a window that
 * must already be open.
 */
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/AudioClip.h"
#include "engine/SceneFile.h"
#include "engine/sdl/AudioRender.h"
#include "engine/sdl/Desktop.h"
#include "engine/sdl/OffscreenRenderer.h"

namespace {

// --render-sound / --render-music: the clip as the desktop's mixer plays it, into a WAV, with
// the figures the content is held to.
int RenderSound(const app::Options& options, const std::filesystem::path& contentDir) {
    // Exit code 2 means the request named a missing sound or the wrong kind, 1 that rendering or
    // writing failed. A bare engine is enough here, with no scene loaded.
    engine::Engine::Settings settings;
    settings.contentDir = contentDir;
    settings.logEcho = false;
    engine::Engine e(settings);
    // If both names are given, the music one wins.
    const bool music = !options.renderMusic.empty();
    const std::string& name = music ? options.renderMusic : options.renderSound;
    auto clip = engine::SceneContent::Of(e).Sound(name);
    // Printed before the clip is tested, so that a sound missing because of a content problem
    // comes with the reason; problems alone do not stop the render.
    for (const auto& problem : engine::SceneContent::Of(e).errors()) std::cerr << problem.Text() << "\n";
    if (!clip) {
        std::cerr << "qandan: no sound \"" << name << "\" in " << (contentDir / "sounds").string() << "\n";
        return 2;
    }
    if (music && !clip->music) {
        std::cerr << "qandan: \"" << name << "\" is a sound effect, not music: use --render-sound\n";
        return 2;
    }
    // Music takes the asked length when it is above zero and otherwise the clip's own: 0 asked of
    // a 90 s clip renders 90 s. An effect gets -1, whatever length was asked.
    const double seconds = music ? (options.renderSeconds > 0 ? options.renderSeconds : clip->length) : -1;
    const engine::sdl::RenderedSound sound = engine::sdl::RenderClip(*clip, seconds);
    std::string why = sound.error;
    // The file is written only if rendering gave no error, and either failure is reported through
    // `why`.
    if (!why.empty() || !engine::sdl::WriteWav(sound, options.renderFile, why)) {
        std::cerr << "qandan: " << name << ": " << why << "\n";
        return 1;
    }
    const engine::sdl::Loudness l = engine::sdl::Measure(sound);
    std::printf("%s: %.2f s to %s; integrated %.1f LUFS, true peak %.1f dBFS, DC offset %.5f\n", name.c_str(),
                sound.seconds(), options.renderFile.string().c_str(), l.integratedLufs, l.truePeakDbfs, l.dcOffset);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken first, so that a start-up time measured from it takes in the argument parsing too.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseArgs(args, std::cout, std::cerr);
    if (!parsed.options) return parsed.exitCode;
    const app::Options options = *parsed.options;
    using Mode = app::Options::Mode;
    const std::filesystem::path contentDir =
        options.contentDir.empty() ? app::DefaultContentDir(argv[0]) : options.contentDir;
    if (options.checkContent) return app::CheckContent(contentDir, std::cout, std::cerr);
    if (!options.renderSound.empty() || !options.renderMusic.empty()) return RenderSound(options, contentDir);
    if (!options.formatContent.empty()) return app::FormatContent(options.formatContent, std::cout, std::cerr);
    if (!options.contentSchema.empty())
        return app::WriteContentSchema(contentDir, options.contentSchema, std::cout, std::cerr);

    // Off-screen pictures are drawn at the reference resolution the layout is made for.
    const bool shot = options.mode() == Mode::Shot;
    const int width = shot ? 1080 : options.windowWidth;
    const int height = shot ? 1920 : options.windowHeight;
    // The window opens before the game starts, so the first analytics session already knows
    // the renderer and the display.
    engine::sdl::Desktop desktop;
    engine::sdl::Desktop::Options window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.reportStartup = options.reportStartup;
    window.reportFps = options.reportFps;
    window.started = started;
    window.reload = app::ReloadContent;
    window.logUrls = options.logUrls;
    // Shared because the hook below holds a copy of the pointer while this function still needs
    // the script after the window closes, to print how many swaps were played.
    std::shared_ptr<app::ScriptedPlay> script;
    if (options.moves) {
        // The swaps are played in the window as they would be headless; the player takes over after.
        script = std::make_shared<app::ScriptedPlay>(*options.moves, /*settle*/ false);
        // The first test keeps the warning to the one frame in which the script ends; without it
        // the message would be logged again in each later frame.
        window.beforeFrame = [script](engine::Engine& engine) {
            if (script->done()) return;
            script->BeforeFrame(engine);
            if (script->done() && !script->message().empty())
                engine.log.Warning("--moves: " + script->message());
        };
    }
    std::function<void(engine::Engine&)> prepare;
    if (options.mode() == Mode::Window) {
        if (!desktop.Open(window)) {
            std::cerr << "qandan: cannot open a window: " << desktop.Error() << "\n"
                      << "(without a display: --headless --level N --moves LIST prints a level's board,\n"
                      << " --screenshot PNG --level N --after SECONDS draws one off-screen, or run it under\n"
                      << " xvfb-run -a -s \"-screen 0 1080x1920x24\")\n";
            return 1;
        }
        prepare = [&desktop](engine::Engine& engine) { desktop.Describe(engine.device); };
    }
    int exitCode = 0;
    std::ostringstream startProblems;
    std::unique_ptr<app::Game> game =
        app::Game::Start(options, argv[0], width, height, startProblems, exitCode, prepare);
    // Comes before the null test, so problems that did not stop the start are shown as well.
    std::cerr << startProblems.str();
    if (!game) {
        // A player who started the game from a desktop sees no terminal: say it in a box too.
        // (Not for a run bounded by --frames, which nobody may be watching.)
        if (exitCode == 2 && options.mode() == Mode::Window && options.frames < 0)
            engine::sdl::Desktop::ShowError("Qandan", startProblems.str());
        return exitCode;
    }
    engine::Engine& e = game->engine();

    switch (options.mode()) {
        case Mode::Script:
            return app::RunScript(*game, options, std::cout, std::cerr);
        case Mode::Shot: {
            engine::sdl::OffscreenRenderer picture;
            auto draw = [&picture](engine::Engine& engine, const std::filesystem::path& file,
                                   std::string& why) {
                if (picture.Capture(engine, file)) return true;
                why = picture.Error();
                return false;
            };
            return app::RunShot(*game, options, draw, std::cout, std::cerr);
        }
        case Mode::Frames:
            // Steps of a fixed length rather than measured time, so a run covers the same game
            // time on a slow machine; a quit request ends it early.
            for (int i = 0; i < options.frames && !e.app.quitRequested; ++i) e.Frame(app::kHeadlessFrame);
            e.Quit();
            return 0;
        case Mode::Window:
            break;
    }

    const int code = desktop.Run(e);
    if (script)
        std::cout << "--moves: " << script->played() << " of " << script->total() << " swaps played"
                  << (script->message().empty() ? "" : " (" + script->message() + ")") << "\n";
    return code;
}
