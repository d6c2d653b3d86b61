/*
 * Turns the comma-separated level text into LevelProperties and back. LevelFile::Read splits the
 * text into lines and each line into fields, then hands the lines whose first field matches the
 * level to ApplyLine, which reads through a LineReader and writes straight into the caller's
 * object. SplitLevelFile does the splitting once and keeps the fields by level, but uses the same
 * ApplyLine, so both readers follow the same rules. FormatLine writes the field order that
 * ApplyLine reads, so the two must change together. Fields are views into the text, which has to
 * outlive them.
 */
#include "board/LevelFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "board/PieceTypeNames.h"

namespace game {

namespace {

using Fields = std::vector<std::string_view>;
// 2^24 = 16777216. The next whole number, 16777217, has no float of its own and would be kept as a
// neighbour.
constexpr int kFloatExact = 1 << 24;

// A field as it may be shown in a log line: control bytes (a NUL, an escape sequence, a line
// break of a hostile file) are written as \xNN instead of reaching the terminal or the log.
std::string Shown(std::string_view field) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable. A line break, 0x0A, splits
    // into the halves 0 and 10 and comes out as \x0A.
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(field.size());
    for (char ch : field) {
        // Where char is signed, a byte above 0x7f would be negative, count as a control byte and
        // give a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// What a field is ("moves", "obstacle x 3"), put in words only for a problem line: a level's
// read names a few dozen fields and, as a rule, reports none.
struct FieldName {
    // Left implicit so that a plain literal can be passed as a field name. Only the pointer is
    // kept, so the text must outlive the FieldName, as a literal does.
    FieldName(const char* what) : what(what) {}
    // Takes the loop's index from 0 and stores it from 1, which leaves 0 free to mean that the
    // field is not part of a list.
    FieldName(const char* what, std::size_t i) : what(what), nth(i + 1) {}
    std::string Text() const { return nth ? std::string(what) + " " + std::to_string(nth) : std::string(what); }
    const char* what;
    std::size_t nth = 0;  // 1 and up for one of a list
};

// Reads the fields of one line and reports where a read stops.
class LineReader {
  public:
    // The fields are held by reference and must outlive the reader. `problems` may be null: the
    // reads then stop at the same places, only without a report.
    LineReader(const Fields& fields, int level, std::vector<std::string>* problems)
        : f_(fields), level_(level), problems_(problems) {}

    bool Has(std::size_t index) const { return index < f_.size(); }
    // Does no range check; the caller must have asked Has for the same index first.
    std::string_view At(std::size_t index) const { return f_[index]; }

    // The base of the other reads: a missing field is reported here, so Int and the range checks
    // pass an empty result on without a second report.
    std::optional<std::string_view> Text(std::size_t index, FieldName what) {
        if (!Has(index)) {
            Report(index, what, "the line ends before it");
            return std::nullopt;
        }
        return f_[index];
    }

    std::optional<int> Int(std::size_t index, FieldName what) {
        auto text = Text(index, what);
        if (!text) return std::nullopt;
        auto v = LevelFile::ParseInt(*text);
        if (!v) Report(index, what, "'" + Shown(*text) + "' is not a whole number");
        return v;
    }

    // An empty result from Int has its report already; only a number that was read but is negative
    // is reported here.
    std::optional<int> Count(std::size_t index, FieldName what) {
        auto v = Int(index, what);
        if (v && *v < 0) {
            Report(index, what, "a count cannot be negative");
            return std::nullopt;
        }
        return v;
    }

    // Deleted cells are kept as floats, which hold whole numbers exactly only up to 2^24.
    std::optional<int> Coordinate(std::size_t index, FieldName what) {
        auto v = Int(index, what);
        if (v && (*v > kFloatExact || *v < -kFloatExact)) {
            Report(index, what, "lies too far off the board to be kept");
            return std::nullopt;
        }
        return v;
    }

    // Both ends are allowed, so 0 and kMaxBoardSide themselves pass.
    std::optional<int> Side(std::size_t index, FieldName what) {
        auto v = Int(index, what);
        if (v && (*v < 0 || *v > LevelFile::kMaxBoardSide)) {
            Report(index, what, "must lie from 0 to " + std::to_string(LevelFile::kMaxBoardSide));
            return std::nullopt;
        }
        return v;
    }

    // The index counts from 0, with the level number as field 0. A bad first deleted cell in level
    // 7 is thus reported as "level 7, field 11 (deleted cell x 1)".
    void Report(std::size_t index, FieldName what, const std::string& why) {
        if (problems_)
            problems_->push_back("level " + std::to_string(level_) + ", field " + std::to_string(index) +
                                 " (" + what.Text() + "): " + why);
    }

  private:
    const Fields& f_;
    int level_;
    std::vector<std::string>* problems_;
};

// StopFile does not only mean a bad line: a complete line whose predefined count is "0" gives it
// too. NextLine lets a further line of the same level be applied over this one.
enum class LineEnd { NextLine, StopFile };

// One line of the level, over `into`. Every early return is a stop of the whole read.
LineEnd ApplyLine(const Fields& f, int level, LevelProperties& into, std::vector<std::string>* problems) {
    LineReader r(f, level, problems);
    constexpr LineEnd stop = LineEnd::StopFile;

    auto moves = r.Int(1, "moves");
    if (!moves) return stop;
    into.moveNumber = *moves;
    auto two = r.Text(2, "two goals");
    if (!two) return stop;
    // The comparison is exact: "true" or "1" gives false, and no problem is reported.
    into.TwoGoals = *two == "True";
    auto g1t = r.Int(3, "goal 1 kind");
    if (!g1t) return stop;
    into.Goal1Type = *g1t;
    auto g1n = r.Int(4, "goal 1 count");
    if (!g1n) return stop;
    into.Goal1Number = *g1n;
    auto g2t = r.Int(5, "goal 2 kind");
    if (!g2t) return stop;
    into.Goal2Type = *g2t;
    auto g2n = r.Int(6, "goal 2 count");
    if (!g2n) return stop;
    into.Goal2Number = *g2n;
    auto width = r.Side(7, "width");
    if (!width) return stop;
    into.xDim = *width;
    auto height = r.Side(8, "height");
    if (!height) return stop;
    into.yDim = *height;

    // Cleared before the count is read, so a bad count leaves an empty list, while a stop in an
    // earlier field leaves the list as it was.
    into.DeletedPieces.clear();
    auto d = r.Count(9, "deleted cells");
    if (!d) return stop;
    const std::size_t deleted = static_cast<std::size_t>(*d);
    // Nothing is reserved from the count: a huge one in a short line ends at the first missing
    // field instead of asking for memory.
    for (std::size_t i = 0; i < deleted; ++i) {
        // Fields 9 and 10 are the two counts, so the pairs start at 11; the second cell (i = 1) is
        // in fields 13 and 14.
        auto x = r.Coordinate(11 + 2 * i, FieldName("deleted cell x", i));
        if (!x) return stop;
        auto y = r.Coordinate(12 + 2 * i, FieldName("deleted cell y", i));
        if (!y) return stop;
        into.DeletedPieces.emplace_back(static_cast<float>(*x), static_cast<float>(*y));
    }

    into.ObstaclesPieces.clear();
    std::size_t obstacles = 0;
    auto nText = r.Text(10, "obstacles");
    if (!nText) return stop;
    if (*nText != "0") {
        auto n = r.Count(10, "obstacles");
        if (!n) return stop;
        obstacles = static_cast<std::size_t>(*n);
        // The obstacles follow the deleted pairs: with 2 deleted cells they start at 11 + 4 = 15,
        // and the second one at 18.
        const std::size_t base = 11 + 2 * deleted;
        for (std::size_t i = 0; i < obstacles; ++i) {
            auto x = r.Int(base + 3 * i, FieldName("obstacle x", i));
            if (!x) return stop;
            auto y = r.Int(base + 3 * i + 1, FieldName("obstacle y", i));
            if (!y) return stop;
            auto name = r.Text(base + 3 * i + 2, FieldName("obstacle kind", i));
            if (!name) return stop;
            auto kind = PieceTypeNames::FromName(*name);
            if (!kind)
                r.Report(base + 3 * i + 2, FieldName("obstacle kind", i),
                         "'" + Shown(*name) + "' is no kind; it stands for a Bubble");
            into.ObstaclesPieces.push_back({kind.value_or(MyGrid::PieceType::Bubble), *x, *y});
        }
    }

    into.normalPieces.clear();
    // Index of the predefined count. With 2 deleted cells and 1 obstacle it is 11 + 4 + 3 = 18.
    const std::size_t p = 11 + 2 * deleted + 3 * obstacles;
    if (!r.Has(p)) return stop;  // a line ending after its obstacles keeps difficulty and colours
    auto m = r.Count(p, "predefined pieces");
    if (!m) return stop;
    const std::size_t predefined = static_cast<std::size_t>(*m);

    // Difficulty and colours stand behind the predefined pieces but are read first, so a bad piece
    // further down does not lose them. With p = 18 and 2 pieces, the difficulty is field 25, the
    // colour count 26 and the first colour 27.
    const std::size_t difficultyAt = p + 3 * predefined + 1;
    if (r.Has(difficultyAt)) {
        auto v = r.Int(difficultyAt, "difficulty");
        if (!v) return stop;
        into.difficulty = *v;
    } else {
        // Once the predefined count is there, a missing difficulty is set to 0 rather than kept
        // from before; missing colours likewise become all five.
        into.difficulty = 0;
    }

    const std::size_t colourCountAt = p + 3 * predefined + 2;
    if (r.Has(colourCountAt)) {
        auto k = r.Count(colourCountAt, "colours");
        if (!k) return stop;
        std::vector<int> colours;
        for (std::size_t i = 0; i < static_cast<std::size_t>(*k); ++i) {
            auto c = r.Int(colourCountAt + 1 + i, FieldName("colour", i));
            if (!c) return stop;
            if (*c < 0 || *c > 4)
                r.Report(colourCountAt + 1 + i, FieldName("colour", i), "is not one of the colours 0 to 4");
            // A colour outside the range is reported but still kept, and it counts as a colour of
            // its own in the check below.
            colours.push_back(*c);
        }
        // With one colour every new piece completes a line and the board never comes to rest.
        // (An empty list is not one: the board draws from all five then.)
        std::vector<int> distinct = colours;
        // std::unique only drops neighbours, hence the sort. It works on a copy, so the stored
        // list keeps its order and repeats: 3,0,0 passes and is stored as 3,0,0, while 2,2,2
        // shrinks to one colour and stops, leaving the earlier list in place.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        if (distinct.size() == 1) {
            r.Report(colourCountAt, "colours", "a level needs at least two different colours, not 1");
            return stop;
        }
        into.availableNormalPieces = std::move(colours);
    } else {
        into.availableNormalPieces = {0, 1, 2, 3, 4};
    }

    // At(p) is in range because Has(p) was checked above. A plain "0" ends the reading of the
    // whole file, so later lines of this level are not applied.
    if (r.At(p) == "0") return stop;
    for (std::size_t i = 0; i < predefined; ++i) {
        auto x = r.Int(p + 1 + 3 * i, FieldName("predefined piece x", i));
        if (!x) return stop;
        auto y = r.Int(p + 2 + 3 * i, FieldName("predefined piece y", i));
        if (!y) return stop;
        auto c = r.Int(p + 3 + 3 * i, FieldName("predefined piece colour", i));
        if (!c) return stop;
        into.normalPieces.push_back({*c, *x, *y});
    }
    return LineEnd::NextLine;
}

}  // namespace

bool LevelFile::Read(std::string_view text, int levelNumber, LevelProperties& into,
                     std::vector<std::string>* problems) {
    const std::string wanted = std::to_string(levelNumber);
    bool found = false;
    for (std::string_view line : SplitLines(text)) {
        Fields f = SplitFields(line);
        // Compared as text, so "07" is not level 7. f[0] exists even for an empty line, since
        // SplitFields gives at least one field.
        if (f[0] != wanted) continue;
        // Set before the line is applied: a line that stops at its first value still counts as
        // found.
        found = true;
        if (ApplyLine(f, levelNumber, into, problems) == LineEnd::StopFile) break;
    }
    return found;
}

SplitLevelFile::SplitLevelFile(std::string text) : text_(std::move(text)) {
    // Splits the member, not the parameter it was moved from, because the stored views must point
    // into text that lives as long as this object.
    for (std::string_view line : LevelFile::SplitLines(text_)) {
        Fields f = LevelFile::SplitFields(line);
        // Taken before f is moved away on the next line; the view points into text_, not into f,
        // so it stays valid as the key.
        const std::string_view first = f[0];
        lines_[first].push_back(std::move(f));
    }
}

bool SplitLevelFile::Read(int levelNumber, LevelProperties& into, std::vector<std::string>* problems) const {
    const auto it = lines_.find(std::to_string(levelNumber));
    if (it == lines_.end()) return false;
    // The lines were added in file order, and a stop ends the loop just as it ends
    // LevelFile::Read.
    for (const Fields& f : it->second)
        if (ApplyLine(f, levelNumber, into, problems) == LineEnd::StopFile) break;
    return true;
}

// Without cells, obstacles or pieces, a level may read "1,20,False,0,5,0,0,8,8,0,0,0,0,2,0,1": the
// four zeros after the sides are the three list counts and the difficulty, then come 2 colours, 0
// and 1.
std::string LevelFile::FormatLine(const LevelProperties& l) {
    std::string s;
    // The comma goes in front of each field but the first. An empty `s` marks the first, which
    // works because the level number is never empty text.
    auto put = [&s](std::string_view field) {
        if (!s.empty()) s += ',';
        s += field;
    };
    auto num = [&put](long long v) { put(std::to_string(v)); };
    num(l.levelNumber);
    num(l.moveNumber);
    put(l.TwoGoals ? "True" : "False");
    num(l.Goal1Type);
    num(l.Goal1Number);
    num(l.Goal2Type);
    num(l.Goal2Number);
    num(l.xDim);
    num(l.yDim);
    num(static_cast<long long>(l.DeletedPieces.size()));
    num(static_cast<long long>(l.ObstaclesPieces.size()));
    for (const glm::vec2& d : l.DeletedPieces) {
        // Kept as floats but read back by ParseInt, so whole values must be written without a
        // point or an exponent.
        put(FormatFloat(d.x));
        put(FormatFloat(d.y));
    }
    for (const auto& o : l.ObstaclesPieces) {
        num(o.x);
        num(o.y);
        put(PieceTypeNames::Name(o.type));
    }
    num(static_cast<long long>(l.normalPieces.size()));
    for (const auto& n : l.normalPieces) {
        num(n.x);
        num(n.y);
        num(n.color);
    }
    num(l.difficulty);
    num(static_cast<long long>(l.availableNormalPieces.size()));
    for (int c : l.availableNormalPieces) num(c);
    return s;
}

std::vector<std::string_view> LevelFile::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // `i > start` keeps the look back inside the current line; without it a text starting with
        // '\n' would read before its beginning.
        std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
        lines.push_back(text.substr(start, end - start));
        start = i + 1;
    }
    // Whatever follows the last '\n' is a line too, even when empty, so the result has at least
    // one entry.
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> LevelFile::ReadAllLines(std::string_view text) {
    std::vector<std::string> lines;
    // SplitLines would give one empty line here, but an empty text has no lines.
    if (text.empty()) return lines;
    for (std::string_view l : SplitLines(text)) lines.emplace_back(l);
    // Drops the empty entry after the final line end: "a\nb\n" gives a and b, while "a\n\n" keeps
    // one empty line after a.
    if (text.back() == '\n') lines.pop_back();
    return lines;
}

std::string LevelFile::WriteAllLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

std::vector<std::string_view> LevelFile::SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Runs one step past the last character so that the end of the line closes the last field:
    // "a,,b" gives three fields with an empty one in the middle, and "a," gives two.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::optional<int> LevelFile::ParseInt(std::string_view field) {
    std::string_view digits = field;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The digits are checked already, so this catches numbers too large for an int: 3000000000
    // gives no value instead of a wrapped one.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

// The limit of 1e15 keeps the cast within long long; larger, fractional and non-finite values go
// to std::to_chars, which writes 2.5 as "2.5".
std::string LevelFile::FormatFloat(float value) {
    // Whole values in plain digits: the shortest form would write 2e+09, which no reader
    // takes for a number.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace game
