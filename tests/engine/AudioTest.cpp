/*
 * Steps audio sources through frames of a fixed length and checks what they report and what they
 * leave in the engine's shared audio log. The fixture gives each test a new engine with one silent
 * source; the test plays it, runs frames and reads the state back. Clips advance only as frames
 * run, so the expected values follow from where the calls fall between frames. The later tests
 * build their own engines, or a bare log with no engine, to check isolation, update order and
 * trimming.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;
using Kind = AudioEvent::Kind;

namespace {

// Frames of 1/8 s keep the sums exact.
constexpr double kDt = 0.125;

// At time scale 1 and pitch 1 the song lasts 8 frames of 1/8 s and the pop lasts 4; the frame
// counts below rest on these lengths.
const auto kSong = AudioClip::Make("song", 1.0f, {{"wave", "sine"}, {"hz", 440}});
const auto kPop = AudioClip::Make("pop", 0.5f);

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        e = MakeEngine([this](Scene& s) {
            music = &s.Create("Music").AddComponentWith<AudioSource>([](AudioSource& a) {
                a.clip = kSong;
                // Left on, the source would log a Play of its own, and the exact event lists in
                // the tests would begin with an extra entry.
                a.playOnAwake = false;
            });
        });
    }
    void Frames(int n) { e->RunFrames(n, kDt); }
    AudioLog& log() { return e->Shared<AudioLog>(); }
    std::vector<Kind> Kinds() {
        std::vector<Kind> out;
        for (const auto& ev : log().events()) out.push_back(ev.kind);
        return out;
    }

    std::unique_ptr<Engine> e;
    // Points into the scene that e owns, so it is usable only while e lives.
    AudioSource* music = nullptr;
};

TEST_F(AudioTest, TheClipPlaysForItsLengthInGameTimeAtItsPitch) {
    // A frame moves the clip on by 1/8 s times the time scale times the pitch. At scale 0.5 that
    // is 1/16 s, so the 1 s song still plays after 15 frames and ends on the 16th; at pitch 2 it
    // is 1/4 s, ending on the 4th.
    struct Case {
        float timeScale;
        float pitch;
        int framesPlaying;  // of 1/8 s real time; the next one ends it
    } cases[] = {
        {1.0f, 1.0f, 7},
        {0.5f, 1.0f, 15},
        {1.0f, 2.0f, 3},
        {2.0f, 0.5f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
        e->time.timeScale = c.timeScale;
        music->pitch = c.pitch;
        music->Play();
        Frames(c.framesPlaying);
        EXPECT_TRUE(music->isPlaying());
        Frames(1);
        EXPECT_FALSE(music->isPlaying());
        // A clip that has ended reads 0, not its full length.
        EXPECT_FLOAT_EQ(music->time(), 0.0f);
    }
}

TEST_F(AudioTest, ALoopingClipPlaysOnFromItsStart) {
    music->loop = true;
    music->Play();
    // 20 frames are 2.5 s: two full rounds of the 1 s song and 0.5 s into the third.
    Frames(20);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.5f);
}

TEST_F(AudioTest, PauseHoldsTheClipAndUnPauseGoesOnFromThere) {
    music->Play();
    Frames(4);
    music->Pause();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    // Far more frames than the clip has left, so a pause that let time run on would show in the
    // position.
    Frames(20);
    EXPECT_FLOAT_EQ(music->time(), 0.5f);
    music->UnPause();
    Frames(3);
    EXPECT_TRUE(music->isPlaying());
    Frames(1);
    EXPECT_FALSE(music->isPlaying());
    // The clip ran out by itself, and that adds no event: a Stop is not logged for a natural end.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::UnPause}));
}

TEST_F(AudioTest, OneShotsOverlapAreRecordedAndLeaveTheClipAlone) {
    music->volume = 0.8f;
    music->Play();
    Frames(2);
    music->PlayOneShot(kPop, 0.5f);
    Frames(2);
    music->PlayOneShot(kPop);
    // The pops started after frames 2 and 4 and last 4 frames each, so they overlap here and end
    // on frames 6 and 8. Frame 8 is also where the song ends.
    EXPECT_EQ(music->oneShotsPlaying(), 2);
    EXPECT_FLOAT_EQ(music->time(), 0.5f);
    Frames(2);  // the first is over
    EXPECT_EQ(music->oneShotsPlaying(), 1);
    Frames(2);
    EXPECT_EQ(music->oneShotsPlaying(), 0);
    EXPECT_FALSE(music->isPlaying());  // the clip ended on its own time

    ASSERT_EQ(log().events().size(), 3u);
    // Entry 0 is the song's own Play.
    const AudioEvent& first = log().events()[1];
    const AudioEvent& second = log().events()[2];
    EXPECT_EQ(first.kind, Kind::OneShot);
    EXPECT_EQ(first.source, "Music");
    EXPECT_EQ(first.clip, "pop");
    EXPECT_DOUBLE_EQ(first.time, 0.25);
    // The logged volume is the source's times the one-shot's: 0.8 * 0.5 = 0.4. The second call
    // gives no scale and keeps the full 0.8.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_DOUBLE_EQ(second.time, 0.5);
    EXPECT_FLOAT_EQ(second.volume, 0.8f);
    EXPECT_EQ(log().Count(Kind::OneShot, "pop"), 2);
    EXPECT_LT(first.seq, second.seq);
}

TEST_F(AudioTest, StopEndsTheClipAndTheOneShotsAndIsRecordedOnlyWhenSomethingSounded) {
    music->Play();
    music->PlayOneShot(kPop);
    Frames(1);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->oneShotsPlaying(), 0);
    // Nothing sounds any more, so this call adds no entry; the first Stop covered the clip and the
    // one-shot with a single one.
    music->Stop();
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::OneShot, Kind::Stop}));
}

TEST_F(AudioTest, MutingIsRecordedWithEachPlay) {
    struct Case {
        bool sourceMuted;
        bool listenerMuted;
        bool recorded;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        music->mute = c.sourceMuted;
        e->Shared<AudioListener>().muted = c.listenerMuted;
        music->Play();
        music->PlayOneShot(kPop);
    }
    // Playing again over a clip that still sounds logs no Stop, so four cases leave exactly two
    // entries each.
    ASSERT_EQ(log().events().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Entries come in pairs, Play then OneShot, so i / 2 finds the case: entries 4 and 5
        // belong to case 2, where only the listener is muted.
        EXPECT_EQ(log().events()[i].muted, cases[i / 2].recorded);
    }
    Frames(7);
    EXPECT_TRUE(music->isPlaying());  // a muted clip still keeps its time
}

TEST_F(AudioTest, AnInactiveSourceCannotPlayAndHidingOneStopsIt) {
    music->SetEnabled(false);
    music->Play();
    music->PlayOneShot(kPop);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(log().events().empty());
    // One line for each refused call, in the engine's text log rather than the audio log.
    EXPECT_EQ(e->log.Count("disabled audio source"), 2);

    music->SetEnabled(true);
    music->Play();
    music->gameObject().SetActive(false);
    EXPECT_FALSE(music->isPlaying());
    // Set while the object is inactive, the flag takes effect on the next activation. Enabling the
    // source earlier logged no Play because the flag was still off.
    music->playOnAwake = true;
    music->gameObject().SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play}));
}

TEST(Audio, EachEngineHasItsOwnLogAndListener) {
    // The clip is set after AddComponent has returned and the jingle still plays, so playing on
    // awake must start later than this statement.
    auto one = MakeEngine([](Scene& s) { s.Create("Jingle").AddComponent<AudioSource>().clip = kSong; });
    auto two = MakeEngine();
    // playOnAwake played the jingle in the first engine only.
    EXPECT_EQ(one->Shared<AudioLog>().Count(Kind::Play, "song"), 1);
    EXPECT_TRUE(two->Shared<AudioLog>().events().empty());
    one->Shared<AudioListener>().muted = true;
    EXPECT_FALSE(two->Shared<AudioListener>().muted);
}

// Play from another component's Update counts from the next frame, wherever that component
// sits in the update order.
struct PlaysOnFrame : Component {
    Ref<AudioSource> target;
    void Update() override {
        // Plays on one frame only; a call on each frame would keep adding one-shots.
        if (engine().time.frameCount != 2) return;
        target->Play();
        target->PlayOneShot(kPop);
    }
};

TEST(Audio, APlayLastsAsLongWhoeverUpdatesFirst) {
    for (bool callerFirst : {true, false}) {
        SCOPED_TRACE(callerFirst ? "caller updates first" : "source updates first");
        AudioSource* src = nullptr;
        auto e = MakeEngine([&](Scene& s) {
            // Components update in the order they were added.
            PlaysOnFrame* caller = callerFirst ? &s.Create("Caller").AddComponent<PlaysOnFrame>() : nullptr;
            src = &s.Create("Music").AddComponentWith<AudioSource>([](AudioSource& a) {
                a.clip = kSong;
                a.playOnAwake = false;
            });
            if (!caller) caller = &s.Create("Caller").AddComponent<PlaysOnFrame>();
            caller->target = src;
        });
        e->RunFrames(5, kDt);  // played on frame 2: 3 frames of it since
        // Frames 3, 4 and 5 give the pop 3/8 s. If a source updating after its caller also counted
        // frame 2, the pop would have reached 0.5 s and be gone here.
        EXPECT_EQ(src->oneShotsPlaying(), 1);
        e->Frame(kDt);
        EXPECT_EQ(src->oneShotsPlaying(), 0);
        // These bring the song to 7 of its 8 frames, so the frame after them ends it.
        e->RunFrames(3, kDt);
        EXPECT_TRUE(src->isPlaying());
        e->Frame(kDt);
        EXPECT_FALSE(src->isPlaying());
    }
}

// A full log drops its older half and a bit, so it never outgrows its capacity; numbers keep
// counting over what was dropped, and entries made in place read as those handed in.
TEST(AudioLogTest, AFullLogDropsItsOldestAndKeepsNumbering) {
    struct Case {
        std::size_t capacity;
        std::vector<std::uint64_t> kept;  // after seven entries
    };
    // With capacity 4, the fifth entry finds the log full and drops 1 to 3, leaving 4 to be joined
    // by 5, 6 and 7. With capacity 5, the sixth drops 1 to 3 and leaves 4 and 5.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7}},  // no limit
        {1, {7}},
        {4, {4, 5, 6, 7}},
        {5, {4, 5, 6, 7}},
        {8, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.capacity);
        AudioLog log;
        log.capacity = k.capacity;
        for (int i = 1; i <= 7; ++i) {
            const std::string name = "source " + std::to_string(i) + " with a name past the short-string room";
            if (i % 2 == 0) {
                AudioEvent ev;
                ev.source = name;
                ev.seq = 99;  // the log numbers it
                EXPECT_EQ(log.Add(std::move(ev)).seq, static_cast<std::uint64_t>(i));
            } else {
                // Next returns an entry already numbered and inside the log, to be filled in
                // place. It must be finished before another is added, which may drop it: at
                // capacity 1 each new entry replaces the last.
                AudioEvent& ev = log.Next();
                EXPECT_EQ(ev.seq, static_cast<std::uint64_t>(i));
                ev.source = name;
            }
        }
        std::vector<std::uint64_t> kept;
        for (const AudioEvent& ev : log.events()) {
            kept.push_back(ev.seq);
            // The name has to match the entry's own number, which catches text left over from a
            // dropped entry or mixed up between neighbours.
            EXPECT_EQ(ev.source, "source " + std::to_string(ev.seq) + " with a name past the short-string room");
        }
        EXPECT_EQ(kept, k.kept);
        EXPECT_EQ(log.lastSeq(), 7u);
    }
}

}  // namespace
