#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine::sdl {

// Bounds on what a sprite file may ask of the renderer: the size it declares (in any SVG
// unit), its bytes and shapes, and the time one rasterisation may take. A sprite over them is
// refused with the reason; content cannot make the game allocate gigabytes or stall for minutes.
struct SvgLimits {
    static constexpr float kMaxDeclaredSide = 8192;     // px, after converting the unit
    static constexpr std::size_t kMaxBytes = 2u << 20;  // of the file
    static constexpr int kMaxElements = 50000;          // tags in the file
    static constexpr int kMaxRasterSide = 4096;         // px of one rasterisation
    static constexpr float kMaxDrawnSide =
        16384;  // px on the screen (SDL scales through a surface that size)
    // One rasterisation: a sprite whose rasterisation at the drawn size would take longer is
    // rasterised smaller (and drawn scaled up), so start-up stays bounded.
    static constexpr double kRasterSeconds = 3.0;
};

// What the file declares: its size in px, how many elements it has, or why it is refused.
struct SvgFacts {
    bool ok = false;
    float width = 0, height = 0;
    int elements = 0;
    std::string problem;  // "declares a width of 1000in (96000 px), over 8192 px a side"
};

// Reads the root element's width and height (px, none, in, cm, mm, pt, pc, em, ex; else the
// viewBox) without rasterising anything, and checks the bounds.
SvgFacts ReadSvgFacts(const std::string& text);

// Rasterises at `w` x `h` (capped at kMaxRasterSide) within kRasterSeconds: a sprite costly
// enough to need it is first rasterised small and timed, and the full rasterisation is made
// only as large as the time allows. `w` and `h` are set to the size made; `note` says when it
// was made smaller. Null when SDL cannot rasterise it.
SDL_Surface* RasteriseSvg(const std::string& text, const SvgFacts& facts, int& w, int& h, std::string* note,
                          double budgetSeconds = SvgLimits::kRasterSeconds);

}  // namespace engine::sdl
