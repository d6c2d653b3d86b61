#include "app/GameApp.h"

#include <cstdlib>
#include <sstream>

#include "app/MainPageScene.h"
#include "app/Match3Scene.h"
#include "engine/Engine.h"

namespace app {

std::string Version() { return QANDAN_VERSION; }

std::string Usage() {
    return "usage: qandan [options]\n"
           "  --data-dir DIR    where the preference store and every file the game writes go\n"
           "                    (default: " + DefaultDataDir().string() + ")\n"
           "  --content DIR     where the authored content is read from\n"
           "  --frames N        stop after N frames\n"
           "  --headless        run without a window (with --frames)\n"
           "  --screenshot PNG  write the last frame to a PNG file\n"
           "  --seed N          seed of the game's randomness\n"
           "  --report-startup  print the time to the first frame and the resident memory\n"
           "  --version         print the version and exit\n"
           "  --help            print this and exit\n";
}

ParseResult ParseArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                err << "qandan: " << a << " needs a value\n" << Usage();
                return false;
            }
            into = args[++i];
            return true;
        };
        auto number = [&](long long min, long long max, long long& into) {
            std::string text;
            if (!value(text)) return false;
            try {
                std::size_t used = 0;
                into = std::stoll(text, &used);
                if (used != text.size() || into < min || into > max) throw std::out_of_range(text);
            } catch (...) {
                err << "qandan: " << a << " takes a whole number from " << min << " to " << max << ", not '" << text
                    << "'\n";
                return false;
            }
            return true;
        };
        std::string text;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            out << Usage();
            return {};
        } else if (a == "--version") {
            out << "qandan " << Version() << "\n";
            return {};
        } else if (a == "--data-dir") {
            if (!value(text)) return {std::nullopt, 2};
            o.dataDir = text;
        } else if (a == "--content") {
            if (!value(text)) return {std::nullopt, 2};
            o.contentDir = text;
        } else if (a == "--screenshot") {
            if (!value(text)) return {std::nullopt, 2};
            o.screenshot = text;
        } else if (a == "--frames") {
            if (!number(0, 100000000, n)) return {std::nullopt, 2};
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!number(0, 4294967295LL, n)) return {std::nullopt, 2};
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--report-startup") {
            o.reportStartup = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else {
            err << "qandan: unknown option '" << a << "'\n" << Usage();
            return {std::nullopt, 2};
        }
    }
    if (o.headless && o.frames < 0) {
        err << "qandan: --headless needs --frames N\n";
        return {std::nullopt, 2};
    }
    return {o, 0};
}

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "qandan";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "qandan";
    return std::filesystem::temp_directory_path() / "qandan";
}

std::filesystem::path DefaultContentDir(const std::filesystem::path& programPath) {
    std::error_code ec;
    if (!programPath.empty()) {
        auto installed = programPath.parent_path() / ".." / "share" / "qandan" / "content";
        if (std::filesystem::is_directory(installed, ec)) return std::filesystem::weakly_canonical(installed, ec);
    }
    return QANDAN_SOURCE_CONTENT_DIR;
}

std::string RegisterScenes(engine::Engine& engine) {
    // The intro, main page and level scenes are assembled here from content as they land;
    // until the intro exists the game starts on a level, and the main page is a stand-in that
    // goes back to it.
    Match3Scene::Register(engine);
    MainPageScene::Register(engine);
    return Match3Scene::kName;
}

}  // namespace app
