/*
 * Checks synthesized sound by measuring the samples rather than comparing them with stored ones:
 * pitch from zero crossings, loudness from the root mean square. The measuring windows are sample
 * indexes at 8000 samples a second and must lie clear of attacks, releases and gaps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/sdl/Synth.h"

using engine::sdl::SynthLength;
using engine::sdl::SynthOptions;
using engine::sdl::Synthesize;

namespace {

// Upward zero crossings per second of a steady part of the signal.
double Pitch(const std::vector<float>& s, int rate, std::size_t from, std::size_t to) {
    // 440 Hz over 2200 samples at rate 8000 gives about 121 crossings, and 121 * 8000 / 2200 =
    // 440. One crossing more or less shifts that by 3.6 Hz, so tolerances must allow for a few.
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    // A sine of peak A gives A / sqrt(2). The window must not be empty.
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Synth, ToneHasItsPitchLengthAndEnvelope) {
    nlohmann::json tone = {{"wave", "sine"}, {"freq", 440}, {"length", 0.5}, {"attack", 0.01}, {"release", 0.1}};
    auto s = Synthesize(tone, SynthOptions{8000, 0});
    ASSERT_EQ(s.size(), 4000u);
    // The attack ends at sample 80 and the release starts at 3200, so 800..3000 is steady.
    EXPECT_NEAR(Pitch(s, 8000, 800, 3000), 440, 8);
    EXPECT_NEAR(Rms(s, 800, 3000), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_LT(std::abs(s.front()), 0.01f);  // the attack starts from silence
    EXPECT_LT(std::abs(s.back()), 0.01f);   // and the release ends in it
}

TEST(Synth, SemitonesRaiseTheWholeSound) {
    nlohmann::json tone = {{"freq", 400}, {"length", 0.5}};
    auto up = Synthesize(tone, SynthOptions{8000, 12});
    // 12 semitones are an octave, so 400 Hz doubles to 800.
    EXPECT_NEAR(Pitch(up, 8000, 500, 3500), 800, 12);
}

TEST(Synth, VoicesStartAtTheirTimesAndMix) {
    nlohmann::json chord = {{"voices",
                             {{{"freq", 300}, {"length", 0.2}},
                              {{"freq", 500}, {"start", 0.3}, {"length", 0.2}, {"volume", 0.25}}}}};
    // The later voice sets the length: 0.3 + 0.2.
    EXPECT_FLOAT_EQ(SynthLength(chord), 0.5f);
    auto s = Synthesize(chord, SynthOptions{8000, 0});
    ASSERT_EQ(s.size(), 4000u);
    // The first voice ends at sample 1600 and the second starts at 2400.
    EXPECT_LT(Rms(s, 1700, 2300), 1e-6);  // the gap between the voices is silent
    EXPECT_NEAR(Rms(s, 2600, 3600), 0.25 / std::sqrt(2.0), 0.02);
}

TEST(Synth, BadDescriptionsGiveSoundOrSilenceNeverGarbage) {
    const std::vector<nlohmann::json> cases = {
        nullptr,
        nlohmann::json::array({1, 2}),
        {{"voices", "nope"}},
        {{"freq", "high"}, {"length", -3}},
        {{"freq", 1e12}, {"length", 0.01}, {"volume", 40}},
        {{"wave", "unknown"}, {"length", 0.01}},
    };
    for (const auto& c : cases) {
        auto s = Synthesize(c);
        // An empty result passes too.
        for (float v : s) ASSERT_TRUE(std::isfinite(v) && v >= -1.0f && v <= 1.0f) << c.dump();
    }
}

}  // namespace
