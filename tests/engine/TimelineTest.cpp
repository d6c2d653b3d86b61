/*
 * Plays authored cutscene timelines through an engine and checks what they do to the scene, the
 * player's clock and the errors told. A case hands Load its JSON, which is written to
 * timelines/cut.json before the engine is built, and the scene's player starts it on awake. Frames
 * then move the clock, through PlayTo, Frame, RunFrames or FastForward, and markers call the Ear
 * component, whose notes are compared with the expected calls and times. Scene and controller
 * files must be on disk before Load, because building the engine reads them.
 */
#include "engine/TimelinePlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/TimelineData.h"
#include "tests/support/ContentFolderTest.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::TimelinePlayer;
using testing_support::TempDir;

// Hears marker calls and writes down each with the player's time at the call.
class Ear : public engine::Component {
public:
    std::vector<std::string> heard;

    void Say(const std::string& s) { Note("say " + s); }
    void Count(int n) { Note("count " + std::to_string(n)); }
    void Point(engine::GameObject* o) { Note("point " + (o ? o->name : std::string("null"))); }
    void Press(engine::Component* c) {
        // The cast gives null both for a null pointer and for another class, so c itself is asked
        // second to tell "other" from "null".
        Note(std::string("press ") + (dynamic_cast<engine::Animator*>(c) ? "animator" : c ? "other" : "null"));
    }
    // What a dialogue does to the cutscene's timeline.
    void Hold() {
        Note("hold");
        if (player) player->Pause();
    }

    // Filled from the scene file by the field registered in Describe; while it is null, Note
    // writes the time as -1.00 and Hold pauses nothing.
    engine::Ref<TimelinePlayer> player;
    template <class C>
    static void Describe(C& c) {
        // Markers name a call as class and method joined by a dot, as in "TestTimelineEar.Say";
        // the class half is the name given in RegisterOnce.
        c.Call("Say", &Ear::Say);
        c.Call("Count", &Ear::Count);
        c.Call("Point", &Ear::Point);
        c.Call("Press", &Ear::Press);
        c.Call("Hold", &Ear::Hold);
        c.Field("player", &Ear::player);
    }

private:
    void Note(const std::string& what) {
        char at[32];
        std::snprintf(at, sizeof at, " @%.2f", player ? player->time() : -1.0);
        heard.push_back(what + at);
    }
};

void RegisterOnce() {
    // The registry is global and outlives each case, while SetUp runs again for each; the static
    // initialiser makes the registration happen once per process.
    static bool done = [] {
        auto& r = engine::ComponentRegistry::Global();
        engine::RegisterEngineClasses(r);
        r.Add<Ear>("TestTimelineEar");
        return true;
    }();
    (void)done;
}

// The scene every case plays: the player on "World/Driver" with "World" as its root; the
// timeline is the case's timelines/cut.json.
constexpr const char* kScene = R"({"objects": [
    {"name": "World", "children": [
        {"name": "Driver", "components": [
            {"type": "TimelinePlayer", "timeline": "cut", "root": "World", "playOnAwake": true},
            {"type": "TestTimelineEar", "player": "World/Driver"}]},
        {"name": "Lamp"},
        {"name": "Door"},
        {"name": "Man", "components": [{"type": "Animator", "controller": "walker"}]}]},
    {"name": "Solo", "components": [{"type": "TimelinePlayer", "timeline": "solo", "playOnAwake": true}],
     "children": [{"name": "Bulb", "active": false}]}]})";

class TimelineTest : public testing_support::ContentFolderTest {
protected:
    void SetUp() override {
        RegisterOnce();
        Write("animations/walker.json", R"({"defaultState": "Idle", "states": [
            {"name": "Idle", "length": 1, "loop": true}, {"name": "Walk", "length": 1, "loop": true},
            {"name": "Run", "length": 1, "loop": true}]})");
        // Bulb is off in the scene and is turned on at 1 s by a range with no end, so it stays on
        // after the 2 s are over.
        Write("timelines/solo.json", R"({"duration": 2, "activation": [{"object": "Bulb", "ranges": [{"start": 1}]}]})");
        Write("scenes/S.json", kScene);
    }


    // May be called again within a case: it replaces timelines/cut.json and builds anew, so take
    // references to players and objects after it.
    engine::Engine& Load(const std::string& timeline) {
        Write("timelines/cut.json", timeline);
        return Build();
    }
    TimelinePlayer& Player() { return *At("World/Driver").GetComponent<TimelinePlayer>(); }
    std::vector<std::string>& Heard() { return At("World/Driver").GetComponent<Ear>()->heard; }
    // Runs frames of 0.05 s until the timeline reads `t` (or the player stops).
    void PlayTo(double t) {
        // The 1e-6 keeps a sum of 0.05 steps that lands a hair under t from costing one more
        // frame. The limit of 10000 frames, 500 s at this step, ends the loop should the time
        // never get there.
        for (int i = 0; i < 10000 && Player().isPlaying() && Player().time() < t - 1e-6; ++i) e_->Frame(0.05);
    }

};

using Strings = std::vector<std::string>;

TEST_F(TimelineTest, OneLongFrameCallsEveryMarkerItPassesOnceInTimeOrderAtItsOwnMoment) {
    // Authored out of order; two at 1 s keep their authored order.
    Load(R"({"duration": 4, "markers": [
        {"time": 2, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 2},
        {"time": 0, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "start"},
        {"time": 1, "target": "Driver", "method": "TestTimelineEar.Point", "argument": "Lamp"},
        {"time": 1.5, "target": "Driver", "method": "TestTimelineEar.Point", "argument": "/Solo/Bulb"},
        {"time": 1, "target": "Driver", "method": "TestTimelineEar.Press", "argument": {"object": "Man", "component": "Animator"}},
        {"time": 0.5, "target": "Lamp", "method": "GameObject.SetActive", "argument": false},
        {"time": 3.5, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "late"}]})");
    ASSERT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(Player().state(), TimelinePlayer::State::Playing);
    // This carries the clock past the markers at 0, 0.5, 1, 1, 1.5 and 2 s. Each note must show
    // the marker's own time and not 2.5, so the player's clock has to stand at each marker while
    // it is called.
    e_->FastForward(2.5);
    // Object arguments and the GameObject target are found under the root ("World").
    EXPECT_EQ(Heard(), (Strings{"say start @0.00", "point Lamp @1.00", "press animator @1.00", "point Bulb @1.50",
                                "count 2 @2.00"}));
    // The marker at 0.5 s calls the Lamp and not the Ear, so it leaves no note and shows in the
    // object's flag.
    EXPECT_FALSE(At("World/Lamp").activeSelf());
    EXPECT_NEAR(Player().time(), 2.5, 1e-6);
    for (int i = 0; i < 10; ++i) e_->Frame(0.05);
    EXPECT_EQ(Heard().size(), 5u);  // none again
    e_->FastForward(5);
    EXPECT_EQ(Heard().back(), "say late @3.50");
    EXPECT_EQ(Heard().size(), 6u);
}

TEST_F(TimelineTest, APausingMarkerEndsTheFrameThereAndPausedNothingMovesUntilResume) {
    Load(R"({"duration": 4, "markers": [
        {"time": 1, "target": "Driver", "method": "TestTimelineEar.Hold"},
        {"time": 1, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 1},
        {"time": 1.5, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 15},
        {"time": 3, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 3}]})");
    // The step would reach 3.5 s and pass all four markers, but the first one pauses the player,
    // so the rest of the step is dropped.
    e_->FastForward(3.5);
    // The marker at the same moment after the pause waits too; the time holds at the pause.
    EXPECT_EQ(Heard(), (Strings{"hold @1.00"}));
    EXPECT_EQ(Player().state(), TimelinePlayer::State::Paused);
    EXPECT_DOUBLE_EQ(Player().time(), 1.0);
    e_->FastForward(5);
    e_->RunFrames(10, 0.1);
    EXPECT_EQ(Heard().size(), 1u);
    EXPECT_DOUBLE_EQ(Player().time(), 1.0);

    Player().Resume();
    EXPECT_TRUE(Player().isPlaying());
    e_->Frame(0.05);  // counts from the frame after Resume
    // Goes past the waiting marker at 1 s and the one at 1.5 s, but not the one at 3 s. The
    // waiting marker is still noted at 1.00, where the clock was held.
    PlayTo(2.0);
    EXPECT_EQ(Heard(), (Strings{"hold @1.00", "count 1 @1.00", "count 15 @1.50"}));
    // Paused from outside, between markers.
    Player().Pause();
    const double held = Player().time();
    e_->FastForward(5);
    EXPECT_DOUBLE_EQ(Player().time(), held);
    EXPECT_EQ(Heard().size(), 3u);
    Player().Resume();
    e_->FastForward(5);
    EXPECT_EQ(Heard().back(), "count 3 @3.00");
}

TEST_F(TimelineTest, AskedToPlayWhatItAlreadyPlaysItKeepsPlaying) {
    Load(R"({"duration": 3, "markers": [
        {"time": 0, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 0},
        {"time": 1, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 1},
        {"time": 2, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 2}]})");
    TimelinePlayer& p = Player();
    // At about 1.2 s the markers at 0 and 1 s have been called and the one at 2 s is ahead, so a
    // restart would show as repeated notes.
    PlayTo(1.2);
    ASSERT_EQ(Heard().size(), 2u);
    const double before = p.time();
    p.Play();
    // Fetching the timeline by name must count as the one already playing, just as Play without an
    // argument does.
    p.Play(engine::SceneContent::Of(*e_).Timeline("cut"));
    EXPECT_TRUE(p.isPlaying());
    EXPECT_DOUBLE_EQ(p.time(), before);
    e_->Frame(0.05);
    EXPECT_GT(p.time(), before);
    EXPECT_EQ(Heard().size(), 2u);  // nothing called again

    // Paused, a Play of the same timeline leaves it waiting where it was.
    p.Pause();
    p.Play();
    EXPECT_EQ(p.state(), TimelinePlayer::State::Paused);
    p.Resume();
    e_->FastForward(5);
    EXPECT_EQ(p.state(), TimelinePlayer::State::Stopped);
    EXPECT_EQ(Heard(), (Strings{"count 0 @0.00", "count 1 @1.00", "count 2 @2.00"}));

    // Stopped, Play starts over; another timeline replaces the one playing, from its start.
    p.Play();
    EXPECT_DOUBLE_EQ(p.time(), 0.0);
    PlayTo(1.0);
    EXPECT_EQ(Heard().size(), 5u);
    // Written after the engine was built, so Timeline must find the file when asked. It gives no
    // duration, yet its marker at 0.5 s is called.
    Write("timelines/other.json", R"({"markers": [{"time": 0.5, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "other"}]})");
    p.Play(engine::SceneContent::Of(*e_).Timeline("other"));
    EXPECT_DOUBLE_EQ(p.time(), 0.0);
    e_->FastForward(5);
    EXPECT_EQ(Heard().back(), "say other @0.50");
    // One note is added, not two: the cut marker at 2 s, not yet reached at the change, is dropped
    // with its timeline.
    EXPECT_EQ(Heard().size(), 6u);
}

TEST_F(TimelineTest, ActivationTracksShowTheirObjectInsideTheRangesAndOnAJump) {
    Load(R"({"duration": 5, "activation": [
        {"object": "Lamp", "ranges": [{"start": 3}, {"start": 1, "end": 2}]},
        {"object": "Door", "ranges": [{"start": 0, "end": 0.5}]}]})");
    struct Moment {
        double time;
        bool lamp, door;
    };
    // A range holds from its start up to, but not including, its end: Door, with 0 to 0.5, is on
    // at 0.4 and off at 0.5. The times must rise, because PlayTo does not go back, and they are
    // multiples of its 0.05 s step, so it can stop on them.
    const Moment moments[] = {{0.0, false, true}, {0.4, false, true}, {0.5, false, false}, {1.0, true, false},
                              {1.9, true, false}, {2.0, false, false}, {3.0, true, false}, {5.0, true, false}};
    e_->Frame(0.05);  // the first frame meets the state at 0
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.time);
        PlayTo(m.time);
        EXPECT_EQ(At("World/Lamp").activeSelf(), m.lamp);
        EXPECT_EQ(At("World/Door").activeSelf(), m.door);
    }
    // An open range holds past the end.
    EXPECT_EQ(Player().state(), TimelinePlayer::State::Stopped);
    EXPECT_TRUE(At("World/Lamp").activeSelf());

    // A jump sets each object as the moment has it, whichever way it goes.
    for (const Moment& m : {Moment{1.5, true, false}, Moment{0.2, false, true}, Moment{2.5, false, false}, Moment{4, true, false}}) {
        SCOPED_TRACE(m.time);
        // No frame is run after the jump, so SetTime itself must set the objects, even though the
        // player had stopped at its end.
        Player().SetTime(m.time);
        EXPECT_EQ(At("World/Lamp").activeSelf(), m.lamp);
        EXPECT_EQ(At("World/Door").activeSelf(), m.door);
    }

    // Without a root, paths start at the player's own object.
    EXPECT_TRUE(At("Solo/Bulb").activeSelf());
}

TEST_F(TimelineTest, AnimatorKeysPlayTheirStateAsFarOnAsTheFrameWent) {
    Load(R"({"duration": 4, "animators": [{"object": "Man", "keys": [
        {"time": 2.5, "state": "Run"}, {"time": 1, "state": "Walk"}]}]})");
    auto* man = At("World/Man").GetComponent<engine::Animator>();
    e_->FastForward(0.5);
    EXPECT_TRUE(man->IsInState("Idle"));
    e_->FastForward(0.7);  // 1.2 s: Walk began 0.2 s ago, inside this one frame
    EXPECT_TRUE(man->IsInState("Walk"));
    EXPECT_NEAR(man->stateTime(), 0.2, 1e-4);
    PlayTo(2.6);
    EXPECT_TRUE(man->IsInState("Run"));
    // Jumping back from about 2.6 s picks the last key not after 1.75 s, which is Walk at 1 s, and
    // enters that state 0.75 s in.
    Player().SetTime(1.75);
    EXPECT_TRUE(man->IsInState("Walk"));
    EXPECT_NEAR(man->stateTime(), 0.75, 1e-4);
}

TEST_F(TimelineTest, TheEndCallsItsMarkerAndStopsUnlessTheTimelineLoops) {
    Load(R"({"duration": 2, "markers": [{"time": 2, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "end"}]})");
    e_->FastForward(1.9);
    EXPECT_TRUE(Heard().empty());
    // 1.9 + 1 would be 2.9 s, but the clock stops at the duration of 2 s; a marker exactly there
    // is still called.
    e_->FastForward(1);
    EXPECT_EQ(Heard(), (Strings{"say end @2.00"}));
    EXPECT_EQ(Player().state(), TimelinePlayer::State::Stopped);
    EXPECT_DOUBLE_EQ(Player().time(), 2.0);
    e_->FastForward(3);
    EXPECT_EQ(Heard().size(), 1u);

    Write("timelines/ring.json", R"({"duration": 1, "loop": true, "activation": [{"object": "Lamp", "ranges": [{"start": 0.2, "end": 0.4}]}],
        "markers": [{"time": 0.5, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "ring"}]})");
    Player().Play(engine::SceneContent::Of(*e_).Timeline("ring"));
    e_->FastForward(2.6);  // three passes of the marker: 0.5, 1.5, 2.5
    // The notes all read 0.50 because the clock starts from 0 in each pass and does not run on to
    // 1.5 or 2.5.
    EXPECT_EQ(Heard(), (Strings{"say end @2.00", "say ring @0.50", "say ring @0.50", "say ring @0.50"}));
    EXPECT_TRUE(Player().isPlaying());
    EXPECT_NEAR(Player().time(), 0.6, 1e-6);
    EXPECT_FALSE(At("World/Lamp").activeSelf());
    // 13 frames of 0.05 s are 0.65 s: 0.6 + 0.65 = 1.25, which wraps to 0.25 and lies inside the
    // Lamp's range.
    e_->RunFrames(13, 0.05);  // into the next pass's range
    ASSERT_GT(Player().time(), 0.2);
    ASSERT_LT(Player().time(), 0.4);
    EXPECT_TRUE(At("World/Lamp").activeSelf());
}

TEST_F(TimelineTest, GameTimeDrivesItScaledAndHeldByAZeroScale) {
    Load(R"({"duration": 10, "markers": [{"time": 0.5, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 5}]})");
    e_->Frame(0.05);
    // Taken after one frame and used as a difference below, so it does not matter how far that
    // first frame moved the clock.
    const double start = Player().time();
    e_->time.timeScale = 0.5;
    e_->RunFrames(10, 0.1);  // one real second, half a second of game time
    EXPECT_NEAR(Player().time() - start, 0.5, 1e-4);
    EXPECT_EQ(Heard(), (Strings{"count 5 @0.50"}));
    // A zero scale holds the clock without pausing the player, which still reports that it is
    // playing.
    e_->time.timeScale = 0;
    const double held = Player().time();
    e_->RunFrames(20, 0.1);
    EXPECT_DOUBLE_EQ(Player().time(), held);
    EXPECT_TRUE(Player().isPlaying());
}

TEST_F(TimelineTest, APathMissingUnderTheRootIsToldWhenItPlays) {
    // Each entry fails in its own way: Lamp has no child Shade, Door has no Animator, the walker
    // controller has no state Fly, and there is no Ghost. These show up only when the paths are
    // looked up in the scene.
    Load(R"({"activation": [{"object": "Lamp/Shade", "ranges": [{"start": 0}]}],
             "animators": [{"object": "Door", "keys": [{"time": 0, "state": "Walk"}]}, {"object": "Man", "keys": [{"time": 0, "state": "Fly"}]}],
             "markers": [{"time": 0, "target": "Ghost", "method": "TestTimelineEar.Count"}]})");
    EXPECT_TRUE(Errors().empty());  // the file itself is sound
    // Joined into one text, so the search below does not depend on the order of the messages or on
    // what else was logged.
    const std::string told = [&] {
        std::string all;
        for (const auto& l : e_->log.Recent()) all += l.message + "\n";
        return all;
    }();
    for (const char* needle : {"(/activation/0) names \"Lamp/Shade\", but under \"World\" there is no object there",
                               "(/animators/0) names \"Door\", but under \"World\" there is no object with an Animator there",
                               "(/animators/1/keys/0) plays \"Fly\", which the animator of \"Man\" does not have",
                               "(/markers/0) names \"Ghost\", but under \"World\" there is no object with a TestTimelineEar"})
        EXPECT_NE(told.find(needle), std::string::npos) << needle << "\n" << told;
    e_->FastForward(1);  // and playing it harms nothing
    EXPECT_TRUE(Heard().empty());
}

struct BadTimeline {
    const char* what;
    const char* timeline;  // timelines/cut.json
    // JSON pointer to the place blamed. It may name a member that is absent, as
    // "/markers/0/target" does, or the entry around it, as "/animators/0/keys/0" does.
    const char* pointer;
    const char* message;
};

TEST_F(TimelineTest, EachAuthoringErrorOfATimelineNamesItsFileAndPointerAndTheRestIsRead) {
    // Each case also has a sound marker at 0.25 s, which still plays.
    const std::string good = R"({"time": 0.25, "target": "Driver", "method": "TestTimelineEar.Say", "argument": "ok"})";
    // GOOD marks where the sound marker goes; the loop below puts its text in before loading.
    const BadTimeline cases[] = {
        {"unknown operation", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Shout"}, GOOD]})",
         "/markers/0/method", "unknown operation \"TestTimelineEar.Shout\""},
        {"argument of the wrong kind", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Count", "argument": "three"}, GOOD]})",
         "/markers/0/argument", "expected a whole number for TestTimelineEar.Count, got \"three\""},
        {"a fraction for a whole number", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Count", "argument": 1.5}, GOOD]})",
         "/markers/0/argument", "expected a whole number for TestTimelineEar.Count, got 1.5"},
        {"an object argument that is not a path", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Point", "argument": 4}, GOOD]})",
         "/markers/0/argument", "expected the path of an object from the player's root for TestTimelineEar.Point, got 4"},
        {"an unknown component class", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Press", "argument": {"object": "Man", "component": "Animatr"}}, GOOD]})",
         "/markers/0/argument/component", "unknown component \"Animatr\""},
        {"an argument for a call without one", R"({"markers": [{"time": 1, "target": "Driver", "method": "TestTimelineEar.Hold", "argument": 1}, GOOD]})",
         "/markers/0/argument", "TestTimelineEar.Hold takes no argument"},
        {"a marker without a target", R"({"markers": [{"time": 1, "method": "TestTimelineEar.Hold"}, GOOD]})",
         "/markers/0/target", "a marker needs a \"target\""},
        {"a negative time", R"({"markers": [{"time": -1, "target": "Driver", "method": "TestTimelineEar.Hold"}, GOOD]})",
         "/markers/0/time", "expected seconds from the start, got -1"},
        {"an unknown member of a marker", R"({"markers": [GOOD, {"time": 1, "target": "Driver", "method": "TestTimelineEar.Hold", "args": 1}]})",
         "/markers/1/args", "unknown member of a marker"},
        {"a range that ends before it starts", R"({"activation": [{"object": "Lamp", "ranges": [{"start": 2, "end": 1}]}], "markers": [GOOD]})",
         "/activation/0/ranges/0/end", "expected seconds no earlier than the start, got 1"},
        {"an activation track without an object", R"({"activation": [{"ranges": []}], "markers": [GOOD]})",
         "/activation/0/object", "expected the path of an object"},
        {"a key without a state", R"({"animators": [{"object": "Man", "keys": [{"time": 1}]}], "markers": [GOOD]})",
         "/animators/0/keys/0", "a key is {\"time\": seconds, \"state\": name}"},
        {"an unknown member of the file", R"({"tracks": [], "markers": [GOOD]})", "/tracks", "unknown member of a timeline"},
        {"a duration shorter than its times", R"({"duration": 0.1, "markers": [GOOD]})", "/duration",
         "the timeline has times up to 0.25 s, past its duration"},
        {"a loop without a length", R"({"loop": true})", "/loop", "a looping timeline needs a duration above 0"},
    };
    for (const BadTimeline& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.timeline;
        if (auto at = text.find("GOOD"); at != std::string::npos) text.replace(at, 4, good);
        Load(text);
        const auto errors = Errors();
        // Exactly one error: a broken entry must not bring further ones with it. The assertion
        // leaves the whole test, so rows after a failing one are not run.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        const std::string expected = (dir_.path() / "timelines/cut.json").string() + ": " + c.pointer + ": " + c.message;
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
        if (text.find(good) == std::string::npos) continue;
        // Half a second reaches the marker at 0.25 s but none of those at 1 s. In the row with a
        // duration of 0.1 s the marker must be called too, although it lies past the stated
        // duration.
        e_->FastForward(0.5);
        EXPECT_EQ(Heard(), (Strings{"say ok @0.25"}));
    }
}

TEST_F(TimelineTest, TheSceneNamesATimelineThatExistsAndAFileThatDoesNotParseIsRefused) {
    Write("scenes/S.json", R"({"objects": [{"name": "D", "components": [{"type": "TimelinePlayer", "timeline": "nope"}]}]})");
    Load("{}");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("scenes/S.json: /objects/0/components/0/timeline: unknown timeline \"nope\" (timelines/nope.json)"),
              std::string::npos)
        << Errors()[0];
    EXPECT_FALSE(At("D").GetComponent<TimelinePlayer>()->timeline);

    // The path leads to a file that does exist, the scene itself, so the refusal is about leaving
    // the folder, not about a missing file.
    Write("scenes/S.json", R"({"objects": [{"name": "D", "components": [{"type": "TimelinePlayer", "timeline": "../scenes/S"}]}]})");
    Load("{}");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the timeline \"../scenes/S.json\" is not a file of the timelines folder"), std::string::npos)
        << Errors()[0];

    Write("scenes/S.json", R"({"objects": [{"name": "D", "components": [{"type": "TimelinePlayer", "timeline": "cut"}]}]})");
    Load(R"({"markers": [ )");
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors()[0].find("timelines/cut.json: is not well-formed JSON"), std::string::npos) << Errors()[0];

    // The schema offers the timelines there are.
    const auto schema = engine::ContentSchema(engine::ComponentRegistry::Global(), &engine::SceneContent::Of(*e_));
    const auto& field = schema["$defs"]["component.TimelinePlayer"]["properties"]["timeline"];
    EXPECT_EQ(field["anyOf"][0]["enum"], nlohmann::json::array({"cut", "solo"})) << field.dump();
}

}  // namespace
