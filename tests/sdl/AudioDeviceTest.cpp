/*
 * Plays AudioSources through a device opened on SDL's dummy driver, so no sound hardware is
 * needed. Play, PlayOneShot and Stop are calls on the sources; the device takes them up in Pump,
 * so every count is read after a Pump. Sampled effects and music scores are counted apart. A
 * device that will not open, or music that is not ready, skips the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/AudioSource.h"
#include "engine/sdl/AudioDevice.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

TEST(AudioDevice, PlaysStopsAndLoopsWhatTheSourcesAsk) {
    // Must come before Open, since SDL picks its driver when audio is initialised; the 1 replaces
    // a value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl::AudioDevice device;
    if (!device.Open()) GTEST_SKIP() << device.Error();
    auto clip = AudioClip::Make("tick", 0.3f, {{"freq", 880}, {"length", 0.3}});
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        music = &s.Create("Music").AddComponent<AudioSource>();
        music->clip = clip;
        music->loop = true;
        effects = &s.Create("Effects").AddComponent<AudioSource>();
    });
    music->Play();
    effects->PlayOneShot(clip, 1.0f);
    effects->PlayOneShot(clip, 0.5f);
    device.Pump(*e);
    int playing = device.EffectsSounding();
    EXPECT_EQ(playing, 3);  // the loop and two overlapping one-shots
    // Stops the looping source alone: the one-shots belong to the other source and go on sounding.
    music->Stop();
    device.Pump(*e);
    EXPECT_EQ(device.EffectsSounding(), 2);
    device.Pump(*e);  // nothing new: nothing changes
    EXPECT_EQ(device.EffectsSounding(), 2);
}

}  // namespace

#include <SDL.h>

#include "engine/MidiFile.h"
#include "tests/support/MidiBytes.h"

namespace {

TEST(AudioDevice, MusicStreamsFromItsScoreAndFadesOutWhenStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl::AudioDevice device;
    if (!device.Open()) GTEST_SKIP() << device.Error();
    if (!device.WaitForMusic()) GTEST_SKIP() << "no SoundFont";
    testing_support::MidiTrack t;
    // One note held from tick 0 for 9600 ticks, so there is sound left to fade when Stop comes.
    t.Event(0, {0x90, 60, 100});
    t.Event(9600, {0x80, 60, 0});
    t.End(0);
    auto piece = std::make_shared<AudioClip>();
    piece->name = "piece";
    piece->music = std::make_shared<MidiFile>(MidiFile::Parse(testing_support::MidiFileBytes({t})));
    piece->length = static_cast<float>(piece->music->length);
    AudioSource* music = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        music = &s.Create("Music").AddComponent<AudioSource>();
        // Leaves the start to the explicit Play below.
        music->playOnAwake = false;
        music->clip = piece;
        music->loop = true;
    });
    music->Play();
    device.Pump(*e);
    EXPECT_EQ(device.MusicSounding(), 1);
    EXPECT_EQ(device.EffectsSounding(), 0);  // a score is no effect
    music->Stop();
    device.Pump(*e);
    EXPECT_EQ(device.MusicSounding(), 1);  // fading out, not cut
    // The fade is 0.8 s of sound; the dummy device plays it in about real time.
    for (int i = 0; i < 60 && device.MusicSounding() > 0; ++i) {
        // Sixty waits of 50 ms allow 3 s, well beyond the fade; the loop ends as soon as the count
        // reaches 0.
        SDL_Delay(50);
        device.Pump(*e);
    }
    EXPECT_EQ(device.MusicSounding(), 0);
}

}  // namespace
