#pragma once

#include <string>
#include <string_view>

namespace engine {

// A key as one part of a JSON pointer: "~" is written "~0" and "/" "~1", so "Jet/Drops" is
// "Jet~1Drops". Error messages name values by their pointer in the file.
inline std::string PointerPart(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

}  // namespace engine
