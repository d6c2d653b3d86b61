#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// What the command line asks of the game.
struct Options {
    std::filesystem::path dataDir;     // preference store and every file the game writes
    std::filesystem::path contentDir;  // authored content
    int frames = -1;                   // stop after this many frames; -1 plays on
    bool headless = false;             // no window: run the frames on the engine alone
    std::filesystem::path screenshot;  // PNG of the last frame
    bool reportStartup = false;        // print the time to the first frame and the memory
    std::uint32_t seed = 0;            // 0: seeded from the clock
};

struct ParseResult {
    std::optional<Options> options;  // empty when the program should exit now
    int exitCode = 0;
};

// Parses the arguments; --help and --version print to `out`, mistakes to `err`.
ParseResult ParseArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string Version();
std::string Usage();

// The per-user data directory: $XDG_DATA_HOME/qandan or ~/.local/share/qandan.
std::filesystem::path DefaultDataDir();
// The content directory: installed beside the program, else the source tree's.
std::filesystem::path DefaultContentDir(const std::filesystem::path& programPath);

// Registers every scene of the game on the engine and returns the name of the first one
// (empty while the game has none).
std::string RegisterScenes(engine::Engine& engine);

}  // namespace app
