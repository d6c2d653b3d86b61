/*
 * Exercises the command line, startup and content tools of the game. Argument lists go through
 * ParseArgs, the options that come back are handed to Game::Start, and the engine of the started
 * game is then stepped frame by frame. CheckContent and FormatContent are called directly on files
 * instead. Messages are collected in string streams, so that exit codes, wording and the number of
 * lines can be compared. Tests that damage or edit content work on a copy in a TempDir, which
 * leaves the source tree as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "board/MyGrid.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

namespace {

// One command line and what ParseArgs should make of it. The expected text is searched for inside
// the output, so a row can hold just the telling part of a longer message.
struct Case {
    std::vector<std::string> args;
    // Whether options come back at all. It can't be derived from exitCode: --version and --help
    // end with 0 as well, yet they start no game.
    bool runs;
    // In these rows 2 means the command line was refused; 0 covers both a run and a question
    // answered by printing.
    int exitCode;
    std::string printed;  // expected in stdout (or stderr when it doesn't run)
};

// Nothing is started here: ParseArgs alone has to accept or refuse, and to name the option at
// fault. Rows with values such as 12x or 1e2 catch a parser that reads the leading digits and
// drops the rest, which would turn 12x into 12.
TEST(GameApp, CommandLine) {
    const std::vector<Case> cases = {
        {{}, true, 0, ""},
        {{"--version"}, false, 0, "qandan " + app::Version()},
        {{"--help"}, false, 0, "--data-dir DIR"},
        {{"--data-dir"}, false, 2, "--data-dir needs a value"},
        {{"--frames", "12x"}, false, 2, "--frames takes a whole number"},
        {{"--frames", "-3"}, false, 2, "--frames takes a whole number"},
        {{"--headless"}, false, 2, "--headless needs --frames"},
        {{"--bogus"}, false, 2, "unknown option '--bogus'"},
        {{"--scene", ""}, false, 2, "--scene takes the name of a scene"},
        {{"--log-urls", "--scene", "MainPage"}, true, 0, ""},
        {{"--data-dir", "/tmp/x", "--content", "c", "--frames", "3", "--headless", "--seed", "9"},
         true,
         0,
         ""},
        // Levels, scripts and pictures.
        {{"--level", "0"}, false, 2, "--level takes a whole number from 1"},
        {{"--level", "two"}, false, 2, "--level takes a whole number"},
        {{"--headless", "--moves", "1,1,2"}, false, 2, "move 1 ('1,1,2'): needs four whole numbers"},
        {{"--headless", "--moves", "1,1,2,1;0,0,1,1"},
         false,
         2,
         "move 2 ('0,0,1,1'): (0,0) and (1,1) are not neighbours"},
        {{"--headless", "--moves", "1,1,2,1;1,a,1,2"},
         false,
         2,
         "move 2 ('1,a,1,2'): 'a' is not a whole number"},
        {{"--headless", "--frames", "5", "--moves", "1,1,2,1"}, false, 2, "leave out --frames"},
        {{"--headless"}, false, 2, "--frames N or --moves LIST"},
        {{"--screenshot", "a.png"}, false, 2, "--screenshot needs --after SECONDS"},
        {{"--after", "2"}, false, 2, "--after SECONDS needs --screenshot PNG"},
        {{"--screenshot", "a.png", "--after", "-1"},
         false,
         2,
         "--after takes seconds of game time from 0 to 3600, not '-1'"},
        {{"--screenshot", "a.png", "--after", "2s"}, false, 2, "not '2s'"},
        {{"--screenshot", "a.png", "--after", "2", "--frames", "9"}, false, 2, "give one"},
        {{"--screenshot", "a.png", "--frames", "9", "--headless"}, false, 2, "a headless run draws nothing"},
        {{"--headless", "--moves", "", "--report-fps"}, false, 2, "--report-fps measures the window"},
        {{"--screenshot", "a.png", "--after", "1", "--report-startup"},
         false,
         2,
         "--report-startup measures the window"},
        // Numbers as people type them, and nothing else.
        {{"--data-dir", ""}, false, 2, "--data-dir takes a folder, not an empty name"},
        {{"--frames", " 5"}, false, 2, "--frames takes a whole number from 0 to 100000000, not ' 5'"},
        {{"--frames", "+5"}, false, 2, "--frames takes a whole number"},
        {{"--frames", "5 "}, false, 2, "--frames takes a whole number"},
        {{"--seed", "0x10"}, false, 2, "--seed takes a whole number"},
        {{"--level", "1e2"}, false, 2, "--level takes a whole number"},
        {{"--screenshot", "a.png", "--after", "0x10"}, false, 2, "not '0x10'"},
        {{"--screenshot", "a.png", "--after", " 2"}, false, 2, "not ' 2'"},
        {{"--screenshot", "a.png", "--after", "1e3"}, false, 2, "not '1e3'"},
        {{"--screenshot", "a.png", "--after", "inf"}, false, 2, "not 'inf'"},
        {{"--screenshot", "a.png", "--after", ".5"}, false, 2, "not '.5'"},
        {{"--screenshot", "a.png", "--after", "1.2.3"}, false, 2, "not '1.2.3'"},
        {{"--screenshot", "a.png", "--after", "2.5"}, true, 0, ""},
        {{"--window", "540"}, false, 2, "--window takes a size like 540x960"},
        {{"--window", "540x960x2"}, false, 2, "--window takes a size like 540x960"},
        {{"--window", "50x960"}, false, 2, "--window takes a size like 540x960"},
        {{"--moves"}, false, 2, "--moves needs a value"},
        {{"--headless", "--level", "4", "--seed", "3", "--moves", " 1, 1 ,2,1 ; 3,3,3,4;"}, true, 0, ""},
        {{"--screenshot", "a.png", "--level", "4", "--after", "0.25", "--moves", "1,1,1,2"}, true, 0, ""},
        {{"--level", "7", "--window", "1080x1920", "--report-fps", "--frames", "100"}, true, 0, ""},
        {{"--billing", "later"}, false, 2, "--billing takes ask, pay, cancel, fail or disconnect, not 'later'"},
        {{"--billing-delay", "-1"}, false, 2, "--billing-delay takes seconds from 0 to 600, not '-1'"},
        {{"--billing-delay", "nan"}, false, 2, "--billing-delay takes seconds from 0 to 600"},
        {{"--billing-key"}, false, 2, "--billing-key needs a value"},
        {{"--billing", "fail", "--billing-delay", "2.5", "--billing-twice", "--billing-key", "k.pem"}, true, 0, ""},
        {{"--help"}, false, 0, "--billing MODE"},
    };
    for (const Case& c : cases) {
        // New streams for each row, since text left over from an earlier row could otherwise
        // satisfy this row's search.
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(c.args, out, err);
        // The rows have no names, so a failure is labelled with the argument list itself.
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.options.has_value(), c.runs);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Joining the streams makes the check one of wording, whichever of the two carried the
        // message.
        std::string text = out.str() + err.str();
        EXPECT_NE(text.find(c.printed), std::string::npos) << text;
    }
    // The table shows that a line is accepted; this second parse shows that the values reach the
    // right fields of the options.
    std::ostringstream out, err;
    auto full = app::ParseArgs(
        {"--data-dir", "/tmp/x", "--content", "c", "--frames", "3", "--headless", "--seed", "9"}, out, err);
    // A fatal check, because the lines after it dereference the optional.
    ASSERT_TRUE(full.options);
    EXPECT_EQ(full.options->dataDir, "/tmp/x");
    EXPECT_EQ(full.options->contentDir, "c");
    EXPECT_EQ(full.options->frames, 3);
    EXPECT_TRUE(full.options->headless);
    EXPECT_EQ(full.options->seed, 9u);
}

// What each run does, and which of them keep away from the player's store.
TEST(GameApp, ModesAndWhoseStoreTheyUse) {
    using Mode = app::Options::Mode;
    // The scratch flag is the expected answer of scratchData(). Compare the rows in pairs: --level
    // 3 alone runs on scratch data, while the same line with --data-dir does not, because the
    // caller has then named the folder to use.
    struct ModeCase {
        std::vector<std::string> args;
        Mode mode;
        bool scratch;
    } cases[] = {
        {{}, Mode::Window, false},
        {{"--level", "3"}, Mode::Window, true},
        {{"--level", "3", "--data-dir", "/tmp/d"}, Mode::Window, false},
        {{"--headless", "--frames", "10"}, Mode::Frames, false},
        {{"--headless", "--moves", "1,1,2,1"}, Mode::Script, true},
        {{"--headless", "--moves", "1,1,2,1", "--data-dir", "/tmp/d"}, Mode::Script, false},
        {{"--screenshot", "a.png", "--after", "3"}, Mode::Shot, true},
        {{"--screenshot", "a.png", "--after", "3", "--headless"}, Mode::Shot, true},
        {{"--screenshot", "a.png", "--frames", "3"}, Mode::Window, false},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::ostringstream out, err;
        auto r = app::ParseArgs(c.args, out, err);
        ASSERT_TRUE(r.options) << err.str();
        // The mode follows from the combination of options: --headless gives Frames with --frames
        // and Script with --moves. A screenshot with --after is a Shot even when --headless is
        // added, but a screenshot with --frames stays a Window run.
        EXPECT_EQ(r.options->mode(), c.mode);
        EXPECT_EQ(r.options->scratchData(), c.scratch);
    }
    std::ostringstream out, err;
    // The blanks around the numbers and the semicolon at the end are deliberate: they must neither
    // be refused nor add an empty third move.
    auto r = app::ParseArgs({"--headless", "--moves", " 1, 1 ,2,1 ; 3,3,3,4;", "--level", "4", "--after",
                             "0.25", "--screenshot", "s.png", "--window", "600x900"},
                            out, err);
    ASSERT_TRUE(r.options) << err.str();
    EXPECT_EQ(r.options->level, 4);
    EXPECT_DOUBLE_EQ(r.options->after, 0.25);
    // The first two numbers of a move are one cell and the last two its neighbour: 1,1 to 2,1
    // differs by one in the first coordinate, 3,3 to 3,4 by one in the second.
    EXPECT_EQ(r.options->moves, (std::vector<app::Swap>{{1, 1, 2, 1}, {3, 3, 3, 4}}));
    EXPECT_EQ(r.options->windowWidth, 600);
    EXPECT_EQ(r.options->windowHeight, 900);
}

// Three starts on one folder: the first holds it, the second is refused while the first is alive,
// and the third succeeds once the first is gone. The order of these steps is the test.
TEST(GameApp, ASecondGameOnTheSameDataDirectoryStopsAndSaysSo) {
    testing_support::TempDir dir;
    std::ostringstream out, err;
    auto parsed = app::ParseArgs({"--data-dir", dir.path().string(), "--headless", "--frames", "1"}, out, err);
    ASSERT_TRUE(parsed.options);
    // Set to something other than the 2 expected below, so that a second start that leaves the
    // code alone is noticed.
    int code = -1;
    std::ostringstream firstErr;
    // The returned pointer has to stay in a variable. A game held only by a temporary would end
    // with this statement and free the folder before the second start.
    auto first = app::Game::Start(*parsed.options, "qandan", 540, 960, firstErr, code);
    ASSERT_TRUE(first) << firstErr.str();
    // A stream of its own, because the lines of this refusal are counted below.
    std::ostringstream secondErr;
    auto second = app::Game::Start(*parsed.options, "qandan", 540, 960, secondErr, code);
    EXPECT_FALSE(second);
    EXPECT_EQ(code, 2);
    const std::string said = secondErr.str();
    EXPECT_NE(said.find("another Qandan is already running on the data directory " + dir.path().string()),
              std::string::npos)
        << said;
    // Exactly one line: a refused start must not go on and add further errors to the one that
    // explains it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    first.reset();
    std::ostringstream thirdErr;
    auto third = app::Game::Start(*parsed.options, "qandan", 540, 960, thirdErr, code);
    EXPECT_TRUE(third) << "the first game's lock went with it: " << thirdErr.str();
}

// A damaged store must cost neither the start nor the saving that follows. The first engine opens
// the garbage and stores a value, the second reads it back from the same folder, and the old bytes
// must still be there under another name.
TEST(GameApp, AGarbageStoreInTheDataDirIsMovedAsideAndTheGameStarts) {
    // Declared before the engines and therefore destroyed after them, so the folder outlives
    // whatever has files open in it.
    testing_support::TempDir dir;
    {
        // The braces close the file, which flushes it, before an engine looks at the folder.
        std::ofstream f(dir.path() / "prefs.sqlite", std::ios::binary);
        // The text does not begin with the header of an SQLite database, so it can't be opened as
        // one. The space after the last escape also ends it, as a hex escape takes in all hex
        // digits that follow.
        f << "this is not a database, just some bytes \x01\x02\x03 that a crash could leave";
    }
    auto settings = testing_support::Quiet();
    settings.dataDir = dir.path();
    {
        // This engine lives in its own block so that it has shut down and let go of the store
        // before the next one opens the same folder.
        engine::Engine game(settings);
        game.prefs.SetInt("Coins", 30);
        game.Frame(0.01);
        EXPECT_GE(game.log.Count("prefs.sqlite"), 1);
    }
    engine::Engine again(settings);
    // The second engine shares no memory with the first, so 30 must have come from disk. The test
    // never calls Save: the frame or the shutdown has to write the value.
    EXPECT_EQ(again.prefs.GetInt("Coins"), 30);
    bool movedAside = false;
    // Any name containing the word will do, which leaves the exact naming of the moved file open.
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        movedAside |= entry.path().filename().string().find("corrupt") != std::string::npos;
    EXPECT_TRUE(movedAside);
}

}  // namespace

namespace {

// A copy of the shipped content to break on purpose.
void CopyContent(const std::filesystem::path& to) {
    // Without the recursive option just the files directly in the folder would be copied, and the
    // scenes and templates in its subfolders would be left out. The target folder itself is
    // created by the copy.
    std::filesystem::copy(QANDAN_SOURCE_CONTENT_DIR, to, std::filesystem::copy_options::recursive);
}

// Changes the first occurrence and nothing after it. A text that isn't found fails the test
// instead of leaving the file unchanged, so a shipped file that was reworded shows up here. The
// fatal check leaves this function alone; the calling test carries on.
void Replace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    // The whole text is already in memory, so truncating the file on opening loses nothing. The
    // temporary stream closes at the end of the statement, and the next reader sees the complete
    // file.
    std::ofstream(file) << s;
}

TEST(GameApp, WithoutItsContentTheGameStopsAtOnceNamingThePath) {
    struct Broken {
        const char* what;
        // Receives the copied content folder and damages it before the start. It does nothing in
        // the row where the command line, not the content, is wrong.
        std::function<void(const std::filesystem::path&)> breakIt;
        std::string said;
    };
    // The run asks for no scene, yet a missing Match3 or MainPage must stop it as surely as a
    // missing Intro: the gap has to be found at the start, not when the player gets that far. The
    // row with the cut-off JSON has its file present, so it needs a different message from the
    // missing ones.
    const std::vector<Broken> cases = {
        {"no content folder", [](const std::filesystem::path& c) { std::filesystem::remove_all(c); },
         " does not exist"},
        {"no level scene", [](const std::filesystem::path& c) { std::filesystem::remove(c / "scenes/Match3.json"); },
         "scenes/Match3.json: no such scene file"},
        {"no main page", [](const std::filesystem::path& c) { std::filesystem::remove(c / "scenes/MainPage.json"); },
         "scenes/MainPage.json: no such scene file"},
        {"a scene the game does not have", [](const std::filesystem::path&) {},
         "--scene Attic: the game has no such scene (its scenes: Intro, MainPage, Match3)"},
        {"no intro", [](const std::filesystem::path& c) { std::filesystem::remove(c / "scenes/Intro.json"); },
         "scenes/Intro.json: no such scene file"},
        {"a scene that does not parse",
         [](const std::filesystem::path& c) { std::ofstream(c / "scenes/Match3.json") << "{\"objects\": ["; },
         "scenes/Match3.json: is not well-formed JSON"},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.what);
        testing_support::TempDir dir;
        const auto content = dir.path() / "content";
        // A new copy for each row keeps the damage of one from adding to the next.
        CopyContent(content);
        b.breakIt(content);
        std::ostringstream out, err;
        std::vector<std::string> args = {"--headless", "--frames", "1", "--content", content.string()};
        // The row is recognised by its label. If the label is changed in the table it must be
        // changed here too, or the row starts with intact content and no wrong scene name.
        if (std::string(b.what) == "a scene the game does not have") args.insert(args.end(), {"--scene", "Attic"});
        app::ParseResult r = app::ParseArgs(args, out, err);
        // Parsing succeeds in all these rows, even for the unknown scene: ParseArgs does not look
        // into the content, and the refusal is left to Start.
        ASSERT_TRUE(r.options);
        int code = 0;
        auto game = app::Game::Start(*r.options, "", 1080, 1920, err, code);
        EXPECT_EQ(game, nullptr);
        EXPECT_EQ(code, 2);
        // One line, naming the path (or the scene asked for).
        const std::string said = err.str();
        EXPECT_NE(said.find(b.said), std::string::npos) << said;
        if (said.find("--scene") == std::string::npos) {
            EXPECT_NE(said.find(content.string()), std::string::npos) << said;
        }
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// The shipped content has to pass without a word. Then two faults go into two different files, and
// one call must report both, which shows that the check does not stop at the first.
TEST(GameApp, CheckContentPrintsEveryAuthoringErrorWithItsFileAndPointer) {
    std::ostringstream shippedOut, shippedErr;
    EXPECT_EQ(app::CheckContent(QANDAN_SOURCE_CONTENT_DIR, shippedOut, shippedErr), 0) << shippedOut.str();
    EXPECT_EQ(shippedOut.str(), "");

    testing_support::TempDir dir;
    const auto content = dir.path() / "content";
    CopyContent(content);
    // Two kinds of fault: here a value of the wrong type, and in the scene below a value of the
    // right type that names no known sprite.
    Replace(content / "templates/pieces/Bomb.json", "\"color\": 6", "\"color\": \"six\"");
    Replace(content / "scenes/Match3.json", "\"sprite\": \"background_match3\"", "\"sprite\": \"background_moon\"");
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckContent(content, out, err), 1);
    const std::string printed = out.str();
    // A report is the file, then a JSON pointer to the value, then the reason. Indices count from
    // 0, so /components/0/color is the color of the first component.
    EXPECT_NE(printed.find((content / "templates/pieces/Bomb.json").string() +
                           ": /components/0/color: expected a whole number, got \"six\""),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find((content / "scenes/Match3.json").string() + ": /objects/1/children/0/components/0/sprite: "
                                                                         "unknown sprite \"background_moon\""),
              std::string::npos)
        << printed;
    // The errors themselves go to the first stream and their total to the second.
    EXPECT_NE(err.str().find("2 errors"), std::string::npos) << err.str();
}

// Nothing refers to the new skeleton, so a check that merely followed references from the scenes
// would miss it.
TEST(GameApp, CheckContentReadsSkeletonsThatNoSceneUses) {
    testing_support::TempDir dir;
    const auto content = dir.path() / "content";
    CopyContent(content);
    std::filesystem::create_directories(content / "skeletons");
    // The JSON is well-formed and the key has both of its fields; the time of -1 is what makes it
    // unacceptable.
    std::ofstream(content / "skeletons/fan.json")
        << R"({"animations": [{"name": "Turn", "bones": {"Blade": {"rotation": [{"time": -1, "value": 0}]}}}]})";
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckContent(content, out, err), 1);
    const std::string expected = (content / "skeletons/fan.json").string() +
                                 ": /animations/0/bones/Blade/rotation/0: a key of \"rotation\" is not "
                                 "{\"time\": seconds, \"value\": ...}\n";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

TEST(GameApp, CheckContentReadsTimelinesThatNoSceneUses) {
    testing_support::TempDir dir;
    const auto content = dir.path() / "content";
    CopyContent(content);
    std::filesystem::create_directories(content / "timelines");
    // The argument is a string where GameObject.SetActive takes a boolean, so the check has to
    // know what the named method accepts and not just the shape of a marker.
    std::ofstream(content / "timelines/late.json")
        << R"({"markers": [{"time": 1, "target": "", "method": "GameObject.SetActive", "argument": "yes"}]})";
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckContent(content, out, err), 1);
    const std::string expected = (content / "timelines/late.json").string() +
                                 ": /markers/0/argument: expected true or false for GameObject.SetActive, got \"yes\"\n";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

}  // namespace

namespace {

// Starts a level from a copy of the content, edits a scene and a template on disk, reloads, and
// expects both edits to show in the same running engine.
TEST(GameApp, TheReloadKeyBuildsTheSceneAnewFromTheFilesAsTheyAreNow) {
    testing_support::TempDir dir;
    const auto content = dir.path() / "content";
    CopyContent(content);
    std::ostringstream out, err;
    app::ParseResult r = app::ParseArgs({"--headless", "--frames", "1", "--level", "2", "--content", content.string()}, out, err);
    ASSERT_TRUE(r.options);
    int code = 0;
    auto game = app::Game::Start(*r.options, "", 1080, 1920, err, code);
    ASSERT_NE(game, nullptr) << err.str();
    engine::Engine& e = game->engine();
    // Looks the camera up on each call. Reloading builds the scene anew, so a pointer kept from
    // before would refer to an object that is gone.
    auto viewSize = [&e] { return e.activeScene()->Find("Main Camera", true)->GetComponent<engine::Camera>()->orthographicSize; };
    // Asks for the template and not for a piece on the board: the reload has to refresh loaded
    // templates as well as the scene.
    auto stoneSprite = [&e] {
        return engine::SceneContent::Of(e).Template("pieces/Stone")->Find("Sprite")->GetComponent<engine::SpriteRenderer>()->sprite;
    };
    EXPECT_FLOAT_EQ(viewSize(), 9.0f);
    EXPECT_EQ(stoneSprite(), "stone_s0");
    e.Frame(0.01);

    // A designer changes a scene and a template and presses the key.
    Replace(content / "scenes/Match3.json", "\"orthographicSize\": 9", "\"orthographicSize\": 10");
    Replace(content / "templates/pieces/Stone.json", "\"sprite\": \"stone_s0\"", "\"sprite\": \"stone_s1\"");
    app::ReloadContent(e);
    e.Frame(0.01);
    EXPECT_FLOAT_EQ(viewSize(), 10.0f);
    EXPECT_EQ(stoneSprite(), "stone_s1");
    // The level starts over on the new board and plays.
    for (int i = 0; i < 300; ++i) e.Frame(1.0 / 60);
    // The 300 frames of a sixtieth of a second make 5 seconds of game time, by which the rebuilt
    // board must have opened for play.
    EXPECT_TRUE(e.activeScene()->Find("Board", true)->GetComponent<game::MyGrid>()->GamePlayEnable);
    EXPECT_TRUE(engine::SceneContent::Of(e).errors().empty());
}

}  // namespace

namespace {

TEST(GameApp, FormatContentRewritesAFileInTheHouseStyleAndKeepsItsValues) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "scene.json";
    const std::string messy =
        R"({"objects":[{"components":[{"sprite":"ui_panel","type":"Image","size":[900,1100]}],"name":"Panel","transform":{"position":[0,10,0]}}]})";
    std::ofstream(file) << messy;
    std::ostringstream out, err;
    // The good file is listed with one that doesn't exist. The result is 1 for the missing file,
    // yet the checks below expect the good one to have been rewritten.
    EXPECT_EQ(app::FormatContent({file, dir.path() / "missing.json"}, out, err), 1);
    EXPECT_NE(err.str().find("missing.json"), std::string::npos);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Compares the parsed values, where neither spacing nor the order of keys counts. Order is
    // checked on the raw text afterwards.
    EXPECT_EQ(nlohmann::json::parse(text.str()), nlohmann::json::parse(messy));
    // A component's type first, then its fields in its class's order; an object's name first.
    EXPECT_NE(text.str().find(R"({"type": "Image", "size": [900, 1100], "sprite": "ui_panel"})"), std::string::npos)
        << text.str();
    EXPECT_LT(text.str().find("\"name\""), text.str().find("\"transform\""));
}

}  // namespace
