/*
 * Checks scripted play from the text of a swap list to the report of the finished board. Parsing
 * is tested by itself; whole runs then go through Script, which follows the command line's path in
 * process: ParseArgs, Game::Start, RunScript. Tests that need the live game start it themselves
 * and pass ScriptedPlay objects to Drive, which alternates BeforeFrame with an engine frame until
 * the play is done, so one game can carry several plays in turn. The last test compares the stores
 * that runs with a chosen level read and write.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"
#include "tests/support/TestEngine.h"

namespace {

using app::Swap;
using Stop = app::ScriptedPlay::Stop;

TEST(ScriptedPlay, SwapListsAreReadOrTheWrongItemIsNamed) {
    // One semicolon may end the list, but an empty item anywhere else is an error: in "1,1,2,1;;"
    // the second item is empty and is reported as move 2, while in ";1,1,2,1" it is move 1.
    struct Case {
        std::string text;
        std::vector<Swap> swaps;
        // A given text only has to occur somewhere in the message, so a row may hold just the part
        // that matters to it.
        std::string error;  // empty: read
    } cases[] = {
        {"", {}, ""},
        {"  ", {}, ""},
        {"1,1,2,1", {{1, 1, 2, 1}}, ""},
        {" 1 , 2 ,1, 3 ; 4,4,3,4 ;", {{1, 2, 1, 3}, {4, 4, 3, 4}}, ""},
        {"0,5,0,4;2,2,2,1;7,0,6,0", {{0, 5, 0, 4}, {2, 2, 2, 1}, {7, 0, 6, 0}}, ""},
        {"1,1,2,1;;", {}, "move 2 (''): needs four whole numbers"},
        {";1,1,2,1", {}, "move 1 (''): needs four whole numbers"},
        {"1,1,2,1;1,1,2", {}, "move 2 ('1,1,2'): needs four whole numbers"},
        {"1,1,2,1,5", {}, "move 1 ('1,1,2,1,5'): needs four whole numbers"},
        {"1,1,,1", {}, "move 1 ('1,1,,1'): '' is not a whole number"},
        {"1,1,2.5,1", {}, "'2.5' is not a whole number"},
        {"1,1,2,1;3,3,4,4", {}, "move 2 ('3,3,4,4'): (3,3) and (4,4) are not neighbours"},
        {"1,1,3,1", {}, "move 1 ('1,1,3,1'): (1,1) and (3,1) are not neighbours"},
        {"2,2,2,2", {}, "are not neighbours"},
        {"1 1 2 1", {}, "needs four whole numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app::SwapList list = app::ParseSwaps(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(list.ok()) << list.error;
            EXPECT_EQ(list.swaps, c.swaps);
        } else {
            EXPECT_NE(list.error.find(c.error), std::string::npos) << list.error;
        }
    }
}

// The code starts at -1, which is neither the 0 of a good run nor the 2 of a usage error, so a
// path that sets no code cannot pass for either.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// `qandan --headless --level N --seed S --moves M`, in process.
Outcome Script(int level, std::uint32_t seed, const std::string& moves) {
    Outcome r;
    std::ostringstream out, err;
    auto parsed = app::ParseArgs(
        {"--headless", "--level", std::to_string(level), "--seed", std::to_string(seed), "--moves", moves},
        out, err);
    if (!parsed.options) {
        r.code = parsed.exitCode;
        r.err = err.str();
        return r;
    }
    // Without a game, r.code keeps what Start left in it and err is still copied below; with one,
    // RunScript's result replaces it.
    auto game = app::Game::Start(*parsed.options, {}, 1080, 1920, err, r.code);
    if (game) r.code = app::RunScript(*game, *parsed.options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Level 3: an 8 x 8 board without its corners, filled from the seed.
const char* const kMoves = "1,1,2,1;3,3,3,4;4,4,5,4;2,5,2,6;6,2,6,3;1,6,2,6";

TEST(ScriptedPlay, TheSameSeedAndMovesEndOnTheSameBoardAndAnotherSeedDoesNot) {
    const Outcome first = Script(3, 11, kMoves);
    ASSERT_EQ(first.code, 0) << first.err;
    const Outcome again = Script(3, 11, kMoves);
    const Outcome other = Script(3, 12, kMoves);
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out);

    const auto lines = Lines(first.out);
    ASSERT_GE(lines.size(), 12u) << first.out;
    EXPECT_EQ(lines[0], "level 3, seed 11: 6 of 6 moves played");
    for (int y = 0; y < 8; ++y) {
        const std::string& row = lines[static_cast<std::size_t>(1 + y)];
        ASSERT_EQ(row.size(), 15u) << row;  // eight letters between seven spaces
        // A deleted cell prints as '#'. Comparing with this flag checks both directions: rows 0
        // and 7 must have one at each end, and rows 1 to 6 must not.
        const bool corner = y == 0 || y == 7;
        EXPECT_EQ(row.front() == '#', corner) << row;
        EXPECT_EQ(row.back() == '#', corner) << row;
    }
    EXPECT_EQ(lines[9].rfind("legend: ", 0), 0u);
    EXPECT_EQ(lines[10], "result: playing");
    // Some of the six made matches, so some moves were charged; a refused swap costs none.
    int left = -1, total = -1;
    ASSERT_EQ(std::sscanf(lines[11].c_str(), "moves left: %d of %d", &left, &total), 2) << lines[11];
    EXPECT_EQ(total, 22);
    EXPECT_LT(left, 22);
    // Six swaps at one move each at most leave 16 or more of the 22, while the strict bound above
    // needs at least one to have been charged.
    EXPECT_GE(left, 22 - 6);
    EXPECT_EQ(lines[12].rfind("goals left: green ", 0), 0u) << lines[12];
}

TEST(ScriptedPlay, ASwapThatDoesNotFitTheBoardIsAnErrorBeforeAnyIsPlayed) {
    // Each swap here joins neighbouring cells, so the list parses; what is wrong shows only
    // against the level's size and deleted cells. On a board 8 wide, x runs from 0 to 7, so (8,3)
    // is just outside. Two rows begin with a swap that fits, and still nothing is printed for it.
    struct Case {
        int level;
        std::string moves;
        std::string error;
    } cases[] = {
        {3, "1,1,2,1;7,3,8,3", "move 2 (7,3,8,3): cell (8,3) is off the board, which is 8 wide and 8 high"},
        {3, "0,-1,0,0", "move 1 (0,-1,0,0): cell (0,-1) is off the board"},
        {3, "1,1,2,1;1,0,0,0", "move 2 (1,0,0,0): cell (0,0) is a deleted cell of this level"},
        {1, "0,7,0,6", "cell (0,7) is off the board, which is 7 wide and 7 high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        const Outcome r = Script(c.level, 5, c.moves);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing is played or printed";
    }
    // With no moves to check, the level number is the only thing left to refuse, and 101 is the
    // first past the file's last level.
    const Outcome r = Script(101, 5, "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--level 101: the level file 'levels.txt' has no such level (its last is 100)"),
              std::string::npos)
        << r.err;
}

// A swap that makes a match, in scan order, or none.
std::optional<Swap> MatchingSwap(game::MyGrid& g) {
    using PT = game::MyGrid::PieceType;
    // Only the neighbours at x + 1 and y + 1 are tried: the pair with the cell before was already
    // tried from that cell, so each pair comes up once.
    for (int y = 0; y < g.yDim; ++y)
        for (int x = 0; x < g.xDim; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* a = g.Pieces(x, y);
                game::MyGamePiece* b = g.Pieces(x + dx, y + dy);
                if (!a || !b || a->Type() != PT::Normal || b->Type() != PT::Normal) continue;
                // Each piece is asked about at the other's cell, because a swap counts as soon as
                // either of the two lands in a match.
                if (!g.GetMatch(a, x + dx, y + dy).empty() || !g.GetMatch(b, x, y).empty())
                    return Swap{x, y, x + dx, y + dy};
            }
    return std::nullopt;
}

// The frame cap keeps a play that never finishes from hanging the test.
void Drive(engine::Engine& e, app::ScriptedPlay& play) {
    for (int frames = 0; !play.done() && frames < 200000; ++frames) {
        play.BeforeFrame(e);
        // BeforeFrame can finish the play, and then no frame is run, so the game stays as it was
        // when the play ended.
        if (!play.done()) e.Frame(app::kHeadlessFrame);
    }
}

// Plays matching swaps one script at a time until the level ends, then asks for one more.
TEST(ScriptedPlay, ALevelPlayedToItsEndSaysSoAndPlaysNoFurtherSwap) {
    struct Case {
        int level;
        const char* result;
    } cases[] = {
        {3, "result: won"},                   // twenty greens soon go (level 1 has a tutorial first)
        {21, "result: lost (out of moves)"},  // butter that matches never reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        app::Options options;
        options.level = c.level;
        options.seed = 4;
        options.headless = true;
        // The list stays empty because the swaps are picked later from the live board and handed
        // to separate ScriptedPlay objects.
        options.moves = std::vector<Swap>{};
        std::ostringstream err;
        int code = 0;
        auto game = app::Game::Start(options, {}, 1080, 1920, err, code);
        ASSERT_TRUE(game) << err.str();
        engine::Engine& e = game->engine();
        game::MyGrid* grid = e.Find("Board")->GetComponent<game::MyGrid>();
        game::LevelManager* level = grid->levelManager();
        // Sixty rounds are a bound, not a target: level 3 gives 22 moves and level 21 gives 30,
        // and the loop stops as soon as the goals are met or the level is lost.
        for (int i = 0; i < 60 && !level->AllGoalsComplete() && !level->lose; ++i) {
            // A script without swaps that settles only waits for the board to come to rest, so
            // that MatchingSwap looks at pieces that have stopped moving.
            app::ScriptedPlay wait({}, /*settle*/ true);
            Drive(e, wait);
            ASSERT_EQ(wait.stop(), Stop::Finished) << wait.message();
            // The level can end while the board settles, after the loop condition was checked, and
            // then no further swap may be looked for.
            if (level->AllGoalsComplete() || level->lose) break;
            auto swap = MatchingSwap(*grid);
            ASSERT_TRUE(swap);
            // No settling here, since the wait at the top of the next round does it.
            app::ScriptedPlay one({*swap}, /*settle*/ false);
            Drive(e, one);
            ASSERT_EQ(one.stop(), Stop::Finished) << one.message();
        }
        ASSERT_TRUE(level->AllGoalsComplete() || level->lose);

        app::ScriptedPlay late({{1, 1, 2, 1}}, /*settle*/ true);
        Drive(e, late);
        EXPECT_EQ(late.stop(), Stop::LevelEnded);
        EXPECT_EQ(late.played(), 0);
        EXPECT_NE(late.message().find(std::string("the level was ") + (c.level == 3 ? "won" : "lost") +
                                      " before move 1 (1,1,2,1)"),
                  std::string::npos)
            << late.message();

        // An empty script finishes normally even after the level's end; LevelEnded above came from
        // a swap that was still waiting to be played. Settling first also lets the end of the
        // level play out before the report is taken.
        app::ScriptedPlay rest({}, /*settle*/ true);
        Drive(e, rest);
        EXPECT_EQ(rest.stop(), Stop::Finished) << rest.message();
        const std::string report = app::ScriptedPlay::Report(e);
        EXPECT_NE(report.find(c.result), std::string::npos) << report;
        if (c.level == 3) {
            EXPECT_NE(report.find("goals left: green 0 of 20 (done)"), std::string::npos) << report;
            EXPECT_FALSE(grid->gameObject().activeInHierarchy()) << "the win window put the board away";
        } else {
            EXPECT_NE(report.find("moves left: 0 of 30"), std::string::npos) << report;
        }
    }
}

// Every wait has a bound in game time; running into it stops the script and says which.
TEST(ScriptedPlay, WaitsEndAtTheirBoundsAndSaySo) {
    struct Case {
        std::vector<Swap> swaps;
        // A row names only the bounds it changes; the others keep the defaults of Limits.
        app::ScriptedPlay::Limits limits;
        Stop stop;
        std::string message;
    } cases[] = {
        // Input opens 2 s into the level.
        {{{1, 1, 2, 1}},
         {.inputWait = 0.5},
         Stop::InputTimeout,
         "move 1 (1,1,2,1): the board did not take input within 0.5 s"},
        // A rest that would have to last far longer than the bound.
        {{}, {.settle = 1, .rest = 1000}, Stop::SettleTimeout, "did not come to rest within 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        app::Options options;
        options.level = 3;
        options.seed = 2;
        options.headless = true;
        options.moves = std::vector<Swap>{};
        std::ostringstream err;
        int code = 0;
        auto game = app::Game::Start(options, {}, 1080, 1920, err, code);
        ASSERT_TRUE(game) << err.str();
        app::ScriptedPlay play(c.swaps, /*settle*/ true, c.limits);
        // The bounds are measured from here, as the clock need not stand at zero once Start
        // returns.
        const double started = game->engine().time.time;
        Drive(game->engine(), play);
        EXPECT_EQ(play.stop(), c.stop);
        EXPECT_NE(play.message().find(c.message), std::string::npos) << play.message();
        // The bounds under test are 0.5 s and 1 s, so 10 s is a loose ceiling that still shows the
        // wait gave up by itself.
        EXPECT_LT(play.endedAt() - started, 10.0);
    }
}

// A chosen level plays on a store of the run's own, unless a data directory is named.
TEST(GameRun, AChosenLevelLeavesThePlayersStoreAlone) {
    testing_support::TempDir player;
    {
        // An engine of its own fills the store and is gone by the end of this block, so later runs
        // must read the values from the directory.
        auto s = testing_support::Quiet();
        s.dataDir = player.path();
        engine::Engine e(s);
        e.prefs.SetInt(game::PrefKeys::FinalLevel, 9);
        e.prefs.SetInt(game::PrefKeys::Coins, 120);
        e.Quit();
    }
    auto levelOf = [](app::Game& g) {
        return g.engine().Find("Board")->GetComponent<game::LevelManager>()->levelNumber;
    };
    // Declared outside the block because the directory is checked again after the game is
    // destroyed.
    std::filesystem::path scratch;
    {
        app::Options options;
        options.level = 5;
        options.seed = 3;
        std::ostringstream err;
        int code = 0;
        auto game = app::Game::Start(options, {}, 1080, 1920, err, code);
        ASSERT_TRUE(game) << err.str();
        scratch = game->dataDir();
        EXPECT_NE(scratch, player.path());
        EXPECT_TRUE(std::filesystem::is_directory(scratch));
        EXPECT_EQ(levelOf(*game), 5);
        EXPECT_EQ(game->engine().prefs.GetInt(game::PrefKeys::Coins), 0) << "a fresh store";
        game->engine().Quit();
    }
    EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch store goes with the run";
    {
        app::Options options;
        options.level = 6;
        options.dataDir = player.path();
        std::ostringstream err;
        int code = 0;
        auto game = app::Game::Start(options, {}, 1080, 1920, err, code);
        ASSERT_TRUE(game) << err.str();
        EXPECT_EQ(levelOf(*game), 6);
        // The 120 coins saved at the start show that the named directory was really opened, where
        // the run without one saw 0.
        EXPECT_EQ(game->engine().prefs.GetInt(game::PrefKeys::Coins), 120);
        game->engine().Quit();
    }
    auto s = testing_support::Quiet();
    s.dataDir = player.path();
    engine::Engine e(s);
    // The store began with 9 here; the run with a named directory replaced it with its chosen
    // level.
    EXPECT_EQ(e.prefs.GetInt(game::PrefKeys::FinalLevel), 6) << "the named store was asked to play level 6";
    // Unlike the scratch store, a directory named by the caller outlives the run.
    EXPECT_TRUE(std::filesystem::exists(player.path()));
}

}  // namespace
