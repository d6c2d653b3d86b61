#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdl/BidiParagraph.h"
#include "engine/sdl/FontLocator.h"

// Opaque here, so including this header never pulls in SDL.
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

// Lays out and draws UI text labels: right-to-left Persian mixed with digits and Latin.
// Paragraphs (split on '\n') are broken into lines in logical order at spaces, then each
// line is reordered with FriBidi and every run is shaped by SDL_ttf with HarfBuzz, in the
// run's direction and script. Glyphs the Persian face lacks come from the Latin face, run
// by run. Fonts are opened per pixel size and kept.
//
// The interface is Persian, so ASCII digits are drawn as the Persian digits ۰–۹ (unless
// turned off). A label's text keeps ASCII digits because code reads numbers back from
// labels; the swap happens before bidi, line breaking and shaping, so a label is measured,
// wrapped and ordered with the digits it shows.
//
// Not thread-safe: SDL_ttf shares one FreeType library; use it from the render thread.
class TextRenderer {
  public:
    using Direction = BidiParagraph::Direction;
    enum class Align { Right, Center, Left };

    struct Rgba {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
    };

    struct Style {
        int sizePx = 32;  // em size in pixels
        Rgba color;
        int maxWidth = 0;  // pixels; 0 or less: no wrapping
        Align align = Align::Right;
        Direction direction = Direction::Rtl;
        float lineSpacing = 1.0f;  // times the line height
        bool bold = false;
    };

    // A stretch of one line in one direction and one font, shaped as a whole.
    struct Run {
        std::string text;       // UTF-8, logical order, as drawn (digits already Persian)
        std::size_t start = 0;  // character indices [start, end) into the decoded label
        std::size_t end = 0;
        int level = 0;  // bidi embedding level; odd is right to left
        bool fallbackFont = false;
        std::string script;  // ISO 15924 tag HarfBuzz shapes with: "Arab" or "Latn"
        int x = 0;           // left edge in the line
        int width = 0;
        bool rtl() const { return (level & 1) != 0; }
    };

    struct Line {
        std::vector<Run> runs;  // left to right on screen
        std::size_t start = 0;  // logical character range of the line, spaces at the break excluded
        std::size_t end = 0;
        int x = 0;         // left edge in the label, after alignment
        int y = 0;         // top edge
        int baseline = 0;  // from the label's top
        int width = 0;
        bool rtl = true;  // resolved paragraph direction
    };

    struct Layout {
        std::vector<Line> lines;
        int width = 0;  // widest line; lines are aligned within it
        int height = 0;
        int lineHeight = 0;
    };

    struct Size {
        int width = 0;
        int height = 0;
    };

    // Straight (not premultiplied) RGBA, 4 bytes a pixel, rows top down with no padding.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        bool empty() const { return width <= 0 || height <= 0; }
        std::uint8_t AlphaAt(int x, int y) const {
            return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
        }
    };

    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False, with the reason in Error(), when a font cannot be opened or lacks Persian
    // letters, or SDL_ttf cannot shape. A failed renderer lays out and draws nothing.
    bool Open(const FontLocator::Fonts& fonts);
    // Finds the fonts through fontconfig first.
    bool OpenSystemFonts(const FontLocator::Overrides& overrides = {});
    bool IsOpen() const;
    const FontLocator::Fonts& Fonts() const;
    // On by default, for every label whatever its direction; off draws ASCII digits as
    // written. Set it before drawing: drawn labels are cached by their text. A Persian face
    // without all ten Persian digits keeps the ASCII ones rather than drawing boxes.
    void SetPersianDigits(bool on) { persianDigits_ = on; }
    bool PersianDigits() const { return persianDigits_; }
    // The last failure; a later call that succeeds does not clear it.
    const std::string& Error() const { return error_; }

    Layout LayOut(std::string_view text, const Style& style);
    Size Measure(std::string_view text, const Style& style);
    // An empty label gives an empty image; a label of spaces a clear one of its size.
    Image Render(std::string_view text, const Style& style);
    // The same pixels as an RGBA32 surface (free with SDL_FreeSurface) or a blended static
    // texture (free with SDL_DestroyTexture); null when the label is empty or on failure.
    SDL_Surface* RenderSurface(std::string_view text, const Style& style);
    SDL_Texture* RenderTexture(SDL_Renderer* renderer, std::string_view text, const Style& style);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    bool persianDigits_ = true;
};

}  // namespace engine::sdl
