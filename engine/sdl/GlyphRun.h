#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sdl/FontLocator.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

// The glyphs one run of a laid-out label is shaped into: HarfBuzz on the run's own face,
// size, direction and script, as SDL_ttf shapes it when the run is drawn. For tests and for
// finding out why a label looks wrong; drawing never needs it.
class GlyphRun {
  public:
    struct Glyph {
        std::uint32_t id = 0;     // glyph index in the face
        std::size_t cluster = 0;  // character index into the label (the run's start added)
        double advance = 0;       // pixels, unhinted
    };

    // In visual order, left to right. Empty, with the reason in `error`, when the face
    // cannot be read.
    static std::vector<Glyph> Shape(const FontLocator::Fonts& fonts, const TextRenderer::Run& run,
                                    const TextRenderer::Style& style, std::string* error = nullptr);

    // The face a run is drawn in: the Persian one, or the Latin fallback, bold if asked and
    // the family has it.
    static const FontLocator::Face& FaceOf(const FontLocator::Fonts& fonts, const TextRenderer::Run& run,
                                           bool bold);
};

}  // namespace engine::sdl
