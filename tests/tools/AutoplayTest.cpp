/*
 * Plays whole games through the autoplay tool and checks their outcomes, their repeatability, the
 * figures drawn from them and the command line. A Player holds the content folder, the level text
 * and the limits; its Play turns a Game, which is a level, a seed and a policy, into a GameResult.
 * PlayAll does this for a list of games on several threads, and Summarize folds results into
 * figures for each level. Main is run inside the test process with string streams for its output.
 * Much rests on one rule: the same Game gives the same result whatever ran before or beside it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/TestEngine.h"
#include "tools/autoplay/Autoplay.h"

namespace {

using autoplay::Game;
using autoplay::GameResult;
using autoplay::Outcome;
using autoplay::Player;
using autoplay::Policy;

// Three small levels of the shipped format: an easy open board, a tighter one with fewer
// moves, and one whose cells are all deleted (nothing can ever be played).
const char* kLevels =
    "1,25,False,0,6,0,0,6,6,0,0,0,0,3,0,1,2\n"
    "2,6,False,1,60,0,0,7,7,0,0,0,0,4,0,1,2,3\n"
    "3,10,False,0,5,0,0,2,2,4,0,0,0,0,1,1,0,1,1,0,0,3,0,1,2\n";

// A player for the three small levels above. Setting levelsText puts them in place of the shipped
// level file, while the rest of the content still comes from the source tree.
Player SmallPlayer() {
    Player p;
    p.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    p.levelsText = kLevels;
    return p;
}

// Two results are the same when they answer the same game with equal outcome, moves, progress,
// special pieces and cascades. The other fields, such as stuckReason and pointerMoves, take no
// part.
bool SameResult(const GameResult& a, const GameResult& b) {
    return a.game.level == b.game.level && a.game.seed == b.game.seed && a.game.policy == b.game.policy &&
           a.outcome == b.outcome && a.movesMade == b.movesMade && a.movesLeft == b.movesLeft &&
           a.goalProgress == b.goalProgress && a.specialPiecesMade == b.specialPiecesMade &&
           a.cascades == b.cascades;
}

TEST(Autoplay, PlaysRealGamesToAnEnd) {
    Player p = SmallPlayer();
    GameResult easy = p.Play({1, 3, Policy::Hint});
    EXPECT_EQ(easy.outcome, Outcome::Won) << easy.stuckReason;
    EXPECT_GT(easy.movesMade, 0);
    // 25 is the move allowance in the second field of level 1's line. Level 2 allows 6, which its
    // loss below uses up.
    EXPECT_EQ(easy.movesLeft, 25 - easy.movesMade) << "one move per swap, none refused";
    EXPECT_DOUBLE_EQ(easy.goalProgress, 1.0);

    // Sixty pieces of one colour in six moves cannot be done: a loss, with the share reached.
    GameResult hard = p.Play({2, 3, Policy::Random});
    EXPECT_EQ(hard.outcome, Outcome::Lost) << hard.stuckReason;
    EXPECT_EQ(hard.movesMade, 6);
    EXPECT_EQ(hard.movesLeft, 0);
    EXPECT_GT(hard.goalProgress, 0.0);
    EXPECT_LT(hard.goalProgress, 1.0);
}

// The shipped tutorial levels: both policies do what the tutorial's pointer shows, tap where
// it waits for a tap, and win.
TEST(Autoplay, TutorialLevelsArePlayedByFollowingThePointer) {
    Player p;
    p.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    const struct {
        int level;
        int pointerMoves;
    } cases[] = {{1, 1}, {2, 4}, {5, 2}, {8, 0}};
    for (const auto& c : cases)
        for (Policy policy : {Policy::Hint, Policy::Random, Policy::Player}) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " " + autoplay::PolicyName(policy));
            const GameResult r = p.Play({c.level, 1, policy});
            EXPECT_EQ(r.outcome, Outcome::Won) << r.stuckReason;
            // The count is the same under all three policies, since the pointer and not the policy
            // picks these moves.
            EXPECT_EQ(r.pointerMoves, c.pointerMoves);
        }
    // A level file of one's own is played without the shipped tutorials.
    Player own = SmallPlayer();
    const GameResult r = own.Play({1, 3, Policy::Hint});
    EXPECT_EQ(r.outcome, Outcome::Won) << r.stuckReason;
    EXPECT_EQ(r.pointerMoves, 0);
}

TEST(Autoplay, ALevelThatCannotFinishIsStuckNotHung) {
    Player p = SmallPlayer();
    GameResult dead = p.Play({3, 9, Policy::Hint});
    EXPECT_EQ(dead.outcome, Outcome::Stuck);
    EXPECT_FALSE(dead.stuckReason.empty());

    // The bounds hold for a playable level too: no time to open the board is stuck at once.
    p.limits.startSeconds = 0.5;
    GameResult early = p.Play({1, 1, Policy::Hint});
    EXPECT_EQ(early.outcome, Outcome::Stuck);
    EXPECT_EQ(early.stuckReason, "the board never accepted input");
}

TEST(Autoplay, AGameDoesNotDependOnWhatWasPlayedBeforeOrOnTheThreads) {
    // Twelve games: two levels by two policies by three seeds, with the seed changing fastest.
    std::vector<Game> games;
    for (int level : {1, 2})
        for (Policy policy : {Policy::Hint, Policy::Random})
            for (std::uint32_t seed : {1u, 2u, 3u}) games.push_back({level, seed, policy});

    Player p = SmallPlayer();
    const std::vector<GameResult> one = autoplay::PlayAll(p, games, 1);
    const std::vector<GameResult> three = autoplay::PlayAll(p, games, 3);
    ASSERT_EQ(one.size(), games.size());
    ASSERT_EQ(three.size(), games.size());
    std::set<int> moves;
    // Results come back in the order of the games, whichever thread played them, so equal
    // positions can be compared.
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameResult(one[i], three[i]));
        // Packs two figures into one number, so 14 moves with 3 cascades give 1403. More than two
        // distinct values must appear, or the equality above could hold merely because the seed
        // was ignored.
        moves.insert(one[i].movesMade * 100 + one[i].cascades);
    }
    EXPECT_GT(moves.size(), 2u) << "seeds and policies should not all play alike";

    // A fresh player and one that has played other games first agree.
    Player used = SmallPlayer();
    used.Play({2, 7, Policy::Random});
    used.Play({1, 8, Policy::Hint});
    Player fresh = SmallPlayer();
    // games[4] is level 1 under Random with seed 2, which neither of the two warm-up games played.
    EXPECT_TRUE(SameResult(used.Play(games[4]), fresh.Play(games[4])));
}

TEST(Autoplay, TheLevelsInterfaceChangesNoGame) {
    Player bare = SmallPlayer();
    Player full = SmallPlayer();
    full.withInterface = true;
    for (const Game& g : {Game{1, 4, Policy::Hint}, Game{2, 5, Policy::Random}, Game{1, 6, Policy::Random}}) {
        SCOPED_TRACE(g.seed);
        const GameResult a = bare.Play(g), b = full.Play(g);
        EXPECT_TRUE(SameResult(a, b));
        // Without a move made, two games that both got stuck at the start would count as equal and
        // prove nothing.
        EXPECT_GT(a.movesMade, 0);
    }
}

TEST(Autoplay, SummaryFigures) {
    // Arguments follow the order of the columns below. The last, the goal pieces still missing, is
    // given just for the two losses of level 4 and stays 0 elsewhere.
    auto result = [](int level, std::uint32_t seed, Outcome o, int made, int left, double progress, int specials,
                     int cascades, int piecesLeft = 0) {
        GameResult r;
        r.goalPiecesLeft = piecesLeft;
        r.game = {level, seed, Policy::Hint};
        r.outcome = o;
        r.movesMade = made;
        r.movesLeft = left;
        r.goalProgress = progress;
        r.specialPiecesMade = specials;
        r.cascades = cascades;
        return r;
    };
    std::vector<GameResult> results = {
        result(4, 1, Outcome::Won, 10, 2, 1.0, 3, 5),   result(4, 2, Outcome::Won, 8, 4, 1.0, 1, 1),
        result(4, 3, Outcome::Won, 6, 6, 1.0, 0, 2),    result(4, 4, Outcome::Won, 4, 8, 1.0, 2, 0),
        result(4, 5, Outcome::Lost, 12, 0, 0.5, 0, 2, 4),  result(4, 6, Outcome::Lost, 12, 0, 0.75, 2, 2, 1),
        result(4, 7, Outcome::Stuck, 3, 9, 0.1, 0, 0),  result(5, 1, Outcome::Lost, 12, 0, 0.25, 0, 0),
    };
    const auto s = autoplay::Summarize(results);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].level, 4);
    EXPECT_EQ(s[0].games, 7);
    EXPECT_EQ(s[0].wins, 4);
    EXPECT_EQ(s[0].losses, 2);
    EXPECT_EQ(s[0].stuck, 1);
    // The stuck game counts in the divisor, so the rate is four of seven, not four of six.
    EXPECT_DOUBLE_EQ(s[0].winRate, 4.0 / 7.0);
    // Moves left at a win: 2, 4, 6, 8.
    EXPECT_DOUBLE_EQ(s[0].movesLeftQ1, 3.5);
    // Quantiles interpolate between sorted values at position q * (n - 1). With four wins the
    // median lies at 1.5, halfway between 4 and 6; the 90th percentile lies at 2.7, giving 6 + 0.7
    // * 2 = 7.4.
    EXPECT_DOUBLE_EQ(s[0].movesLeftMedian, 5.0);
    EXPECT_DOUBLE_EQ(s[0].movesLeftQ3, 6.5);
    EXPECT_DOUBLE_EQ(s[0].movesLeftP90, 7.4);
    // One of seven games was lost with one piece missing; the best 5 % of the two losses
    // (progress 0.5 and 0.75) stand at the 95th percentile between them.
    EXPECT_DOUBLE_EQ(s[0].oneShort, 1.0 / 7.0);
    EXPECT_DOUBLE_EQ(s[0].bestLossProgress, 0.5 + 0.25 * 0.95);
    // The mean of 0.5 and 0.75; the stuck game's 0.1 is not a loss and stays out.
    EXPECT_DOUBLE_EQ(s[0].goalProgressAtLoss, 0.625);
    // Moves of all seven games, the stuck one included: 10 + 8 + 6 + 4 + 12 + 12 + 3. The two
    // rates below divide by this sum.
    EXPECT_EQ(s[0].moves, 55);
    EXPECT_DOUBLE_EQ(s[0].specialsPerMove, 8.0 / 55.0);
    EXPECT_DOUBLE_EQ(s[0].cascadesPerMove, 12.0 / 55.0);
    EXPECT_EQ(s[0].stuckSeeds, std::vector<std::uint32_t>{7});
    // Level 5 has one loss and no win. Figures about wins fall back to 0 and do not divide by
    // zero, and the single loss is its own mean and percentile.
    EXPECT_EQ(s[1].wins, 0);
    EXPECT_DOUBLE_EQ(s[1].movesLeftMedian, 0.0);
    EXPECT_DOUBLE_EQ(s[1].goalProgressAtLoss, 0.25);
    EXPECT_DOUBLE_EQ(s[1].movesLeftP90, 0.0);
    EXPECT_DOUBLE_EQ(s[1].bestLossProgress, 0.25);
    EXPECT_DOUBLE_EQ(s[1].oneShort, 0.0);
}

TEST(Autoplay, LevelNumbersOfAFile) {
    // Numbers keep the order of their first appearance: the second 3 is dropped, and the blank
    // line, the line without a number and the negative one are skipped.
    EXPECT_EQ(autoplay::LevelsOf("3,1,x\n1,2\n\nnot,a level\n3,9\r\n12,1\n-4,1\n"), (std::vector<int>{3, 1, 12}));
}

struct RunResult {
    int code;
    std::string out, err;
};

// Runs the tool's entry point in this process and captures its exit code and both streams.
RunResult Main(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = autoplay::Main(args, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Autoplay, CommandLineMistakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Among these are a range that runs backwards, a shard index equal to the shard count (indexes
    // start at 0) and a shard without a count. Each must exit with 2 and name the trouble on the
    // error stream.
    const Case cases[] = {
        {{"--seeds", "0"}, "--seeds"},       {{"--seeds"}, "needs a value"},
        {{"--level", "5-2"}, "--level"},     {{"--level", "x"}, "--level"},
        {{"--policy", "greedy"}, "player, hint, random"}, {{"--shard", "2/2"}, "--shard"},
        {{"--shard", "1"}, "--shard"},       {{"--jobs", "0"}, "--jobs"},
        {{"--frobnicate"}, "unknown option"}, {{"--levels", "/nonexistent/levels.txt"}, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        RunResult r = Main(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Autoplay, ShardsSplitTheLevelsAndTheirSheetsConcatenate) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "levels.txt").string();
    {
        // The inner block closes the file, which writes it out before the tool reads it.
        std::ofstream f(file);
        f << kLevels;
    }
    const std::vector<std::string> common = {"--levels", file, "--level", "1-2", "--seeds", "2", "--csv", "--jobs", "2"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return Main(args);
    };
    RunResult whole = with({});
    RunResult first = with({"--shard", "0/2"});
    RunResult second = with({"--shard", "1/2"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const auto all = Lines(whole.out), a = Lines(first.out), b = Lines(second.out);
    ASSERT_EQ(all.size(), 7u) << whole.out;  // header, two levels by three policies
    EXPECT_EQ(a.front(), all.front()) << "shard 0 prints the header";
    EXPECT_EQ(b.size(), 3u) << "the other shards do not";
    std::vector<std::string> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    // The order of rows is left open, but a multiset still notices a row that is missing or
    // printed twice, which a plain set would not.
    EXPECT_EQ(std::multiset<std::string>(joined.begin(), joined.end()),
              std::multiset<std::string>(all.begin(), all.end()));
    // With levels 1 and 2 split in two, shard 1 holds level 2 alone. Searching backwards from
    // position 0 can match only at the start of the row.
    for (const std::string& row : b) EXPECT_EQ(row.rfind("2,", 0), 0u) << row;

    // A level that cannot finish makes the run fail and names its seeds.
    RunResult stuck = Main({"--levels", file, "--level", "3", "--seeds", "2", "--policy", "hint"});
    // Exit code 1 marks a run that was played but failed, as opposed to 2 for a usage error. Seeds
    // count from 1, so two seeds are 1 and 2.
    EXPECT_EQ(stuck.code, 1);
    EXPECT_NE(stuck.err.find("level 3 (hint) got stuck with seed 1 2"), std::string::npos) << stuck.err;

    // --require-wins fails a level no seed wins; level 2 (sixty pieces in six moves) is one.
    RunResult unwinnable = Main({"--levels", file, "--level", "2", "--seeds", "2", "--policy", "hint", "--require-wins"});
    EXPECT_EQ(unwinnable.code, 1);
    EXPECT_NE(unwinnable.err.find("level 2 (hint) was won by no seed"), std::string::npos) << unwinnable.err;
}

}  // namespace
