#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/AudioSource.h"
#include "engine/sdl/AudioDevice.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

TEST(AudioDevice, PlaysStopsAndLoopsWhatTheSourcesAsk) {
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
    int playing = Mix_Playing(-1);
    EXPECT_EQ(playing, 3);  // the loop and two overlapping one-shots
    music->Stop();
    device.Pump(*e);
    EXPECT_EQ(Mix_Playing(-1), 2);
    device.Pump(*e);  // nothing new: nothing changes
    EXPECT_EQ(Mix_Playing(-1), 2);
}

}  // namespace
