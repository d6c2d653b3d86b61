#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/MidiFile.h"
#include "engine/sdl/Mixer.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/MidiBytes.h"

using testing_support::allocations;
using testing_support::counting;

using engine::MidiFile;
using engine::sdl::Mixer;
using testing_support::MidiFileBytes;
using testing_support::MidiTrack;

namespace {

constexpr int kRate = 48000;

// An organ chord held for `seconds` (organs do not decay: a steady level to measure), or
// nothing at all for that long when `silent`.
std::shared_ptr<const MidiFile> Held(double seconds, bool silent = false, int key = 60) {
    MidiTrack t;
    t.Tempo(0, 500000);  // a tick is 1/960 s
    const auto ticks = static_cast<std::uint32_t>(seconds * 960);
    if (silent) {
        t.End(ticks);
    } else {
        t.Event(0, {0xc0, 19});
        t.Event(0, {0x90, key, 100});
        t.Event(0, {0x90, key + 7, 100});
        t.Event(ticks, {0x80, key, 0});
        t.Event(0, {0x80, key + 7, 0});
        t.End(0);
    }
    return std::make_shared<MidiFile>(MidiFile::Parse(MidiFileBytes({t}, 480)));
}

struct MixerFixture : ::testing::Test {
    std::unique_ptr<Mixer> mixer;
    void SetUp() override {
        std::string why;
        auto bank = Mixer::LoadMusic(Mixer::DefaultSoundFont(), kRate, why);
        if (!bank) GTEST_SKIP() << why;
        mixer = std::make_unique<Mixer>();
        mixer->InstallMusic(std::move(bank));
    }
    // Renders `seconds` and returns the RMS level of it.
    double Rms(double seconds) {
        std::vector<float> out(1024 * 2);
        double sum = 0;
        std::size_t n = 0;
        for (auto left = static_cast<long>(seconds * kRate); left > 0; left -= 1024) {
            const int frames = static_cast<int>(std::min<long>(1024, left));
            mixer->Render(out.data(), frames);
            for (int i = 0; i < 2 * frames; ++i)
                sum +=
                    static_cast<double>(out[static_cast<std::size_t>(i)]) * out[static_cast<std::size_t>(i)];
            n += static_cast<std::size_t>(2 * frames);
        }
        return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, n)));
    }
};

TEST_F(MixerFixture, AStoppedPieceFadesOutInsteadOfCutting) {
    mixer->PlayMusic(1, Held(10), 1.0f, true);
    const double playing = Rms(1.0);
    ASSERT_GT(playing, 0.01);
    mixer->Stop(1);
    const double first = Rms(0.1);  // just after the stop: still most of it
    const double later = Rms(0.5);  // on the way down
    EXPECT_GT(first, 0.6 * playing);
    EXPECT_LT(later, first);
    EXPECT_GT(later, 0.05 * playing);
    Rms(0.4);  // past the fade
    mixer->Collect();
    EXPECT_EQ(mixer->MusicSounding(), 0);
    EXPECT_LT(Rms(0.2), 1e-4);
}

TEST_F(MixerFixture, TheNextPieceCrossfadesWithTheOneStopped) {
    mixer->PlayMusic(1, Held(10, false, 60), 1.0f, true);
    Rms(0.5);
    mixer->Stop(1);  // a scene change: the old music stops, the new one starts
    mixer->PlayMusic(2, Held(10, false, 67), 1.0f, true);
    Rms(0.3);
    EXPECT_EQ(mixer->MusicSounding(), 2);  // both heard during the fade
    Rms(0.7);
    mixer->Collect();
    EXPECT_EQ(mixer->MusicSounding(), 1);
    EXPECT_GT(Rms(0.5), 0.01);
}

// The music switch pauses the player and plays it again from the start.
TEST_F(MixerFixture, APausedPieceHoldsSilentlyAndPlayingItAgainLetsItGo) {
    mixer->PlayMusic(1, Held(10), 1.0f, true);
    Rms(0.5);
    mixer->Pause(1, true);
    Rms(0.3);
    EXPECT_LT(Rms(0.5), 1e-3);
    EXPECT_EQ(mixer->MusicSounding(), 1);  // held, not ended
    mixer->PlayMusic(1, Held(10), 1.0f, true);
    Rms(1.0);
    mixer->Collect();
    EXPECT_EQ(mixer->MusicSounding(), 1);  // the paused one made way
    EXPECT_GT(Rms(0.5), 0.01);
}

TEST_F(MixerFixture, MusicDucksUnderABurstOfEffectsAndComesBack) {
    mixer->PlayMusic(1, Held(10), 1.0f, true);
    Rms(0.5);
    EXPECT_NEAR(mixer->MusicDuck(), 1.0f, 1e-3f);
    std::vector<float> burst(kRate / 2);  // half a second of a loud tone
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = 0.5f * static_cast<float>(std::sin(i * 0.1));
    mixer->PlayEffect(7, burst.data(), burst.size(), 1.0f, false, false);
    Rms(0.3);
    const float ducked = mixer->MusicDuck();
    EXPECT_LT(ducked, 0.7f);  // a few dB down...
    EXPECT_GT(ducked, 0.4f);  // ...not gone
    Rms(2.0);
    EXPECT_GT(mixer->MusicDuck(), 0.97f);
}

TEST_F(MixerFixture, AStingerTakesTheMusicOverAndTheLoopComesBack) {
    mixer->PlayMusic(1, Held(20), 1.0f, true);
    const double bed = Rms(1.0);
    mixer->PlayMusic(2, Held(1.0, /*silent*/ true), 1.0f, false);
    Rms(0.4);
    EXPECT_LT(Rms(0.5), 0.1 * bed);  // under the stinger the loop is down
    Rms(1.5);                        // the stinger is over and the loop has come back
    EXPECT_GT(Rms(0.5), 0.8 * bed);
}

TEST_F(MixerFixture, TheCallbackNeverAllocates) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    mixer->PlayMusic(1, Held(3), 1.0f, true);
    std::vector<float> tone(kRate / 10, 0.1f);
    for (int i = 0; i < 10; ++i)
        mixer->PlayEffect(10 + static_cast<std::uintptr_t>(i), tone.data(), tone.size(), 0.5f, true, true);
    std::vector<float> out(512 * 2);
    allocations = 0;
    counting = true;
    // Across the loop point, a voice ending and the effects stopping.
    for (int i = 0; i < 48000 * 4 / 512; ++i) {
        mixer->Render(out.data(), 512);
        if (i == 100) mixer->Stop(12);
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
#endif
}

TEST(Mixer, EffectsEndWithoutAClickAndASourcePlaysOneSoundOfItsOwn) {
    Mixer mixer;  // effects need no SoundFont
    std::vector<float> steady(kRate, 0.5f);
    mixer.PlayEffect(1, steady.data(), steady.size(), 1.0f, true, true);
    mixer.PlayEffect(1, steady.data(), steady.size(), 1.0f, false, false);  // a one-shot over it
    std::vector<float> out(256 * 2);
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.EffectsSounding(), 2);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    mixer.PlayEffect(1, steady.data(), steady.size(), 1.0f, true,
                     true);  // replaces its own, not the one-shot
    mixer.Render(out.data(), 256);
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.EffectsSounding(), 2);
    mixer.Stop(1);
    mixer.Render(out.data(), 256);
    // The first samples after a stop are still near the level before it: a short fade, no step.
    EXPECT_GT(out[0], 0.9f);
    EXPECT_LT(out[2 * 255], out[0]);
    mixer.Render(out.data(), 256);  // 8 ms in all
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.EffectsSounding(), 0);
    EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
