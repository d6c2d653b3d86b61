/*
 * Writes a board as rows of single characters, explains the characters in a legend and maps
 * letters back to kinds. Normal pieces use a letter for their colour and other kinds use kLetters,
 * so a letter may stand in only one of the two tables. '#', '_' and '?' mark cells that neither
 * table covers and must stay out of both.
 */
#include "app/BoardText.h"

#include <array>
#include <utility>

#include "board/MyGamePiece.h"
#include "board/PieceTypeNames.h"

namespace app {

namespace {

using PT = game::MyGrid::PieceType;

// The position is the colour number, so colour 2 is 'P'; kColourNames must keep the same order.
constexpr const char* kColourLetters = "YRPGB";
constexpr std::array<const char*, 5> kColourNames = {"yellow", "red", "pink", "green", "blue"};

// Every kind but Normal; stages of one obstacle sit side by side so a legend reads well.
constexpr std::array<std::pair<char, PT>, 30> kLetters = {{
    {'.', PT::Empty},      {'|', PT::Clear_Column}, {'-', PT::Clear_Row}, {'*', PT::Bomb},
    {'^', PT::PaperPlane}, {'@', PT::Lighting},     {'S', PT::Stone},     {'O', PT::Bubble},
    {'N', PT::Walnut},     {'2', PT::Walnut2},      {'3', PT::Walnut3},   {'K', PT::Khamehi},
    {'n', PT::RiceBread},  {'f', PT::Firuzeh},      {'F', PT::Firuzeh2},  {'h', PT::Firuzeh3},
    {'H', PT::Firuzeh4},   {'z', PT::Zulbia},       {'Z', PT::Zulbia2},   {'c', PT::Cookie},
    {'C', PT::Cookie2},    {'k', PT::Cookie3},      {'x', PT::Zaban},     {'g', PT::Gaz},
    {'a', PT::Gaz2},       {'A', PT::Gaz3},         {'t', PT::Tea},       {'T', PT::Tea2},
    {'u', PT::Tea3},       {'e', PT::Karehi},
}};

template <class F>
void ForEachLetter(F&& f) {
    for (const auto& [letter, kind] : kLetters) f(letter, kind);
}

}  // namespace

char BoardText::Letter(PT type) {
    // Stays '?' for a kind without an entry, which includes Normal: its letter depends on the
    // colour.
    char out = '?';
    ForEachLetter([&](char letter, PT kind) {
        if (kind == type) out = letter;
    });
    return out;
}

std::optional<PT> BoardText::Kind(char letter) {
    // A colour letter gives Normal alone; the caller gets the colour itself from Colour.
    if (Colour(letter) >= 0) return PT::Normal;
    std::optional<PT> out;
    ForEachLetter([&](char l, PT kind) {
        if (l == letter) out = kind;
    });
    return out;
}

int BoardText::Colour(char letter) {
    for (int i = 0; i < 5; ++i)
        if (kColourLetters[i] == letter) return i;
    return -1;
}

std::string BoardText::Of(const game::MyGrid& g) {
    std::string s;
    for (int y = 0; y < g.yDim; ++y) {
        if (y > 0) s += '\n';
        for (int x = 0; x < g.xDim; ++x) {
            if (x > 0) s += ' ';
            // Tested before the piece is fetched, so a deleted cell shows '#' whatever it holds.
            if (g.IsPieceDeleted(x, y)) {
                s += '#';
                continue;
            }
            const game::MyGamePiece* p = g.Pieces(x, y);
            if (!p)
                s += '_';
            else if (p->Type() == PT::Normal)
                s += p->Color() >= 0 && p->Color() < 5 ? kColourLetters[p->Color()] : '?';
            else
                s += Letter(p->Type());
        }
    }
    return s;
}

std::string BoardText::Legend(const std::string& text) {
    std::string out;
    auto add = [&](char letter, const std::string& name) {
        // Only letters found in the text are listed: "Y ." gives "Y yellow, . empty".
        if (text.find(letter) == std::string::npos) return;
        if (!out.empty()) out += ", ";
        out += letter;
        out += ' ';
        out += name;
    };
    for (int i = 0; i < 5; ++i) add(kColourLetters[i], kColourNames[static_cast<std::size_t>(i)]);
    ForEachLetter([&](char letter, PT kind) {
        add(letter, kind == PT::Empty ? "empty" : std::string(game::PieceTypeNames::Name(kind)));
    });
    add('#', "deleted cell");
    add('_', "no piece");
    add('?', "unknown");
    return out;
}

}  // namespace app
