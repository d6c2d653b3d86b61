#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdl/GlyphRun.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/Utf8.h"

namespace {

using engine::sdl::GlyphRun;
using engine::sdl::TextRenderer;
namespace utf8 = engine::sdl::utf8;

class ShapingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(text.OpenSystemFonts()) << text.Error();
        style.sizePx = 48;
    }
    // The glyph a letter takes on its own.
    std::uint32_t Isolated(char32_t letter) {
        const std::string s = utf8::Encode(std::u32string(1, letter));
        TextRenderer::Layout layout = text.LayOut(s, style);
        const auto glyphs = GlyphRun::Shape(text.Fonts(), layout.lines.at(0).runs.at(0), style);
        EXPECT_EQ(glyphs.size(), 1u);
        return glyphs.empty() ? 0 : glyphs[0].id;
    }
    // The Persian face's glyph for `c` shaped on its own, in a left-to-right run as a number is.
    std::uint32_t PersianFaceGlyph(char32_t c) {
        TextRenderer::Run run;
        run.text = utf8::Encode(std::u32string(1, c));
        run.end = 1;
        run.level = 2;
        run.script = "Arab";
        const auto glyphs = GlyphRun::Shape(text.Fonts(), run, style);
        EXPECT_EQ(glyphs.size(), 1u);
        return glyphs.empty() ? 0 : glyphs[0].id;
    }
    TextRenderer text;
    TextRenderer::Style style;
};

bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

void ExpectSameLayout(const TextRenderer::Layout& a, const TextRenderer::Layout& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const auto& la = a.lines[i];
        const auto& lb = b.lines[i];
        EXPECT_EQ(la.start, lb.start);
        EXPECT_EQ(la.end, lb.end);
        EXPECT_EQ(la.x, lb.x);
        EXPECT_EQ(la.width, lb.width);
        ASSERT_EQ(la.runs.size(), lb.runs.size());
        for (std::size_t j = 0; j < la.runs.size(); ++j) {
            SCOPED_TRACE("run " + std::to_string(j));
            const auto& ra = la.runs[j];
            const auto& rb = lb.runs[j];
            EXPECT_EQ(ra.text, rb.text);
            EXPECT_EQ(ra.start, rb.start);
            EXPECT_EQ(ra.end, rb.end);
            EXPECT_EQ(ra.level, rb.level);
            EXPECT_EQ(ra.fallbackFont, rb.fallbackFont);
            EXPECT_EQ(ra.script, rb.script);
            EXPECT_EQ(ra.x, rb.x);
            EXPECT_EQ(ra.width, rb.width);
        }
    }
}

// A label of a word and a number, as the day and level labels are: the number reads to the
// left of the word, the word's glyphs come right to left, and each letter takes its joining
// form from its neighbours. Reh, waw and zain never join the letter after them, so "روز" is
// three isolated forms; a shaper that joined them (or that shaped nothing) fails either case.
TEST_F(ShapingTest, AWordAndItsNumberComeOutJoinedInVisualOrder) {
    struct Case {
        const char* label;
        std::u32string word;
        std::string forms;  // per letter of the word, logical order: 'i' isolated, 'j' joined
    } cases[] = {
        {"روز 1", U"روز", "iii"},
        {"مرحله 1", U"مرحله", "jjjjj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextRenderer::Layout layout = text.LayOut(c.label, style);
        ASSERT_EQ(layout.lines.size(), 1u);
        const auto& runs = layout.lines[0].runs;
        ASSERT_EQ(runs.size(), 2u);
        const std::size_t digitAt = c.word.size() + 1;  // after the word and its space

        // Left to right on screen: the digit, then the word.
        const TextRenderer::Run& number = runs[0];
        const TextRenderer::Run& word = runs[1];
        EXPECT_FALSE(number.rtl());
        EXPECT_TRUE(word.rtl());
        EXPECT_EQ(word.script, "Arab");
        EXPECT_LT(number.x, word.x);
        const auto digit = GlyphRun::Shape(text.Fonts(), number, style);
        ASSERT_EQ(digit.size(), 1u);
        EXPECT_EQ(digit[0].cluster, digitAt);

        // The word's glyphs, left to right, walk its characters from last to first.
        const auto glyphs = GlyphRun::Shape(text.Fonts(), word, style);
        ASSERT_EQ(glyphs.size(), c.word.size() + 1);  // the space too
        for (std::size_t i = 1; i < glyphs.size(); ++i)
            EXPECT_LT(glyphs[i].cluster, glyphs[i - 1].cluster) << i;
        EXPECT_EQ(glyphs.front().cluster, c.word.size());  // the space, leftmost
        EXPECT_EQ(glyphs.back().cluster, 0u);              // the first letter, rightmost

        for (const auto& g : glyphs) {
            if (g.cluster >= c.word.size()) continue;
            const char32_t letter = c.word[g.cluster];
            const bool joined = c.forms[g.cluster] == 'j';
            if (joined)
                EXPECT_NE(g.id, Isolated(letter)) << "letter " << g.cluster << " should take a joining form";
            else
                EXPECT_EQ(g.id, Isolated(letter)) << "letter " << g.cluster << " should stand alone";
        }

        // The widths SDL_ttf measured are these glyphs' (joined forms are far narrower than
        // isolated ones, so a run drawn unshaped would not fit), give or take hinting.
        for (const auto* run : {&number, &word}) {
            double sum = 0;
            const auto shaped = GlyphRun::Shape(text.Fonts(), *run, style);
            for (const auto& g : shaped) sum += g.advance;
            EXPECT_NEAR(run->width, sum, 2.0 + static_cast<double>(shaped.size())) << run->text;
        }
    }
}

// Labels keep ASCII digits and are drawn with the Persian face's Persian digits: a label lays
// out, wraps and draws exactly as the same label typed with Persian digits, each digit is the
// Persian face's glyph, and the number still reads left to right, left of the word before it.
TEST_F(ShapingTest, AsciiDigitsAreDrawnAsThePersianFacesPersianDigits) {
    ASSERT_TRUE(text.PersianDigits()) << "on unless turned off";
    std::uint32_t persianDigit[10];
    for (int d = 0; d < 10; ++d) {
        persianDigit[d] = PersianFaceGlyph(U'\u06F0' + d);
        // Otherwise the checks below could not tell the two apart.
        ASSERT_NE(persianDigit[d], PersianFaceGlyph(U'0' + d)) << d;
    }

    struct Case {
        std::string label;
        std::string typed;                // the same label with Persian digits typed in
        std::vector<std::size_t> visual;  // label characters, glyph by glyph, left to right
        int maxWidthOfTyped = 0;          // wrap at the width of this much of `typed`
    } cases[] = {
        {"مرحله 7", "مرحله ۷", {6, 5, 4, 3, 2, 1, 0}},
        {"25", "۲۵", {0, 1}},
        {"29:5", "۲۹:۵", {0, 1, 2, 3}},
        {"0123456789", "۰۱۲۳۴۵۶۷۸۹", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"×3", "×۳", {1, 0}},  // the sign reads first, on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u32string chars = utf8::Decode(c.label);
        TextRenderer::Layout layout = text.LayOut(c.label, style);
        ExpectSameLayout(layout, text.LayOut(c.typed, style));
        EXPECT_EQ(text.Render(c.label, style).rgba, text.Render(c.typed, style).rgba);

        std::vector<std::size_t> visual;
        std::size_t digits = 0;
        for (const TextRenderer::Run& run : layout.lines.at(0).runs) {
            for (const auto& g : GlyphRun::Shape(text.Fonts(), run, style)) {
                visual.push_back(g.cluster);
                const char32_t ch = chars.at(g.cluster);
                if (!IsAsciiDigit(ch)) continue;
                ++digits;
                EXPECT_FALSE(run.fallbackFont) << "digit " << g.cluster;
                EXPECT_FALSE(run.rtl()) << "digit " << g.cluster;
                EXPECT_EQ(g.id, persianDigit[ch - U'0']) << "digit " << g.cluster;
            }
        }
        EXPECT_EQ(visual, c.visual);
        EXPECT_EQ(digits, static_cast<std::size_t>(std::count_if(chars.begin(), chars.end(), IsAsciiDigit)));
    }
}

// Lines are broken with the digits as drawn: a wrapped label with a number breaks where the
// label typed with Persian digits does, at every width it could break at.
TEST_F(ShapingTest, ALabelWithDigitsWrapsAsItIsDrawn) {
    const std::string label = "5 حرکت دیگر 120 سکه";
    const std::string typed = "۵ حرکت دیگر ۱۲۰ سکه";
    const std::u32string chars = utf8::Decode(typed);
    for (std::size_t cut = chars.find(U' '); cut != std::u32string::npos; cut = chars.find(U' ', cut + 1)) {
        const std::string prefix = utf8::Encode(std::u32string_view(chars).substr(0, cut));
        SCOPED_TRACE(prefix);
        style.maxWidth = 0;
        style.maxWidth = text.Measure(prefix, style).width;
        TextRenderer::Layout layout = text.LayOut(label, style);
        EXPECT_EQ(layout.lines.at(0).end, cut) << "the first line ends where the typed label's does";
        ExpectSameLayout(layout, text.LayOut(typed, style));
    }
}

// Turned off, digits are drawn as written, from the face that draws the number today.
TEST_F(ShapingTest, TurnedOffDigitsAreDrawnAsWritten) {
    text.SetPersianDigits(false);
    TextRenderer::Layout layout = text.LayOut("مرحله 7", style);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "7");
    EXPECT_FALSE(runs[0].rtl());
    const auto glyphs = GlyphRun::Shape(text.Fonts(), runs[0], style);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_NE(glyphs[0].id, PersianFaceGlyph(U'\u06F7'));
    EXPECT_NE(text.Render("25", style).rgba, text.Render("۲۵", style).rgba);
}

}  // namespace
