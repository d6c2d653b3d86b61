/*
 * Lays out and draws Persian, Latin and mixed labels with real fonts, then checks the outcome at
 * two levels: the layout's lines and runs, and the ink found in the rendered pixels. Most tests
 * share one renderer opened on the system's fonts, and pass their own style with each call. The
 * tests on broken fonts and empty labels open renderers of their own. Expected sizes come from
 * measuring with the same fonts instead of fixed numbers, because the installed faces differ
 * between machines. Offsets in lines and runs count code points, not bytes.
 */
#include "engine/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/Utf8.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::sdl::FontLocator;
using engine::sdl::TextRenderer;
using Align = TextRenderer::Align;
using Dir = TextRenderer::Direction;
namespace utf8 = engine::sdl::utf8;

// Mixes right-to-left words, Persian digits and a dash that the Persian face may lack, so one
// label covers several kinds of run.
const char* const kSample = "سطح ۱۲ — ۳ حرکت مانده";
// Eight words, each parted by one space; the line-breaking test counts on both.
const char* const kWords = "یک دو سه چهار پنج شش هفت هشت";

// The box starts inside out, so the first inked pixel sets all four sides. Until then maxX is -1,
// which is what any() looks at; the other bounds mean nothing before that.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    long sum = 0;
    bool any() const { return maxX >= 0; }
};

// Where the image has ink, within rows [y0, y1).
Ink InkOf(const TextRenderer::Image& img, int y0 = 0, int y1 = -1) {
    Ink ink;
    // A negative y1 stands for the bottom of the image.
    if (y1 < 0) y1 = img.height;
    for (int y = std::max(0, y0); y < std::min(y1, img.height); ++y)
        for (int x = 0; x < img.width; ++x) {
            int a = img.AlphaAt(x, y);
            // Faint edge pixels are left out of both the box and the sum, so smoothing doesn't
            // widen the measured ink.
            if (a < 32) continue;
            ink.sum += a;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

std::string Slice(std::string_view text, std::size_t start, std::size_t end) {
    // Persian letters take two bytes in UTF-8, so the text is decoded before it is cut: characters
    // 4 to 6 of "سطح ۱۲" are "۱۲". A start past the end makes substr throw.
    std::u32string chars = utf8::Decode(text);
    return utf8::Encode(std::u32string_view(chars).substr(start, end - start));
}

// Opens the fonts once for the whole suite. The outcome is kept in opened_, because a failure
// there has to be reported by each test.
class TextRendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        renderer_ = new TextRenderer;
        opened_ = renderer_->OpenSystemFonts();
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    // A fatal failure here keeps the test's body from running on a renderer without fonts.
    void SetUp() override { ASSERT_TRUE(opened_) << renderer_->Error(); }

    static TextRenderer::Style Style(int size = 40) {
        TextRenderer::Style s;
        s.sizePx = size;
        return s;
    }
    TextRenderer& text() { return *renderer_; }

    static TextRenderer* renderer_;
    static bool opened_;
};

TextRenderer* TextRendererTest::renderer_ = nullptr;
bool TextRendererTest::opened_ = false;

TEST_F(TextRendererTest, RunsAreOrderedShapedAndGivenTheirFont) {
    // Which runs to expect depends on what the installed Persian face can draw, so the face is
    // asked directly. SDL_ttf counts its TTF_Init calls, so this pair doesn't shut the library
    // down under the shared renderer.
    TTF_Init();
    TTF_Font* persian = TTF_OpenFont(text().Fonts().persian.path.string().c_str(), 20);
    ASSERT_NE(persian, nullptr);
    const bool persianHasLatin = TTF_GlyphIsProvided32(persian, 'L') != 0;
    const bool persianHasDash = TTF_GlyphIsProvided32(persian, 0x2014) != 0;
    TTF_CloseFont(persian);
    TTF_Quit();

    struct Expected {
        std::string text;
        bool rtl;
        const char* script;
        bool fallback;
    };
    // ASCII digits are drawn, so laid out, as Persian ones: "Level 5" is Latin letters and a
    // Persian digit, and the digit always comes from the Persian face.
    struct {
        // Runs are listed as seen from the left, so in these right-to-left labels the last word
        // comes first. An empty text marks a run that doesn't exist with the installed face. If
        // the face lacks the dash, for instance, " — " splits: the dash and the space after it go
        // to the fallback font, while the space before it stays Persian.
        const char* label;
        const char* drawn;           // the label with the digits it shows
        std::vector<Expected> runs;  // left to right
    } cases[] = {
        {"Level 5 مرحله",
         "Level ۵ مرحله",
         {{" مرحله", true, "Arab", false},
          {persianHasLatin ? "Level ۵" : "Level ", false, persianHasLatin ? "Arab" : "Latn", !persianHasLatin},
          {persianHasLatin ? "" : "۵", false, "Arab", false}}},
        {"سطح 12", "سطح ۱۲", {{"۱۲", false, "Arab", false}, {"سطح ", true, "Arab", false}}},
        {kSample,
         kSample,
         {{" حرکت مانده", true, "Arab", false},
          {"۳", false, "Arab", false},
          {persianHasDash ? " — " : "— ", true, "Arab", !persianHasDash},
          {persianHasDash ? "" : " ", true, "Arab", false},
          {"۱۲", false, "Arab", false},
          {"سطح ", true, "Arab", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TextRenderer::Layout layout = text().LayOut(c.label, Style());
        ASSERT_EQ(layout.lines.size(), 1u);
        const TextRenderer::Line& line = layout.lines[0];
        std::vector<Expected> expected;
        // Drops the placeholders, leaving the runs this machine's fonts should give.
        for (const Expected& e : c.runs)
            if (!e.text.empty()) expected.push_back(e);
        ASSERT_EQ(line.runs.size(), expected.size());
        int x = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const TextRenderer::Run& run = line.runs[i];
            EXPECT_EQ(run.text, expected[i].text) << i;
            // Each digit is replaced by one other character, so offsets are the same in the label
            // and in the text drawn.
            EXPECT_EQ(run.text, Slice(c.drawn, run.start, run.end));
            EXPECT_EQ(run.rtl(), expected[i].rtl) << i;
            EXPECT_EQ(run.script, expected[i].script) << i;
            EXPECT_EQ(run.fallbackFont, expected[i].fallback) << i;
            // x adds up the widths so far; a gap or an overlap between runs would show here, and
            // the final sum must equal the line's width.
            EXPECT_EQ(run.x, x) << "runs sit side by side";
            EXPECT_GT(run.width, 0);
            x += run.width;
        }
        EXPECT_EQ(line.width, x);
        EXPECT_EQ(layout.width, x);
    }
}

TEST_F(TextRendererTest, PersianLettersJoinAndReadRightToLeft) {
    // Joined (medial) beh is far narrower than four isolated ones: the run was shaped.
    const int one = text().Measure("ب", Style()).width;
    const int four = text().Measure("بببب", Style()).width;
    // Four letters set side by side without joining would take about 4 * one.
    EXPECT_LT(four, 3 * one);

    // "با": beh first, so on the right; the tall alef ends up on the left.
    TextRenderer::Image img = text().Render("با", Style(60));
    ASSERT_FALSE(img.empty());
    Ink ink = InkOf(img);
    ASSERT_TRUE(ink.any());
    // The topmost four rows of ink hold the tip of the alef but nothing of the lower beh, so their
    // middle tells which side the alef is on.
    Ink top = InkOf(img, ink.minY, ink.minY + 4);
    EXPECT_LT((top.minX + top.maxX) / 2, (ink.minX + ink.maxX) / 2) << "alef should be left of beh";

    // Brackets and quotes mirror in right-to-left runs, whichever face draws them.
    auto draw = [&](const char* label, Dir dir) {
        TextRenderer::Style style = Style();
        style.direction = dir;
        return text().Render(label, style).rgba;
    };
    for (auto [open, close] : {std::pair{"(", ")"}, std::pair{"«", "»"}}) {
        SCOPED_TRACE(open);
        // An opening bracket drawn right to left must match the closing one drawn left to right,
        // byte for byte.
        EXPECT_EQ(draw(open, Dir::Rtl), draw(close, Dir::Ltr));
        // Without this check, a renderer that drew nothing at all would pass the one above.
        EXPECT_NE(draw(open, Dir::Rtl), draw(open, Dir::Ltr));
    }
}

TEST_F(TextRendererTest, BreaksLinesInLogicalOrder) {
    TextRenderer::Style style = Style();
    const int firstThree = text().Measure("یک دو سه", style).width;
    // Room for exactly three words, with two pixels to spare for rounding.
    style.maxWidth = firstThree + 2;
    TextRenderer::Layout layout = text().LayOut(kWords, style);
    ASSERT_GE(layout.lines.size(), 2u);
    EXPECT_EQ(Slice(kWords, layout.lines[0].start, layout.lines[0].end), "یک دو سه");
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const auto& line = layout.lines[i];
        EXPECT_LE(line.width, style.maxWidth) << i;
        if (i > 0) {
            // A line's end stops before the space and the next line starts after it, so the space
            // belongs to neither.
            EXPECT_EQ(line.start, layout.lines[i - 1].end + 1) << "one space consumed per break";
        }
        // The line's first logical word is its rightmost run.
        auto first = std::find_if(line.runs.begin(), line.runs.end(),
                                  [&](const TextRenderer::Run& r) { return r.start == line.start; });
        ASSERT_NE(first, line.runs.end());
        // Runs are stored from left to right, so the word read first must be the last run.
        EXPECT_EQ(first, line.runs.end() - 1) << i;
    }
    EXPECT_EQ(layout.lines.back().end, utf8::Decode(kWords).size());

    // Too narrow for any word: one word a line, none lost, none empty.
    style.maxWidth = 1;
    // No word fits into one pixel, yet words are neither split nor dropped: each gets a line that
    // is wider than the limit.
    layout = text().LayOut(kWords, style);
    ASSERT_EQ(layout.lines.size(), 8u);
    std::string joined;
    for (const auto& line : layout.lines) {
        EXPECT_GT(line.width, 1);
        // Putting the single spaces back must give the original text, which shows that nothing was
        // lost or reordered.
        joined += (joined.empty() ? "" : " ") + Slice(kWords, line.start, line.end);
    }
    EXPECT_EQ(joined, kWords);

    // Latin words inside an RTL label break in reading order too.
    style.maxWidth = text().Measure("مرحله Level", Style()).width + 2;
    layout = text().LayOut("مرحله Level 5 تمام شد", style);
    ASSERT_GE(layout.lines.size(), 2u);
    // The break is found in reading order, before the runs are reordered for display; otherwise
    // the words at the left edge could end up on the first line.
    EXPECT_EQ(Slice("مرحله Level 5 تمام شد", layout.lines[0].start, layout.lines[0].end), "مرحله Level");
}

TEST_F(TextRendererTest, HeightFollowsLinesAndSpacing) {
    // The line height depends on the installed font, so the expected heights below are built from
    // it.
    const int lh = text().LayOut("سطح", Style()).lineHeight;
    ASSERT_GT(lh, 30);
    // The first line takes lh and each further one adds spacing * lh, rounded: with lh = 60 and
    // spacing 1.5, two lines take 60 + 90 = 150. "\r\n" is one break, not two, and a lone "\n"
    // makes two empty lines that still have their height.
    struct {
        const char* label;
        float spacing;
        int lines;
        int height;
    } cases[] = {
        {"سطح", 1.0f, 1, lh},
        {"سطح\nحرکت", 1.0f, 2, 2 * lh},
        {"سطح\r\nحرکت", 1.0f, 2, 2 * lh},
        {"سطح\nحرکت", 1.5f, 2, lh + static_cast<int>(std::lround(1.5 * lh))},
        {"\n", 1.0f, 2, 2 * lh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TextRenderer::Style style = Style();
        style.lineSpacing = c.spacing;
        TextRenderer::Layout layout = text().LayOut(c.label, style);
        EXPECT_EQ(static_cast<int>(layout.lines.size()), c.lines);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(text().Measure(c.label, style).height, c.height);
    }
}

TEST_F(TextRendererTest, RendersInkAcrossItsBoxInItsColour) {
    TextRenderer::Style style = Style();
    style.color = {200, 40, 10, 255};
    TextRenderer::Image img = text().Render(kSample, style);
    TextRenderer::Size size = text().Measure(kSample, style);
    ASSERT_FALSE(img.empty());
    // Measure and Render must agree, since a caller may reserve space from the one and draw the
    // other.
    EXPECT_EQ(img.width, size.width);
    EXPECT_EQ(img.height, size.height);
    ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4);

    Ink ink = InkOf(img);
    ASSERT_TRUE(ink.any());
    // Every run lands in the box: ink reaches both ends and stays off the edges' rows.
    EXPECT_LE(ink.minX, 4);
    EXPECT_GE(ink.maxX, img.width - 5);
    // Ink in the very first or last row would suggest that glyphs are cut off by the box.
    EXPECT_GT(ink.minY, 0);
    EXPECT_LT(ink.maxY, img.height - 1);
    std::uint8_t maxAlpha = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        // Every pixel holds the plain text colour, even where nothing is drawn; the shape is in
        // the alpha alone. The colour is thus not premultiplied by alpha.
        ASSERT_EQ(img.rgba[i], 200);
        ASSERT_EQ(img.rgba[i + 1], 40);
        ASSERT_EQ(img.rgba[i + 2], 10);
        maxAlpha = std::max(maxAlpha, img.rgba[i + 3]);
    }
    EXPECT_EQ(maxAlpha, 255);

    style.color.a = 128;
    img = text().Render(kSample, style);
    maxAlpha = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) maxAlpha = std::max(maxAlpha, img.rgba[i]);
    // The style's alpha scales the glyphs' coverage, so a solid pixel ends near 128 and never
    // above it.
    EXPECT_GT(maxAlpha, 100);
    EXPECT_LE(maxAlpha, 128);

    style.color.a = 255;
    const long regular = InkOf(text().Render(kSample, style)).sum;
    style.bold = true;
    // Bold must add more than a tenth to the total alpha; a style flag that is ignored would give
    // the same sum twice.
    EXPECT_GT(InkOf(text().Render(kSample, style)).sum, regular * 11 / 10);
}

TEST_F(TextRendererTest, AlignsEachLineInTheLabel) {
    // The long first line sets the box's width, which leaves the one-word second line room to
    // move.
    const std::string label = std::string(kWords) + "\nسه";
    for (Align align : {Align::Right, Align::Center, Align::Left}) {
        SCOPED_TRACE(static_cast<int>(align));
        TextRenderer::Style style = Style();
        style.align = align;
        TextRenderer::Layout layout = text().LayOut(label, style);
        TextRenderer::Image img = text().Render(label, style);
        ASSERT_EQ(layout.lines.size(), 2u);
        const int w = img.width;
        // Looks at the rows of the second line only, as the long line's ink would hide where the
        // short one sits.
        Ink shortLine = InkOf(img, layout.lines[1].y, layout.lines[1].y + layout.lineHeight);
        ASSERT_TRUE(shortLine.any());
        // With ink narrower than a quarter of the box, the three alignments can't be mistaken for
        // one another.
        ASSERT_LT(shortLine.maxX - shortLine.minX, w / 4);
        const int centre = (shortLine.minX + shortLine.maxX) / 2;
        switch (align) {
            case Align::Right:
                EXPECT_GE(shortLine.maxX, w - 6);
                break;
            case Align::Left:
                EXPECT_LE(shortLine.minX, 5);
                break;
            case Align::Center:
                EXPECT_NEAR(centre, w / 2, 6);
                break;
        }
        Ink longLine = InkOf(img, layout.lines[0].y, layout.lines[0].y + layout.lineHeight);
        // The line that sets the width fills the box from side to side, whatever the alignment.
        EXPECT_LE(longLine.minX, 5);
        EXPECT_GE(longLine.maxX, w - 6);
    }
}

TEST(TextRenderer, MissingOrBrokenFontIsAnError) {
    testing_support::TempDir dir;
    const auto garbage = dir.path() / "not-a-font.ttf";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before a renderer opens it.
    std::ofstream(garbage) << "this is not a font";
    // Working faces fill the other slot in the cases below, so the error can be put down to the
    // one bad face.
    FontLocator::Fonts good = FontLocator::Find().fonts;
    auto at = [](std::filesystem::path p) {
        FontLocator::Face f;
        f.path = std::move(p);
        return f;
    };

    struct {
        const char* name;
        FontLocator::Fonts fonts;
        std::string mentions;
    } cases[] = {
        {"missing persian", {at("/nonexistent/fa.ttf"), {}, good.latin, {}}, "/nonexistent/fa.ttf"},
        {"broken persian", {at(garbage), {}, good.latin, {}}, garbage.string()},
        {"missing latin", {good.persian, {}, at("/nonexistent/latin.ttf"), {}}, "/nonexistent/latin.ttf"},
        {"no persian at all", {}, "no Persian font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRenderer r;
        // Open must fail as a whole: one bad face leaves the renderer closed, even when the other
        // would load.
        EXPECT_FALSE(r.Open(c.fonts));
        EXPECT_FALSE(r.IsOpen());
        EXPECT_NE(r.Error().find(c.mentions), std::string::npos) << r.Error();
        // Calls on a renderer that failed to open give empty results instead of crashing.
        EXPECT_TRUE(r.LayOut(kSample, {}).lines.empty());
        EXPECT_TRUE(r.Render(kSample, {}).empty());
        EXPECT_EQ(r.RenderSurface(kSample, {}), nullptr);
    }

    TextRenderer r;
    // A path given by the caller that can't be opened is an error naming that path; the renderer
    // doesn't quietly take another system font.
    EXPECT_FALSE(r.OpenSystemFonts({"/nonexistent/fa.ttf", {}}));
    EXPECT_NE(r.Error().find("/nonexistent/fa.ttf"), std::string::npos) << r.Error();
}

TEST(TextRenderer, EmptyLabelDrawsNothingAndIsNoError) {
    TextRenderer r;
    ASSERT_TRUE(r.OpenSystemFonts()) << r.Error();
    TextRenderer::Size size = r.Measure("", {});
    EXPECT_EQ(size.width, 0);
    // Unlike "\n", which has two empty lines, an empty label has no height at all.
    EXPECT_EQ(size.height, 0);
    EXPECT_TRUE(r.Render("", {}).empty());
    // Null here doesn't mean failure. The empty Error() below is what tells the two apart.
    EXPECT_EQ(r.RenderSurface("", {}), nullptr);
    EXPECT_TRUE(r.Error().empty()) << r.Error();

    // Spaces take room but leave no ink.
    TextRenderer::Image spaces = r.Render("   ", {});
    // Not empty as an image, since the spaces have width, though no pixel in it is inked.
    ASSERT_FALSE(spaces.empty());
    EXPECT_FALSE(InkOf(spaces).any());
    EXPECT_TRUE(r.Error().empty()) << r.Error();
}

TEST_F(TextRendererTest, SurfaceHoldsTheImageAndSavesAsPng) {
    TextRenderer::Style style = Style(56);
    style.color = {255, 0, 0, 255};
    TextRenderer::Image img = text().Render(kSample, style);
    // The caller owns this surface and frees it once it is saved.
    SDL_Surface* surface = text().RenderSurface(kSample, style);
    ASSERT_NE(surface, nullptr) << text().Error();

    // QANDAN_TEXT_SAMPLE names a file to look at by eye; otherwise it goes to the test folder.
    testing_support::TempDir dir;
    const char* wanted = std::getenv("QANDAN_TEXT_SAMPLE");
    const std::filesystem::path path = wanted ? std::filesystem::path(wanted) : dir.path() / "sample.png";
    ASSERT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);

    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded PNG may come in another pixel layout; RGBA32 puts the bytes in the order r, g, b, a
    // that the comparison reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, img.width);
    ASSERT_EQ(rgba->h, img.height);
    int mismatches = 0;
    for (int y = 0; y < img.height; ++y) {
        // Rows are found by pitch, because a surface may pad them beyond width * 4 bytes.
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* px = row + x * 4;
            const std::uint8_t a = img.AlphaAt(x, y);
            // Alpha must match everywhere, but colour is compared only where something shows:
            // under alpha 0 it has no visible effect.
            if (px[3] != a || (a > 0 && (px[0] != 255 || px[1] != 0 || px[2] != 0))) ++mismatches;
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
