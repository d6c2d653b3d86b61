#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace OrvoGameAnalytics {

// A random (version 4) GUID. The bits come from the operating system's random source, never
// from the game's seeded generator: ids must differ between two runs with the same seed and
// between two engines in one process.
class OGA_Guid {
public:
    std::array<std::uint8_t, 16> bytes{};

    // Each engine keeps a small buffer of system randomness, so an id costs no system call.
    static OGA_Guid NewGuid(engine::Engine& engine);

    // 32 lower-case hexadecimal digits: the event id form.
    std::string ToHex() const;
    // 8-4-4-4-12 lower-case hexadecimal digits: the session and player id form.
    std::string ToHyphenated() const;
};

}  // namespace OrvoGameAnalytics
