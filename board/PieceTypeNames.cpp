/*
 * Translates piece kinds to names and back through one table in which a name's position is its
 * enum value. Name indexes the table, FromName searches it, and EnumNames hands out the same data
 * as pairs built at compile time.
 */
#include "board/PieceTypeNames.h"

#include <array>
#include <span>
#include <utility>

namespace game {

namespace {

// The order must match MyGrid::PieceType value for value: an entry inserted or moved here shifts
// the names after it to other kinds.
constexpr std::array<std::string_view, 32> kNames = {
    "Empty",    "Normal",    "Clear_Column", "Clear_Row", "Bomb",    "PaperPlane", "Lighting", "Bubble",
    "Stone",    "RiceBread", "Walnut",       "Walnut2",   "Walnut3", "Khamehi",    "Firuzeh",  "Firuzeh2",
    "Firuzeh3", "Firuzeh4",  "Zulbia",       "Zulbia2",   "Cookie",  "Cookie2",    "Cookie3",  "Zaban",
    "Gaz",      "Gaz2",      "Gaz3",         "Tea",       "Tea2",    "Tea3",       "Karehi",   "Count",
};

constexpr auto kPairs = [] {
    std::array<std::pair<MyGrid::PieceType, const char*>, kNames.size()> pairs{};
    // data() can serve as a C string here because each view covers a whole literal, terminator
    // included.
    for (std::size_t i = 0; i < kNames.size(); ++i) pairs[i] = {static_cast<MyGrid::PieceType>(i), kNames[i].data()};
    return pairs;
}();

}  // namespace

std::span<const std::pair<MyGrid::PieceType, const char*>> EnumNames(MyGrid::PieceType) { return kPairs; }

std::string_view PieceTypeNames::Name(MyGrid::PieceType type) {
    // A negative value wraps to a huge index, so the single comparison below rejects both ends.
    auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<MyGrid::PieceType> PieceTypeNames::FromName(std::string_view name) {
    // The index found is the kind: "Stone" sits at position 8 and gives value 8.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<MyGrid::PieceType>(i);
    return std::nullopt;
}

}  // namespace game
