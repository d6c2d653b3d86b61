/*
 * Pins down how an animator moves between states, keeps its time and samples its tracks, and how a
 * controller is read from JSON. The door in kDoor is the shared example; the fixture puts it on
 * one object and steps the engine in equal frames. A typical test plays a state or sets a
 * parameter, runs some frames, then checks the state's name and time. Calls made between frames
 * set the state at once, and its time starts to count with the next frame. Separate tests sample
 * poses at given times and read a controller full of mistakes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// A door: it idles, opens on a trigger and settles back, closes, and hides while not visible.
const char* kDoor = R"({
  "name": "Door",
  "defaultState": "Idle",
  "parameters": [ {"name": "Open", "type": "trigger"},
                  {"name": "Visible", "type": "bool", "default": true} ],
  "states": [
    {"name": "Hidden", "length": 0.25},
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Open", "length": 0.5, "next": "Idle",
     "offset": [ {"time": 0.5, "value": [0, 100]}, {"time": 0, "value": [0, 0, 0]} ],
     "alpha": [ {"time": 0.1, "value": 0}, {"time": 0.3, "value": 1} ],
     "scale": [ {"time": 0, "value": 2} ],
     "sprite": [ {"time": 0.2, "value": "door_half"}, {"time": 0.4, "value": "door_open"} ]},
    {"name": "Close", "length": 0.3125, "next": "Idle"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Open", "conditions": [ {"parameter": "Open"} ]},
    {"from": "*", "to": "Hidden", "conditions": [ {"parameter": "Visible", "value": false} ]}
  ]
})";

// Mistakes in the JSON are collected, not thrown, so a slip in kDoor is reported here and not as a
// puzzling failure later on. The message is streamed only when the check fails, so front() is not
// called on an empty vector.
std::shared_ptr<const AnimatorController> Door() {
    std::vector<std::string> problems;
    auto c = std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(kDoor), &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    return c;
}

// Frames of 1/8 s keep the sums exact.
constexpr double kDt = 0.125;

class AnimatorTest : public ::testing::Test {
protected:
    // The callback has run by the time MakeEngine returns, so door is set for the test's body. It
    // is a bare pointer to a component in e's scene and must not be used once e is gone.
    void SetUp() override {
        e = MakeEngine([this](Scene& s) {
            door = &s.Create("Door").AddComponent<Animator>(Door());
        });
    }
    void Frames(int n) { e->RunFrames(n, kDt); }

    std::unique_ptr<Engine> e;
    Animator* door = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlayRestartsEvenTheCurrentState) {
    EXPECT_EQ(door->currentStateName(), "Idle");
    door->Play("Close");
    // Two frames make 0.25 s, still inside Close's 0.3125 s. The second Play puts the clock back
    // to 0 at once, and one more frame gives 0.125 / 0.3125 = 0.4 of the state.
    Frames(2);
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.25);
    door->Play("Close");
    EXPECT_EQ(door->currentStateName(), "Close");
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.0);
    Frames(1);
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.125);
    EXPECT_FLOAT_EQ(door->normalizedTime(), 0.4f);
    EXPECT_FLOAT_EQ(door->currentStateLength(), 0.3125f);
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreLoggedAndChangeNothing) {
    door->Play("Close");
    Frames(1);
    door->Play("Slam");
    door->SetBool("Locked", true);
    door->SetTrigger("Knock");
    EXPECT_FALSE(door->GetBool("Locked"));
    EXPECT_FALSE(door->HasState("Slam"));
    EXPECT_TRUE(door->HasState("Open"));
    EXPECT_EQ(door->currentStateName(), "Close");
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.125);
    EXPECT_EQ(e->log.Count("Slam"), 1);
    // Logged twice, by SetBool and by GetBool. Slam is logged by Play alone, as HasState asks
    // without logging.
    EXPECT_EQ(e->log.Count("Locked"), 2);
    EXPECT_EQ(e->log.Count("Knock"), 1);
}

TEST_F(AnimatorTest, AStateLookedUpOncePlaysByItsIndexFromItsStart) {
    // Each state entered halfway through another: by its index it starts over as by its name.
    for (const char* state : {"Hidden", "Idle", "Open", "Close"}) {
        SCOPED_TRACE(state);
        const int index = door->StateIndex(state);
        ASSERT_GE(index, 0);
        // An index is the state's position in this controller's list, so it means nothing for a
        // controller with another order.
        EXPECT_EQ(door->controller()->states[static_cast<std::size_t>(index)].name, state);
        door->Play("Close");
        Frames(1);
        door->PlayState(index);
        EXPECT_EQ(door->currentStateName(), state);
        EXPECT_DOUBLE_EQ(door->stateTime(), 0.0);
        Frames(1);
        EXPECT_DOUBLE_EQ(door->stateTime(), 0.125);
    }
    EXPECT_EQ(e->log.Count("no state"), 0);
}

TEST(AnimatorController, TheDefaultStateIsFoundByItsNameAfterTheControllerIsChanged) {
    // A read controller remembers where its default state was; one changed since (states
    // moved, the default renamed) must still start an animator in the state so named.
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*change)(AnimatorController&);
        const char* starts;
    };
    // Idle is at index 1 in kDoor. After reversing, index 1 holds Open and Idle is at 2, so
    // trusting the remembered position would start the wrong state. With no default, or one that
    // names no state, the first in the list is used, which is Hidden.
    const Case cases[] = {
        {"as read", [](AnimatorController&) {}, "Idle"},
        {"states reversed", [](AnimatorController& c) { std::reverse(c.states.begin(), c.states.end()); }, "Idle"},
        {"default renamed", [](AnimatorController& c) { c.defaultState = "Close"; }, "Close"},
        {"no default", [](AnimatorController& c) { c.defaultState.clear(); }, "Hidden"},
        {"unknown default", [](AnimatorController& c) { c.defaultState = "Slam"; }, "Hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Door() hands out a const controller, so each change is made on a copy of its own.
        auto controller = std::make_shared<AnimatorController>(*Door());
        c.change(*controller);
        Animator a(controller);
        EXPECT_EQ(a.currentStateName(), c.starts);
    }
}

TEST_F(AnimatorTest, AnIndexOutsideTheControllerIsLoggedAndChangesNothing) {
    // -1 stands for a name that was not found, the empty name included.
    EXPECT_EQ(door->StateIndex("Slam"), -1);
    EXPECT_EQ(door->StateIndex(""), -1);
    door->Play("Close");
    Frames(1);
    const int count = static_cast<int>(door->controller()->states.size());
    // The door has four states, so this tries -1, 4 and 11: below the range, just past its end and
    // well past it. Each is logged once, and Close keeps its 0.125 s.
    for (int index : {-1, count, count + 7}) {
        door->PlayState(index);
        EXPECT_EQ(door->currentStateName(), "Close") << index;
        EXPECT_DOUBLE_EQ(door->stateTime(), 0.125) << index;
    }
    EXPECT_EQ(e->log.Count("no state"), 3);
    // Without a controller there is no state to find or play.
    Animator bare;
    EXPECT_EQ(bare.StateIndex("Idle"), -1);
    EXPECT_FALSE(bare.HasState("Idle"));
}

TEST_F(AnimatorTest, WhatHappensAtTheEndOfAState) {
    // Close lasts 0.3125 s, so three frames, 0.375 s, leave 0.0625 s to spend in Idle, and five
    // frames leave 0.3125 s. Open's four frames are exactly its 0.5 s, which already counts as
    // over. Hidden's clock runs on past its 0.25 s, so eight frames give 1.0 / 0.25 = 4.
    struct Case {
        const char* play;
        int frames;
        const char* state;
        double time;
        float normalized;
    } cases[] = {
        {"Close", 2, "Close", 0.25, 0.8f},      // not yet over
        {"Close", 3, "Idle", 0.0625, 0.0625f},  // flows on, carrying the time left over
        {"Close", 5, "Idle", 0.3125, 0.3125f},
        {"Open", 4, "Idle", 0.0, 0.0f},         // exactly at its end
        {"Hidden", 8, "Hidden", 1.0, 4.0f},     // no next: holds its end
        {"Idle", 20, "Idle", 2.5, 2.5f},        // loops, counting the loops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.play) + " for " + std::to_string(c.frames) + " frames");
        door->Play(c.play);
        Frames(c.frames);
        EXPECT_EQ(door->currentStateName(), c.state);
        EXPECT_DOUBLE_EQ(door->stateTime(), c.time);
        EXPECT_FLOAT_EQ(door->normalizedTime(), c.normalized);
    }
}

TEST_F(AnimatorTest, ATriggerFiresItsTransitionOnceAndIsConsumed) {
    door->SetTrigger("Open");
    // GetBool reads triggers as well and answers true while one is waiting.
    EXPECT_TRUE(door->GetBool("Open"));
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Open");
    EXPECT_FALSE(door->GetBool("Open"));
    Frames(4);  // Open ends and settles back into Idle, where the spent trigger stays spent
    EXPECT_EQ(door->currentStateName(), "Idle");
    // Idle would take a trigger that was still set in any of these frames, so staying here shows
    // that it was cleared.
    Frames(8);
    EXPECT_EQ(door->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ATriggerWaitsForAStateThatUsesItUnlessReset) {
    door->Play("Close");
    door->SetTrigger("Open");
    // After 0.25 s Close is still playing and has no transition that uses the trigger, so it stays
    // set. The third frame ends Close and only enters Idle; the transition is taken in the fourth.
    Frames(2);
    EXPECT_EQ(door->currentStateName(), "Close");
    EXPECT_TRUE(door->GetBool("Open"));
    Frames(1);  // Close ends into Idle
    EXPECT_EQ(door->currentStateName(), "Idle");
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Open");

    // Set and reset with no frame in between, so the transition never gets to see the trigger.
    door->Play("Idle");
    door->SetTrigger("Open");
    door->ResetTrigger("Open");
    Frames(3);
    EXPECT_EQ(door->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ABoolTakesTheAnyStateTransitionWithoutRestartingItEveryFrame) {
    door->Play("Open");
    Frames(1);
    door->SetBool("Visible", false);
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Hidden");
    Frames(3);
    EXPECT_EQ(door->currentStateName(), "Hidden");
    // The frame that took the transition already counts 0.125 s in Hidden, and three more make 0.5
    // s. If the any-state transition also fired from Hidden itself, each frame would start the
    // state over and the time would not build up.
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.5);

    door->Play("Idle");
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Hidden");  // the bool still holds
    // The bool has to change back before Idle can last; otherwise the next frame would lead to
    // Hidden again.
    door->SetBool("Visible", true);
    door->Play("Idle");
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsEverythingButAHiddenObjectRewinds) {
    door->Play("Close");
    door->SetBool("Visible", false);
    door->SetEnabled(false);
    // The condition for Hidden holds and Close is playing, yet six frames change neither state nor
    // time. The change is only put off: the first frame after enabling takes the transition.
    Frames(6);
    EXPECT_EQ(door->currentStateName(), "Close");
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.0);
    door->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(door->currentStateName(), "Hidden");

    // No frame runs in between. Switching the object off and on is enough to bring back the
    // default state, a time of 0 and the parameters' defaults, so Visible is true again.
    door->gameObject().SetActive(false);
    door->gameObject().SetActive(true);
    EXPECT_EQ(door->currentStateName(), "Idle");
    EXPECT_TRUE(door->GetBool("Visible"));
    EXPECT_DOUBLE_EQ(door->stateTime(), 0.0);
}

TEST_F(AnimatorTest, FollowsGameTimeUnlessToldToUseRealTime) {
    // Eight frames are one second. A time scale of 0.5 makes that 0.5 s and a scale of 0 stops it,
    // unless unscaledTime is set, when the full second counts. The animator's own speed multiplies
    // the result, so 2 gives 2 s.
    struct Case {
        bool unscaled;
        float timeScale;
        float animatorSpeed;
        double time;
    } cases[] = {
        {false, 0.5f, 1, 0.5},
        {false, 0.0f, 1, 0.0},
        {true, 0.0f, 1, 1.0},
        {false, 1.0f, 2, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unscaled " << c.unscaled << ", time scale " << c.timeScale);
        // All three settings are written for each row, so none is left over from the row before,
        // and Play puts the clock back to 0.
        door->unscaledTime = c.unscaled;
        door->speed = c.animatorSpeed;
        e->time.timeScale = c.timeScale;
        door->Play("Idle");
        Frames(8);
        EXPECT_DOUBLE_EQ(door->stateTime(), c.time);
    }
}

// Play from another component's Update counts from the next frame, wherever that component
// sits in the update order.
struct PlaysOnFrame : Component {
    Ref<Animator> target;
    // The second of the three frames the test runs, which leaves one whole frame after the call.
    std::int64_t frame = 2;
    void Update() override {
        if (engine().time.frameCount == frame) target->Play("Close");
    }
};

TEST(Animator, TimeOfAPlayDoesNotDependOnWhoseUpdateRunsFirst) {
    for (bool callerFirst : {true, false}) {
        SCOPED_TRACE(callerFirst ? "caller updates first" : "animator updates first");
        Animator* anim = nullptr;
        auto e = MakeEngine([&](Scene& s) {
            // Components update in the order they were added.
            PlaysOnFrame* caller = callerFirst ? &s.Create("Caller").AddComponent<PlaysOnFrame>() : nullptr;
            anim = &s.Create("Door").AddComponent<Animator>(Door());
            if (!caller) caller = &s.Create("Caller").AddComponent<PlaysOnFrame>();
            // Linked only here, when both exist, because in one of the two orders the caller is
            // made before the animator.
            caller->target = anim;
        });
        e->RunFrames(3, kDt);
        EXPECT_EQ(anim->currentStateName(), "Close");
        // One frame in both orders. If the frame of the call counted as well, the order with the
        // caller first would give 0.25 s.
        EXPECT_DOUBLE_EQ(anim->stateTime(), 0.125);
    }
}

TEST(AnimationState, SamplesKeyframedTracksBetweenKeys) {
    auto door = Door();
    // A reference into the controller, so door must be kept until the last sample is taken.
    const AnimationState& open = *door->FindState("Open");
    // The offset goes from y 0 to 100 in 0.5 s, so 0.2 s gives 40 and 0.35 s gives 70. Alpha goes
    // from 0 at 0.1 s to 1 at 0.3 s, so 0.2 s is halfway, 0.5. Sprites are not blended: the last
    // key at or before the time counts, and before the first key there is none.
    struct Case {
        double time;
        float offsetY;
        float alpha;
        std::optional<std::string> sprite;
    } cases[] = {
        {0.0, 0, 0, std::nullopt},      // before the first alpha key: its value holds
        {0.2, 40, 0.5f, "door_half"},   // a swap takes effect at its key
        {0.35, 70, 1, "door_half"},     // past the last alpha key
        {0.45, 90, 1, "door_open"},
        {0.9, 100, 1, "door_open"},     // past the state's end: its end holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        AnimationPose p = open.Sample(c.time);
        // An ASSERT and not an EXPECT, since the lines below read these optionals without asking
        // again.
        ASSERT_TRUE(p.offset && p.alpha && p.scale);
        EXPECT_NEAR(p.offset->y, c.offsetY, 1e-4);
        EXPECT_NEAR(p.alpha.value(), c.alpha, 1e-5);
        EXPECT_EQ(p.sprite, c.sprite);
        // A single key holds for the whole state, and a single number scales all three axes.
        EXPECT_EQ(*p.scale, glm::vec3(2));
        EXPECT_FALSE(p.rotation);  // no track: the renderer leaves rotation alone
    }

    AnimationState spin;
    spin.length = 2;
    spin.loop = true;
    // At 5.0 s a loop of 2 s is 1 s into its third round, halfway between 0 and 360 degrees.
    spin.rotation = {{0, 0}, {2, 360}};
    EXPECT_NEAR(spin.Sample(5.0).rotation.value(), 180, 1e-3);  // wraps to 1 s
}

TEST_F(AnimatorTest, SamplesTheCurrentStateAtItsTime) {
    EXPECT_FALSE(door->Sample().offset);  // Idle has no tracks
    door->Play("Open");
    // Two frames reach 0.25 s, half of Open's 0.5 s, so the offset is half of 100. The sprite is
    // past its key at 0.2 s but short of the one at 0.4 s.
    Frames(2);
    AnimationPose p = door->Sample();
    ASSERT_TRUE(p.offset);
    EXPECT_NEAR(p.offset->y, 50, 1e-4);
    EXPECT_EQ(p.sprite, "door_half");
}

TEST(AnimatorController, ReadsWhatIsWellFormedAndReportsTheRest) {
    auto j = nlohmann::json::parse(R"({
      "defaultState": "Nowhere",
      "parameters": [ {"name": "Go", "type": "trigger"}, {"name": "Go", "type": "bool"},
                      {"name": "Odd", "type": "float"} ],
      "states": [
        {"name": "A", "alpha": [ {"time": 0.75, "value": 1}, {"time": "soon", "value": 0},
                                 {"time": 0.25, "value": 0.5} ]},
        {"length": 1},
        {"name": "B", "length": -2, "next": "C", "offset": [ {"time": 0, "value": [1]} ]},
        {"name": "A", "length": 9}
      ],
      "transitions": [ {"from": "A", "to": "B", "conditions": [ {"parameter": "Go"} ]},
                       {"from": "A", "to": "C"},
                       {"to": "A", "conditions": [ {"parameter": "Missing"} ]},
                       {"from": "A", "to": "B", "conditions": {"parameter": "Go"}},
                       {"from": "*", "to": "A"} ]
    })");
    std::vector<std::string> problems;
    // Reading goes on after a mistake: the bad item is dropped or replaced by a plain value and
    // noted in problems, so one slip does not cost the rest of the controller.
    AnimatorController c = AnimatorController::FromJson(j, &problems);

    // The first A and B are left; the state without a name and the second A are dropped.
    ASSERT_EQ(c.states.size(), 2u);
    const AnimationState& a = c.states[0];
    EXPECT_FLOAT_EQ(a.length, 0.75f);  // no length: until its last key
    // The key whose time is a word is gone, and the other two are kept.
    ASSERT_EQ(a.alpha.size(), 2u);
    EXPECT_FLOAT_EQ(a.alpha[0].time, 0.25f);  // keys come sorted
    const AnimationState& b = c.states[1];
    // The length of -2 becomes 0. B itself stays, without its unknown next state and its
    // one-number offset.
    EXPECT_FLOAT_EQ(b.length, 0.0f);
    EXPECT_TRUE(b.next.empty());
    EXPECT_TRUE(b.offset.empty());
    EXPECT_TRUE(c.defaultState.empty());
    ASSERT_EQ(c.parameters.size(), 1u);
    // The first Go wins, and the later bool of the same name is dropped.
    EXPECT_EQ(c.parameters[0].type, AnimatorParameter::Type::Trigger);
    // The first and the last are left. An unknown target, an undeclared parameter or conditions
    // that are not a list cost the whole transition, which is not kept with fewer conditions.
    ASSERT_EQ(c.transitions.size(), 2u);
    EXPECT_EQ(c.transitions[0].to, "B");
    // The star is stored as an empty from, meaning any state.
    EXPECT_TRUE(c.transitions[1].from.empty());
    // Duplicate and odd parameters, a bad key, a nameless state, a bad length, a bad offset,
    // a duplicate state, an unknown next, an unknown default, three bad transitions.
    EXPECT_EQ(problems.size(), 12u);

    // A root that is not an object, or states that are not a list, count as one problem and give a
    // controller without states. The list is cleared first so that the count belongs to this input
    // alone.
    for (const char* bad : {"[]", R"({"states": {"name": "A"}})"}) {
        problems.clear();
        EXPECT_TRUE(AnimatorController::FromJson(nlohmann::json::parse(bad), &problems).states.empty());
        EXPECT_EQ(problems.size(), 1u) << bad;
    }
}

}  // namespace
