#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/LevelProperties.h"

namespace game {

// The level file: one line per level, fields separated by "," without quoting:
//
//   level, moves, two goals ("True"), goal 1 kind, goal 1 count, goal 2 kind, goal 2 count,
//   width, height, D, N, D pairs (x, y) of deleted cells, N triples (x, y, kind name) of
//   obstacles, M, M triples (x, y, colour) of predefined pieces, difficulty, K, K colours
//
// The tail from M on is optional. Lines end with "\r\n" or "\n"; a line whose first field is
// not the level's number in decimal, exactly, is not that level's.
//
// Reading a bad line: a field that is not a decimal integer (ASCII digits, an optional
// leading '-'), or a line shorter than its counts require, stops the reading at that field;
// what was read before it stays. So do a negative count, a board side outside 0 to
// kMaxBoardSide, which no board can be built from, and a deleted cell beyond +-2^24, which
// the float it is kept in cannot hold exactly. Each such stop, an obstacle name that
// matches no kind (it becomes a Bubble) and a colour outside 0 to 4 leave a problem line
// naming the level and the field. A colour list of one colour (however often written), on
// which no board can come to rest, stops the reading too; an empty one means all five. Field text in a problem line has
// its control bytes escaped (\xNN).
class LevelFile {
  public:
    static constexpr int kMaxBoardSide = 50;

    // Applies every line of `levelNumber` to `into`, in order, as far as the rules go (a line
    // that stops the reading ends it for the whole file). True when a line of the level was
    // found. Problems are appended to `problems` when given.
    static bool Read(std::string_view text, int levelNumber, LevelProperties& into,
                     std::vector<std::string>* problems = nullptr);

    // The line of a level in the same format; no field is left out.
    static std::string FormatLine(const LevelProperties& level);

    // Lines split at "\r\n" and "\n"; empty lines are kept, so "a\n" gives "a" and "".
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // The lines of a text file as a line list: a line end at the very end does not start
    // another line.
    static std::vector<std::string> ReadAllLines(std::string_view text);
    // The lines, each followed by a line end.
    static std::string WriteAllLines(const std::vector<std::string>& lines);
    static std::vector<std::string_view> SplitFields(std::string_view line);
    // A decimal integer that fits an int: ASCII digits with an optional leading '-'.
    static std::optional<int> ParseInt(std::string_view field);
    // A float as the level file writes it: plain digits for a whole value ("3", never "2e+09"),
    // the shortest exact text otherwise.
    static std::string FormatFloat(float value);
};

// A level file split once into the lines of each level, for reading level after level of the
// same text without splitting the whole file each time: Read gives what LevelFile::Read gives
// on the text it was made from, problems included.
class SplitLevelFile {
  public:
    explicit SplitLevelFile(std::string text);
    // The lines point into the text kept here.
    SplitLevelFile(const SplitLevelFile&) = delete;
    SplitLevelFile& operator=(const SplitLevelFile&) = delete;

    const std::string& text() const { return text_; }
    bool Read(int levelNumber, LevelProperties& into, std::vector<std::string>* problems = nullptr) const;

  private:
    std::string text_;
    // The fields of every line, by the line's first field, in the file's order.
    std::unordered_map<std::string_view, std::vector<std::vector<std::string_view>>> lines_;
};

}  // namespace game
