#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace engine {

// A colour as the renderer takes it: red, green, blue and alpha, each 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // `t` is clamped to 0..1, so an overshooting tween never leaves the two colours.
    static Color Lerp(const Color& from, const Color& to, float t) {
        return LerpUnclamped(from, to, std::clamp(t, 0.0f, 1.0f));
    }
    static Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    // "#RRGGBB" or "#RRGGBBAA" (the '#' optional), as content writes colours; nullopt when
    // the text is anything else.
    static std::optional<Color> FromHex(std::string_view hex) {
        if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        float parts[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            int v = 0;
            for (char ch : hex.substr(i * 2, 2)) {
                int d = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
                if (d < 0) return std::nullopt;
                v = v * 16 + d;
            }
            parts[i] = static_cast<float>(v) / 255.0f;
        }
        return Color(parts[0], parts[1], parts[2], parts[3]);
    }

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }

    bool operator==(const Color&) const = default;
    // Colours that went through arithmetic (lerps, alpha tracks) compare with this.
    bool ApproxEquals(const Color& o, float tolerance = 1e-4f) const {
        return std::fabs(r - o.r) <= tolerance && std::fabs(g - o.g) <= tolerance &&
               std::fabs(b - o.b) <= tolerance && std::fabs(a - o.a) <= tolerance;
    }
};

}  // namespace engine
