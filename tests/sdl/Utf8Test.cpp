/*
 * Checks that malformed UTF-8 decodes to one U+FFFD for each bad byte instead of failing, and that
 * well-formed text survives a decode and encode unchanged.
 */
#include "engine/sdl/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace utf8 = engine::sdl::utf8;

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct {
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"a\xD8\xB3", U"a\u0633"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\x80x", U"\uFFFDx"},                    // stray continuation byte
        {"x\xD8", U"x\uFFFD"},                    // cut at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xE2\x82y", U"\uFFFD\uFFFDy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::Decode(c.bytes), c.chars);
    }
    // Mixes ASCII with two-, three- and four-byte characters, so each encoded length makes the
    // round trip.
    const std::string mixed = "سطح ۱۲ — Level 5 😀";
    EXPECT_EQ(utf8::Encode(utf8::Decode(mixed)), mixed);
}

}  // namespace
