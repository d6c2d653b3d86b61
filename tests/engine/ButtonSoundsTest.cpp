/*
 * Checks that a click on either button plays one tap through the source given as the player, and
 * that disabling the player or the ButtonSounds component silences it. The buttons are never
 * linked to the sounds in the scene; the test clicks them and counts one-shots in the shared audio
 * log. The steps build on one another, so the expected count carries over.
 */
#include <gtest/gtest.h>

#include "engine/AudioLog.h"
#include "engine/Button.h"
#include "engine/ButtonSounds.h"
#include "engine/Canvas.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

TEST(ButtonSounds, EveryButtonTapsThroughTheAuthoredPlayerWhileItCanPlay) {
    Button* first = nullptr;
    Button* second = nullptr;
    AudioSource* player = nullptr;
    ButtonSounds* sounds = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        auto& canvas = s.Create("Canvas");
        canvas.AddComponent<Canvas>();
        first = &s.Create("A", &canvas).AddComponent<Button>();
        second = &s.Create("B", &canvas).AddComponent<Button>();
        auto& sfx = s.Create("SFX");
        player = &sfx.AddComponent<AudioSource>();
        player->playOnAwake = false;
        sounds = &sfx.AddComponent<ButtonSounds>();
        sounds->tap = AudioClip::Make("ui_tap", 0.05f);
        sounds->player = Ref<AudioSource>(player);
    });
    auto taps = [&] { return e->Shared<AudioLog>().Count(AudioEvent::Kind::OneShot, "ui_tap"); };
    ASSERT_TRUE(first->Click());
    ASSERT_TRUE(second->Click());
    EXPECT_EQ(taps(), 2);
    player->mute = true;  // the effects switch: still recorded, muted
    ASSERT_TRUE(first->Click());
    EXPECT_EQ(taps(), 3);
    EXPECT_TRUE(e->Shared<AudioLog>().events().back().muted);
    player->SetEnabled(false);  // a disabled player is silent, and says nothing
    ASSERT_TRUE(first->Click());
    EXPECT_EQ(taps(), 3);
    // The player has to be enabled again first, or the next silent click could be owed to it and
    // not to the disabled ButtonSounds.
    player->SetEnabled(true);
    sounds->SetEnabled(false);
    ASSERT_TRUE(first->Click());
    EXPECT_EQ(taps(), 3);
    // Covers the click on the disabled player too: the tap must be skipped without leaving a
    // warning in the engine log.
    for (const auto& line : e->log.Recent()) EXPECT_NE(line.kind, Log::Kind::Warning) << line.message;
}

}  // namespace
