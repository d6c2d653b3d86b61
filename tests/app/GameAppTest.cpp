#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

namespace {

struct Case {
    std::vector<std::string> args;
    bool runs;
    int exitCode;
    std::string printed;  // expected in stdout (or stderr when it doesn't run)
};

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
        {{"--data-dir", "/tmp/x", "--content", "c", "--frames", "3", "--headless", "--seed", "9"}, true, 0, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(c.args, out, err);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.options.has_value(), c.runs);
        EXPECT_EQ(r.exitCode, c.exitCode);
        std::string text = out.str() + err.str();
        EXPECT_NE(text.find(c.printed), std::string::npos) << text;
    }
    std::ostringstream out, err;
    auto full = app::ParseArgs({"--data-dir", "/tmp/x", "--content", "c", "--frames", "3", "--headless", "--seed", "9"},
                               out, err);
    ASSERT_TRUE(full.options);
    EXPECT_EQ(full.options->dataDir, "/tmp/x");
    EXPECT_EQ(full.options->contentDir, "c");
    EXPECT_EQ(full.options->frames, 3);
    EXPECT_TRUE(full.options->headless);
    EXPECT_EQ(full.options->seed, 9u);
}

TEST(GameApp, AGarbageStoreInTheDataDirIsMovedAsideAndTheGameStarts) {
    testing_support::TempDir dir;
    {
        std::ofstream f(dir.path() / "prefs.sqlite", std::ios::binary);
        f << "this is not a database, just some bytes \x01\x02\x03 that a crash could leave";
    }
    auto settings = testing_support::Quiet();
    settings.dataDir = dir.path();
    {
        engine::Engine game(settings);
        game.prefs.SetInt("Coins", 30);
        game.Frame(0.01);
        EXPECT_GE(game.log.Count("prefs.sqlite"), 1);
    }
    engine::Engine again(settings);
    EXPECT_EQ(again.prefs.GetInt("Coins"), 30);
    bool movedAside = false;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        movedAside |= entry.path().filename().string().find("corrupt") != std::string::npos;
    EXPECT_TRUE(movedAside);
}

}  // namespace
