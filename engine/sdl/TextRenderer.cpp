/*
 * Turns UTF-8 labels that may mix Persian and Latin into laid-out lines, RGBA pixels, SDL surfaces
 * or textures. Open has to succeed first: it loads the faces and proves that SDL_ttf can shape
 * Persian. LayOut then splits the text into paragraphs, BreakLines wraps each one, and ShapeLine
 * cuts every line into runs of one direction and one font. Render repeats no layout decisions; it
 * draws the runs where LayOut put them, and the surface and texture calls copy its pixels. All of
 * them share one font cache in Impl and report failures through error_.
 */
#include "engine/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/sdl/Utf8.h"

namespace engine::sdl {

namespace {

// Face indices stored in the cache key. ShapeLine uses -1 for "no face chosen yet", so neither may
// be negative.
constexpr int kPersian = 0;
constexpr int kLatin = 1;
// Sizes come from a handful of label styles; a tween of the size may open many, so the
// cache starts over past this.
constexpr std::size_t kMaxCachedFonts = 48;

// Covers digits and punctuation of these blocks as well as letters, so U+06F5 counts as Arabic
// script here while an ASCII 5 does not.
bool IsArabicScript(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Marks and invisible controls (ZWNJ, bidi marks, variation selectors) belong with the
// character before them: moving one to another font would split a word's shaping.
bool StaysWithPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0x00AD || c == 0xFEFF;
}

constexpr char32_t kPersianZero = U'\u06F0';

// The Persian digit for an ASCII one; both are European numbers to bidi, so runs keep
// their order.
char32_t PersianDigit(char32_t c) {
    // '5' is three past...
    return c >= U'0' && c <= U'9' ? kPersianZero + (c - U'0') : c;
}

// Just U+0020 breaks a line. Tabs have become spaces before this is asked, while a no-break space
// or a ZWNJ holds its word together.
bool IsBreakSpace(char32_t c) {
    return c == U' ';
}

// The return values are dropped here because Open has already made both calls once and refused to
// open if either failed.
void SetShaping(TTF_Font* font, bool rtl, const std::string& script) {
    // The font object is shared by every run: set both, every time.
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, script.c_str());
}

}  // namespace

struct TextRenderer::Impl {
    FontLocator::Fonts fonts;
    bool ttfReady = false;
    bool open = false;
    // True when the regular Persian face has all ten digits; otherwise LayOut leaves ASCII digits
    // as they are.
    bool persianFaceHasDigits = false;

    // The key holds a face index and no path, so the cache has to be emptied whenever `fonts`
    // changes. The defaulted comparison gives the map its order.
    struct Key {
        int face;
        bool bold;
        int size;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, TTF_Font*> cache;  // null: that face failed to open at that size

    // Fonts must be closed while SDL_ttf is still running, so CloseAll comes before TTF_Quit.
    ~Impl() {
        CloseAll();
        if (ttfReady) TTF_Quit();
    }

    void CloseAll() {
        for (auto& [key, font] : cache)
            if (font) TTF_CloseFont(font);
        cache.clear();
    }

    // Frees every cached font, so any TTF_Font* taken earlier dangles afterwards. LayOut calls it
    // before fetching its own fonts, and nothing may call it between fetching a font and the last
    // use of that font.
    void TrimCache() {
        if (cache.size() > kMaxCachedFonts) CloseAll();
    }

    // Returns a reference into `fonts`, not a copy: Font compares the addresses to learn whether a
    // bold request fell back to the regular face.
    const FontLocator::Face& FaceOf(int face, bool bold) const {
        const FontLocator::Face& regular = face == kPersian ? fonts.persian : fonts.latin;
        const FontLocator::Face& heavy = face == kPersian ? fonts.persianBold : fonts.latinBold;
        return bold && !heavy.empty() ? heavy : regular;
    }

    TTF_Font* Font(int face, bool bold, int size, std::string& error) {
        Key key{face, bold, size};
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        const FontLocator::Face& f = FaceOf(face, bold);
        TTF_Font* font = nullptr;
        if (!f.empty()) {
            font = TTF_OpenFontIndex(f.path.string().c_str(), size, f.index);
            if (!font) {
                error = "cannot open font " + f.path.string() + ": " + TTF_GetError();
            } else if (bold && &f == &FaceOf(face, false)) {
                // The bold request got the regular face, so SDL_ttf thickens the glyphs itself. A
                // real bold face skips this and is not emboldened twice.
                TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            }
        }
        // A null is stored too, so a face that will not open is not tried again for each label
        // until the cache is emptied.
        cache[key] = font;
        return font;
    }

    // The face for `c`: Persian letters from the Persian face; anything else stays in the
    // current face while it has the glyph, so "Level 5" does not hop between fonts.
    static int PickFace(char32_t c, int current, TTF_Font* persian, TTF_Font* latin) {
        if (!latin) return kPersian;
        // Comes before the glyph checks: even if the current face lacks the mark, staying keeps
        // the word in one run. At the start of a run there is no previous character, so a mark is
        // placed like any other.
        if (current >= 0 && StaysWithPrevious(c)) return current;
        auto has = [&](int face) {
            return TTF_GlyphIsProvided32(face == kPersian ? persian : latin, c) != 0;
        };
        // If the Persian face has no Latin letters, the "L" of "Level 5" picks the Latin face, and
        // the space and the 5 then stay there even if the Persian face has them. Arabic-script
        // characters skip this test, so they return to the Persian face whenever it has them.
        if (!IsArabicScript(c) && current >= 0 && has(current)) return current;
        if (has(kPersian)) return kPersian;
        // With the glyph in neither face, the Persian one draws its missing-glyph box.
        return has(kLatin) ? kLatin : kPersian;
    }

    // Shapes the line [start, end) of the paragraph starting at `offset` in `text`.
    std::vector<Run> ShapeLine(const std::u32string& text, std::size_t offset, const BidiParagraph& bidi,
                               std::size_t start, std::size_t end, TTF_Font* persian, TTF_Font* latin,
                               int& width) const {
        std::vector<Run> out;
        width = 0;
        // Bidi runs arrive in display order, left to right, but their indices are logical and
        // count from the paragraph's start. Adding `offset` turns them into indices into the whole
        // label.
        for (const BidiParagraph::Run& br : bidi.VisualRuns(start, end)) {
            std::vector<Run> pieces;
            int current = -1;
            for (std::size_t i = br.start; i < br.end; ++i) {
                int face = PickFace(text[offset + i], current, persian, latin);
                // The first character always enters here, since PickFace never returns -1. That is
                // what makes pieces.back() below valid.
                if (face != current) {
                    Run r;
                    r.start = offset + i;
                    r.level = br.level;
                    r.fallbackFont = face == kLatin;
                    pieces.push_back(std::move(r));
                    current = face;
                }
                pieces.back().end = offset + i + 1;
            }
            // Pieces were cut in logical order; a right-to-left run shows its last piece first.
            if (br.rtl()) std::reverse(pieces.begin(), pieces.end());
            for (Run& r : pieces) {
                std::u32string_view chars(text.data() + r.start, r.end - r.start);
                // Persian digits form a left-to-right run yet are still shaped as "Arab", because
                // IsArabicScript includes them; ASCII digits in such a run get "Latn".
                bool arabic = br.rtl() || std::any_of(chars.begin(), chars.end(), IsArabicScript);
                r.script = arabic ? "Arab" : "Latn";
                r.text = utf8::Encode(chars);
                TTF_Font* font = r.fallbackFont ? latin : persian;
                SetShaping(font, r.rtl(), r.script);
                int w = 0;
                int h = 0;
                if (TTF_SizeUTF8(font, r.text.c_str(), &w, &h) != 0) w = 0;
                // Runs are placed end to end from the line's left edge: widths of 40 and 25 give x
                // of 0 and 40 and a line width of 65.
                r.x = width;
                r.width = w;
                width += w;
                out.push_back(std::move(r));
            }
        }
        return out;
    }

    // Greedy breaking at spaces, in logical order: the paragraph's first words fill the
    // first line whatever the direction. A word wider than the limit gets a line of its own.
    std::vector<std::pair<std::size_t, std::size_t>> BreakLines(const std::u32string& text,
                                                                std::size_t offset, const BidiParagraph& bidi,
                                                                int maxWidth, TTF_Font* persian,
                                                                TTF_Font* latin) const {
        const std::size_t len = bidi.size();
        // No limit means the whole paragraph is one line, spaces included.
        if (maxWidth <= 0) return {{0, len}};
        auto space = [&](std::size_t i) { return IsBreakSpace(text[offset + i]); };
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        std::size_t lineStart = 0;
        std::size_t fitEnd = 0;
        bool hasWord = false;
        for (std::size_t e = 1; e <= len; ++e) {
            // True when `e` is just past a word's last character. Lines are measured at these
            // points alone, so a word is never cut.
            bool wordEnd = !space(e - 1) && (e == len || space(e));
            if (!wordEnd || e <= lineStart) continue;
            int width = 0;
            // The line is shaped again from its start for each word, because joining, kerning and
            // font changes make its width differ from the sum of its words.
            ShapeLine(text, offset, bidi, lineStart, e, persian, latin, width);
            if (width <= maxWidth || !hasWord) {
                fitEnd = e;
                hasWord = true;
                continue;
            }
            // Take "aa bb cc" with room for five characters. The ends at 2 and 5 fit; the one at 8
            // does not, so [0, 5) is emitted, the space at 5 is skipped and the next line starts
            // at 6. The last line comes out as [6, 8), and the space at the break belongs to
            // neither.
            lines.emplace_back(lineStart, fitEnd);
            lineStart = fitEnd;
            while (lineStart < len && space(lineStart)) ++lineStart;
            fitEnd = e;  // exactly one word lies between the last fit and here
        }
        // Runs for an empty paragraph too, giving the line [0, 0), so blank lines in a label keep
        // their height.
        lines.emplace_back(lineStart, len);
        return lines;
    }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because destroying impl_ needs its destructor.
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Open(const FontLocator::Fonts& fonts) {
    // Everything is closed and marked not open before the first check, so a failure at any later
    // step leaves the renderer closed rather than half switched to new fonts.
    impl_->CloseAll();
    impl_->open = false;
    impl_->fonts = fonts;
    if (!impl_->ttfReady) {
        if (TTF_Init() != 0) {
            error_ = std::string("SDL_ttf did not start: ") + TTF_GetError();
            return false;
        }
        // Remembered across calls: a later Open does not start SDL_ttf again, and the destructor's
        // single TTF_Quit balances the single TTF_Init.
        impl_->ttfReady = true;
    }
    if (fonts.persian.empty()) {
        error_ = "no Persian font given";
        return false;
    }
    constexpr int kProbeSize = 16;
    TTF_Font* persian = impl_->Font(kPersian, false, kProbeSize, error_);
    if (!persian) return false;
    // Beh and Farsi yeh. The second separates Persian fonts from Arabic ones that have only the
    // Arabic yeh.
    if (!TTF_GlyphIsProvided32(persian, U'\u0628') || !TTF_GlyphIsProvided32(persian, U'\u06CC')) {
        error_ = "font " + fonts.persian.path.string() + " has no Persian letters";
        return false;
    }
    // Without HarfBuzz SDL_ttf would draw Persian letters unjoined and left to right.
    if (TTF_SetFontDirection(persian, TTF_DIRECTION_RTL) != 0 ||
        TTF_SetFontScriptName(persian, "Arab") != 0) {
        error_ = "SDL_ttf was built without HarfBuzz and cannot shape Persian";
        return false;
    }
    if (!fonts.latin.empty() && !impl_->Font(kLatin, false, kProbeSize, error_)) return false;
    bool digits = true;
    // One missing digit turns the substitution off, so a number cannot mix Persian and ASCII
    // digits.
    for (char32_t d = 0; d < 10; ++d) digits = digits && TTF_GlyphIsProvided32(persian, kPersianZero + d) != 0;
    impl_->persianFaceHasDigits = digits;
    impl_->open = true;
    return true;
}

bool TextRenderer::OpenSystemFonts(const FontLocator::Overrides& overrides) {
    FontLocator::Result found = FontLocator::Find(overrides);
    if (!found.ok()) {
        impl_->CloseAll();
        impl_->open = false;
        error_ = found.error;
        return false;
    }
    return Open(found.fonts);
}

bool TextRenderer::IsOpen() const {
    return impl_->open;
}

const FontLocator::Fonts& TextRenderer::Fonts() const {
    return impl_->fonts;
}

TextRenderer::Layout TextRenderer::LayOut(std::string_view text, const Style& style) {
    Layout out;
    if (!impl_->open) {
        error_ = "text renderer has no fonts open";
        return out;
    }
    if (text.empty()) return out;
    if (style.sizePx <= 0) {
        error_ = "font size must be positive, got " + std::to_string(style.sizePx);
        return out;
    }
    impl_->TrimCache();
    TTF_Font* persian = impl_->Font(kPersian, style.bold, style.sizePx, error_);
    if (!persian) return out;
    // A Latin face that fails at this size only costs the glyphs it would have drawn.
    TTF_Font* latin =
        impl_->fonts.latin.empty() ? nullptr : impl_->Font(kLatin, style.bold, style.sizePx, error_);

    // The line box takes the larger ascent and descent of both faces, whichever the text uses.
    // Ascents of 20 and 18 with descents of 6 and 8 give a lineHeight of 28. SDL_ttf reports
    // descent as a negative number, hence the sign change.
    int ascent = TTF_FontAscent(persian);
    int descent = -TTF_FontDescent(persian);
    if (latin) {
        ascent = std::max(ascent, TTF_FontAscent(latin));
        descent = std::max(descent, -TTF_FontDescent(latin));
    }
    out.lineHeight = ascent + descent;
    const int advance = static_cast<int>(std::lround(out.lineHeight * std::max(0.0f, style.lineSpacing)));

    std::u32string chars = utf8::Decode(text);
    // SDL_ttf draws a tab as a missing glyph; it only ever means a gap in a label.
    std::replace(chars.begin(), chars.end(), U'\t', U' ');
    // One character for one, so indices into the label still hold.
    if (persianDigits_ && impl_->persianFaceHasDigits)
        std::transform(chars.begin(), chars.end(), chars.begin(), PersianDigit);

    std::size_t paraStart = 0;
    // The test is <= so that a label ending in a newline gets its final empty line: "a\n" runs a
    // second time with paraStart at 2.
    while (paraStart <= chars.size()) {
        std::size_t paraEnd = chars.find(U'\n', paraStart);
        const bool last = paraEnd == std::u32string::npos;
        if (last) paraEnd = chars.size();
        std::size_t contentEnd = paraEnd;
        // Drops the carriage return of a Windows line ending, which would otherwise be shaped as a
        // character.
        if (contentEnd > paraStart && chars[contentEnd - 1] == U'\r') --contentEnd;

        std::u32string_view para(chars.data() + paraStart, contentEnd - paraStart);
        BidiParagraph bidi(para, style.direction);
        for (auto [a, b] : impl_->BreakLines(chars, paraStart, bidi, style.maxWidth, persian, latin)) {
            Line line;
            line.start = paraStart + a;
            line.end = paraStart + b;
            line.rtl = bidi.rtl();
            line.runs = impl_->ShapeLine(chars, paraStart, bidi, a, b, persian, latin, line.width);
            out.width = std::max(out.width, line.width);
            out.lines.push_back(std::move(line));
        }
        if (last) break;
        paraStart = paraEnd + 1;
    }

    // A second pass, since alignment needs the widest line. Lines align within that width, not
    // within maxWidth: beside a line of 100, one of 60 has a slack of 40 and starts at 20 when
    // centred.
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        Line& line = out.lines[i];
        line.y = static_cast<int>(i) * advance;
        line.baseline = line.y + ascent;
        int slack = out.width - line.width;
        line.x = style.align == Align::Right ? slack : style.align == Align::Center ? slack / 2 : 0;
    }
    // The last line adds its full height instead of an advance: three lines with an advance of 34
    // and a lineHeight of 28 make 96.
    out.height = out.lines.empty() ? 0 : static_cast<int>(out.lines.size() - 1) * advance + out.lineHeight;
    return out;
}

TextRenderer::Size TextRenderer::Measure(std::string_view text, const Style& style) {
    // Runs the same layout as Render, so the size equals that of the image Render makes.
    Layout layout = LayOut(text, style);
    return {layout.width, layout.height};
}

TextRenderer::Image TextRenderer::Render(std::string_view text, const Style& style) {
    Image image;
    Layout layout = LayOut(text, style);
    if (layout.width <= 0 || layout.height <= 0) return image;
    // These come from the cache LayOut has just filled, with no trim in between.
    TTF_Font* persian = impl_->Font(kPersian, style.bold, style.sizePx, error_);
    TTF_Font* latin =
        impl_->fonts.latin.empty() ? nullptr : impl_->Font(kLatin, style.bold, style.sizePx, error_);
    if (!persian) return image;

    const int w = layout.width;
    const int h = layout.height;
    // Coverage first: runs of one label share a colour, so only their alpha is merged.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * h, 0);
    const SDL_Color white{255, 255, 255, 255};
    for (const Line& line : layout.lines) {
        for (const Run& run : line.runs) {
            TTF_Font* font = run.fallbackFont ? latin : persian;
            if (!font) continue;
            // ShapeLine left each font set for the last run it measured, so the run's own
            // direction and script are put back before drawing.
            SetShaping(font, run.rtl(), run.script);
            SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
            if (!drawn) continue;  // zero-width text, spaces only
            SDL_Surface* glyphs = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                                      ? drawn
                                      : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
            if (glyphs) {
                const int x0 = line.x + run.x;
                // SDL_ttf makes the surface taller than the face when stacked marks rise
                // above its ascent, and the glyphs move down by as much; marks that sink
                // below the descent would be placed that much too high.
                const int grown = std::max(0, glyphs->h - TTF_FontHeight(font));
                const int y0 = line.baseline - TTF_FontAscent(font) - grown;
                const Uint32 amask = glyphs->format->Amask;
                const int ashift = glyphs->format->Ashift;
                SDL_LockSurface(glyphs);
                for (int y = 0; y < glyphs->h; ++y) {
                    const int ty = y0 + y;
                    // Marks and overhanging strokes can reach outside the measured box; those
                    // pixels are skipped, which keeps the writes inside `coverage`.
                    if (ty < 0 || ty >= h) continue;
                    const auto* row =
                        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * glyphs->pitch);
                    for (int x = 0; x < glyphs->w; ++x) {
                        const int tx = x0 + x;
                        if (tx < 0 || tx >= w) continue;
                        const unsigned src = (row[x] & amask) >> ashift;
                        if (src == 0) continue;
                        std::uint8_t& dst = coverage[static_cast<std::size_t>(ty) * w + tx];
                        // "Over" blending of alpha, so overlapping runs add up without passing
                        // 255: 128 over 128 gives 128 + 63 = 191.
                        dst = static_cast<std::uint8_t>(src + dst * (255 - src) / 255);
                    }
                }
                SDL_UnlockSurface(glyphs);
                // A converted surface is a second allocation. When no conversion was needed both
                // names point to one surface, which is freed once below.
                if (glyphs != drawn) SDL_FreeSurface(glyphs);
            }
            SDL_FreeSurface(drawn);
        }
    }

    image.width = w;
    image.height = h;
    image.rgba.resize(coverage.size() * 4);
    // Colour everywhere, even where alpha is 0, so filtering the texture leaves no dark fringe.
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        image.rgba[i * 4 + 0] = style.color.r;
        image.rgba[i * 4 + 1] = style.color.g;
        image.rgba[i * 4 + 2] = style.color.b;
        // Alpha is straight, not multiplied into the colour, as SDL_BLENDMODE_BLEND expects.
        // Coverage 191 with a colour alpha of 128 gives 95.
        image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(coverage[i] * style.color.a / 255);
    }
    return image;
}

// The caller owns the result and frees it with SDL_FreeSurface. Null also comes back for text with
// nothing to draw, which need not set error_.
SDL_Surface* TextRenderer::RenderSurface(std::string_view text, const Style& style) {
    Image image = Render(text, style);
    if (image.empty()) return nullptr;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error_ = std::string("cannot create a text surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_LockSurface(surface);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    // Copied row by row because SDL may pad a surface's rows, making pitch larger than rowBytes.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + y * rowBytes, rowBytes,
                    static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
    SDL_UnlockSurface(surface);
    return surface;
}

// The caller destroys the texture, and must do so before its renderer goes away. A null renderer
// returns null without touching error_.
SDL_Texture* TextRenderer::RenderTexture(SDL_Renderer* renderer, std::string_view text, const Style& style) {
    if (!renderer) return nullptr;
    Image image = Render(text, style);
    if (image.empty()) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.width, image.height);
    if (!texture) {
        error_ = std::string("cannot create a text texture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

}  // namespace engine::sdl
