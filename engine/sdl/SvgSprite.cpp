/*
 * Judges an SVG by scanning its text, then rasterises it within a time budget. ReadSvgFacts comes
 * first: it finds the declared size and the number of elements, or a problem worded to follow the
 * sprite's name. RasteriseSvg takes those facts but reads only the element count, to estimate the
 * cost, and does not look at `ok`. Both work on the same text and keep no state between calls.
 */
#include "engine/sdl/SvgSprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace engine::sdl {

namespace {

// Pixels per unit as the rasteriser takes them (96 per inch).
std::optional<float> UnitPixels(const std::string& unit) {
    // A bare number counts as pixels. An inch is 72 points, so 72pt gives 96 pixels.
    if (unit.empty() || unit == "px") return 1.0f;
    if (unit == "in") return 96.0f;
    if (unit == "cm") return 96.0f / 2.54f;
    if (unit == "mm") return 96.0f / 25.4f;
    if (unit == "pt") return 96.0f / 72.0f;
    if (unit == "pc") return 16.0f;
    if (unit == "em") return 16.0f;
    if (unit == "ex") return 8.0f;
    return std::nullopt;  // "%" has nothing to be a share of
}

// Shapes and the rest counted alike: every start tag.
int CountElements(const std::string& text) {
    // A letter must follow the '<', which leaves out closing tags, comments and the XML
    // declaration: "<svg><g></g></svg>" counts 2. This is a plain text scan, so a tag written
    // inside a comment counts too.
    int n = 0;
    for (std::size_t i = text.find('<'); i != std::string::npos && i + 1 < text.size();
         i = text.find('<', i + 1))
        if (std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++n;
    return n;
}

// A plain size of a pixel count, for messages.
std::string Px(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f px", v);
    return buf;
}

// The stream reads text in place, so nothing is copied and text must stay alive during the call.
// Loading leaves the stream open, hence the close here. Gives null on failure; otherwise the
// caller frees the surface.
SDL_Surface* Rasterise(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

}  // namespace

SvgFacts ReadSvgFacts(const std::string& text) {
    SvgFacts f;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        f.problem = "is empty";
        return f;
    }
    // Checked before any search of the text, so an oversized file costs no scan of its contents.
    if (text.size() > SvgLimits::kMaxBytes) {
        f.problem = "is " + std::to_string(text.size()) + " bytes, over the " +
                    std::to_string(SvgLimits::kMaxBytes) + " a sprite may have";
        return f;
    }
    const auto open = text.find("<svg");
    if (open == std::string::npos) {
        f.problem = "has no <svg> element";
        return f;
    }
    // Only the root's own tag is searched, so a width on some inner shape is never taken for the
    // sprite's size.
    const auto close = text.find('>', open);
    const std::string tag = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    // name="value" or name='value', after any white space.
    auto attribute = [&tag](const char* name) -> std::optional<std::string> {
        const std::string key = std::string(name) + "=";
        for (auto at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
            // White space must come before the name, or "width=" would also match the end of
            // stroke-width="2".
            if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
            const auto from = at + key.size();
            if (from >= tag.size() || (tag[from] != '"' && tag[from] != '\'')) continue;
            const auto to = tag.find(tag[from], from + 1);
            if (to == std::string::npos) return std::nullopt;
            return tag.substr(from + 1, to - from - 1);
        }
        return std::nullopt;
    };
    // Whatever strtof leaves over is the unit: "2em" gives 2 and "em", so 32 pixels. "50%", "abc",
    // zero and negative sizes are refused. On failure f.problem is set and `into` keeps its value.
    auto length = [&f](const char* what, const std::string& v, float& into) {
        char* end = nullptr;
        const float n = std::strtof(v.c_str(), &end);
        const auto unit = UnitPixels(end ? std::string(end) : std::string());
        if (end == v.c_str() || !unit || !std::isfinite(n) || n <= 0) {
            f.problem = std::string("declares a ") + what + " of \"" + v + "\", which is no size in pixels";
            return false;
        }
        const double px = static_cast<double>(n) * *unit;
        if (px > SvgLimits::kMaxDeclaredSide) {
            f.problem = std::string("declares a ") + what + " of " + v + " (" + Px(px) + "), over " +
                        Px(SvgLimits::kMaxDeclaredSide) + " a side";
            return false;
        }
        into = static_cast<float>(px);
        return true;
    };
    const auto width = attribute("width"), height = attribute("height");
    // Both are needed: with only one of them, the size comes from the viewBox instead.
    if (width && height) {
        if (!length("width", *width, f.width) || !length("height", *height, f.height)) return f;
    } else if (const auto box = attribute("viewBox")) {
        float x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(box->c_str(), "%f %f %f %f", &x, &y, &w, &h) != 4) {
            f.problem = "has a viewBox \"" + *box + "\" that is not four numbers";
            return f;
        }
        // Goes back through text so that a viewBox meets the same limits and messages as declared
        // lengths. The numbers carry no unit and count as pixels.
        if (!length("viewBox width", std::to_string(w), f.width) ||
            !length("viewBox height", std::to_string(h), f.height))
            return f;
    } else {
        f.problem = "declares no size (width and height, or a viewBox)";
        return f;
    }
    f.elements = CountElements(text);
    if (f.elements > SvgLimits::kMaxElements) {
        f.problem = "has " + std::to_string(f.elements) + " elements, over the " +
                    std::to_string(SvgLimits::kMaxElements) + " a sprite may have";
        return f;
    }
    // Reached only when every check has passed; the early returns leave a problem instead,
    // possibly with width or height already filled in.
    f.ok = true;
    return f;
}

SDL_Surface* RasteriseSvg(const std::string& text, const SvgFacts& facts, int& w, int& h, std::string* note,
                          double budgetSeconds) {
    // Written back to the caller, who sees the clamped size even when nothing else reduces it.
    w = std::clamp(w, 1, SvgLimits::kMaxRasterSide);
    h = std::clamp(h, 1, SvgLimits::kMaxRasterSide);
    // The cost grows with the shapes and the pixels. Cheap sprites (every one the game ships
    // has well under this) are made at once; others are first made small and timed.
    constexpr double kCheapCost = 4000;  // elements x megapixels
    constexpr double kPreviewCost = 100;
    // Counts at least one element, so the cost is never zero. 2000 elements at 1000 x 1000 cost
    // 2000 and are made at once.
    const double cost = static_cast<double>(std::max(1, facts.elements)) * w * h / 1e6;
    if (cost > kCheapCost) {
        // The cost goes with the area, so each side shrinks by the square root. A cost of 10000
        // gives k = 0.1, and 2000 x 1000 is tried at 200 x 100.
        const double k = std::sqrt(kPreviewCost / cost);
        const int pw = std::max(8, static_cast<int>(w * k)), ph = std::max(8, static_cast<int>(h * k));
        const auto began = std::chrono::steady_clock::now();
        // Only the time matters, so the preview is freed at once. If it fails, the full size is
        // still tried below.
        if (SDL_Surface* preview = Rasterise(text, pw, ph)) SDL_FreeSurface(preview);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Scales the time by the ratio of pixels: 0.04 s at 200 x 100 predicts 4 s at 2000 x 1000.
        // With a budget of 1 s, shrink is then 0.5 and the sprite is made at 1000 x 500.
        const double predicted = took * (static_cast<double>(w) * h) / (static_cast<double>(pw) * ph);
        if (predicted > budgetSeconds) {
            const double shrink = std::sqrt(budgetSeconds / predicted);
            // Never below the preview's size, even if the budget would ask for less.
            const int fw = std::max(pw, static_cast<int>(w * shrink)),
                      fh = std::max(ph, static_cast<int>(h * shrink));
            // SpriteCache takes a filled note as the sign that the size depended on timing and
            // does not store the result, so a reduced sprite must leave one.
            if (note) {
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "would take about %.1f s to rasterise at %d x %d; made at %d x %d instead",
                              predicted, w, h, fw, fh);
                *note = buf;
            }
            w = fw;
            h = fh;
        }
    }
    return Rasterise(text, w, h);
}

}  // namespace engine::sdl
