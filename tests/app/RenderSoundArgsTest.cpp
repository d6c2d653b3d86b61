/*
 * Feeds argument lists for rendering a sound or a piece of music to app::ParseArgs, and checks
 * either the options it fills in or that it refuses with exit code 2 and a message.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameApp.h"

namespace {

TEST(RenderSoundArgs, NameFileAndSecondsAreReadAndMistakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* sound;
        const char* music;
        // An accepted row with -1 here expects renderSeconds to keep that value because no
        // --seconds was given. In refused rows the names and seconds are fillers, since the loop
        // moves on before comparing them.
        double seconds;
    };
    const Case cases[] = {
        {{"--render-sound", "bomb_blast", "bomb.wav"}, true, "bomb_blast", "", -1},
        {{"--render-music", "level_music", "level.wav", "--seconds", "140"}, true, "", "level_music", 140},
        {{"--render-music", "level_music", "level.wav"}, true, "", "level_music", -1},
        {{"--render-sound", "bomb_blast"}, false, "", "", -1},  // no file
        {{"--render-sound", "bomb_blast", "a.wav", "--seconds", "3"},
         false,
         "",
         "",
         -1},  // seconds are music's
        {{"--render-music", "m", "a.wav", "--seconds", "0"}, false, "", "", -1},
        {{"--render-music", "m", "a.wav", "--seconds", "12x"}, false, "", "", -1},
        {{"--render-sound", "a", "a.wav", "--render-music", "b", "b.wav"}, false, "", "", -1},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(c.args, out, err);
        // This has to be an ASSERT: the lines below dereference r.options, which is empty after a
        // refusal.
        ASSERT_EQ(r.options.has_value(), c.ok) << c.args[0] << " " << err.str();
        if (!c.ok) {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE(err.str(), "");
            continue;
        }
        EXPECT_EQ(r.options->renderSound, c.sound);
        EXPECT_EQ(r.options->renderMusic, c.music);
        EXPECT_EQ(r.options->renderSeconds, c.seconds);
        EXPECT_FALSE(r.options->renderFile.empty());
    }
}

}  // namespace
