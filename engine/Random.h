#pragma once

#include <cstdint>

namespace engine {

// The one generator for all game randomness (xoshiro128**), so a seed and a list of inputs
// replay a game exactly on every platform.
//
// Ranges: Range(int min, int max) returns min <= n < max (the maximum is excluded; when
// max <= min it returns min). Range(float min, float max) returns min <= f <= max (both
// ends included). Value() is in [0, 1], both ends included.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) { Seed(seed); }

    void Seed(std::uint32_t seed);
    std::uint32_t Next();

    int Range(int min, int max);
    float Range(float min, float max);
    float Value();

private:
    std::uint32_t s_[4]{};
};

}  // namespace engine
