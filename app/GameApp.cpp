/*
 * Takes the program from its command line to a finished run. ParseArgs turns the arguments into
 * Options, Game::Start turns those into a locked data folder and an engine with its first scene
 * loaded, and RunScript or RunShot steps that engine frame by frame and reports the result. The
 * order inside Start matters: the folder is locked before the engine is made on it, and level,
 * billing and analytics choices are set before a scene loads. CheckContent, FormatContent and
 * WriteContentSchema work on content files without starting a Game.
 */
#include "app/GameApp.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>

#include "app/AppClasses.h"
#include "app/MainPageScene.h"
#include "app/Match3Scene.h"
#include "analytics/OGA_SDK_Manager.h"
#include "board/LevelFile.h"
#include "board/LevelManager.h"
#include "board/LevelProperties.h"
#include "board/MyGrid.h"
#include "economy/billing/Billing.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"

namespace app {

// Put together at each call, because the default data folder it prints depends on the environment.
std::string Usage() {
    return "usage: qandan [options]\n"
           "  --data-dir DIR     where the preference store and every file the game writes go\n"
           "                     (default: " +
           DefaultDataDir().string() +
           ")\n"
           "  --content DIR      where the authored content is read from\n"
           "  --level N          play level N. Without --data-dir the run gets a fresh store of its\n"
           "                     own, removed when it ends, so your progress is left alone; with\n"
           "                     --data-dir, that store's next level is set to N\n"
           "  --seed N           seed of the game's randomness (same seed and moves, same game)\n"
           "  --moves LIST       scripted swaps \"x1,y1,x2,y2;...\": each drags the piece of cell\n"
           "                     (x1,y1) onto its neighbour (x2,y2) once the board takes input;\n"
           "                     x from the left, y from the top row, both from 0; in the window\n"
           "                     they are played first and the board is then yours\n"
           "  --headless         no window: with --moves, play the swaps, wait for the board to\n"
           "                     come to rest and print it and the result; with --frames N, run\n"
           "                     N frames\n"
           "  --screenshot PNG   with --after: draw one frame off-screen (no window, software\n"
           "                     renderer, 1080 x 1920) and write it; with --frames: write the\n"
           "                     window's last frame\n"
           "  --after SECONDS    the off-screen frame comes this many seconds of game time after\n"
           "                     the last scripted swap (after the level's start without --moves)\n"
           "  --frames N         stop after N frames\n"
           "  --scene NAME       start on the scene NAME instead of the first (Match3, MainPage);\n"
           "                     with --screenshot, --after counts from its start\n"
           "  --window WxH       window size in pixels (default 540x960)\n"
           "  --report-startup   print the time to the first frame and the resident memory\n"
           "  --log-urls         in the window, log the store pages the game would open instead\n"
           "                     of opening them\n"
           "  --debug-panel      show the main page's development panel (add a star, speed up, next story step)\n"
           "  --run-cutscene N   development: the main page plays story cutscene N at start, without\n"
           "                     moving the story on (\"TaskNumber\" becomes N - 3 from cutscene 3 on);\n"
           "                     the right and left arrow keys go to the next and the previous one\n"
           "  --run-last-cutscene  development: the main page plays the story's last cutscene at start\n"
           "  --check-content    read every content file, print every authoring error and exit\n"
           "                     (1 when there is any)\n"
           "  --format-content FILE...  rewrite scene and template files in the house style\n"
           "  --content-schema FILE  write the JSON Schema of scene and template files, for an\n"
           "                     editor's completion and checking, and exit\n"
           "  --render-sound NAME FILE.wav  render a sound effect, or a piece of music once with\n"
           "                     its tail, to a WAV as the game plays it, print its loudness, exit\n"
           "  --render-music NAME FILE.wav  render a piece of music looping, for --seconds S\n"
           "                     (default: once through the loop), print its loudness, exit\n"
           "  --report-fps       print the window's frames per second when it closes\n"
           "  --billing MODE     how the desktop store answers a purchase: ask (its purchase sheet\n"
           "                     waits for pay or cancel; the default), pay (paid at once), cancel,\n"
           "                     fail (the payment fails), disconnect (the store cannot be reached)\n"
           "  --billing-delay S  the desktop store answers S seconds late (0 to 600)\n"
           "  --billing-twice    the desktop store sends every purchase and consume answer twice\n"
           "  --billing-key PEM  the desktop store's signing key (default: the test key of the\n"
           "                     build, " + game::billing::BuildDesktopSigningKey().string() + ")\n"
           "  --analytics-host HOST:PORT  send the analytics events to this server instead of the\n"
           "                     configured one (e.g. tools' analytics-server on 127.0.0.1:8765);\n"
           "                     plain http is allowed only when it is on this machine\n"
           "  --analytics-key KEY  the API key for that server\n"
           "  --analytics-key-file FILE  the API key, read from the first line of FILE (the\n"
           "                     server writes its own to DIR/api-key)\n"
           "  --version          print the version and exit\n"
           "  --help             print this and exit\n"
           "Scripted and off-screen runs, and runs with --level, use a fresh store of their own\n"
           "unless --data-dir is given; headless runs step 1/120 s of game time a frame.\n";
}

// The order of the tests decides: a time given with --after wins over --headless, so "--headless
// --moves ... --after 2" is a Shot that plays the moves first. A negative value means --after was
// not given.
Options::Mode Options::mode() const {
    if (after >= 0) return Mode::Shot;
    if (headless) return moves ? Mode::Script : Mode::Frames;
    return Mode::Window;
}

// A folder named by the user is used as it is, whatever the mode. Without one, a level, a script
// or an off-screen picture gets a scratch store, while "--headless --frames 10" and a plain window
// run on the default store.
bool Options::scratchData() const {
    if (!dataDir.empty()) return false;
    return level > 0 || mode() == Mode::Script || mode() == Mode::Shot;
}

// Works in two passes: the loop reads each option on its own, then the checks after it compare the
// options with each other. Every mistake returns no options and code 2, with the reason already
// written to err. --help and --version also return no options and stop at once, whatever follows
// them.
ParseResult ParseArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    // Returns the failed result, so a check can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        err << "qandan: " << why << "\n";
        return ParseResult{std::nullopt, 2};
    };
    // Whether --frames was given at all, whatever its number, since 0 is accepted too; the checks
    // after the loop ask for this.
    bool hadFrames = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop goes on behind it. The next argument is taken as it
        // stands, even when it begins with dashes. The name `a` stays bound to the option, so
        // messages still name the option and not its value.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                err << "qandan: " << a << " needs a value\n" << Usage();
                return false;
            }
            into = args[++i];
            return true;
        };
        // Reads a value and holds it to a range, both ends included. It writes its own message, so
        // callers only return the code.
        auto number = [&](long long min, long long max, long long& into) {
            std::string text;
            if (!value(text)) return false;
            try {
                // Plain decimal digits only: stoll alone would also take " 5" and "+5".
                const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                    return c >= '0' && c <= '9';
                });
                // Eighteen digits always fit a long long, so stoll cannot overflow here. Throwing
                // sends wrong characters, too many digits and a number out of range to the one
                // message below.
                if (!digits || text.size() > 18) throw std::invalid_argument(text);
                std::size_t used = 0;
                into = std::stoll(text, &used);
                if (used != text.size() || into < min || into > max) throw std::out_of_range(text);
            } catch (...) {
                err << "qandan: " << a << " takes a whole number from " << min << " to " << max << ", not '"
                    << text << "'\n";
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
            out << "qandan " << Version() << " (" << (Commit().empty() ? "commit unknown" : "commit " + Commit()) << ")\n";
            return {};
        } else if (a == "--data-dir") {
            if (!value(text)) return {std::nullopt, 2};
            // An empty folder name would silently mean the default store, the player's own.
            if (text.empty()) return fail("--data-dir takes a folder, not an empty name");
            o.dataDir = text;
        } else if (a == "--content") {
            if (!value(text)) return {std::nullopt, 2};
            o.contentDir = text;
        } else if (a == "--screenshot") {
            if (!value(text)) return {std::nullopt, 2};
            o.screenshot = text;
        } else if (a == "--frames") {
            // The upper limits given to number() all fit an int, which makes the narrowing casts
            // here and at the other whole-number options lossless; --seed goes up to the largest
            // 32-bit unsigned value instead.
            if (!number(0, 100000000, n)) return {std::nullopt, 2};
            o.frames = static_cast<int>(n);
            hadFrames = true;
        } else if (a == "--seed") {
            // Seed 0 is accepted but is no seed of its own: Game::Start then takes one from the
            // clock.
            if (!number(0, 4294967295LL, n)) return {std::nullopt, 2};
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--level") {
            if (!number(1, 1000000, n)) return {std::nullopt, 2};
            o.level = static_cast<int>(n);
        } else if (a == "--moves") {
            if (!value(text)) return {std::nullopt, 2};
            // Only the form of the list is judged here. Whether the board can take the swaps shows
            // when they are played, and PlayScript reports it.
            SwapList list = ParseSwaps(text);
            if (!list.ok()) return fail("--moves: " + list.error);
            o.moves = std::move(list.swaps);
        } else if (a == "--after") {
            if (!value(text)) return {std::nullopt, 2};
            // Decimal seconds as people write them ("2", "2.5"): strtod alone also takes " 2",
            // "0x10", "1e3" and "inf".
            const auto dot = text.find('.');
            // Digits with at most one dot between them. For "2.5" the second search starts behind
            // the dot and finds nothing; for "1.2.3" it finds another dot, so the text is refused,
            // as are ".5" and "5.".
            const bool plain = !text.empty() && text.front() != '.' && text.back() != '.' &&
                               text.find('.', dot == std::string::npos ? 0 : dot + 1) == std::string::npos &&
                               std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
            char* end = nullptr;
            // strtod runs only on text that passed the test. Otherwise `end` stays null, which is
            // why the condition below asks for `plain` before it looks at `end`.
            const double s = plain ? std::strtod(text.c_str(), &end) : -1;
            if (!plain || end != text.c_str() + text.size() || !std::isfinite(s) || s < 0 || s > 3600)
                return fail("--after takes seconds of game time from 0 to 3600, not '" + text + "'");
            o.after = s;
        } else if (a == "--window") {
            if (!value(text)) return {std::nullopt, 2};
            int w = 0, h = 0;
            char x = 0, extra = 0;
            std::istringstream in(text);
            // For "540x960" the stream yields 540, 'x' and 960. Reading one more character must
            // then fail, which is what turns down "540x960p".
            if (!(in >> w >> x >> h) || x != 'x' || (in >> extra) || w < 100 || h < 100 || w > 8192 ||
                h > 8192)
                return fail("--window takes a size like 540x960 (100 to 8192 pixels a side), not '" + text +
                            "'");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--scene") {
            if (!value(text)) return {std::nullopt, 2};
            if (text.empty()) return fail("--scene takes the name of a scene");
            o.scene = text;
        } else if (a == "--format-content") {
            // Every argument after it is a file.
            for (++i; i < args.size(); ++i) o.formatContent.emplace_back(args[i]);
            // This option takes the rest of the line, so others have to stand before it; behind it
            // "--headless" would count as a file name.
            if (o.formatContent.empty()) return fail("--format-content needs one or more files");
        } else if (a == "--render-sound" || a == "--render-music") {
            std::string name, file;
            // Two values in a row, the name first. The || stops at the first one missing, so just
            // one message is written.
            if (!value(name) || !value(file)) return {std::nullopt, 2};
            if (name.empty() || file.empty()) return fail(a + " takes a sound's name and a WAV file");
            (a == "--render-sound" ? o.renderSound : o.renderMusic) = name;
            o.renderFile = file;
        } else if (a == "--seconds") {
            if (!value(text)) return {std::nullopt, 2};
            char* end = nullptr;
            const double s = std::strtod(text.c_str(), &end);
            // Unlike --after, 0 is refused here, because a render needs some length. 3600 itself
            // passes. A negative renderSeconds stands for "not given" in the check after the loop.
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(s) || s <= 0 || s > 3600)
                return fail("--seconds takes seconds of sound from 0 to 3600, not '" + text + "'");
            o.renderSeconds = s;
        } else if (a == "--billing") {
            if (!value(text)) return {std::nullopt, 2};
            // Checked here so that a misspelt mode ends the run; Game::Start would quietly keep
            // the store's own mode for a name it cannot resolve.
            if (!game::billing::ModeNamed(text))
                return fail("--billing takes ask, pay, cancel, fail or disconnect, not '" + text + "'");
            o.billingMode = text;
        } else if (a == "--billing-delay") {
            if (!value(text)) return {std::nullopt, 2};
            char* end = nullptr;
            const double s = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(s) || s < 0 || s > 600)
                return fail("--billing-delay takes seconds from 0 to 600, not '" + text + "'");
            o.billingDelay = s;
        } else if (a == "--billing-twice") {
            o.billingTwice = true;
        } else if (a == "--billing-key") {
            if (!value(text)) return {std::nullopt, 2};
            if (text.empty()) return fail("--billing-key takes a PEM file");
            o.billingKey = text;
        } else if (a == "--log-urls") {
            o.logUrls = true;
        } else if (a == "--debug-panel") {
            o.debugPanel = true;
        } else if (a == "--run-cutscene") {
            if (!number(0, 100000, n)) return {std::nullopt, 2};
            o.runCutscene = static_cast<int>(n);
        } else if (a == "--run-last-cutscene") {
            o.runLastCutscene = true;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--content-schema") {
            if (!value(text)) return {std::nullopt, 2};
            o.contentSchema = text;
        } else if (a == "--report-startup") {
            o.reportStartup = true;
        } else if (a == "--report-fps") {
            o.reportFps = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--analytics-host") {
            if (!value(text)) return {std::nullopt, 2};
            // A host and maybe a port, nothing else: the scheme and the paths are the SDK's.
            const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
                       c == '[' || c == ']';
            });
            if (!plain)
                return fail("--analytics-host takes a host and port like 127.0.0.1:8765 (no scheme, no path), not '" +
                            text + "'");
            o.analyticsHost = text;
        } else if (a == "--analytics-key") {
            if (!value(text)) return {std::nullopt, 2};
            if (text.empty()) return fail("--analytics-key takes a key, not an empty text");
            o.analyticsKey = text;
        } else if (a == "--analytics-key-file") {
            if (!value(text)) return {std::nullopt, 2};
            // Only the name is kept; the file is read in Game::Start, which ends the run when
            // there is no key in it.
            o.analyticsKeyFile = text;
        } else {
            err << "qandan: unknown option '" << a << "'\n" << Usage();
            return {std::nullopt, 2};
        }
    }
    // From here on the options are checked against each other. This waits until all are read, so
    // their order on the command line does not matter.
    if (!o.renderSound.empty() && !o.renderMusic.empty())
        return fail("--render-sound and --render-music each write one file: give one");
    if (o.renderSeconds >= 0 && o.renderMusic.empty()) return fail("--seconds goes with --render-music");
    // A key is meaningless without the server it belongs to, so it is refused instead of being
    // silently ignored.
    if ((o.analyticsKey || !o.analyticsKeyFile.empty()) && o.analyticsHost.empty())
        return fail("--analytics-key and --analytics-key-file go with --analytics-host");
    if (o.analyticsKey && !o.analyticsKeyFile.empty())
        return fail("--analytics-key and --analytics-key-file both give the key: give one");
    // A picture needs exactly one way to say when it is taken. With --after it is drawn
    // off-screen; with --frames it is the window's last frame, which a headless run does not have.
    // "--headless --frames 5 --screenshot a.png" therefore ends in the last branch.
    if (o.after >= 0) {
        if (o.screenshot.empty()) return fail("--after SECONDS needs --screenshot PNG");
        if (hadFrames) return fail("--after and --frames both say when to stop: give one");
    } else if (!o.screenshot.empty() && !hadFrames) {
        return fail(
            "--screenshot needs --after SECONDS (drawn off-screen) or --frames N (the window's last frame)");
    } else if (!o.screenshot.empty() && o.headless) {
        return fail(
            "a headless run draws nothing: for a picture without a window use --screenshot PNG --after "
            "SECONDS");
    }
    // A headless run without --after must have exactly one end: a number of frames or the end of
    // the script. With neither it would never stop, and with both it would be unclear which one
    // counts.
    if (o.headless && o.after < 0) {
        if (!hadFrames && !o.moves) return fail("--headless needs --frames N or --moves LIST");
        if (hadFrames && o.moves)
            return fail("--headless --moves runs until the board comes to rest; leave out --frames");
    }
    // mode() depends on after, headless and moves together, so it is asked only now that all of
    // them are final.
    const bool windowed = o.mode() == Options::Mode::Window;
    if (o.reportFps && !windowed)
        return fail("--report-fps measures the window; it does not go with --headless or --after");
    if (o.reportStartup && !windowed)
        return fail("--report-startup measures the window; it does not go with --headless or --after");
    return {o, 0};
}

// Tries XDG_DATA_HOME, then HOME, then the temporary folder. A variable that is set but empty
// counts as unset, since it would give a path relative to the working folder.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "qandan";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "qandan";
    return std::filesystem::temp_directory_path() / "qandan";
}

std::filesystem::path DefaultContentDir(const std::filesystem::path& programPath) {
    // An installed game keeps its content in PREFIX/share/qandan/content beside PREFIX/bin, so
    // the tree can move: the running program's own file first (it is there even when the
    // program was started through $PATH or a link), then the path it was started by.
    std::error_code ec;
    std::vector<std::filesystem::path> programs;
    // The overload with an error code does not throw, so where /proc is missing this candidate
    // simply drops out.
    if (auto self = std::filesystem::read_symlink("/proc/self/exe", ec); !ec) programs.push_back(self);
    // A bare "qandan" found through $PATH has no parent folder and so says nothing about where the
    // program lies.
    if (!programPath.empty() && programPath.has_parent_path()) programs.push_back(programPath);
    for (const auto& program : programs) {
        // For /opt/q/bin/qandan this is /opt/q/bin/../share/qandan/content, which weakly_canonical
        // shortens to /opt/q/share/qandan/content. The folder has to exist; otherwise the next
        // candidate is tried.
        auto installed = program.parent_path() / ".." / "share" / "qandan" / "content";
        if (std::filesystem::is_directory(installed, ec)) return std::filesystem::weakly_canonical(installed, ec);
    }
    // A build tree reads the source tree's.
    return QANDAN_SOURCE_CONTENT_DIR;
}

// Has to run before ContentReady and before a scene is loaded, since both go by the names
// registered here. The name it returns is where Start begins when no option asks for another
// scene.
std::string RegisterScenes(engine::Engine& engine, bool debugPanel, int runCutscene, bool runLastCutscene) {
    // Every scene is a content file of its name; the intro is the first. The level keeps its
    // own registration, which bots also use without the level's interface.
    RegisterContentScene(engine, kIntroScene);
    MainPageScene::Register(engine, debugPanel, runCutscene, runLastCutscene);
    Match3Scene::Register(engine);
    return kIntroScene;
}

// Checks that each registered scene has a file that can be read, and stops at the first that has
// not, with the reason in `why`. No scene is built here; building them all is left to
// CheckContent.
bool ContentReady(engine::Engine& engine, std::string& why) {
    std::error_code ec;
    const std::filesystem::path& dir = engine.contentDir();
    if (!std::filesystem::is_directory(dir, ec)) {
        why = "the content folder " + dir.string() + " does not exist";
        return false;
    }
    // The files are read into the content's cache, so the scenes' builds do not read them again.
    engine::SceneContent& content = engine::SceneContent::Of(engine);
    for (const std::string& name : engine.SceneNames()) {
        if (!content.HasScene(name)) {
            why = content.ScenePath(name).string() + ": no such scene file";
            return false;
        }
        engine::ContentError failed;
        if (!content.Document("scenes/" + name + ".json", &failed)) {
            why = failed.Text();
            return false;
        }
    }
    return true;
}

void ReloadContent(engine::Engine& engine) {
    engine::Scene* scene = engine.activeScene();
    if (!scene) return;
    // The cache must be emptied before the scene is loaded again, or the new build would be made
    // from the old files. Without an active scene there is nothing to build, and the cache is left
    // alone too.
    engine::SceneContent::Of(engine).Reload();
    engine.log.Info("content read again: " + scene->name() + " is built anew");
    engine.LoadScene(scene->name());
}

namespace {

// An engine on a content folder, with the game's scenes registered, that runs nothing.
std::unique_ptr<engine::Engine> ContentEngine(const std::filesystem::path& contentDir) {
    engine::Engine::Settings s;
    s.contentDir = contentDir;
    // Log lines are not echoed, because the commands using this engine print the errors they find
    // themselves.
    s.logEcho = false;
    auto e = std::make_unique<engine::Engine>(s);
    RegisterScenes(*e);
    return e;
}

}  // namespace

// Returns 2 when the folder is missing, 1 when there is any error and 0 otherwise. The errors go
// to `out` and the summary to `err`, so a list piped elsewhere holds nothing but errors.
int CheckContent(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) {
        err << "qandan: the content folder " << contentDir.string() << " does not exist\n";
        return 2;
    }
    auto e = ContentEngine(contentDir);
    engine::SceneContent& content = engine::SceneContent::Of(*e);
    std::size_t files = 0;
    std::vector<std::string> problems;
    // Several scenes may have boards on the same level file; the names seen here keep it from
    // being read, counted and reported twice.
    std::set<std::string> levelFiles;
    // Every scene is built (never run), so every reference in it is resolved and checked, and
    // the level file of each board is read line by line.
    for (const std::string& name : content.SceneNames()) {
        // Lives for one round of the loop, so each scene is built apart from the others and
        // dropped before the next.
        engine::Scene scratch(*e, name, -1, engine::Scene::Kind::Regular);
        content.BuildScene(scratch, name);
        ++files;
        for (game::MyGrid* grid : scratch.FindObjectsOfType<game::MyGrid>(true)) {
            if (!grid->textFile || !levelFiles.insert(grid->textFile->name).second) continue;
            ++files;
            for (const std::string& line : game::LevelFile::ReadAllLines(grid->textFile->text)) {
                const auto fields = game::LevelFile::SplitFields(line);
                // A line counts as a level when its first field is a whole number. A line without
                // fields is skipped the same way as a heading.
                const auto number = fields.empty() ? std::nullopt : game::LevelFile::ParseInt(fields[0]);
                if (!number) continue;  // a heading
                game::LevelProperties level;
                std::vector<std::string> found;
                // The level read is thrown away; only the complaints in `found` matter, and they
                // are kept apart from content.errors() to be given the file and level number.
                game::LevelFile::Read(line, *number, level, &found);
                for (const std::string& p : found)
                    problems.push_back((contentDir / grid->textFile->name).string() + ": level " +
                                       std::to_string(*number) + ": " + p);
            }
        }
    }
    // The results of this and the following loops are not used: loading a file is what makes its
    // errors appear in content.errors().
    for (const std::string& name : content.TemplateNames()) {
        content.Template(name);
        ++files;
    }
    for (const std::string& name : content.AnimationNames()) {
        content.Animation(name);
        ++files;
    }
    for (const std::string& name : content.SkeletonNames()) {
        content.Skeleton(name);
        ++files;
    }
    for (const std::string& name : content.TimelineNames()) {
        content.Timeline(name);
        ++files;
    }
    for (const std::string& name : content.NavFloorNames()) {
        content.NavFloor(name);
        ++files;
    }
    // Called for the errors it may add, like the loops above, but not counted in `files`.
    content.SoundNames();
    // Read after everything has been loaded, because the list grows with each file.
    for (const engine::ContentError& error : content.errors()) out << error.Text() << "\n";
    for (const std::string& p : problems) out << p << "\n";
    const std::size_t count = content.errors().size() + problems.size();
    err << "qandan: " << count << (count == 1 ? " error" : " errors") << " in " << files << " content files of "
        << contentDir.string() << "\n";
    return count ? 1 : 0;
}

// Rewrites each file in place. A file that cannot be read, parsed or written is reported and
// skipped, the rest are still formatted, and the result is 1 if any failed.
int FormatContent(const std::vector<std::filesystem::path>& files, std::ostream& out, std::ostream& err) {
    // No engine is made here, so the classes are registered directly, before ContentText works
    // from the global registry.
    RegisterClasses();
    int code = 0;
    for (const auto& file : files) {
        auto text = engine::files::ReadText(file);
        if (!text) {
            err << "qandan: cannot read " << file.string() << "\n";
            code = 1;
            continue;
        }
        nlohmann::json doc;
        try {
            // parse throws on malformed text. It is caught for each file, and since nothing has
            // been written yet, that file stays as it was.
            doc = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::exception& e) {
            err << "qandan: " << file.string() << ": is not well-formed JSON (" << e.what() << ")\n";
            code = 1;
            continue;
        }
        if (!engine::files::WriteTextAtomic(file, engine::ContentText(doc, engine::ComponentRegistry::Global()))) {
            err << "qandan: cannot write " << file.string() << "\n";
            code = 1;
            continue;
        }
        out << "formatted " << file.string() << "\n";
    }
    return code;
}

int WriteContentSchema(const std::filesystem::path& contentDir, const std::filesystem::path& file,
                       std::ostream& out, std::ostream& err) {
    auto e = ContentEngine(contentDir);
    // Takes in both the registered component classes and the content folder, so a schema is made
    // for one content folder and should be written again when either changes.
    const nlohmann::json schema =
        engine::ContentSchema(engine::ComponentRegistry::Global(), &engine::SceneContent::Of(*e));
    if (!engine::files::WriteTextAtomic(file, schema.dump(2) + "\n", &e->log)) {
        err << "qandan: cannot write " << file.string() << "\n";
        return 1;
    }
    out << "wrote " << file.string() << "\n";
    return 0;
}

// --- One run ---------------------------------------------------------------------------------

Game::~Game() {
    engine_.reset();  // the store is closed before its directory goes
    // Only a folder made by Start is deleted, never one the user named or the default. The error
    // code keeps remove_all from throwing out of a destructor.
    if (scratch_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

namespace {

// The board, also once a won level has put it away.
game::MyGrid* BoardOf(engine::Engine& e) {
    // Null in a scene without a board, such as the main page; the callers below test for it and
    // use it to tell a level from other scenes.
    return e.FindObjectOfType<game::MyGrid>(/*includeInactive*/ true);
}

}  // namespace

// Returns a Game ready to step, or null with the reason in `err` and the code in `exitCode`.
// `prepare` lets the caller set up the engine while no scene is registered or loaded yet.
std::unique_ptr<Game> Game::Start(const Options& options, const std::filesystem::path& programPath, int width,
                                  int height, std::ostream& err, int& exitCode,
                                  const std::function<void(engine::Engine&)>& prepare) {
    exitCode = 0;
    std::unique_ptr<Game> game(new Game);
    if (options.scratchData()) {
        // mkdtemp replaces the six X in place and creates the folder, hence the writable string:
        // afterwards it holds the real name, for example one ending in qandan-run-aB3xYz.
        std::string pattern = (std::filesystem::temp_directory_path() / "qandan-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            err << "qandan: cannot make a scratch data directory in "
                << std::filesystem::temp_directory_path() << "\n";
            exitCode = 1;
            return nullptr;
        }
        game->dataDir_ = pattern;
        // From here on each early return destroys `game`, whose destructor then removes the
        // folder, so a failed start leaves no scratch folder behind.
        game->scratch_ = true;
    } else {
        game->dataDir_ = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
        std::error_code ec;
        std::filesystem::create_directories(game->dataDir_, ec);
        // Only a warning; the run goes on to the lock, which has its own say about a folder it
        // cannot use.
        if (ec)
            err << "qandan: cannot create the data directory " << game->dataDir_ << ": " << ec.message()
                << "\n";
    }
    // Belongs to the Game and not to this function, so the lock is still held after Start has
    // returned. It must come before the engine is made on the same folder.
    game->lock_ = std::make_unique<engine::files::FolderLock>();
    std::string lockWhy;
    // Only a folder in use by another running game ends the start. When locking itself fails, the
    // game goes on after the message.
    switch (game->lock_->Lock(game->dataDir_, lockWhy)) {
        case engine::files::FolderLock::Result::Locked:
            break;
        case engine::files::FolderLock::Result::Busy:
            err << "qandan: another Qandan is already running on the data directory " << game->dataDir_.string()
                << "; close it first (two games on one store would overwrite each other's progress)\n";
            exitCode = 2;
            return nullptr;
        case engine::files::FolderLock::Result::Failed:
            // A folder we cannot write to: the store says what that means for progress.
            err << "qandan: " << lockWhy << "\n";
            break;
    }

    engine::Engine::Settings settings;
    settings.dataDir = game->dataDir_;
    settings.contentDir = options.contentDir.empty() ? DefaultContentDir(programPath) : options.contentDir;
    settings.version = Version();
    game->seed_ =
        options.seed != 0
            ? options.seed
            : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // 0 means "take the clock" on the command line, so it must not be the seed of a run: the seed
    // printed at the end could then not be given to --seed to repeat the game.
    if (game->seed_ == 0) game->seed_ = 1;
    settings.seed = game->seed_;
    game->engine_ = std::make_unique<engine::Engine>(settings);
    engine::Engine& e = *game->engine_;
    e.screen.width = width;
    e.screen.height = height;
    // The level number travels through the preference store and so has to be there before the
    // scene loads. In a store given with --data-dir the change stays after the run.
    if (options.level > 0) e.prefs.SetInt(game::PrefKeys::FinalLevel, options.level);
    game::billing::DesktopBillingSettings& desktopStore = game::billing::Billing::Of(e).desktop;
    // A name that ModeNamed does not know leaves the mode the store already had.
    desktopStore.mode = game::billing::ModeNamed(options.billingMode).value_or(desktopStore.mode);
    desktopStore.delay = options.billingDelay;
    desktopStore.twice = options.billingTwice;
    desktopStore.signingKey = options.billingKey;
    if (prepare) prepare(e);
    if (!options.analyticsHost.empty()) {
        OrvoGameAnalytics::OGA_SDK_Manager::ServerChoice server;
        server.host = options.analyticsHost;
        server.apiKey = options.analyticsKey;
        if (!options.analyticsKeyFile.empty()) {
            auto text = engine::files::ReadText(options.analyticsKeyFile);
            // The first line only, without its line ending, be it a lone newline or a carriage
            // return and newline. A file with no line break is taken whole, because find_first_of
            // then gives npos. An unreadable file and an empty first line both end up as an empty
            // key.
            const std::string key = text ? text->substr(0, text->find_first_of("\r\n")) : std::string();
            if (key.empty()) {
                err << "qandan: --analytics-key-file " << options.analyticsKeyFile.string() << ": no key in it\n";
                exitCode = 2;
                return nullptr;
            }
            server.apiKey = key;
        }
        // The key and the events travel in the clear over http: only to this machine.
        server.allowInsecureTransport = OrvoGameAnalytics::OGA_SDK_Manager::IsLoopbackHost(server.host);
        // Comes before the first scene is loaded, so the choice is in place when the game's own
        // code starts to run.
        OrvoGameAnalytics::OGA_SDK_Manager::UseServer(e, std::move(server));
    }

    const std::string first = RegisterScenes(e, options.debugPanel, options.runCutscene, options.runLastCutscene);
    // Without its content the game cannot show anything sensible: stop at once and say why.
    if (std::string why; !ContentReady(e, why)) {
        err << "qandan: " << why << "\n";
        exitCode = 2;
        return nullptr;
    }
    // A level asked for, scripted swaps and pictures of a level go straight to the level.
    const bool levelRun = options.level > 0 || options.mode() == Options::Mode::Script ||
                          (options.mode() == Options::Mode::Shot && options.moves);
    // --scene wins over the level run: "--level 5 --scene MainPage" opens the main page, with 5
    // already set as the store's next level. With neither, the game begins at its intro.
    const std::string start = !options.scene.empty() ? options.scene : levelRun ? Match3Scene::kName : first;
    // Checked before loading so that a misspelt name gets the list of scenes that do exist.
    if (!e.HasScene(start)) {
        std::string names;
        for (const std::string& n : e.SceneNames()) names += (names.empty() ? "" : ", ") + n;
        err << "qandan: --scene " << start << ": the game has no such scene (its scenes: " << names << ")\n";
        exitCode = 2;
        return nullptr;
    }
    if (!start.empty()) e.LoadSceneNow(start);

    if (options.level > 0) {
        // The name of the level file is known only to the board, so the level can be checked no
        // earlier than after the scene has loaded. A scene without a board skips the check.
        game::MyGrid* grid = BoardOf(e);
        game::LevelProperties found;
        // `found` is needed for the call only; what counts is whether the file has a level of that
        // number.
        if (grid && grid->textFile && !game::LevelFile::Read(grid->textFile->text, options.level, found)) {
            int last = 0;
            for (const std::string& line : game::LevelFile::ReadAllLines(grid->textFile->text))
                if (auto n = game::LevelFile::ParseInt(game::LevelFile::SplitFields(line)[0]))
                    last = std::max(last, *n);
            err << "qandan: --level " << options.level << ": the level file '" << grid->textFile->name
                << "' has no such level (its last is " << last << ")\n";
            exitCode = 2;
            return nullptr;
        }
    }
    return game;
}

namespace {

// Runs the script to its end, a headless frame at a time.
void Drive(engine::Engine& e, ScriptedPlay& play) {
    while (true) {
        // Called ahead of the test for the end, so a script that is already over runs no frame at
        // all, and none is added after its last one.
        play.BeforeFrame(e);
        if (play.done()) return;
        e.Frame(kHeadlessFrame);
    }
}

// Gives 0 when there is no board or the board has no level manager, so the reports can print it
// without a check.
int LevelOf(engine::Engine& e) {
    game::MyGrid* grid = BoardOf(e);
    game::LevelManager* level = grid ? grid->levelManager() : nullptr;
    return level ? level->levelNumber : 0;
}

// Plays the scripted swaps; a list the board cannot take ends the run with its exit code.
std::optional<int> PlayScript(engine::Engine& e, ScriptedPlay& play, std::ostream& err) {
    Drive(e, play);
    using Stop = ScriptedPlay::Stop;
    // These two stops mean the script could not be carried out. For any other stop the result is
    // empty, and the caller judges it by play.message() and play.stop().
    if (play.stop() != Stop::BadSwap && play.stop() != Stop::NoBoard) return std::nullopt;
    err << "qandan: --moves: " << play.message() << "\n";
    e.Quit();
    // A swap the board cannot take is a mistake in the command line and gives 2, like the errors
    // of ParseArgs; a missing board gives 1.
    return play.stop() == Stop::BadSwap ? 2 : 1;
}

}  // namespace

// Plays the swaps until the board is at rest, then prints what was played and the board. A script
// cut short still gets its full report, with the reason as a note below it.
int RunScript(Game& game, const Options& options, std::ostream& out, std::ostream& err) {
    engine::Engine& e = game.engine();
    ScriptedPlay play(options.moves.value_or(std::vector<Swap>{}), /*settle*/ true);
    if (auto code = PlayScript(e, play, err)) return *code;
    using Stop = ScriptedPlay::Stop;
    out << "level " << LevelOf(e) << ", seed " << game.seed() << ": " << play.played() << " of "
        << play.total() << " moves played\n";
    out << ScriptedPlay::Report(e);
    int code = 0;
    if (!play.message().empty()) {
        out << "note: " << play.message() << "\n";
        // A level that ends before all swaps are played is a normal outcome: the note is printed
        // and the code stays 0. Any other message is an error, repeated on `err` so that it is
        // seen when `out` is redirected.
        if (play.stop() != Stop::LevelEnded) {
            err << "qandan: " << play.message() << "\n";
            code = 1;
        }
    }
    e.Quit();
    return code;
}

// Plays the moves, lets `after` seconds of game time pass and has `draw` make the picture. The
// drawing is passed in, so this function needs no renderer of its own.
int RunShot(Game& game, const Options& options, const FrameWriter& draw, std::ostream& out,
            std::ostream& err) {
    engine::Engine& e = game.engine();
    // Does not wait for the board to settle, because --after counts from the last swap: a short
    // time is meant to show pieces still in motion.
    ScriptedPlay play(options.moves.value_or(std::vector<Swap>{}), /*settle*/ false);
    int code = 0;
    // The starting point for a scene without a board; where a script is played, its end replaces
    // this value.
    double from = e.time.time;
    // A scene without a board (the main page, the intro) is drawn `after` seconds from its start.
    if (options.moves || BoardOf(e)) {
        // On a board without --moves the list is empty, but it is run all the same, so that
        // endedAt() gives the moment to count from.
        if (auto stopped = PlayScript(e, play, err)) return *stopped;
        using Stop = ScriptedPlay::Stop;
        if (!play.message().empty()) {
            err << "qandan: " << play.message() << "\n";
            if (play.stop() != Stop::LevelEnded) code = 1;  // the picture is drawn all the same
        }
        from = play.endedAt();
    }
    // Game time is a sum of many steps of 1/120 s and may land a hair below the target. With
    // --after 2 that is 240 frames; without the small slack, a sum just short of 2 would cost a
    // 241st.
    const double until = from + options.after - 1e-9;
    while (e.time.time < until) e.Frame(kHeadlessFrame);
    std::string why;
    // A picture that cannot be written gives 1, whatever code the script had left.
    if (!draw(e, options.screenshot, why)) {
        err << "qandan: cannot write " << options.screenshot << ": " << why << "\n";
        e.Quit();
        return 1;
    }
    out << "wrote " << options.screenshot.string() << ": ";
    // Asked again here instead of being remembered from above, because the frames in between may
    // have changed the scene.
    if (BoardOf(e))
        out << "level " << LevelOf(e) << ", seed " << game.seed() << ", " << play.played() << " of " << play.total()
            << " moves";
    else
        out << "scene " << (e.activeScene() ? e.activeScene()->name() : std::string("none")) << ", seed " << game.seed();
    out << ", game time " << e.time.time << " s\n";
    e.Quit();
    return code;
}

}  // namespace app
