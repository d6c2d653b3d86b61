#pragma once

#include <filesystem>
#include <string>

namespace engine::sdl {

// Finds the label fonts through fontconfig: a Persian face (regular and, when the family
// has one, bold) and a Latin face for what the Persian one lacks (Latin letters, brackets,
// dashes). A path set in Overrides wins over the search.
class FontLocator {
  public:
    struct Face {
        std::filesystem::path path;  // empty: none
        int index = 0;               // face inside a collection file
        std::string family;
        bool empty() const { return path.empty(); }
    };

    struct Fonts {
        Face persian;
        Face persianBold;  // empty: bold is synthesised from the regular face
        Face latin;        // empty: no fallback, missing glyphs show as boxes
        Face latinBold;
    };

    struct Overrides {
        std::filesystem::path persian;
        std::filesystem::path latin;
    };

    struct Result {
        Fonts fonts;
        std::string error;  // empty when a Persian face was found
        bool ok() const { return error.empty(); }
    };

    // Families tried first, best first; any other family that covers Persian comes after.
    static constexpr const char* kPersianFamilies[] = {"Noto Sans Arabic UI", "Noto Sans Arabic", "Vazirmatn",
                                                       "Noto Naskh Arabic"};
    static constexpr const char* kLatinFamily = "DejaVu Sans";

    static Result Find(const Overrides& overrides = {});
};

}  // namespace engine::sdl
