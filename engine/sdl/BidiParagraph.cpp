#include "engine/sdl/BidiParagraph.h"

#include <fribidi.h>

#include <algorithm>

namespace engine::sdl {

BidiParagraph::BidiParagraph(std::u32string_view text, Direction base) {
    baseLevel_ = base == Direction::Ltr ? 0 : 1;
    if (text.empty()) return;

    const auto len = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars.data(), len, types.data());
    fribidi_get_bracket_types(chars.data(), len, types.data(), brackets.data());

    // Weak RTL: a paragraph with no strong character still reads right to left.
    FriBidiParType dir = base == Direction::Rtl   ? FRIBIDI_PAR_RTL
                         : base == Direction::Ltr ? FRIBIDI_PAR_LTR
                                                  : FRIBIDI_PAR_WRTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, levels.data()) != 0) {
        baseLevel_ = FRIBIDI_DIR_TO_LEVEL(dir);
    } else {
        // FriBidi fails only when out of memory; one run in the base direction still reads.
        std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(baseLevel_));
    }
    types_.assign(types.begin(), types.end());
    levels_.reserve(levels.size());
    for (FriBidiLevel l : levels) levels_.push_back(static_cast<std::uint8_t>(l));
}

std::vector<BidiParagraph::Run> BidiParagraph::VisualRuns(std::size_t start, std::size_t end) const {
    end = std::min(end, levels_.size());
    if (start >= end) return {};
    std::vector<int> lv(levels_.begin() + static_cast<std::ptrdiff_t>(start),
                        levels_.begin() + static_cast<std::ptrdiff_t>(end));
    // L1: white space and invisible controls at the end of a line go back to the
    // paragraph level, so a line's trailing space never lands inside an embedded run.
    for (std::size_t i = lv.size(); i-- > 0;) {
        FriBidiCharType t = types_[start + i];
        if (!FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(t) && !FRIBIDI_IS_ISOLATE(t)) break;
        lv[i] = baseLevel_;
    }

    std::vector<Run> runs;
    for (std::size_t i = 0; i < lv.size();) {
        std::size_t j = i + 1;
        while (j < lv.size() && lv[j] == lv[i]) ++j;
        runs.push_back({start + i, start + j, lv[i]});
        i = j;
    }

    // L2: from the highest level down to the lowest odd one, reverse every stretch of
    // runs at that level or above.
    int highest = 0;
    int lowest = 255;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        lowest = std::min(lowest, r.level);
    }
    int lowestOdd = (lowest & 1) ? lowest : lowest + 1;
    for (int k = highest; k >= lowestOdd; --k) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < k) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= k) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return runs;
}

}  // namespace engine::sdl
