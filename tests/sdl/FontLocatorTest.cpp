/*
 * Runs FontLocator::Find against the fonts of the machine it is on, so the outcome depends on what
 * is installed. The first test checks which faces the plain search picks. The second feeds one of
 * those paths back as an override, then tries overrides that cannot be used and reads the error.
 */
#include "engine/sdl/FontLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using engine::sdl::FontLocator;

TEST(FontLocator, FindsAPersianFaceAndALatinFallback) {
    FontLocator::Result found = FontLocator::Find();
    ASSERT_TRUE(found.ok()) << found.error;
    const FontLocator::Fonts& f = found.fonts;
    EXPECT_TRUE(std::filesystem::is_regular_file(f.persian.path)) << f.persian.path;
    // The installed font package has one of the preferred UI families; a machine that
    // picks some other face would render labels in a face nobody designed for.
    const auto& preferred = FontLocator::kPersianFamilies;
    EXPECT_NE(std::find_if(std::begin(preferred), std::end(preferred),
                           [&](const char* family) { return f.persian.family == family; }),
              std::end(preferred))
        << f.persian.family;
    EXPECT_FALSE(f.persianBold.empty()) << "the preferred families ship a bold face";
    // A bold entry that pointed at the regular file would pass the check above, so the paths are
    // compared too.
    EXPECT_NE(f.persianBold.path, f.persian.path);
    EXPECT_FALSE(f.latin.empty());
    EXPECT_EQ(f.latin.family, FontLocator::kLatinFamily);
}

TEST(FontLocator, OverridesWinAndMissingOnesAreErrors) {
    FontLocator::Result system = FontLocator::Find();
    ASSERT_TRUE(system.ok()) << system.error;

    // The Latin face stands in as the Persian override because the search has just shown that its
    // path exists. The second override is empty, so Latin still comes from the system.
    FontLocator::Result overridden = FontLocator::Find({system.fonts.latin.path, {}});
    ASSERT_TRUE(overridden.ok()) << overridden.error;
    EXPECT_EQ(overridden.fonts.persian.path, system.fonts.latin.path);
    // No bold face is paired with an overridden Persian one, not even the system's.
    EXPECT_TRUE(overridden.fonts.persianBold.empty());
    EXPECT_EQ(overridden.fonts.latin.path, system.fonts.latin.path);

    // Each error must contain the given text. The last row names a directory: it exists, but is
    // not a font file.
    struct {
        FontLocator::Overrides overrides;
        const char* mentions;
    } missing[] = {
        {{"/nonexistent/Persian.ttf", {}}, "/nonexistent/Persian.ttf"},
        {{{}, "/nonexistent/Latin.ttf"}, "/nonexistent/Latin.ttf"},
        {{std::filesystem::temp_directory_path(), {}}, "Persian font not found"},
    };
    for (const auto& m : missing) {
        FontLocator::Result r = FontLocator::Find(m.overrides);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(m.mentions), std::string::npos) << r.error;
    }
}

}  // namespace
