#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ScriptedPlay.h"

namespace engine {
class Engine;
namespace files {
class FolderLock;
}
}  // namespace engine

namespace app {

// What the command line asks of the game.
struct Options {
    std::filesystem::path dataDir;           // preference store and every file the game writes
    std::filesystem::path contentDir;        // authored content
    int frames = -1;                         // stop after this many frames; -1 plays on
    bool headless = false;                   // no window: run the frames on the engine alone
    std::filesystem::path screenshot;        // PNG of the last frame, or of the frame --after asks for
    bool reportStartup = false;              // print the time to the first frame and the memory
    bool reportFps = false;                  // print the window's frame rate when it closes
    std::uint32_t seed = 0;                  // 0: seeded from the clock
    int level = 0;                           // play this level; 0: the store's "FinalLevel"
    std::optional<std::vector<Swap>> moves;  // scripted swaps, when given (maybe none)
    double after = -1;                       // off-screen shot this many seconds after the moves
    int windowWidth = 540, windowHeight = 960;
    std::string scene;                        // the scene to start on; empty: the game's first
    bool logUrls = false;                     // the window logs the addresses it would open
    bool debugPanel = false;                  // the main page shows its development panel
    int runCutscene = -1;                     // development: the main page starts on this story cutscene
    bool runLastCutscene = false;             // development: ... on the story's last cutscene
    bool checkContent = false;                // read every content file, print every error, exit
    std::filesystem::path contentSchema;      // write the JSON Schema of scene and template files
    std::vector<std::filesystem::path> formatContent;  // rewrite these content files in the house style
    std::string renderSound;                  // --render-sound NAME: one clip or piece, once, to a WAV
    std::string renderMusic;                  // --render-music NAME: a piece, looping, to a WAV
    std::filesystem::path renderFile;
    double renderSeconds = -1;                // --seconds of --render-music; -1: once through the loop
    // The desktop store (--billing MODE, --billing-delay S, --billing-twice, --billing-key PEM).
    std::string billingMode = "ask";
    double billingDelay = 0;
    bool billingTwice = false;
    std::filesystem::path billingKey;
    std::string analyticsHost;                // --analytics-host HOST:PORT: the analytics server to send to
    std::optional<std::string> analyticsKey;  // --analytics-key KEY
    std::filesystem::path analyticsKeyFile;   // --analytics-key-file FILE: the key, on its first line

    enum class Mode {
        Window,  // the game in a window, for a player
        Frames,  // --headless --frames N: frames on the engine alone
        Script,  // --headless --moves: play the swaps, print the board and the result
        Shot,    // --screenshot PNG --after S: one frame drawn off-screen
    };
    Mode mode() const;
    // Runs that must not touch the player's progress get a data directory of their own,
    // removed when they end: a chosen level, and the scripted and off-screen runs (which also
    // start every time from the same empty store). --data-dir overrides it.
    bool scratchData() const;
};

struct ParseResult {
    std::optional<Options> options;  // empty when the program should exit now
    int exitCode = 0;
};

// Parses the arguments; --help and --version print to `out`, mistakes to `err`.
ParseResult ParseArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string Version();
// The commit the build was made from ("1a2b3c4d5e"), or empty for a build outside a git
// checkout (a source tarball).
std::string Commit();
std::string Usage();

// The per-user data directory: $XDG_DATA_HOME/qandan or ~/.local/share/qandan.
std::filesystem::path DefaultDataDir();
// The content directory: installed beside the program, else the source tree's.
std::filesystem::path DefaultContentDir(const std::filesystem::path& programPath);

// The first scene of the game: the title, then the main page.
inline constexpr const char* kIntroScene = "Intro";

// Registers every scene of the game on the engine and returns the name of the first one.
// `debugPanel` shows the main page's development panel (stars, speed, story).
// `runCutscene` (0 or more) and `runLastCutscene` are the story driver's development start.
std::string RegisterScenes(engine::Engine& engine, bool debugPanel = false, int runCutscene = -1,
                           bool runLastCutscene = false);

// Before anything is built: the content folder exists and has a well-formed file for every
// scene registered on `engine`. False with one line naming the path in `why` otherwise.
bool ContentReady(engine::Engine& engine, std::string& why);

// The desktop's reload key: reads the content again and builds the current scene anew from
// it, at the end of the frame (a level starts over), after saying in the log what is wrong.
void ReloadContent(engine::Engine& engine);

// --check-content: reads every scene, template, sound file, animation, skeleton and the level
// file of the content folder, prints every error to `out` and returns 1 when there was any,
// else 0 (2 when the folder itself is missing).
int CheckContent(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

// --format-content FILE...: rewrites each scene or template file in the house style (members
// in authoring order, fields in their class's order, short values on one line); the values are
// left exactly as they are. 1 when a file cannot be read, parsed or written.
int FormatContent(const std::vector<std::filesystem::path>& files, std::ostream& out, std::ostream& err);

// --content-schema FILE: writes the JSON Schema of scene and template files (with the names of
// the folder's sprites, sounds, animations and templates for completion).
int WriteContentSchema(const std::filesystem::path& contentDir, const std::filesystem::path& file,
                       std::ostream& out, std::ostream& err);

// One run of the game: its engine with the scenes loaded, and the scratch data directory
// it owns, if any, removed with it.
class Game {
  public:
    ~Game();
    engine::Engine& engine() { return *engine_; }
    std::uint32_t seed() const { return seed_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Builds the engine the options ask for, with the screen at `width` x `height`, and loads
    // the first scene on the level asked for. Null, with the reason in `err`, when the run
    // cannot start (`exitCode` says how to exit): 2 also when another run holds the data
    // directory. `prepare`, when given, runs on the new engine before the first scene loads
    // (the window fills in what it knows of the device there).
    static std::unique_ptr<Game> Start(const Options& options, const std::filesystem::path& programPath,
                                       int width, int height, std::ostream& err, int& exitCode,
                                       const std::function<void(engine::Engine&)>& prepare = {});

  private:
    Game() = default;
    // Held for the whole run: two games on one data directory would overwrite each other's
    // progress.
    std::unique_ptr<engine::files::FolderLock> lock_;
    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
    bool scratch_ = false;
    std::uint32_t seed_ = 0;
};

// Frames of this length drive every run that has no window.
inline constexpr double kHeadlessFrame = 1.0 / 120.0;

// --headless --moves: plays the swaps and prints the board and the result to `out`.
// 0 when every swap was played (or the level ended first, which the output says), 1 when a
// wait ran out, 2 when a swap does not fit the board.
int RunScript(Game& game, const Options& options, std::ostream& out, std::ostream& err);

// --screenshot --after: plays the swaps, runs `after` seconds more and hands the engine to
// `draw`, which writes the PNG (false with its reason in the string when it cannot).
using FrameWriter = std::function<bool(engine::Engine&, const std::filesystem::path&, std::string&)>;
int RunShot(Game& game, const Options& options, const FrameWriter& draw, std::ostream& out,
            std::ostream& err);

}  // namespace app
