/*
 * Shapes one run of a label with HarfBuzz and returns its glyphs with their advances in pixels.
 * FaceOf chooses the font file, and Shape loads it, shapes the decoded text and maps the results
 * back to character positions in the label.
 */
#include "engine/sdl/GlyphRun.h"

#include <hb.h>

#include "engine/sdl/Utf8.h"

namespace engine::sdl {

// Returns a reference into fonts, so fonts must outlive it. Without a bold face the regular one is
// returned, even when bold was asked for.
const FontLocator::Face& GlyphRun::FaceOf(const FontLocator::Fonts& fonts, const TextRenderer::Run& run,
                                          bool bold) {
    const FontLocator::Face& regular = run.fallbackFont ? fonts.latin : fonts.persian;
    const FontLocator::Face& heavy = run.fallbackFont ? fonts.latinBold : fonts.persianBold;
    return bold && !heavy.empty() ? heavy : regular;
}

std::vector<GlyphRun::Glyph> GlyphRun::Shape(const FontLocator::Fonts& fonts, const TextRenderer::Run& run,
                                             const TextRenderer::Style& style, std::string* error) {
    std::vector<Glyph> out;
    const FontLocator::Face& face = FaceOf(fonts, run, style.bold);
    if (face.empty()) {
        if (error) *error = "the run has no face";
        return out;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face.path.string().c_str());
    if (!blob) {
        if (error) *error = "cannot read " + face.path.string();
        return out;
    }
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(face.index));
    hb_font_t* font = hb_font_create(hbFace);
    // SDL_ttf opens a face at a size of that many pixels to the em.
    const int scale = style.sizePx * 64;
    // Positions come out in 64ths of a pixel. At 32 px the em is 2048 units, and an advance of
    // 1280 becomes 20 px.
    hb_font_set_scale(font, scale, scale);

    const std::u32string chars = utf8::Decode(run.text);
    hb_buffer_t* buffer = hb_buffer_create();
    // Clusters count characters, so they map straight back onto the label.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(chars.data()),
                        static_cast<int>(chars.size()), 0, static_cast<int>(chars.size()));
    hb_buffer_set_direction(buffer, run.rtl() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_from_string(run.script.c_str(), -1));
    // Fills in only what is still unset, so the direction and a known script given above are kept.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);

    unsigned count = 0;
    // Glyphs come in visual order, so a right-to-left run has its last characters first. The
    // cluster leads back to the text: cluster 2 in a run starting at 5 is character 7.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i)
        out.push_back({info[i].codepoint, run.start + info[i].cluster, pos[i].x_advance / 64.0});

    // The arrays read above belong to the buffer, so it is released only after they have been
    // copied.
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    return out;
}

}  // namespace engine::sdl
