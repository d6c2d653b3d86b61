#pragma once

#include <string>
#include <string_view>

namespace engine::sdl::utf8 {

// Malformed bytes decode to U+FFFD, so a bad label shows a box instead of cutting the text.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);

}  // namespace engine::sdl::utf8
