/*
 * Checks how BidiParagraph cuts a paragraph, or one line of it, into runs and orders them for the
 * screen. Visual decodes UTF-8 to code points, asks for the runs of a range and encodes each one
 * back with its direction. The tests compare that list with the expected pieces. Pieces stand in
 * screen order from the left, while the text inside each keeps its logical order, even when it is
 * right-to-left.
 */
#include "engine/sdl/BidiParagraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/Utf8.h"

namespace {

using engine::sdl::BidiParagraph;
namespace utf8 = engine::sdl::utf8;
using Dir = BidiParagraph::Direction;

struct Piece {
    std::string text;
    bool rtl;
    bool operator==(const Piece&) const = default;
};

// Lets GoogleTest print a failed comparison readably, as R[...] or L[...]. It has to share Piece's
// namespace to be found.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << (p.rtl ? "R[" : "L[") << p.text << "]";
}

// start and end count code points, not bytes, and end is exclusive. The default end, npos, is cut
// down to the text's length.
std::vector<Piece> Visual(const std::string& text, Dir dir, std::size_t start = 0,
                          std::size_t end = std::string::npos) {
    std::u32string chars = utf8::Decode(text);
    BidiParagraph bidi(chars, dir);
    std::vector<Piece> out;
    for (const auto& run : bidi.VisualRuns(start, std::min(end, chars.size())))
        out.push_back(
            {utf8::Encode(std::u32string_view(chars).substr(run.start, run.end - run.start)), run.rtl()});
    return out;
}

// rtlParagraph is the direction the paragraph settles on, which dir alone does not tell when it is
// Auto.
struct Case {
    const char* name;
    const char* text;
    Dir dir;
    std::vector<Piece> expected;  // left to right on screen
    bool rtlParagraph;
};

// A space between the two scripts takes the paragraph's direction. In "Level 5 مرحله" it joins the
// Persian run when the paragraph is Rtl and the Latin run when it is Ltr. Digits stay a
// left-to-right run even in an Rtl paragraph, and Auto with no strong character falls back to Rtl,
// so "12 + 3" shows its 3 first.
TEST(BidiParagraph, OrdersRunsVisually) {
    const Case cases[] = {
        {"latin digits after a word", "سطح 12", Dir::Rtl, {{"12", false}, {"سطح ", true}}, true},
        {"persian digit first", "۳ ستاره", Dir::Rtl, {{" ستاره", true}, {"۳", false}}, true},
        {"latin first in rtl", "Level 5 مرحله", Dir::Rtl, {{" مرحله", true}, {"Level 5", false}}, true},
        {"latin first in ltr", "Level 5 مرحله", Dir::Ltr, {{"Level 5 ", false}, {"مرحله", true}}, false},
        {"auto takes the first strong latin",
         "Level 5 مرحله",
         Dir::Auto,
         {{"Level 5 ", false}, {"مرحله", true}},
         false},
        {"auto takes the first strong persian",
         "مرحله Level 5",
         Dir::Auto,
         {{"Level 5", false}, {"مرحله ", true}},
         true},
        {"auto without strong characters",
         "12 + 3",
         Dir::Auto,
         {{"3", false}, {" + ", true}, {"12", false}},
         true},
        {"arabic comma and question mark", "سلام، دنیا؟", Dir::Rtl, {{"سلام، دنیا؟", true}}, true},
        {"number with arabic thousands separator",
         "هزینه ۱۲۳٬۴۵۶ سکه",
         Dir::Rtl,
         {{" سکه", true}, {"۱۲۳٬۴۵۶", false}, {"هزینه ", true}},
         true},
        {"brackets take the paragraph direction",
         "جایزه (۲ سکه)",
         Dir::Rtl,
         {{" سکه)", true}, {"۲", false}, {"جایزه (", true}},
         true},
        {"number inside persian inside ltr",
         "Score: امتیاز ۱۲",
         Dir::Ltr,
         {{"Score: ", false}, {"۱۲", false}, {"امتیاز ", true}},
         false},
        {"digits alone", "123", Dir::Rtl, {{"123", false}}, true},
        {"empty", "", Dir::Rtl, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Visual(c.text, c.dir), c.expected);
        std::u32string chars = utf8::Decode(c.text);
        // Checked apart from the runs, because empty text has none and must still report its
        // direction.
        EXPECT_EQ(BidiParagraph(chars, c.dir).rtl(), c.rtlParagraph);
    }
}

// Offsets 0 to 4 cover "abc" and its space. In the last text, 3 to 9 skips the two-letter first
// word and the space after it, and runs to the end.
TEST(BidiParagraph, LineEndSpaceTakesTheParagraphLevel) {
    // "abc def" in an RTL paragraph: the inner space is LTR, but cut at the line end it
    // falls back to RTL and shows at the left of the line.
    EXPECT_EQ(Visual("abc def", Dir::Rtl, 0, 4), (std::vector<Piece>{{" ", true}, {"abc", false}}));
    // Here the same space lies between two Latin words on the line, so it stays left-to-right and
    // the line is one run.
    EXPECT_EQ(Visual("abc def", Dir::Rtl, 0, 7), (std::vector<Piece>{{"abc def", false}}));
    // A line cut from the middle is reordered on its own.
    EXPECT_EQ(Visual("یک two سه", Dir::Rtl, 3, 9), (std::vector<Piece>{{" سه", true}, {"two", false}}));
}

}  // namespace
