/*
 * Checks how a level is read from a line of comma-separated text, how it is written back, and the
 * small helpers for numbers, lines and fields beneath that. Fields are counted from 0, the level
 * number. Nine fixed fields come first, then the counts of deleted cells and obstacles, the two
 * lists, the count and list of predefined pieces, and an optional tail of difficulty and colours,
 * so the place of a later field depends on the counts before it. Reading changes a level passed
 * in, so many tests fill it beforehand to tell kept values from written ones. The last part holds
 * the pre-split reader to the same results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/LevelFile.h"

namespace {

using game::LevelFile;
using game::LevelProperties;
using game::MyGrid;
using PT = MyGrid::PieceType;

// Looks for a part of the text, so a test can name the level and field without fixing the whole
// message. An empty list gives false.
bool HasProblem(const std::vector<std::string>& problems, const std::string& part) {
    for (const auto& p : problems)
        if (p.find(part) != std::string::npos) return true;
    return false;
}

TEST(LevelFile, TheLineIsTheOneWhoseFirstFieldIsTheLevelNumberExactly) {
    // Everything after the level number, the same for each case, so only the first field decides
    // whether the line is found.
    const std::string tail = ",20,False,0,10,0,0,5,6,0,0,0";
    struct Case {
        std::string first;
        bool found;
    };
    const std::vector<Case> cases = {
        {"7", true}, {"07", false}, {" 7", false}, {"7 ", false}, {"+7", false}, {"77", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.first + "'");
        LevelProperties p;
        EXPECT_EQ(LevelFile::Read(c.first + tail, 7, p), c.found);
        // A line that is not found leaves the level as it was, here with the default of 0 moves.
        EXPECT_EQ(p.moveNumber, c.found ? 20 : 0);
    }
}

TEST(LevelFile, HeadingsCommentsAndEmptyLinesAreSkippedWithEitherLineEnd) {
    const std::string text =
        "level,moves,two goals\r\n"
        "# a comment\r\n"
        "\r\n"
        "3,30,True,1,20,12,5,9,8,0,0,0\r\n"
        "4,40,False,2,10,0,0,6,6,0,0,0\n";
    LevelProperties p;
    // The carriage return has to be dropped before the fields are split, or the last field of this
    // line would be "0\r", which is no whole number.
    ASSERT_TRUE(LevelFile::Read(text, 3, p));
    EXPECT_EQ(p.moveNumber, 30);
    EXPECT_TRUE(p.TwoGoals);
    EXPECT_EQ(p.Goal2Type, 12);
    EXPECT_EQ(p.Goal2Number, 5);
    EXPECT_EQ(p.xDim, 9);
    EXPECT_EQ(p.yDim, 8);
    LevelProperties q;
    ASSERT_TRUE(LevelFile::Read(text, 4, q));
    EXPECT_EQ(q.moveNumber, 40);
    EXPECT_FALSE(q.TwoGoals);
}

TEST(LevelFile, TheExampleLineReadsAndWritesBackAsItIs) {
    // After the board size of 7 by 8 come 2 deleted cells and 1 obstacle, then the cells 0,0 and
    // 6,0, the obstacle 3,4,Walnut2, no predefined pieces, difficulty 1, and 4 colours: 0 to 3.
    const std::string line = "12,25,False,0,30,0,0,7,8,2,1,0,0,6,0,3,4,Walnut2,0,1,4,0,1,2,3";
    LevelProperties p;
    std::vector<std::string> problems;
    ASSERT_TRUE(LevelFile::Read(line, 12, p, &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(p.moveNumber, 25);
    EXPECT_FALSE(p.TwoGoals);
    EXPECT_EQ(p.Goal1Type, 0);
    EXPECT_EQ(p.Goal1Number, 30);
    EXPECT_EQ(p.xDim, 7);
    EXPECT_EQ(p.yDim, 8);
    EXPECT_EQ(p.DeletedPieces, (std::vector<glm::vec2>{{0, 0}, {6, 0}}));
    EXPECT_EQ(p.ObstaclesPieces, (std::vector<MyGrid::PiecePosition>{{PT::Walnut2, 3, 4}}));
    EXPECT_TRUE(p.normalPieces.empty());
    EXPECT_EQ(p.difficulty, 1);
    EXPECT_EQ(p.availableNormalPieces, (std::vector<int>{0, 1, 2, 3}));
    // FormatLine takes the first field from the level itself, so the number is set here and not
    // expected from the reading.
    p.levelNumber = 12;
    EXPECT_EQ(LevelFile::FormatLine(p), line);
}

TEST(LevelFile, AnObstacleCountOfZeroSkipsTheObstaclesAndTheRestFollowsFromTheCounts) {
    // One deleted cell, "0" obstacles, one predefined piece, difficulty 2, two colours.
    const std::string line = "5,20,False,0,10,0,0,5,5,1,0,2,2,1,3,3,4,2,2,1,3";
    LevelProperties p;
    // Put in beforehand to show that a count of zero empties the list and does not leave the old
    // obstacles standing.
    p.ObstaclesPieces = {{PT::Stone, 1, 1}};
    ASSERT_TRUE(LevelFile::Read(line, 5, p));
    EXPECT_EQ(p.DeletedPieces, (std::vector<glm::vec2>{{2, 2}}));
    EXPECT_TRUE(p.ObstaclesPieces.empty());
    // The line gives x, y, colour (3,3,4), while the struct holds the colour first.
    EXPECT_EQ(p.normalPieces, (std::vector<MyGrid::NormalPiecePosition>{{4, 3, 3}}));
    EXPECT_EQ(p.difficulty, 2);
    EXPECT_EQ(p.availableNormalPieces, (std::vector<int>{1, 3}));
}

TEST(LevelFile, TheOptionalTail) {
    struct Case {
        const char* what;
        std::string line;
        int difficulty;
        std::vector<int> colours;
    };
    // Before each read: difficulty 3, colours {1, 2}, one predefined piece.
    const std::vector<Case> cases = {
        {"ending after the obstacles keeps difficulty and colours",
         "5,20,False,0,10,0,0,5,5,0,1,1,1,Stone",
         3,
         {1, 2}},
        {"M = 0 with no colour list gets all five colours",
         "5,20,False,0,10,0,0,5,5,0,1,1,1,Stone,0",
         0,
         {0, 1, 2, 3, 4}},
        {"M = 0 and a difficulty, no colour list", "5,20,False,0,10,0,0,5,5,0,0,0,4", 4, {0, 1, 2, 3, 4}},
        {"a colour list of its own", "5,20,False,0,10,0,0,5,5,0,0,0,1,3,4,0,2", 1, {4, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelProperties p;
        // Values other than the defaults, so that a kept value can be told from one that was
        // reset.
        p.difficulty = 3;
        p.availableNormalPieces = {1, 2};
        p.normalPieces = {{0, 1, 1}};
        ASSERT_TRUE(LevelFile::Read(c.line, 5, p));
        EXPECT_EQ(p.difficulty, c.difficulty);
        EXPECT_EQ(p.availableNormalPieces, c.colours);
        // The predefined pieces are emptied even when the line ends before their count, unlike the
        // difficulty and the colours, which are then kept.
        EXPECT_TRUE(p.normalPieces.empty());
    }
}

TEST(LevelFile, AnObstacleNameThatIsNoKindBecomesABubbleAndIsReported) {
    // Names are compared exactly: case, a trailing space and a kind number that does not exist
    // each make the name unknown, and so does an empty field.
    const std::vector<std::string> names = {"walnut", "WALNUT", "Walnut ", "Wallnut", "Walnut4", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE("'" + name + "'");
        LevelProperties p;
        std::vector<std::string> problems;
        ASSERT_TRUE(
            LevelFile::Read("9,20,False,9,1,0,0,5,5,0,2,1,2," + name + ",3,3,Stone,0", 9, p, &problems));
        // An unknown kind does not stop the reading: the bubble takes the cell of the bad
        // obstacle, and the stone after it is still read from its own fields.
        EXPECT_EQ(p.ObstaclesPieces,
                  (std::vector<MyGrid::PiecePosition>{{PT::Bubble, 1, 2}, {PT::Stone, 3, 3}}));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(HasProblem(problems, "level 9, field 13 (obstacle kind 1)"));
    }
    LevelProperties p;
    // Shows that a 4 at the end is not wrong in itself: this kind has one, while Walnut4 above is
    // unknown.
    ASSERT_TRUE(LevelFile::Read("9,20,False,9,1,0,0,5,5,0,1,0,0,Firuzeh4,0", 9, p));
    EXPECT_EQ(p.ObstaclesPieces.at(0).type, PT::Firuzeh4);
}

TEST(LevelFile, ASecondLineOfTheLevelIsAppliedOverTheFirstUnlessTheFirstStoppedTheReading) {
    // The first line places a piece (M = 1), so the reading goes on to the second line.
    const std::string goesOn =
        "6,20,False,0,10,0,0,5,5,0,0,1,0,0,2,1,3,0,1,2\n"
        "6,25,True,3,12,9,4,7,7,1,0,3,3,1,1,1,4\n";
    LevelProperties p;
    ASSERT_TRUE(LevelFile::Read(goesOn, 6, p));
    EXPECT_EQ(p.moveNumber, 25);
    EXPECT_TRUE(p.TwoGoals);
    EXPECT_EQ(p.xDim, 7);
    // The second line's lists replace those of the first and are not added to them: the piece of
    // colour 2 at (0,0) is gone.
    EXPECT_EQ(p.DeletedPieces, (std::vector<glm::vec2>{{3, 3}}));
    EXPECT_EQ(p.normalPieces, (std::vector<MyGrid::NormalPiecePosition>{{4, 1, 1}}));
    EXPECT_EQ(p.difficulty, 0);                                             // the second line has none
    EXPECT_EQ(p.availableNormalPieces, (std::vector<int>{0, 1, 2, 3, 4}));  // nor a colour list

    // "0" pieces end the reading: the second line is not read.
    const std::string stops =
        "6,20,False,0,10,0,0,5,5,0,0,0\n"
        "6,25,True,3,12,9,4,7,7,0,0,0\n";
    LevelProperties q;
    // The count of predefined pieces is what decides here: with 0 the first line is the last one
    // read, so the moves stay 20 and the width 5.
    ASSERT_TRUE(LevelFile::Read(stops, 6, q));
    EXPECT_EQ(q.moveNumber, 20);
    EXPECT_EQ(q.xDim, 5);
}

TEST(LevelFile, ABadFieldStopsTheReadingThereAndIsReported) {
    struct Case {
        const char* what;
        std::string line;
        std::string problem;
        int moves, goal1Count, width;
        std::size_t deleted;
    };
    // Before each read: moves 1, goal 1 count 2, width 3, no deleted cell.
    const std::vector<Case> cases = {
        {"moves not a number", "8,2x,False,0,10,0,0,5,5,0,0,0", "level 8, field 1 (moves)", 1, 2, 3, 0},
        {"goal count with a letter", "8,20,False,0,1o,0,0,5,5,0,0,0", "level 8, field 4 (goal 1 count)", 20,
         2, 3, 0},
        {"a line without its goals", "8,20,False", "level 8, field 3 (goal 1 kind)", 20, 2, 3, 0},
        {"fewer deleted cells than counted", "8,20,False,0,10,0,0,5,5,3,0,1,1,2,2",
         "level 8, field 15 (deleted cell x 3)", 20, 10, 5, 2},
        {"an obstacle short of its kind", "8,20,False,0,10,0,0,5,5,0,1,1,1",
         "level 8, field 13 (obstacle kind 1)", 20, 10, 5, 0},
        {"a negative count", "8,20,False,0,10,0,0,5,5,-1,0,0", "level 8, field 9 (deleted cells)", 20, 10, 5,
         0},
        {"a board wider than any board", "8,20,False,0,10,0,0,500,5,0,0,0", "level 8, field 7 (width)", 20,
         10, 3, 0},
        {"a count too large to be true", "8,20,False,0,10,0,0,5,5,2147483647,0,0", "level 8, field 12", 20,
         10, 5, 0},
        {"a deleted cell a float cannot hold", "8,20,False,0,10,0,0,5,5,1,0,20000000,1",
         "level 8, field 11 (deleted cell x 1)", 20, 10, 5, 0},
        {"a number past the range of int", "8,20,False,0,99999999999,0,0,5,5,0,0,0", "level 8, field 4", 20,
         2, 3, 0},
        {"one colour", "8,20,False,0,10,0,0,5,5,0,0,0,0,1,2", "level 8, field 13 (colours)", 20, 10, 5, 0},
        {"two colours that are one", "8,20,False,0,10,0,0,5,5,0,0,0,0,2,3,3", "level 8, field 13 (colours)", 20,
         10, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelProperties p;
        // Starting values that no case writes, so the checks below show just how far the reading
        // came before the bad field.
        p.moveNumber = 1;
        p.Goal1Number = 2;
        p.xDim = 3;
        std::vector<std::string> problems;
        // The result is true even though a field is bad: it tells that the level's line was found,
        // and the trouble is only in the problems. The added second line would set the moves to 50
        // if the reading went on.
        EXPECT_TRUE(LevelFile::Read(c.line + "\n8,50,False,0,10,0,0,5,5,0,0,0", 8, p, &problems));
        EXPECT_TRUE(HasProblem(problems, c.problem)) << (problems.empty() ? "no problem" : problems[0]);
        EXPECT_EQ(p.moveNumber, c.moves);  // and the next line is not read
        EXPECT_EQ(p.Goal1Number, c.goal1Count);
        EXPECT_EQ(p.xDim, c.width);
        // List entries that were complete before the bad field stay. With 3 cells counted and
        // "1,1,2,2" given, two are kept and field 15 is reported; a cell with an x but no y is not
        // added.
        EXPECT_EQ(p.DeletedPieces.size(), c.deleted);
    }
}

TEST(LevelFile, AColourListOfOneColourKeepsTheColoursTheLevelHad) {
    LevelProperties p;
    // The rejected list names colour 4, which is not among these, so any use of it would show.
    p.availableNormalPieces = {0, 1, 2};
    std::vector<std::string> problems;
    ASSERT_TRUE(LevelFile::Read("2,20,False,0,10,0,0,5,5,0,0,0,0,1,4", 2, p, &problems));
    EXPECT_EQ(p.availableNormalPieces, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(problems.size(), 1u);
    // Field 13 is the count of the colour list: with no cells, obstacles or pieces, field 11 is
    // the piece count and field 12 the difficulty.
    EXPECT_EQ(problems[0], "level 2, field 13 (colours): a level needs at least two different colours, not 1");
}

TEST(LevelFile, ControlBytesOfAFieldAreEscapedInItsProblem) {
    LevelProperties p;
    std::vector<std::string> problems;
    std::string line = "2,2";
    // Appended as a single character, because a zero byte inside the literal would end the string
    // there.
    line += '\0';
    line += "\x1b[2J\r,False,0,10,0,0,5,5,0,1,1,1,Wal\x07nut";
    ASSERT_TRUE(LevelFile::Read(line, 2, p, &problems));
    // Only one problem, although the obstacle kind further on is bad too: the bad number of moves
    // ends the reading before it gets there.
    ASSERT_EQ(problems.size(), 1u);
    // Each control byte becomes a backslash, an x and two capital hex digits, while the printable
    // "[2J" between them stays as it is. The carriage return belongs to the field, since no line
    // feed follows it.
    EXPECT_EQ(problems[0], "level 2, field 1 (moves): '2\\x00\\x1B[2J\\x0D' is not a whole number");
    problems.clear();
    ASSERT_TRUE(LevelFile::Read("2,20,False,0,10,0,0,5,5,0,1,1,1,Wal\x07nut\xd8\xb3", 2, p, &problems));
    ASSERT_EQ(problems.size(), 1u);
    // Bytes above the ASCII range pass through unchanged, so names in other scripts stay readable
    // in the message; only the control byte 07 is escaped.
    EXPECT_NE(problems[0].find("'Wal\\x07nut\xd8\xb3' is no kind"), std::string::npos) << problems[0];
}

TEST(LevelFile, ColoursOutsideTheFiveAreKeptButReported) {
    LevelProperties p;
    std::vector<std::string> problems;
    ASSERT_TRUE(LevelFile::Read("2,20,False,0,10,0,0,5,5,0,0,0,0,3,1,7,2", 2, p, &problems));
    // Unlike a list with too few colours, this one is taken over whole, the 7 included. The
    // problem counts colours from 1, so the 7 in field 15 is colour 2.
    EXPECT_EQ(p.availableNormalPieces, (std::vector<int>{1, 7, 2}));
    EXPECT_TRUE(HasProblem(problems, "level 2, field 15 (colour 2)"));
}

TEST(LevelFile, ExportedLinesReadBackToTheSameLevel) {
    LevelProperties p;
    p.levelNumber = 31;
    p.moveNumber = 27;
    p.TwoGoals = true;
    p.Goal1Type = 12;
    p.Goal1Number = 9;
    p.Goal2Type = 2;
    p.Goal2Number = 40;
    p.xDim = 9;
    p.yDim = 8;
    p.DeletedPieces = {{0, 0}, {8, 7}};
    p.ObstaclesPieces = {{PT::Walnut3, 4, 4}, {PT::Karehi, 1, 6}};
    // Colour first, then the cell; the line below has them the other way round, as "3,3,2" and
    // "5,5,-1". The colour -1 has to survive the round trip as well.
    p.normalPieces = {{2, 3, 3}, {-1, 5, 5}};
    p.difficulty = 2;
    p.availableNormalPieces = {0, 2, 4};
    const std::string line = LevelFile::FormatLine(p);
    EXPECT_EQ(line, "31,27,True,12,9,2,40,9,8,2,2,0,0,8,7,4,4,Walnut3,1,6,Karehi,2,3,3,2,5,5,-1,2,3,0,2,4");
    LevelProperties back;
    // Set by hand so that the first field of the line written from it matches.
    back.levelNumber = 31;
    ASSERT_TRUE(LevelFile::Read(line, 31, back));
    // Comparing the written lines covers every field that FormatLine writes without listing them
    // one by one.
    EXPECT_EQ(LevelFile::FormatLine(back), line);
}

TEST(LevelFile, Numbers) {
    // The whole text has to be a number: no plus sign, space, fraction or exponent, and nothing
    // outside the range of int. The smallest int is written as a subtraction because 2147483648
    // does not fit an int before the minus is applied.
    const std::vector<std::pair<std::string, std::optional<int>>> ints = {
        {"12", 12},
        {"-3", -3},
        {"0", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"+3", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x1", std::nullopt},
        {"1e3", std::nullopt},
        {"3.0", std::nullopt},
        {"\xDB\xB3", std::nullopt},  // a Persian digit three
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(LevelFile::ParseInt(text), value) << "'" << text << "'";
    // Deleted cells are held as floats but read back as whole numbers, and ParseInt refuses "3.0"
    // and "1e3". Whole values must therefore be written without a fraction or an exponent, even
    // 2e9.
    EXPECT_EQ(LevelFile::FormatFloat(3.0f), "3");
    EXPECT_EQ(LevelFile::FormatFloat(-1.0f), "-1");
    EXPECT_EQ(LevelFile::FormatFloat(2.5f), "2.5");
    EXPECT_EQ(LevelFile::FormatFloat(2e9f), "2000000000");
}

TEST(LevelFile, Lines) {
    EXPECT_EQ(LevelFile::SplitLines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    // SplitLines keeps the empty piece after a final line end, while ReadAllLines drops it; an
    // empty line in the middle is kept by both.
    EXPECT_EQ(LevelFile::SplitLines("a\n"), (std::vector<std::string_view>{"a", ""}));
    EXPECT_EQ(LevelFile::ReadAllLines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LevelFile::ReadAllLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(LevelFile::ReadAllLines("").empty());
    EXPECT_EQ(LevelFile::WriteAllLines({"a", "b"}), "a\nb\n");
    // Empty fields keep their places, the one after a trailing comma too; without that, the
    // numbers of the fields after them would shift.
    EXPECT_EQ(LevelFile::SplitFields("1,,x,"), (std::vector<std::string_view>{"1", "", "x", ""}));
}

}  // namespace

namespace split_file {

// The fields are listed by hand: one added to LevelProperties has to be added here too, or a
// difference in it goes unnoticed.
bool SameLevel(const LevelProperties& a, const LevelProperties& b) {
    return a.levelNumber == b.levelNumber && a.moveNumber == b.moveNumber && a.TwoGoals == b.TwoGoals &&
           a.Goal1Type == b.Goal1Type && a.Goal1Number == b.Goal1Number && a.Goal2Type == b.Goal2Type &&
           a.Goal2Number == b.Goal2Number && a.xDim == b.xDim && a.yDim == b.yDim &&
           a.DeletedPieces == b.DeletedPieces && a.ObstaclesPieces == b.ObstaclesPieces &&
           a.normalPieces == b.normalPieces && a.difficulty == b.difficulty &&
           a.availableNormalPieces == b.availableNormalPieces;
}

TEST(SplitLevelFile, EveryLevelReadsAsTheWholeFileReadsIt) {
    // Repeated levels (applied in order, a stop ending the file), bad fields, unknown kinds,
    // numbers that only look like a level's, both line ends and a last line without one.
    const std::string text =
        "level,moves,two goals\r\n"
        "\r\n"
        "3,30,True,1,20,12,5,9,8,1,1,0,0,2,2,Cake,1,4,4,1,2,2,0,1\r\n"
        "4,40,False,2,10,0,0,6,6,0,0,0\n"
        "3,31,False,1,21\n"
        "5,50,False,x,10,0,0,6,6,0,0,0\n"
        "5,51,False,3,10,0,0,6,6,0,0,0\n"
        "07,70,False,0,0,0,0,7,7,0,0,0\n"
        "7,71,False,0,0,0,0,7,7,0,0,0,0,0,1,3\n"
        "-2,20,False,0,0,0,0,4,4,0,0,0\n"
        "8,80,False,0,0,0,0,60,5,0,0,0";
    // Split once and then asked for each level in turn, so one reading must not affect the next.
    const game::SplitLevelFile split(text);
    LevelProperties before;
    // Both readers start from the same unusual values, so the comparison also covers the fields
    // that a reading leaves alone.
    before.moveNumber = 9;
    before.xDim = 3;
    before.DeletedPieces = {{1, 1}};
    before.availableNormalPieces = {2, 3};
    // Levels 0, 1 and 70 have no line: both readers must say so and leave the level untouched. The
    // line that begins with "07" belongs to neither 7 nor 70.
    for (int level : {3, 4, 5, 7, 8, -2, 0, 1, 70}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelProperties whole = before, fromSplit = before;
        std::vector<std::string> wholeProblems, splitProblems;
        EXPECT_EQ(split.Read(level, fromSplit, &splitProblems), LevelFile::Read(text, level, whole, &wholeProblems));
        EXPECT_TRUE(SameLevel(fromSplit, whole));
        // The messages carry level and field numbers, so these have to agree as well, and in the
        // same order.
        EXPECT_EQ(splitProblems, wholeProblems);
    }
    // The fixture reaches what it is meant to: a repeat, a stop and a problem line.
    LevelProperties p;
    std::vector<std::string> problems;
    ASSERT_TRUE(split.Read(3, p, &problems));
    // The first line of level 3 places a piece, so the reading goes on to the second line, which
    // sets 31 moves; the unknown kind in the first line is still reported.
    EXPECT_EQ(p.moveNumber, 31);
    EXPECT_TRUE(HasProblem(problems, "Cake"));
    LevelProperties q;
    ASSERT_TRUE(split.Read(5, q));
    // The goal kind "x" stops the reading after the moves were set, so the 51 of the next line is
    // not reached.
    EXPECT_EQ(q.moveNumber, 50);
}

}  // namespace split_file
