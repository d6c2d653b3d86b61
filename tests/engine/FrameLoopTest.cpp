#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// Writes its letter into the journal on every Update; can rest and wake others.
struct Letter : Component {
    std::string* journal = nullptr;
    char letter = '?';
    Letter* wakeOnUpdate = nullptr;
    void Update() override {
        *journal += letter;
        if (wakeOnUpdate) {
            wakeOnUpdate->Rest(false);
            wakeOnUpdate = nullptr;
        }
    }
    void Rest(bool resting) { SetUpdateWanted(!resting); }
};

TEST(FrameLoop, ARestingComponentComesBackInItsPlace) {
    std::string journal;
    Letter *a = nullptr, *b = nullptr, *c = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        for (auto [letter, into] : {std::pair{'a', &a}, std::pair{'b', &b}, std::pair{'c', &c}}) {
            *into = &s.Create(std::string(1, letter)).AddComponent<Letter>();
            (*into)->journal = &journal;
            (*into)->letter = letter;
        }
    });
    auto frame = [&] {
        journal.clear();
        e->Frame(0.1);
        return journal;
    };
    EXPECT_EQ(frame(), "abc");
    b->Rest(true);
    EXPECT_EQ(frame(), "ac");
    EXPECT_EQ(frame(), "ac");
    b->Rest(false);  // between frames: back for the next one, between a and c
    EXPECT_EQ(frame(), "abc");
    a->Rest(true);
    c->Rest(true);
    EXPECT_EQ(frame(), "b");
    c->Rest(false);
    a->Rest(false);
    EXPECT_EQ(frame(), "abc");

    // Woken by another's Update, it joins from the next frame.
    b->Rest(true);
    EXPECT_EQ(frame(), "ac");
    a->wakeOnUpdate = b;
    EXPECT_EQ(frame(), "ac");
    EXPECT_EQ(frame(), "abc");
}

// Runs `act` from its Update (once), then writes its letter like the others.
struct Actor : Letter {
    std::function<void()> act;
    void Update() override {
        if (auto f = std::exchange(act, nullptr)) f();
        Letter::Update();
    }
};

// A component that is switched off (disabled, or its object deactivated) and back on from
// inside an update pass is updated in that pass exactly when its place in creation order
// is still ahead of the pass; one switched off ahead of the pass is not updated in it.
TEST(FrameLoop, ComponentsSwitchedDuringAnUpdatePassKeepTheirPlaceInIt) {
    enum class How { Disable, Deactivate, DeactivateParent };
    struct Case {
        const char* name;
        How how;
        char actor, target;     // the actor switches the target back on in its Update
        const char* thatFrame;  // the journal of the frame it happens in
    };
    const Case cases[] = {
        {"earlier enables a later one", How::Disable, 'a', 'c', "abcd"},
        {"earlier activates a later one", How::Deactivate, 'a', 'c', "abcd"},
        {"earlier activates a later one's parent", How::DeactivateParent, 'b', 'd', "abcd"},
        {"later enables an earlier one", How::Disable, 'd', 'b', "acd"},
        {"later activates an earlier one", How::Deactivate, 'c', 'a', "bcd"},
        {"a neighbour just ahead", How::Disable, 'b', 'c', "abcd"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string journal;
        Actor* by[4] = {};
        GameObject* holder = nullptr;  // d's parent
        auto e = MakeEngine([&](Scene& s) {
            holder = &s.Create("holder");
            for (int i = 0; i < 4; ++i) {
                const char letter = static_cast<char>('a' + i);
                GameObject& o = s.Create(std::string(1, letter), letter == 'd' ? holder : nullptr);
                by[i] = &o.AddComponent<Actor>();
                by[i]->journal = &journal;
                by[i]->letter = letter;
            }
        });
        auto frame = [&] {
            journal.clear();
            e->Frame(0.1);
            return journal;
        };
        Actor& target = *by[k.target - 'a'];
        auto set = [&](bool on) {
            switch (k.how) {
                case How::Disable: target.SetEnabled(on); break;
                case How::Deactivate: target.gameObject().SetActive(on); break;
                case How::DeactivateParent: holder->SetActive(on); break;
            }
        };
        EXPECT_EQ(frame(), "abcd");
        set(false);
        const std::string without = [&] {
            std::string all = "abcd";
            all.erase(all.find(k.target), 1);
            return all;
        }();
        EXPECT_EQ(frame(), without);
        EXPECT_EQ(frame(), without);
        by[k.actor - 'a']->act = [&] { set(true); };
        EXPECT_EQ(frame(), k.thatFrame);
        EXPECT_EQ(frame(), "abcd");

        // Switched off from inside the pass: gone at once when still ahead, and back in its
        // place when switched on again between frames.
        by[k.actor - 'a']->act = [&] { set(false); };
        const bool ahead = k.target > k.actor;
        EXPECT_EQ(frame(), ahead ? without : std::string("abcd"));
        EXPECT_EQ(frame(), without);
        set(true);
        EXPECT_EQ(frame(), "abcd");
    }
}

// Without transitions an animator in a looping or holding state rests; its time must still
// run with game time, stand still while it is disabled, and follow its speed.
TEST(FrameLoop, ARestingAnimatorKeepsTime) {
    const char* kLamp = R"({
      "defaultState": "Glow",
      "states": [ {"name": "Glow", "length": 1, "loop": true},
                  {"name": "Flash", "length": 0.5, "next": "Glow"},
                  {"name": "Off", "length": 0.25} ] })";
    auto controller = std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(kLamp)));
    Animator* lamp = nullptr;
    auto e = MakeEngine([&](Scene& s) { lamp = &s.Create("Lamp").AddComponent<Animator>(controller); });

    e->RunFrames(3, 0.125);
    EXPECT_NEAR(lamp->stateTime(), 0.375, 1e-6);
    e->RunFrames(5, 0.25);
    EXPECT_NEAR(lamp->stateTime(), 1.625, 1e-6);
    EXPECT_NEAR(lamp->normalizedTime(), 1.625, 1e-6);

    lamp->SetEnabled(false);
    e->RunFrames(4, 0.25);
    EXPECT_NEAR(lamp->stateTime(), 1.625, 1e-6) << "a disabled animator holds its time";
    lamp->SetEnabled(true);
    e->RunFrames(2, 0.125);
    EXPECT_NEAR(lamp->stateTime(), 1.875, 1e-6);

    // A state that flows on is followed frame by frame, then the next one rests again.
    lamp->Play("Flash");
    e->RunFrames(5, 0.125);  // 0.5 s of Flash, then Glow
    EXPECT_EQ(lamp->currentStateName(), "Glow");
    EXPECT_NEAR(lamp->stateTime(), 0.125, 1e-6);
    e->RunFrames(2, 0.125);
    EXPECT_NEAR(lamp->stateTime(), 0.375, 1e-6);

    lamp->speed = 2;
    lamp->Play("Off");
    e->RunFrames(3, 0.125);
    EXPECT_NEAR(lamp->stateTime(), 0.75, 1e-6);
    EXPECT_NEAR(lamp->normalizedTime(), 3.0, 1e-6);
}

struct Tally {
    int value = 0;
};
struct ContentTally {
    int value = 0;
};

TEST(FrameLoop, RestartKeepsOnlyWhatWasReadFromContent) {
    auto e = MakeEngine([](Scene& s) { s.Create("Board"); });
    GameObject& keeper = e->activeScene()->Create("Keeper");
    e->DontDestroyOnLoad(keeper);
    GameObject& tmpl = e->templates().Create("PieceTemplate");
    e->Shared<Tally>().value = 3;
    e->SharedContent<ContentTally>().value = 4;
    e->RunFrames(10, 0.1);
    e->random.Next();

    e->Restart(42);
    EXPECT_EQ(e->activeScene(), nullptr);
    EXPECT_EQ(e->Find("Keeper"), nullptr);
    EXPECT_EQ(e->Shared<Tally>().value, 0);
    EXPECT_EQ(e->SharedContent<ContentTally>().value, 4);
    EXPECT_EQ(e->templates().Find("PieceTemplate"), &tmpl);
    EXPECT_EQ(e->time.time, 0.0);
    EXPECT_EQ(e->time.frameCount, 0);
    Random fresh(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e->random.Next(), fresh.Next());

    // And it plays on like a new engine.
    e->LoadSceneNow("Test");
    EXPECT_NE(e->Find("Board"), nullptr);
    e->Frame(0.1);
    EXPECT_EQ(e->time.frameCount, 1);
}

}  // namespace
