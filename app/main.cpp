#include <chrono>
#include <iostream>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/sdl/Desktop.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseArgs(args, std::cout, std::cerr);
    if (!parsed.options) return parsed.exitCode;
    app::Options options = *parsed.options;

    engine::Engine::Settings settings;
    settings.dataDir = options.dataDir.empty() ? app::DefaultDataDir() : options.dataDir;
    settings.contentDir = options.contentDir.empty() ? app::DefaultContentDir(argv[0]) : options.contentDir;
    settings.version = app::Version();
    settings.seed = options.seed != 0 ? options.seed
                                      : static_cast<std::uint32_t>(
                                            std::chrono::steady_clock::now().time_since_epoch().count());
    std::error_code ec;
    std::filesystem::create_directories(settings.dataDir, ec);
    if (ec) std::cerr << "qandan: cannot create the data directory " << settings.dataDir << ": " << ec.message() << "\n";

    engine::Engine game(settings);
    std::string first = app::RegisterScenes(game);
    if (!first.empty()) game.LoadSceneNow(first);

    if (options.headless) {
        for (int i = 0; i < options.frames && !game.app.quitRequested; ++i) game.Frame(1.0 / 120.0);
        game.Quit();
        return 0;
    }

    engine::sdl::Desktop desktop;
    engine::sdl::Desktop::Options window;
    window.maxFrames = options.frames;
    window.screenshot = options.screenshot;
    window.reportStartup = options.reportStartup;
    window.started = started;
    if (!desktop.Open(window)) {
        std::cerr << "qandan: cannot open a window: " << desktop.Error() << "\n"
                  << "(run it under xvfb-run, or use --headless --frames N)\n";
        return 1;
    }
    return desktop.Run(game);
}
