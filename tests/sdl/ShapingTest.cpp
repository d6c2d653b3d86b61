#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    TextRenderer text;
    TextRenderer::Style style;
};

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

}  // namespace
