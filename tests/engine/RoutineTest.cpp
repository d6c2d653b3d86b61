/*
 * Runs an engine frame by frame with chosen frame lengths and compares what coroutines noted with
 * what the timing rules say. The small routines at the top wait in different ways and write
 * through a Recorder, which adds the frame count, so one list of strings shows both order and
 * timing. The fixture builds a fresh engine holding one Recorder and points it at the fixture's
 * log. A test then starts routines, which run at once up to their first wait, advances frames, and
 * checks the log, the handles and the engine's count of routines. Later parts check NextWake from
 * a table of cases, and the clean-up of routine frames through a guard object that notes its own
 * destruction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// Records what its routines do, with the frame each step ran in.
struct Recorder : Component {
    // Null until a test or SetUp sets it. A routine runs its first step inside StartRoutine, so
    // the pointer has to be set before a routine that notes something is started.
    std::vector<std::string>* out = nullptr;
    // The frame count is 0 until the first Frame call, so a step run straight from StartRoutine in
    // a new engine ends in "@0".
    void Note(const std::string& what) { out->push_back(what + "@" + std::to_string(engine().time.frameCount)); }
};

// The waits are taken by value because a coroutine copies its parameters into its own frame. A
// reference would dangle after the first wait, once the caller's temporary list is gone.
Routine GameWaits(Recorder* r, std::vector<double> waits) {
    r->Note("start");
    for (double w : waits) {
        co_await WaitForSeconds(w);
        // to_string prints six decimals, so the first three characters keep one of them: 1.5 gives
        // "1.500000" and then "1.5". This fits waits below 10 with one decimal.
        r->Note("after " + std::to_string(w).substr(0, 3));
    }
}

Routine RealWait(Recorder* r, double seconds) {
    co_await WaitForSecondsRealtime(seconds);
    r->Note("real");
}

Routine Ticker(Recorder* r, std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        // Notes first and waits afterwards, so the first note falls in the starting frame. With 3
        // steps the notes come in frames 0, 1 and 2, and the routine ends in frame 3, after its
        // last wait.
        r->Note(name + std::to_string(i));
        co_await NextFrame();
    }
}

Routine Child(Recorder* r) {
    r->Note("child start");
    co_await WaitForSeconds(0.25);
    r->Note("child end");
}

Routine Parent(Recorder* r) {
    r->Note("parent start");
    // The child is awaited without a StartRoutine call of its own. It runs at once up to its first
    // wait, and this routine stays suspended until the child ends.
    co_await Child(r);
    r->Note("parent resumed");
}

Routine WaitOn(Recorder* r, RoutineHandle h) {
    co_await h;
    r->Note("waiter resumed");
}

Routine Forever(Recorder* r) {
    for (;;) {
        co_await WaitForSeconds(0.1);
        r->Note("tick");
    }
}

Routine Thrower(Recorder* r) {
    r->Note("before");
    co_await NextFrame();
    // Thrown after a wait, so the exception rises while the engine is running a frame and not
    // inside the StartRoutine call of the test.
    throw std::runtime_error("broken routine");
}

Routine UntilFlag(Recorder* r, bool* flag) {
    // The lambda copies the pointer, not the value, so the test can change its flag between
    // frames. The bool has to outlive the routine.
    co_await WaitUntil([flag] { return *flag; });
    r->Note("flag");
}

Routine EndOfFrameStep(Recorder* r) {
    co_await WaitForEndOfFrame();
    r->Note("eof");
}

Routine LateEndOfFrame(Recorder* r, std::string name) {
    co_await NextFrame();
    co_await WaitForEndOfFrame();
    r->Note(name);
}

Routine EndOfFrames(Recorder* r, std::string name, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitForEndOfFrame();
        r->Note(name + std::to_string(i));
    }
}

// Takes the address of a handle because the handle exists only once StartRoutine has returned. The
// routine reads it after its first wait, by which time the caller has stored it.
Routine StopsItself(Recorder* r, RoutineHandle* self) {
    r->Note("a");
    co_await NextFrame();
    // Stopping the routine that is running does not cut its current step short: "b" is still
    // noted, and the stop takes hold at the next wait.
    r->StopRoutine(*self);
    r->Note("b");
    co_await NextFrame();
    r->Note("never");
}

Routine AwaitsForever(Recorder* r) {
    co_await Forever(r);
    r->Note("never");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback fills in rec while the scene is being built. The log is attached after
        // that, which is early enough because no routine has been started yet.
        e = MakeEngine([this](Scene& s) { rec = &s.Create("R").AddComponent<Recorder>(); });
        rec->out = &log;
    }
    std::unique_ptr<Engine> e;
    Recorder* rec = nullptr;
    std::vector<std::string> log;
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWait) {
    rec->StartRoutine(GameWaits(rec, {0.1}));
    ASSERT_EQ(log, (std::vector<std::string>{"start@0"}));
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScale) {
    // At a scale of 2, frames of 0.05 s real time are 0.1 s of game time each.
    e->time.timeScale = 2;
    // Each wait counts from the step that asked for it. At 0.1 s of game time a frame, 0.2 is over
    // in frame 2, 0.1 one frame later in frame 3, and 0.3 three frames later in frame 6.
    rec->StartRoutine(GameWaits(rec, {0.2, 0.1, 0.3}));
    e->RunFrames(8, 0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "after 0.2@2", "after 0.1@3", "after 0.3@6"}));
}

TEST_F(RoutineTest, RealTimeWaitsIgnoreTheTimeScale) {
    e->time.timeScale = 0.25f;
    rec->StartRoutine(RealWait(rec, 0.3));
    // After two frames 0.2 s of real time have passed, less than the 0.3 asked, and the third
    // frame completes it. Game time at a scale of 0.25 would have reached just 0.075 s by then.
    e->RunFrames(2, 0.1);
    EXPECT_TRUE(log.empty());
    e->Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"real@3"}));
}

TEST_F(RoutineTest, StopAbandonsAtTheWait) {
    auto h = rec->StartRoutine(Forever(rec));
    e->RunFrames(3, 0.1);
    ASSERT_EQ(log.size(), 3u);
    rec->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    e->RunFrames(5, 0.1);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesForGood) {
    auto h = rec->StartRoutine(Forever(rec));
    e->Frame(0.1);
    ASSERT_EQ(log.size(), 1u);
    // The stop is final: the three frames after the object is active again add no tick, and the
    // handle reports the routine as ended.
    rec->gameObject().SetActive(false);
    e->RunFrames(3, 0.1);
    rec->gameObject().SetActive(true);
    e->RunFrames(3, 0.1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, DeactivatingAParentStopsRoutinesOfChildren) {
    GameObject& parent = e->activeScene()->Create("Parent");
    Recorder& child = e->activeScene()->Create("Child", &parent).AddComponent<Recorder>();
    child.out = &log;
    child.StartRoutine(Forever(&child));
    // No frame runs between the two calls. The routine must therefore be stopped by SetActive
    // itself, since a check made in the next frame would find the parent active again.
    parent.SetActive(false);
    parent.SetActive(true);
    e->RunFrames(3, 0.1);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopThem) {
    rec->StartRoutine(Forever(rec));
    // The enabled flag of a component has no say in its routines, unlike the active flag of its
    // object: both frames still tick.
    rec->SetEnabled(false);
    e->RunFrames(2, 0.1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineTest, AwaitedRoutineResumesItsWaiterInTheFrameItEnds) {
    rec->StartRoutine(Parent(rec));
    // The child's 0.25 s end in the first frame at or past that time, which is frame 3 at 0.3 s.
    // The parent goes on in that same frame.
    e->RunFrames(3, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start@0", "child start@0", "child end@3", "parent resumed@3"}));
}

TEST_F(RoutineTest, StoppingTheAwaitedRoutineLetsTheWaiterGoOn) {
    auto forever = rec->StartRoutine(Forever(rec));
    rec->StartRoutine(WaitOn(rec, forever));
    // Two frames of 0.05 s keep the awaited routine from ticking before it is stopped. The waiter
    // goes on in the frame after the stop, not inside StopRoutine, which would have logged "@1".
    e->Frame(0.05);
    rec->StopRoutine(forever);
    e->Frame(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"waiter resumed@2"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerOfTheAwaitedRoutineLetsTheWaiterGoOn) {
    Recorder& other = e->activeScene()->Create("Other").AddComponent<Recorder>();
    other.out = &log;
    auto forever = other.StartRoutine(Forever(&other));
    rec->StartRoutine(WaitOn(rec, forever));
    e->Destroy(other.gameObject());
    e->Frame(0.01);  // destroyed at the end of this frame
    e->Frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"waiter resumed@2"}));
}

// A handle, and a routine awaiting another, hold on to what they watch past its end; what
// awaits and what is awaited let go of each other when either is stopped (the sanitizer
// build sees anything left over).
TEST_F(RoutineTest, HandlesAndAwaitsOutliveTheRoutinesTheyWatch) {
    RoutineHandle ended = rec->StartRoutine(Ticker(rec, "t", 1));
    // The ticker ends in frame 1, two frames before its handle is awaited. Awaiting an ended
    // routine does not suspend, so the waiter notes "@3" within StartRoutine.
    e->RunFrames(3, 0.1);
    EXPECT_FALSE(ended.IsRunning());
    rec->StartRoutine(WaitOn(rec, ended));  // goes on at once
    EXPECT_EQ(log, (std::vector<std::string>{"t0@0", "waiter resumed@3"}));

    log.clear();
    RoutineHandle self;
    self = rec->StartRoutine(StopsItself(rec, &self));
    e->RunFrames(3, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3", "b@4"}));
    EXPECT_FALSE(self.IsRunning());

    // The outer one stopped while it awaits: the inner one goes on alone, then is stopped.
    log.clear();
    RoutineHandle outer = rec->StartRoutine(AwaitsForever(rec));
    // An awaited routine counts as a routine of its own, so one StartRoutine call gives two here.
    EXPECT_EQ(e->routines().Count(), 2u);
    e->Frame(0.1);
    rec->StopRoutine(outer);
    e->Frame(0.1);
    EXPECT_EQ(e->routines().Count(), 1u);
    // The inner routine was started by an await and not through the component, yet StopAllRoutines
    // on that component ends it.
    rec->StopAllRoutines();
    e->Frame(0.1);
    EXPECT_EQ(e->routines().Count(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@7", "tick@8"}));
}

TEST_F(RoutineTest, RoutinesInterleaveOnlyAtTheirWaitsInStartOrder) {
    rec->StartRoutine(Ticker(rec, "a", 3));
    rec->StartRoutine(Ticker(rec, "b", 3));
    e->RunFrames(3, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a0@0", "b0@0", "a1@1", "b1@1", "a2@2", "b2@2"}));
}

TEST_F(RoutineTest, WaitUntilIsCheckedFromTheNextFrame) {
    bool flag = true;
    // The flag is already true here, yet the routine suspends without looking at it. It is false
    // again for frame 1, so the note comes in frame 2.
    rec->StartRoutine(UntilFlag(rec, &flag));
    EXPECT_TRUE(log.empty());
    flag = false;
    e->Frame(0.1);
    EXPECT_TRUE(log.empty());
    flag = true;
    e->Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"flag@2"}));
}

TEST_F(RoutineTest, EndOfFrameWaitResumesInTheSameFrameAfterTheOthers) {
    rec->StartRoutine(EndOfFrameStep(rec));
    e->Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"eof@1"}));
}

// At the end of a frame the routines waiting for it go on in the order they were started,
// not the order they asked in; one that asks again from there goes on at the next frame's end,
// and a stopped one, or one whose object went inactive, not at all.
TEST_F(RoutineTest, EndOfFrameWaitsGoOnInStartOrderOncePerFrame) {
    Recorder& other = e->activeScene()->Create("Other").AddComponent<Recorder>();
    other.out = &log;
    rec->StartRoutine(LateEndOfFrame(rec, "late"));  // asks in frame 1, after the others
    rec->StartRoutine(EndOfFrames(rec, "loop", 3));
    RoutineHandle stopped = rec->StartRoutine(EndOfFrames(rec, "stopped", 1));
    other.StartRoutine(EndOfFrames(&other, "gone", 1));
    rec->StartRoutine(EndOfFrames(rec, "last", 1));
    // Both are taken out after they asked for the end of the frame and before any frame has run,
    // so "stopped" and "gone" must stay absent from the log.
    rec->StopRoutine(stopped);
    other.gameObject().SetActive(false);
    e->RunFrames(2, 0.1);
    // "late" comes first because it was started first, although it asked last. "loop" asks again
    // while frame 1 is ending and is served in frame 2, so one frame's end cannot run it twice.
    EXPECT_EQ(log, (std::vector<std::string>{"late@1", "loop0@1", "last0@1", "loop1@2"}));
    log.clear();
    e->Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"loop2@3"}));
    EXPECT_EQ(e->routines().Count(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyItsRoutineAndIsLogged) {
    // The thrower is started before the ticker, so in frame 1 it fails first. "t1@1" shows that
    // the rest of the frame's routines still ran.
    rec->StartRoutine(Thrower(rec));
    rec->StartRoutine(Ticker(rec, "t", 3));
    e->RunFrames(3, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"before@0", "t0@0", "t1@1", "t2@2"}));
    ASSERT_EQ(e->log.Count("broken routine"), 1);
    EXPECT_EQ(e->log.Recent().back().kind, Log::Kind::Exception);
    EXPECT_EQ(e->routines().Count(), 0u);
}

TEST_F(RoutineTest, AnInactiveObjectCannotStartARoutine) {
    rec->gameObject().SetActive(false);
    auto h = rec->StartRoutine(Forever(rec));
    // The refused start gives an empty handle, which tests as false, and one line in the log;
    // nothing is thrown.
    EXPECT_FALSE(h);
    EXPECT_EQ(e->log.Count("inactive"), 1);
}

TEST_F(RoutineTest, FastForwardJumpsToTheNextWakeUp) {
    rec->StartRoutine(GameWaits(rec, {1.5, 2.0}));
    // Returns the real seconds it advanced, in a single frame however long the jump: the notes
    // carry frames 1 and 2.
    double first = e->FastForward(10.0);
    EXPECT_NEAR(first, 1.5, 1e-9);
    EXPECT_EQ(log.back(), "after 1.5@1");
    e->time.timeScale = 4;
    double second = e->FastForward(10.0);
    EXPECT_NEAR(second, 0.5, 1e-9);  // 2 s of game time at a scale of 4
    EXPECT_EQ(log.back(), "after 2.0@2");
}

TEST_F(RoutineTest, FastForwardDoesNotStopAtBackgroundRoutinesWhichStillRunOnTime) {
    rec->StartBackgroundRoutine(GameWaits(rec, {1.0}));
    rec->StartBackgroundRoutine(Ticker(rec, "bg", 3));
    rec->StartRoutine(GameWaits(rec, {4.0}));
    // The jump covers 4 s in one frame. The background wait of 1 s does not shorten it but is over
    // by then, so it is noted in that same frame, ahead of the game's own routine because it was
    // started earlier.
    EXPECT_NEAR(e->FastForward(10.0), 4.0, 1e-9) << "only the game's own wake-up counts";
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "bg0@0", "start@0", "after 1.0@1", "bg1@1", "after 4.0@1"}));
    EXPECT_NEAR(e->FastForward(10.0), 10.0, 1e-9) << "nothing of the game waits: the longest frame asked";
    EXPECT_EQ(log.back(), "bg2@2");
}

}  // namespace

namespace {

// What each routine of a case waits for; the earliest wake-up of them all is asked.
struct WaitPlan {
    enum Kind { Game, Real, Frame, Nested, BackgroundGame } kind;
    double seconds;
};

Routine Waits(WaitPlan plan) {
    switch (plan.kind) {
        // Both kinds wait alike. What sets a background routine apart is the call that starts it,
        // so the test chooses between the two start calls.
        case WaitPlan::Game:
        case WaitPlan::BackgroundGame: co_await WaitForSeconds(plan.seconds); break;
        case WaitPlan::Real: co_await WaitForSecondsRealtime(plan.seconds); break;
        case WaitPlan::Frame: co_await NextFrame(); break;
        // The outer routine waits for no clock, just for the inner one, so the wake-up has to be
        // found through the routine it awaits.
        case WaitPlan::Nested: co_await Waits({WaitPlan::Game, plan.seconds}); break;
    }
}

}  // namespace

TEST_F(RoutineTest, NextWakeIsTheEarliestWakeUpOfEitherClockInRealSeconds) {
    struct Case {
        const char* name;
        float timeScale;
        std::vector<WaitPlan> waits;
        std::optional<double> expected;
    };
    // Expected values are real seconds from now. At a scale of 2 a game wait of 3 s takes 1.5 s
    // and so comes before the real wait of 2 s; at a scale of 0 a game wait has no wake-up at all.
    const Case cases[] = {
        {"nothing waits", 1, {}, std::nullopt},
        {"game waits out of order", 1, {{WaitPlan::Game, 3}, {WaitPlan::Game, 1.25}, {WaitPlan::Game, 2}}, 1.25},
        {"a real wait comes first", 1, {{WaitPlan::Game, 3}, {WaitPlan::Real, 0.5}, {WaitPlan::Real, 2}}, 0.5},
        {"game time runs twice as fast", 2, {{WaitPlan::Game, 3}, {WaitPlan::Real, 2}, {WaitPlan::Game, 5}}, 1.5},
        {"game time stands still", 0, {{WaitPlan::Game, 1}, {WaitPlan::Real, 2}}, 2.0},
        {"game time stands still, no real wait", 0, {{WaitPlan::Game, 1}}, std::nullopt},
        {"a frame wait after time waits", 1, {{WaitPlan::Game, 1}, {WaitPlan::Real, 1}, {WaitPlan::Frame, 0}}, 0.0},
        {"a routine waiting on another", 1, {{WaitPlan::Nested, 0.75}, {WaitPlan::Game, 1}}, 0.75},
        {"background upkeep is left out", 1, {{WaitPlan::BackgroundGame, 0.25}, {WaitPlan::Game, 4}}, 4.0},
        {"only background upkeep", 1, {{WaitPlan::BackgroundGame, 0.25}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* r = nullptr;
        auto engine = MakeEngine([&r](Scene& s) { r = &s.Create("R").AddComponent<Recorder>(); });
        // Each clock stands at 0.1 from here on. An answer given as a point in time would be 1.35
        // where the case expects 1.25.
        engine->Frame(0.1);  // the clocks are past zero
        for (const WaitPlan& w : c.waits) {
            if (w.kind == WaitPlan::BackgroundGame)
                r->StartBackgroundRoutine(Waits(w));
            else
                r->StartRoutine(Waits(w));
        }
        // Set after the routines have begun to wait, so NextWake has to convert with the scale of
        // the moment it is asked.
        engine->time.timeScale = c.timeScale;
        const std::optional<double> wake = engine->routines().NextWake();
        ASSERT_EQ(wake.has_value(), c.expected.has_value());
        if (wake) {
            EXPECT_NEAR(*wake, *c.expected, 1e-9);
        }
    }
}

namespace {

// Notes its name when the routine frame that holds it goes away.
struct NotesWhenGone {
    Recorder* r;
    std::string name;
    // Runs when a routine ends by itself and equally when it is stopped and its frame destroyed,
    // so tests have to tell the two apart.
    ~NotesWhenGone() { r->out->push_back("gone " + name); }
};

// Runs for `frames` frames (forever at -1), then ends.
Routine Lasting(Recorder* r, std::string name, int frames) {
    // Built before the first wait, so even a routine that ends at once, with 0 frames, leaves its
    // "gone" line.
    NotesWhenGone guard{r, name};
    for (int i = 0; frames < 0 || i < frames; ++i) co_await NextFrame();
}

}  // namespace

// However many routines a component has started, and however many of them have ended, taking
// its object down stops exactly those still running, in the order they were started.
TEST_F(RoutineTest, DeactivatingStopsEveryRunningRoutineInStartOrderHoweverManyItHas) {
    struct Case {
        const char* pattern;  // per routine: 'r' runs on, 'e' ends after a frame, 'n' ends at once
    };
    const Case cases[] = {{"r"}, {"rr"}, {"err"}, {"rer"}, {"nnr"}, {"rrr"}, {"ererer"},
                          {"rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"}, {"eeeeeeeeeeeeeeeeeeeerree"},
                          {"rnrnrnrnrnrnrnrnrnrnrnrnrnrnrnrnrnrnrnrnr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Gives each pattern a new engine and Recorder. The log stays the same object and is
        // emptied at the end of each round.
        SetUp();
        const std::string pattern = c.pattern;
        std::vector<std::string> expected;
        std::vector<RoutineHandle> handles;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const std::string name = std::to_string(i);
            const int frames = pattern[i] == 'r' ? -1 : pattern[i] == 'e' ? 1 : 0;
            handles.push_back(rec->StartRoutine(Lasting(rec, name, frames)));
            // Every other start lets a frame go by, so some routines end between starts.
            if (i % 2 == 1) e->Frame(0.1);
            // Filled in start order, the order in which the stops have to be logged later.
            if (pattern[i] == 'r') expected.push_back("gone " + name);
        }
        // Lets the last 'e' finish: at an even index, as in "e" at position 0, no frame has run
        // since its start.
        e->Frame(0.1);
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [&](const std::string& s) {
                                     // Skips the five characters of "gone " to get the index.
                                     // Lines of routines that were meant to end are dropped, so a
                                     // line left over belongs to an 'r' that went away too early.
                                     const std::string name = s.substr(5);
                                     return pattern[std::stoul(name)] != 'r';
                                 }),
                  log.end());
        ASSERT_TRUE(log.empty()) << log.front();
        for (std::size_t i = 0; i < pattern.size(); ++i)
            EXPECT_EQ(handles[i].IsRunning(), pattern[i] == 'r') << i;
        // The stops happen inside this call: the log is compared right after it, with no frame
        // between.
        rec->gameObject().SetActive(false);
        EXPECT_EQ(log, expected);
        for (const RoutineHandle& h : handles) EXPECT_FALSE(h.IsRunning());
        log.clear();
    }
}

// A component destroyed with routines still running (more than fit in its own list among them)
// stops them; their handles outlive it.
TEST_F(RoutineTest, DestroyingAComponentStopsAllItsRoutines) {
    for (int count : {1, 2, 3, 9, 40}) {
        SCOPED_TRACE(count);
        Recorder& other = e->activeScene()->Create("Other").AddComponent<Recorder>();
        other.out = &log;
        std::vector<RoutineHandle> handles;
        for (int i = 0; i < count; ++i) handles.push_back(other.StartRoutine(Lasting(&other, std::to_string(i), -1)));
        // Takes effect at the end of the next frame. The guards write through the Recorder, so the
        // routines have to be taken down while the component still exists.
        e->Destroy(other.gameObject());
        e->Frame(0.1);
        EXPECT_EQ(log.size(), static_cast<std::size_t>(count));
        for (const RoutineHandle& h : handles) EXPECT_FALSE(h.IsRunning());
        log.clear();
        // A further frame must find nothing left to resume or to destroy a second time.
        e->Frame(0.1);
        EXPECT_TRUE(log.empty());
    }
}
