#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdl {

// One paragraph's embedding levels, resolved once with FriBidi. Lines are cut from it in
// logical order and each line is reordered on its own, so a wrapped label reads the way
// the whole paragraph would.
class BidiParagraph {
  public:
    enum class Direction { Rtl, Ltr, Auto };  // Auto: first strong character, else RTL

    // Characters [start, end) of the paragraph at one embedding level.
    struct Run {
        std::size_t start = 0;
        std::size_t end = 0;
        int level = 0;
        bool rtl() const { return (level & 1) != 0; }
    };

    BidiParagraph(std::u32string_view text, Direction base);

    bool rtl() const { return baseLevel_ == 1; }
    std::size_t size() const { return levels_.size(); }
    int LevelAt(std::size_t i) const { return levels_[i]; }

    // The runs of the line [start, end), left to right on screen.
    std::vector<Run> VisualRuns(std::size_t start, std::size_t end) const;

  private:
    std::vector<std::uint32_t> types_;
    std::vector<std::uint8_t> levels_;
    int baseLevel_ = 1;
};

}  // namespace engine::sdl
