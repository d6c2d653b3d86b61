// Measurements of the shipped sounds, rendered as the desktop plays them: music at the
// loudness every piece shares, loops without a seam, effects that never clip.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/SceneFile.h"
#include "engine/sdl/AudioRender.h"
#include "engine/sdl/Mixer.h"

namespace {

// The engine is built on the first call and kept in a static pointer that is never deleted, so the
// music and effect tests in one process share the same loaded content.
engine::SceneContent& Content() {
    static engine::Engine* e = [] {
        engine::Engine::Settings s;
        s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
        s.logEcho = false;
        return new engine::Engine(s);
    }();
    return engine::SceneContent::Of(*e);
}

struct Piece {
    const char* name;
    bool loops;         // played looping by its scene
    double minSeconds;  // before it repeats (loops) or at most (stingers, as maxSeconds)
};

class MusicContent : public ::testing::TestWithParam<Piece> {};

TEST_P(MusicContent, SitsAtTheSharedLoudnessAndLoopsWithoutASeam) {
    const Piece p = GetParam();
    // A machine with no SoundFont skips the music checks instead of failing them; the effects test
    // below has no such condition.
    if (engine::sdl::Mixer::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont";
    auto clip = Content().Sound(p.name);
    ASSERT_TRUE(clip && clip->music) << p.name << " is not a piece of music";
    if (p.loops)
        EXPECT_GE(clip->length, p.minSeconds);
    else
        EXPECT_LE(clip->length, p.minSeconds);
    // Once through, and on across the loop point for a second.
    const double seconds = p.loops ? clip->length + 1.0 : -1;
    const engine::sdl::RenderedSound sound = engine::sdl::RenderClip(*clip, seconds);
    ASSERT_EQ(sound.error, "");
    const auto loopFrame = static_cast<std::size_t>(clip->length * sound.sampleRate);
    engine::sdl::RenderedSound once = sound;
    // Samples are interleaved in pairs, two per frame, so a 90 s piece at 48000 Hz keeps 4,320,000
    // frames, or 8,640,000 samples. Cutting the extra second matters: with it, the jump at the
    // loop point would count towards l.maxStep and the seam check below could not fail.
    if (p.loops) once.samples.resize(loopFrame * 2);
    const engine::sdl::Loudness l = engine::sdl::Measure(once);
    EXPECT_NEAR(l.integratedLufs, -18.0, 2.0) << p.name;
    EXPECT_LT(l.truePeakDbfs, -1.0) << p.name;
    EXPECT_LT(l.dcOffset, 0.001) << p.name;
    if (p.loops) {
        // A fiftieth of a second on each side of the loop point: 882 frames at 44100 Hz, a 40 ms
        // window in all.
        const std::size_t around = sound.sampleRate / 50;
        const double seam = engine::sdl::MaxStep(sound, loopFrame - around, loopFrame + around);
        EXPECT_LE(seam, l.maxStep) << p.name << ": the loop point steps further than the piece ever does";
    }
}

// The last argument names each case after its piece, and gtest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Shipped, MusicContent,
                         ::testing::Values(Piece{"mainpage_music", true, 90}, Piece{"level_music", true, 60},
                                           Piece{"intro_title", false, 6}, Piece{"level_won", false, 6},
                                           Piece{"level_lost", false, 6}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SoundContent, EveryEffectIsShortDistinctAndNeverClips) {
    std::set<std::string> descriptions;
    int effects = 0;
    for (const std::string& name : Content().SoundNames()) {
        auto clip = Content().Sound(name);
        ASSERT_TRUE(clip);
        if (clip->music) continue;
        ++effects;
        // Compares the synthesis descriptions as text, not the rendered audio: insert reports
        // false when an earlier effect had the same dump.
        EXPECT_TRUE(descriptions.insert(clip->synthesis.dump()).second)
            << name << " sounds like another effect";
        EXPECT_LE(clip->length, 1.5f) << name;
        const engine::sdl::RenderedSound sound = engine::sdl::RenderClip(*clip);
        const engine::sdl::Loudness l = engine::sdl::Measure(sound);
        EXPECT_LT(l.truePeakDbfs, -1.0) << name;
        EXPECT_GT(l.truePeakDbfs, -20.0) << name << " is too quiet to be heard over the music";
        EXPECT_LT(l.dcOffset, 0.001) << name;
        // Playback stops after the last sample, so a value far from zero there would be heard as a
        // jump to silence.
        EXPECT_LT(std::abs(sound.samples.back()), 0.01f) << name << " ends with a click";
    }
    // Keeps the test from passing on an empty or mostly missing list of sounds, where the loop
    // would check little or nothing.
    EXPECT_GT(effects, 20);
}

}  // namespace
