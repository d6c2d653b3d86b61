/*
 * Chooses font files for Persian and Latin text by listing installed faces with fontconfig and
 * picking by family and weight. Find takes the override paths first and asks fontconfig only for a
 * script that has none. ListFaces turns a query into a sorted list, and Pick and PickFamily choose
 * a regular and a bold face from it, preferring known families over whatever else covers the
 * language. A missing Persian face is an error, while a missing Latin or bold face is simply left
 * empty.
 */
#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

namespace engine::sdl {

namespace {

// The deleters tie fontconfig objects to unique_ptr, so the early returns below free them.
// unique_ptr does not call a deleter for null, so a failed create needs no special care.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

// One face copied out of fontconfig, so it stays usable after the font set is freed. A face can
// carry several family names, for example in different languages.
struct Candidate {
    std::vector<std::string> families;
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
};

// Gives the first value of a property, or the fallback when the font does not have it or stores it
// as another type.
int IntOf(FcPattern* p, const char* object, int fallback) {
    int v = fallback;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Upright, proportional, normal-width faces of the fonts matching `query`.
std::vector<Candidate> ListFaces(FcConfig* config, const char* query) {
    std::vector<Candidate> out;
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query)));
    // FcFontList returns only the properties named here. One that is read below but missing from
    // this list would silently come back as its fallback.
    ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                          FC_SPACING, static_cast<char*>(nullptr)));
    if (!pattern || !objects) return out;
    FontSetPtr set(FcFontList(config, pattern.get(), objects.get()));
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        // A font that does not state its slant, width or spacing counts as upright, normal and
        // proportional, so it is kept.
        if (IntOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN) continue;
        if (IntOf(font, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL) continue;
        // The spacing constants rise from proportional through dual to mono and character cell, so
        // this drops the last two.
        if (IntOf(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO) continue;
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        Candidate c;
        c.file = reinterpret_cast<const char*>(file);
        c.index = IntOf(font, FC_INDEX, 0);
        c.weight = IntOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcChar8* family = nullptr;
        // Reads names by index until fontconfig has no more.
        for (int f = 0; FcPatternGetString(font, FC_FAMILY, f, &family) == FcResultMatch; ++f)
            c.families.emplace_back(reinterpret_cast<const char*>(family));
        out.push_back(std::move(c));
    }
    // fontconfig's order depends on its cache; sort so every machine picks the same file.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        // The index separates faces that share one collection file.
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    return out;
}

// Compares whole names, case included: "Noto Sans Arabic" does not match "Noto Sans Arabic UI".
bool HasFamily(const Candidate& c, const std::string& family) {
    return std::find(c.families.begin(), c.families.end(), family) != c.families.end();
}

// The face of `family` whose weight is nearest to `weight`, if close enough to pass for it.
FontLocator::Face Pick(const std::vector<Candidate>& faces, const std::string& family, int weight,
                       int tolerance) {
    const Candidate* best = nullptr;
    for (const Candidate& c : faces) {
        if (!HasFamily(c, family)) continue;
        // Only a strictly nearer weight replaces the choice, so in a tie the face that sorts first
        // wins.
        if (!best || std::abs(c.weight - weight) < std::abs(best->weight - weight)) best = &c;
    }
    if (!best || std::abs(best->weight - weight) > tolerance) return {};
    return {best->file, best->index, family};
}

struct FacePair {
    FontLocator::Face regular;
    FontLocator::Face bold;
};

// In fontconfig's scale regular is 80 and bold 200, so regular accepts 40 to 120 and bold 170 to
// 230. A semibold at 180 can pass for bold; a medium at 100 cannot, and then bold stays empty.
FacePair PickFamily(const std::vector<Candidate>& faces, const std::string& family) {
    return {Pick(faces, family, FC_WEIGHT_REGULAR, 40), Pick(faces, family, FC_WEIGHT_BOLD, 30)};
}

FacePair FindPersian(FcConfig* config) {
    std::vector<Candidate> faces = ListFaces(config, ":lang=fa");
    for (const char* family : FontLocator::kPersianFamilies) {
        FacePair pair = PickFamily(faces, family);
        // The order of the list decides, so a preferred family wins even without a bold face. A
        // bold face alone is not enough.
        if (!pair.regular.empty()) return pair;
    }
    // Any other family that covers Persian; one with a bold face reads better in buttons.
    FacePair best;
    for (const Candidate& c : faces) {
        if (c.families.empty()) continue;
        FacePair pair = PickFamily(faces, c.families.front());
        if (pair.regular.empty()) continue;
        // The first usable family is kept until one with a bold face turns up; after that nothing
        // replaces it. As the faces are sorted by file, the result does not depend on listing
        // order.
        if (best.regular.empty() || (best.bold.empty() && !pair.bold.empty())) best = pair;
    }
    return best;
}

// The result may be empty, which Find accepts. Regular and bold come as a pair only from the
// preferred family.
FacePair FindLatin(FcConfig* config) {
    std::string query = std::string(FontLocator::kLatinFamily) + ":lang=en";
    FacePair pair = PickFamily(ListFaces(config, query.c_str()), FontLocator::kLatinFamily);
    if (!pair.regular.empty()) return pair;
    // Whatever sans-serif face fontconfig would give an English text.
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=en")));
    if (!pattern) return {};
    // FcFontMatch expects both substitutions to have been made: the first applies the
    // configuration's rules, such as what sans-serif stands for, and the second fills in default
    // values.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    FcChar8* family = nullptr;
    FcPatternGetString(match.get(), FC_FAMILY, 0, &family);
    // The strings belong to match, so they are copied into the Face before it is freed. Bold stays
    // empty, which makes GlyphRun::FaceOf use the regular face.
    return {{reinterpret_cast<const char*>(file), IntOf(match.get(), FC_INDEX, 0),
             family ? reinterpret_cast<const char*>(family) : ""},
            {}};
}

// The overload with an error code does not throw; a path that cannot be examined counts as no
// file.
bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Override paths are checked before anything else, so a mistyped one is reported and not quietly
// replaced by a search result.
FontLocator::Result FontLocator::Find(const Overrides& overrides) {
    Result result;
    if (!overrides.persian.empty() && !IsFile(overrides.persian)) {
        result.error = "Persian font not found: " + overrides.persian.string();
        return result;
    }
    if (!overrides.latin.empty() && !IsFile(overrides.latin)) {
        result.error = "Latin font not found: " + overrides.latin.string();
        return result;
    }
    // An override names a single file: its first face is used, and there is no bold face to go
    // with it.
    if (!overrides.persian.empty()) result.fonts.persian = {overrides.persian, 0, {}};
    if (!overrides.latin.empty()) result.fonts.latin = {overrides.latin, 0, {}};
    // With both paths given, fontconfig is not loaded at all.
    if (!overrides.persian.empty() && !overrides.latin.empty()) return result;

    // A private configuration: nothing global to tear down, and safe on any thread.
    ConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) {
        result.error = "fontconfig could not load its configuration";
        return result;
    }
    if (overrides.persian.empty()) {
        FacePair persian = FindPersian(config.get());
        // Only the regular face is required.
        if (persian.regular.empty()) {
            result.error = "no font with Persian letters is installed (fontconfig lang=fa found none)";
            return result;
        }
        result.fonts.persian = persian.regular;
        result.fonts.persianBold = persian.bold;
    }
    // No error is set when this finds nothing.
    if (overrides.latin.empty()) {
        FacePair latin = FindLatin(config.get());
        result.fonts.latin = latin.regular;
        result.fonts.latinBold = latin.bold;
    }
    return result;
}

}  // namespace engine::sdl
