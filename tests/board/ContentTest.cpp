/*
 * Holds the shipped content against the code that reads it. The level file is parsed line by line
 * and also loaded through the real scene, so that each built board can be compared with its text;
 * the levels are then checked for sound layouts, goals that can be met and a gradual introduction
 * of obstacles. The piece templates are gathered from a loaded board and checked for the parts the
 * game looks up, for agreement with the table in the content's README and for sprites that exist
 * as files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "board/LevelFile.h"
#include "board/MySpecialPiece.h"
#include "board/PieceTypeNames.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/SceneFile.h"
#include "engine/SpriteRenderer.h"
#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

using game::LevelFile;
using game::LevelProperties;
using PT = game::MyGrid::PieceType;

// A missing file gives an empty text. The loops over levels would then have nothing to do, and it
// is the minimum of forty levels that fails.
std::string ShippedLevels() {
    auto text = engine::files::ReadText(std::filesystem::path(QANDAN_SOURCE_CONTENT_DIR) / "levels.txt");
    return text.value_or("");
}

// Collects the first field of each line that parses as a number and skips the other lines. File
// order and repeats are kept, because the numbering test depends on them.
std::vector<int> LevelNumbers(const std::string& text) {
    std::vector<int> out;
    for (auto line : LevelFile::SplitLines(text))
        if (auto n = LevelFile::ParseInt(LevelFile::SplitFields(line)[0])) out.push_back(*n);
    return out;
}

// Turns a failed read and each reported problem into a test failure but still returns the
// properties, so the caller can go on and show what else is wrong with the level.
LevelProperties Read(const std::string& text, int level) {
    LevelProperties p;
    std::vector<std::string> problems;
    EXPECT_TRUE(LevelFile::Read(text, level, p, &problems));
    for (const auto& problem : problems) ADD_FAILURE() << problem;
    return p;
}

// The piece templates the world's board was authored with, by kind.
std::map<PT, const game::MyGamePiece*> Templates(BoardWorld& w) {
    std::map<PT, const game::MyGamePiece*> out;
    for (const auto& t : w.grid().PieceTemplates)
        if (t.Template) {
            // emplace keeps the first template of a kind and reports false for a second one, which
            // is how a duplicate is noticed.
            const bool fresh = out.emplace(t.Type, t.Template->GetComponent<game::MyGamePiece>()).second;
            EXPECT_TRUE(fresh) << game::PieceTypeNames::Name(t.Type) << " has two templates";
        }
    return out;
}

// The goal kind (LevelManager::Types) of an obstacle kind's family.
int Counts(const game::MyGamePiece& t, int goal) {
    // Gives 0 or 1, so callers can add the results up. A piece counts by its own color or by that
    // of any member of its family: Walnut3 counts toward goal 12 this way.
    return t.color == goal || std::any_of(t.myFamily.begin(), t.myFamily.end(),
                                          [goal](const auto& m) { return m->color == goal; });
}

TEST(ShippedLevels, AtLeastFortyNumberedFromOneWithOneLineEach) {
    const std::vector<int> numbers = LevelNumbers(ShippedLevels());
    ASSERT_GE(numbers.size(), 40u);
    // Comparing each number with its index + 1 rules out gaps, repeats and wrong order at once: 1,
    // 2, 2 fails at index 2, where 3 is expected.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
}

TEST(ShippedLevels, EveryLevelLoadsAndBuildsWithoutALogLine) {
    const std::string text = ShippedLevels();
    for (int level : LevelNumbers(text)) {
        SCOPED_TRACE("level " + std::to_string(level));
        // levels stays empty, so the world loads the shipped file. Using the level number as the
        // seed gives each level the same random pieces on every run, which makes a failure
        // repeatable.
        BoardWorld w({.level = level, .seed = static_cast<std::uint32_t>(level)});
        // The board must have finished its opening by now, since GamePlayEnable is expected to be
        // true below.
        w.Run(3.1);
        for (const auto& p : w.Problems()) ADD_FAILURE() << p;
        game::MyGrid& g = w.grid();
        // A second, direct parse of the same text, to compare with what the scene's own loading
        // made of the level.
        const LevelProperties p = Read(text, level);
        EXPECT_EQ(g.xDim, p.xDim);
        EXPECT_EQ(g.yDim, p.yDim);
        EXPECT_EQ(w.level().moveNumber, p.moveNumber);
        EXPECT_TRUE(g.GamePlayEnable);
        const std::set<int> colours(p.availableNormalPieces.begin(), p.availableNormalPieces.end());
        int pieces = 0;
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                game::MyGamePiece* piece = w.At(x, y);
                // Works in both directions: a present cell must hold a piece, and a cell cut out
                // of the board must hold none.
                EXPECT_EQ(piece != nullptr, g.IsPresent(x, y)) << x << "," << y;
                if (!piece) continue;
                ++pieces;
                EXPECT_NE(piece->Type(), PT::Empty) << x << "," << y;
                if (piece->Type() == PT::Normal) {
                    EXPECT_TRUE(colours.count(piece->Color())) << x << "," << y;
                }
            }
        // For example, an 8 by 8 level with 4 deleted cells must hold 60 pieces. A cell listed
        // twice as deleted would also break this sum.
        EXPECT_EQ(pieces, p.xDim * p.yDim - static_cast<int>(p.DeletedPieces.size()));
        // A board whose every cell is predefined (a tutorial's) comes out exactly as written.
        if (static_cast<int>(p.normalPieces.size()) == pieces) {
            for (const auto& n : p.normalPieces) {
                EXPECT_EQ(w.At(n.x, n.y)->Color(), n.color) << n.x << "," << n.y;
            }
        }
    }
}

TEST(ShippedLevels, AreWellFormedAndTheirGoalsCanBeMet) {
    BoardWorld w;  // for the templates
    const auto templates = Templates(w);
    const std::string text = ShippedLevels();
    int twoGoals = 0, obstacleGoals = 0, fiveColours = 0, predefined = 0, shaped = 0;
    // Carried from level to level, so the checks for new families depend on reading the levels in
    // file order.
    std::set<std::string> familiesSeen;
    for (int level : LevelNumbers(text)) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelProperties p = Read(text, level);
        EXPECT_GE(p.xDim, 5);
        EXPECT_LE(p.xDim, 9);
        EXPECT_GE(p.yDim, 5);
        EXPECT_LE(p.yDim, 9);
        // Shared by deleted cells, obstacles and predefined pieces, so a cell may be named only
        // once across all three lists.
        std::set<std::pair<int, int>> used;
        auto place = [&](int x, int y, const char* what) {
            EXPECT_TRUE(x >= 0 && y >= 0 && x < p.xDim && y < p.yDim) << what << " " << x << "," << y;
            EXPECT_TRUE(used.insert({x, y}).second) << what << " on a cell already used " << x << "," << y;
        };
        for (const auto& d : p.DeletedPieces)
            place(static_cast<int>(d.x), static_cast<int>(d.y), "deleted cell");
        std::set<std::string> families;
        for (const auto& o : p.ObstaclesPieces) {
            place(o.x, o.y, "obstacle");
            // The obstacle kinds start at Bubble in the enum; anything lower is a normal piece, a
            // special piece or the placeholder.
            EXPECT_GE(static_cast<int>(o.type), static_cast<int>(PT::Bubble));
            std::string family(game::PieceTypeNames::Name(o.type));
            // Strips the variant number from the end of the name, so that Walnut3 falls into the
            // family Walnut.
            while (!family.empty() && std::isdigit(static_cast<unsigned char>(family.back())))
                family.pop_back();
            families.insert(family);
        }
        const std::set<int> colours(p.availableNormalPieces.begin(), p.availableNormalPieces.end());
        // Counted as a set, so a colour listed twice does not help to reach four.
        EXPECT_GE(colours.size(), 4u);
        for (const auto& n : p.normalPieces) {
            place(n.x, n.y, "predefined piece");
            EXPECT_TRUE(colours.count(n.color)) << "predefined colour " << n.color;
        }
        // A goal of obstacles can be met only by the obstacles the level places.
        std::vector<std::pair<int, int>> goals = {{p.Goal1Type, p.Goal1Number}};
        if (p.TwoGoals) goals.push_back({p.Goal2Type, p.Goal2Number});
        // Goal kinds fall into three ranges. Below 5 they are colours, which the level must offer;
        // from 9 on they are obstacles, which must be on the board from the start; 5 to 8 are the
        // special pieces, which need no entry in the level text and so are not checked.
        for (const auto& [kind, count] : goals) {
            EXPECT_GT(count, 0);
            if (kind < 5) {
                EXPECT_TRUE(colours.count(kind)) << "a goal colour the level does not have: " << kind;
            } else if (kind >= 9) {
                ++obstacleGoals;
                int available = 0;
                // Each placed obstacle adds at most 1, however many stages it has, so a goal of 10
                // needs at least 10 obstacles whose family matches.
                for (const auto& o : p.ObstaclesPieces) available += Counts(*templates.at(o.type), kind);
                EXPECT_LE(count, available) << "goal kind " << kind;
            }
        }
        // A family shows up first in a level of its own.
        std::set<std::string> fresh;
        for (const auto& f : families)
            if (!familiesSeen.count(f)) fresh.insert(f);
        // At most one unknown family may appear in a level, and when one does, it must be the only
        // family there.
        EXPECT_LE(fresh.size(), 1u);
        if (!fresh.empty()) {
            EXPECT_EQ(families.size(), 1u) << *fresh.begin() << " comes with others";
        }
        // Has to come after the check: added earlier, no family would ever look new.
        familiesSeen.insert(families.begin(), families.end());

        // These flags add up as 0 or 1; the totals are compared after the loop to make sure the
        // level set has enough variety.
        twoGoals += p.TwoGoals;
        fiveColours += colours.size() == 5;
        predefined += !p.normalPieces.empty();
        shaped += !p.DeletedPieces.empty();
        if (level == 1 || level == 2 || level == 5 || level == 8) {
            // The tutorial levels stay gentle.
            EXPECT_EQ(p.difficulty, 0);
            EXPECT_EQ(colours.size(), 4u);
            EXPECT_GE(p.moveNumber, 20);
            EXPECT_FALSE(p.TwoGoals);
            EXPECT_LE(p.ObstaclesPieces.size(), 6u);
        }
    }
    // Twelve families match the goal kinds 9 to 20. As a level may introduce only one, at least
    // twelve levels bring in something new.
    EXPECT_EQ(familiesSeen.size(), 12u);
    EXPECT_GE(twoGoals, 5);
    EXPECT_GE(obstacleGoals, 10);
    EXPECT_GE(fiveColours, 5);
    EXPECT_GE(predefined, 3);
    EXPECT_GE(shaped, 5);
}

TEST(PieceTemplates, EveryKindHasItsTemplateWithThePartsTheBoardUses) {
    BoardWorld w;
    const auto templates = Templates(w);
    EXPECT_TRUE(w.Problems().empty());
    // Walks the enum by value up to Count, so a kind added before Count fails here until it has a
    // template.
    for (int k = 0; k < static_cast<int>(PT::Count); ++k) {
        const PT kind = static_cast<PT>(k);
        SCOPED_TRACE(std::string(game::PieceTypeNames::Name(kind)));
        ASSERT_TRUE(templates.count(kind));
        const game::MyGamePiece& t = *templates.at(kind);
        const engine::GameObject& obj = t.gameObject();
        // Relies on the special kinds lying side by side in the enum, from Clear_Column to
        // Lighting. The next check works both ways: a special kind must be a MySpecialPiece, and
        // no other kind may be one.
        const bool special = k >= static_cast<int>(PT::Clear_Column) && k <= static_cast<int>(PT::Lighting);
        EXPECT_EQ(dynamic_cast<const game::MySpecialPiece*>(&t) != nullptr, special);
        if (kind == PT::Empty) {
            // The placeholder never shows, so it goes without the two children.
            EXPECT_FALSE(t.moveByFillBoard);
            // Being negative, the placeholder's color can match no goal kind, as those start at 0.
            EXPECT_LT(t.color, 0);
            EXPECT_EQ(obj.childCount(), 0);
            EXPECT_EQ(t.MainSprite(), nullptr);
            continue;
        }
        ASSERT_GE(obj.childCount(), 2);
        // The sprite has to be the first child, by position, while the help background is found by
        // its name wherever it stands.
        EXPECT_EQ(obj.GetChild(0)->name, "Sprite");
        EXPECT_NE(obj.Find("Background For Help"), nullptr);
        EXPECT_EQ(t.MainSprite() != nullptr, true);
        if (kind == PT::Normal) {
            EXPECT_EQ(t.NormalSprites.size(), 5u);
        }
        if (kind >= PT::Bubble) {
            // An obstacle's color doubles as its goal kind, and those start at 9. Its steps are
            // the sprites of its stages, so an empty list would leave it without a stage to show.
            EXPECT_GE(t.color, 9);
            EXPECT_FALSE(t.steps.empty());
            EXPECT_TRUE(t.stepAudio);
        }
        // The clear animation, and the hints of the pieces that can be hinted, are states of the piece's
        // controller.
        const auto* animator = obj.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // The clip is named by text in the template, so a misspelt name would show up only when
        // the piece is cleared; here it fails at once.
        EXPECT_NE(animator->controller()->FindState(t.ClearAnimation), nullptr);
        if (kind == PT::Normal || special)
            for (const std::string* clip : {&t.HelpAnimation, &t.HelpAnimationRight, &t.HelpAnimationLeft,
                                            &t.HelpAnimationTop, &t.HelpAnimationBottom}) {
                // The pointers in the list avoid copying the names. Each hint must loop, as a
                // state that does not would not repeat.
                const auto* state = animator->controller()->FindState(*clip);
                ASSERT_NE(state, nullptr) << *clip;
                EXPECT_TRUE(state->loop);
            }
    }
    using ST = game::MySpecialPiece::SpecialPiecesTypes;
    // The board's kind and the special piece's own type are two separate enums stored separately
    // in a template, so nothing but this table ties them together.
    const std::vector<std::pair<PT, ST>> specials = {{PT::Clear_Column, ST::ColumnCleaner},
                                                     {PT::Clear_Row, ST::RowCleaner},
                                                     {PT::Bomb, ST::Bomb},
                                                     {PT::PaperPlane, ST::PaperPlane},
                                                     {PT::Lighting, ST::Lighting}};
    for (const auto& [kind, type] : specials) {
        const auto* s = dynamic_cast<const game::MySpecialPiece*>(templates.at(kind));
        EXPECT_EQ(s->SpecialType, type);
        EXPECT_TRUE(s->DestroyAudio);
    }
    // A variant counts toward its base kind's goal.
    EXPECT_TRUE(Counts(*templates.at(PT::Walnut3), 12));
    EXPECT_TRUE(Counts(*templates.at(PT::Firuzeh4), 14));
}

// The table of content/README.md says what the templates do; it must not drift from them.
TEST(PieceTemplates, TheReadmeTableSaysWhatTheTemplatesDo) {
    std::ifstream readme(std::filesystem::path(QANDAN_SOURCE_CONTENT_DIR) / "README.md");
    ASSERT_TRUE(readme);
    BoardWorld w;
    const auto templates = Templates(w);
    // Indexed by a template's color, the same numbering the level goals use: 0 is Yellow, 9
    // Bubble, 12 Walnut. A change in the numbering has to be made here as well.
    const std::vector<std::string> goals = {
        "Yellow",     "Red",      "Pink",   "Green", "Blue",      "Rocket", "Bomb",
        "PaperPlane", "Lighting", "Bubble", "Stone", "RiceBread", "Walnut", "Khamehi",
        "Firuzeh",    "Zulbia",   "Cookie", "Zaban", "Gaz",       "Tea",    "Karehi"};
    // Remembers the kinds that had a row, so that a kind left out of the table is noticed at the
    // end.
    std::set<PT> rows;
    std::string line;
    while (std::getline(readme, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes the first column cells[0]; otherwise the split would
        // begin with an empty cell.
        std::stringstream ss(line.substr(1));
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            // Trims the padding spaces. A cell of nothing but spaces becomes empty: the first
            // erase removes everything and the second starts at position 0.
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        // Headers, separators and other tables are passed over, because their first cell is no
        // kind name or their second is not that kind's number. A piece row with a wrong number is
        // passed over too, and then shows up as a missing row in the final count. The order of the
        // tests matters: kind and the number of cells are checked before either is used.
        auto kind = game::PieceTypeNames::FromName(cells[0]);
        if (!kind || cells.size() < 7 || cells[1] != std::to_string(static_cast<int>(*kind))) continue;
        SCOPED_TRACE(line);
        rows.insert(*kind);
        const game::MyGamePiece& t = *templates.at(*kind);
        // The placeholder's negative color has no name in the list and must not be used as an
        // index.
        if (t.color >= 0 && t.color < static_cast<int>(goals.size())) {
            EXPECT_EQ(cells[2], goals[static_cast<std::size_t>(t.color)]);
        }
        // Only obstacles have their stage count compared; for other kinds that column is free
        // text.
        if (*kind >= PT::Bubble) {
            EXPECT_EQ(cells[3], std::to_string(t.steps.size()));
        }
        EXPECT_EQ(cells[4], t.clearByMatch ? "yes" : "no");
        EXPECT_EQ(cells[5], t.moveByFillBoard ? "yes" : "no");
        EXPECT_EQ(cells[6], t.clearByResetBoard ? "yes" : "no");
    }
    // A set of kinds as large as Count means every kind had its row.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(PT::Count));
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// Every sprite the board's content names is a drawing of content/sprites.
TEST(PieceTemplates, EverySpriteTheBoardShowsIsDrawn) {
    BoardWorld w;
    const std::filesystem::path sprites = std::filesystem::path(QANDAN_SOURCE_CONTENT_DIR) / "sprites";
    std::set<std::string> named;
    engine::SceneContent& content = engine::SceneContent::Of(w.engine());
    // The const_cast is needed only because the descendant walk takes a changeable object; the
    // visitor just reads the sprite names and leaves the template as it was.
    auto collect = [&named](const engine::GameObject& root) {
        const_cast<engine::GameObject&>(root).ForEachDescendant([&named](engine::GameObject& o) {
            for (auto* r : o.GetComponents<engine::SpriteRenderer>()) named.insert(r->sprite);
        });
    };
    // The board's templates: the cell background, the borders and the flying plane
    // ("board/...") and the pieces ("pieces/...").
    int cells = 0, pieces = 0;
    // Templates outside the two prefixes are skipped, so other content in the scene does not
    // affect the counts.
    for (const std::string& name : content.TemplateNames()) {
        const bool piece = name.rfind("pieces/", 0) == 0;
        if (!piece && name.rfind("board/", 0) != 0) continue;
        SCOPED_TRACE(name);
        const engine::GameObject* root = content.Template(name);
        ASSERT_NE(root, nullptr);
        collect(*root);
        if (!piece) {
            ++cells;
            continue;
        }
        ++pieces;
        const auto* p = root->GetComponent<game::MyGamePiece>();
        ASSERT_NE(p, nullptr);
        // Renderers hold only the sprite a piece starts with. The colour variants and the obstacle
        // stages are kept as names in these lists, so they have to be added separately.
        named.insert(p->NormalSprites.begin(), p->NormalSprites.end());
        named.insert(p->steps.begin(), p->steps.end());
    }
    EXPECT_GE(cells, 13);  // the background and twelve borders
    EXPECT_EQ(pieces, static_cast<int>(PT::Count));
    named.erase("");  // the placeholder shows nothing
    // Guards the loop below, which would pass without checking a single file if the collection
    // came out empty.
    EXPECT_GT(named.size(), 40u);
    for (const std::string& s : named) EXPECT_TRUE(std::filesystem::exists(sprites / (s + ".svg"))) << s;
}

}  // namespace
}  // namespace board_test
