/*
 * Holds match finding, the making of special pieces and the match sounds to small boards written
 * as text, one string per row, with cells addressed as column, row from the top left. A letter is
 * the colour of a normal piece, "." an empty placeholder, "-" and "|" the row and column specials,
 * "#" a deleted cell. GetMatch is asked directly without changing the board; the other tests clear
 * matches by a drag or by ClearAllValidMatches and then read the pieces or the audio log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "engine/AudioLog.h"
#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

TEST(Match, GetMatchAcceptsLinesOfThreeAndGroupsOfFourButNotAnLOfThree) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int px, py;      // the piece asked about
        int atX, atY;    // where it would stand
        std::size_t size;  // 0: no match
    };
    // Sizes include the asked piece itself. In "R G R Y" the piece from column 0 asked at column 1
    // joins only column 2; its old cell would make three, but it will have left it, so the answer
    // is 0. The S of four needs the column tried as well as the row: from (1,0) the row plus its
    // arms reaches three cells with no line of three, while the column (1,0), (1,1) plus its arms
    // reaches all four.
    const std::vector<Case> cases = {
        {"a line of three", {"R R R G", "G B G B"}, 0, 0, 0, 0, 3},
        {"a column of three, from its middle", {"R G", "R B", "R G"}, 0, 1, 0, 1, 3},
        {"an L of three", {"R R G", "R G B"}, 0, 0, 0, 0, 0},
        {"two in a row", {"R R G", "G B B"}, 0, 0, 0, 0, 0},
        {"a 2 x 2 square", {"R R G", "R R B"}, 0, 0, 0, 0, 4},
        {"an S of four", {"R R G", "G R R"}, 1, 0, 1, 0, 4},
        {"a T of five", {"R R R", "G R B", "B R G"}, 0, 0, 0, 0, 5},
        {"an L of five", {"R G B", "R B G", "R R R"}, 0, 0, 0, 0, 5},
        {"five in a line", {"R R R R R"}, 2, 0, 2, 0, 5},
        {"dragged right: its old cell is not counted", {"R G R Y"}, 0, 0, 1, 0, 0},
        {"dragged down: its old cell is not counted", {"R", "G", "R", "Y"}, 0, 0, 0, 1, 0},
        {"dragged right into a line of three", {"R G R R"}, 0, 0, 1, 0, 3},
        {"a special piece never matches", {"- R R"}, 0, 0, 0, 0, 0},
        {"runs stop at a deleted cell", {"R # R R"}, 2, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        EXPECT_EQ(t.grid().GetMatch(t.At(c.px, c.py), c.atX, c.atY).size(), c.size);
    }
}

TEST(Match, TheKindAndPlaceOfTheSpecialPieceFollowTheShapeAndTheMove) {
    // A vertical swap that makes four in a row: a column piece where the dragged piece went.
    {
        TextWorld t({.rows = {"G B Y R P", "Y Y G Y B", "P R B G R"}});
        // Pressing a piece and then entering its neighbour is the drag. Here Y goes down to (2,1)
        // and completes Y Y Y Y in row 1. No frame runs before the board is read, so swap and
        // clear must be finished when OnPointerEnter returns, with no refill yet.
        t.grid().PressPiece(t.At(2, 0));
        t.At(2, 1)->OnPointerEnter();
        EXPECT_EQ(t.Text(), Rows({"G B G R P", ". . | . B", "P R B G R"}));
    }
    // A horizontal swap that makes four in a column: a row piece where the dragged piece went.
    {
        TextWorld t({.rows = {"Y G B", "Y B G", "G Y R", "Y R B"}});
        t.grid().PressPiece(t.At(1, 2));
        t.At(0, 2)->OnPointerEnter();
        EXPECT_EQ(t.Text(), Rows({". G B", ". B G", "- G R", ". R B"}));
    }
    // The same shapes found without a move (a refill): the place is a random member.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> cells;  // the match
        PT kind;                                  // Empty: no special piece
    };
    const std::vector<Case> cases = {
        {"four in a row", {"G B P G B", "Y Y Y Y B", "P R B G R"}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, PT::Clear_Row},
        {"a 2 x 2 square", {"R R G", "R R B", "G B G"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, PT::PaperPlane},
        {"five in a row", {"R R R R R", "G B G B G"}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, PT::Lighting},
        {"a T of five", {"R R R", "G R B", "B R G"}, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}}, PT::Bomb},
        {"an L of five", {"R G B", "R B G", "R R R"}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}, PT::Bomb},
        {"three in a row", {"G R R R", "B G B G"}, {{1, 0}, {2, 0}, {3, 0}}, PT::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::pair<int, int>> places;
        // The member that becomes the special is drawn at random, so several seeds are needed to
        // see more than one place.
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            TextWorld t({.rows = c.rows}, {.seed = seed});
            auto& audio = t.world.engine().Shared<engine::AudioLog>();
            const int created = audio.Count(engine::AudioEvent::Kind::OneShot, "special_create");
            EXPECT_TRUE(t.grid().ClearAllValidMatches(false));
            int specials = 0;
            for (auto [x, y] : c.cells) {
                const PT k = t.At(x, y)->Type();
                // For three in a row the expected kind is itself Empty; without the second test
                // its three cleared cells would count as three specials instead of none.
                if (k == c.kind && k != PT::Empty) {
                    ++specials;
                    places.insert({x, y});
                } else {
                    EXPECT_EQ(k, PT::Empty) << x << "," << y;
                }
            }
            EXPECT_EQ(specials, c.kind == PT::Empty ? 0 : 1);
            EXPECT_EQ(audio.Count(engine::AudioEvent::Kind::OneShot, "special_create") - created, specials);
            EXPECT_FALSE(t.grid().ClearAllValidMatches(false));  // the pass left no match
        }
        if (c.kind != PT::Empty) {
            EXPECT_GT(places.size(), 1u);  // not always the same member
        }
    }
}

TEST(Match, MatchSoundsClimbWithinTheSameSecondAndStartAgainAfterAPause) {
    const std::vector<std::string> three = {"G R R R", "B G B G"};
    TextWorld t({.rows = three});
    engine::Engine& e = t.world.engine();
    // A fixed start keeps the pauses between matches independent of the real time at which the
    // test runs.
    e.clock.Set(std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50)));
    t.world.Run(1.0);  // the level switches the match sounds on at 3 s
    auto& audio = e.Shared<engine::AudioLog>();
    // Walks the log from the newest event back. The rfind at position 0 is a starts-with test, so
    // other sources are passed over; an empty string means no match sound was played.
    auto lastPlayed = [&audio] {
        for (auto it = audio.events().rbegin(); it != audio.events().rend(); ++it)
            if (it->kind == engine::AudioEvent::Kind::Play && it->source.rfind("Match Audio", 0) == 0)
                return it->source;
        return std::string();
    };
    const std::vector<std::string> expected = {"Match Audio 1", "Match Audio 2", "Match Audio 3"};
    for (const std::string& name : expected) {
        t.Apply(three);
        ASSERT_TRUE(t.grid().ClearAllValidMatches(false));
        EXPECT_TRUE(t.grid().isAudioPlaying);
        // A second match while the sound plays starts no new one.
        t.Apply(three);
        // The match must still clear although it is silent. The last name stays the same, so the
        // sounds climb by one per round, not by one per match.
        ASSERT_TRUE(t.grid().ClearAllValidMatches(false));
        EXPECT_EQ(lastPlayed(), name);
        t.world.Run(0.6);
        EXPECT_FALSE(t.grid().isAudioPlaying);
    }
    e.clock.Advance(std::chrono::seconds(2));
    t.Apply(three);
    ASSERT_TRUE(t.grid().ClearAllValidMatches(false));
    EXPECT_EQ(lastPlayed(), "Match Audio 1");
    // The number counts from 0, so 0 goes with "Match Audio 1".
    EXPECT_EQ(t.grid().CurrentAudioNumber, 0);
    EXPECT_EQ(t.grid().freeTime, 0.0f);
}

}  // namespace
}  // namespace board_test
