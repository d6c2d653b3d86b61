#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// Notes its number when it starts.
struct Starter : Component {
    std::vector<int>* starts = nullptr;
    int number = 0;
    void Start() override { starts->push_back(number); }
};

// However the components were switched on since the last frame, they start in the order
// they were made, the surviving objects' first, and each once.
TEST(StartOrder, ComponentsSwitchedOnInAnyOrderStartInCreationOrder) {
    constexpr int kCount = 40;
    struct Case {
        const char* name;
        std::vector<int> order;  // the order the objects are activated in
        int survivor;            // moved to the surviving objects after activation (-1: none)
        int enabledTwice;        // disabled and enabled again before it starts (-1: none)
    };
    // The numbers 0..kCount-1 in the order `at` gives them.
    auto ordered = [](auto at) {
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i) v.push_back(at(i));
        return v;
    };
    const auto inOrder = ordered([](int i) { return i; });
    const auto allReversed = ordered([](int i) { return kCount - 1 - i; });
    const auto lastMadeFirst = ordered([](int i) { return i == 0 ? kCount - 1 : i - 1; });
    const auto aFewSwapped = ordered([](int i) { return i == 10 ? 12 : i == 12 ? 10 : i; });
    const Case cases[] = {
        {"in order", inOrder, -1, -1},
        {"a few swapped", aFewSwapped, -1, -1},
        {"all reversed", allReversed, -1, -1},
        {"the last made first", lastMadeFirst, -1, -1},
        {"one enabled twice", aFewSwapped, -1, 11},
        {"one moved to the survivors", inOrder, 25, -1},
        {"reversed, one moved and one enabled twice", allReversed, 7, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<int> starts;
        std::vector<GameObject*> objects;
        auto e = MakeEngine([&](Scene& s) {
            for (int i = 0; i < kCount; ++i) {
                GameObject& o = s.Create("o" + std::to_string(i));
                auto& c = o.AddComponent<Starter>();
                c.starts = &starts;
                c.number = i;
                o.SetActive(false);
                objects.push_back(&o);
            }
        });
        e->Frame(0.1);
        ASSERT_TRUE(starts.empty());
        for (int i : k.order) objects[static_cast<std::size_t>(i)]->SetActive(true);
        if (k.enabledTwice >= 0) {
            auto* c = objects[static_cast<std::size_t>(k.enabledTwice)]->GetComponent<Starter>();
            c->SetEnabled(false);
            c->SetEnabled(true);
        }
        if (k.survivor >= 0) e->DontDestroyOnLoad(*objects[static_cast<std::size_t>(k.survivor)]);
        e->Frame(0.1);
        std::vector<int> expected;
        if (k.survivor >= 0) expected.push_back(k.survivor);
        for (int i = 0; i < kCount; ++i)
            if (i != k.survivor) expected.push_back(i);
        EXPECT_EQ(starts, expected);
        e->Frame(0.1);
        EXPECT_EQ(starts.size(), static_cast<std::size_t>(kCount)) << "each starts once";
    }
}

// Writes its letter on every fixed step; runs `act` (once) first.
struct Stepper : Component {
    std::string* journal = nullptr;
    char letter = '?';
    std::function<void()> act;
    void FixedUpdate() override {
        if (auto f = std::exchange(act, nullptr)) f();
        *journal += letter;
    }
};

// A component that is off for a while is not stepped and comes back in its place in
// creation order; switched on from inside a step, it is stepped in that step exactly when
// its place is still ahead.
TEST(FixedSteps, ComponentsSwitchedOffAndOnKeepTheirPlaceInTheSteps) {
    enum class How { Disable, Deactivate };
    struct Case {
        const char* name;
        How how;
        char actor, target;     // in its step, the actor switches the target back on
        const char* thatStep;   // the journal of that step
    };
    const Case cases[] = {
        {"earlier enables a later one", How::Disable, 'a', 'c', "abcd"},
        {"earlier activates a later one", How::Deactivate, 'a', 'd', "abcd"},
        {"later enables an earlier one", How::Disable, 'd', 'b', "acd"},
        {"later activates the first", How::Deactivate, 'c', 'a', "bcd"},
        {"a neighbour just ahead", How::Deactivate, 'b', 'c', "abcd"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string journal;
        Stepper* by[4] = {};
        auto e = MakeEngine([&](Scene& s) {
            for (int i = 0; i < 4; ++i) {
                const char letter = static_cast<char>('a' + i);
                by[i] = &s.Create(std::string(1, letter)).AddComponent<Stepper>();
                by[i]->journal = &journal;
                by[i]->letter = letter;
            }
        });
        auto step = [&] {  // a frame of exactly one fixed step
            journal.clear();
            e->Frame(e->time.fixedDeltaTime);
            return journal;
        };
        Stepper& target = *by[k.target - 'a'];
        auto set = [&](bool on) {
            if (k.how == How::Disable)
                target.SetEnabled(on);
            else
                target.gameObject().SetActive(on);
        };
        std::string without = "abcd";
        without.erase(without.find(k.target), 1);

        EXPECT_EQ(step(), "") << "the first steps come before Start";
        EXPECT_EQ(step(), "abcd");
        set(false);
        EXPECT_EQ(step(), without);
        EXPECT_EQ(step(), without);
        by[k.actor - 'a']->act = [&] { set(true); };
        EXPECT_EQ(step(), k.thatStep);
        EXPECT_EQ(step(), "abcd");
        // Off and on again between frames: back in its place, stepped once.
        set(false);
        EXPECT_EQ(step(), without);
        set(true);
        set(false);
        set(true);
        EXPECT_EQ(step(), "abcd");
    }
}

// One that was never on, because its object starts inactive, steps once it is activated,
// in its place; and an object moved to the surviving objects while off steps there.
TEST(FixedSteps, AComponentOffSinceItWasMadeStepsInItsPlaceOnceOn) {
    std::string journal;
    GameObject* late = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        for (char letter : {'a', 'b', 'c'}) {
            GameObject& o = s.Create(std::string(1, letter));
            auto& st = o.AddComponent<Stepper>();
            st.journal = &journal;
            st.letter = letter;
            if (letter == 'b') {
                o.SetActive(false);
                late = &o;
            }
        }
    });
    auto step = [&] {
        journal.clear();
        e->Frame(e->time.fixedDeltaTime);
        return journal;
    };
    EXPECT_EQ(step(), "");
    EXPECT_EQ(step(), "ac");
    late->SetActive(true);
    EXPECT_EQ(step(), "ac") << "not started yet";
    EXPECT_EQ(step(), "abc");
    late->SetActive(false);
    EXPECT_EQ(step(), "ac");
    e->DontDestroyOnLoad(*late);
    EXPECT_EQ(step(), "ac");
    late->SetActive(true);
    EXPECT_EQ(step(), "bac") << "the surviving objects step first";
    EXPECT_EQ(step(), "bac");
}

// With nothing to step, a long frame still counts its steps in fixed time; a component made
// later by an Update steps on every step from the frame after its Start.
TEST(FixedSteps, StepsWithNoOneToStepKeepTimeAndALaterComponentJoinsThem) {
    std::string journal;
    struct Maker : Component {
        std::function<void()> act;
        void Update() override {
            if (auto f = std::exchange(act, nullptr)) f();
        }
    };
    Maker* maker = nullptr;
    auto e = MakeEngine([&](Scene& s) { maker = &s.Create("Maker").AddComponent<Maker>(); });
    const double step = e->time.fixedDeltaTime;
    e->Frame(5 * step);
    e->Frame(3 * step);
    EXPECT_NEAR(e->time.fixedTime, 8 * step, 1e-6);
    maker->act = [&] {
        auto& st = e->activeScene()->Create("s").AddComponent<Stepper>();
        st.journal = &journal;
        st.letter = 's';
    };
    e->Frame(2 * step);  // made in this frame's Update, after its steps
    EXPECT_EQ(journal, "");
    e->Frame(4 * step);  // started before this frame's Update, after its steps
    EXPECT_EQ(journal, "");
    e->Frame(4 * step);
    EXPECT_EQ(journal, "ssss");
    EXPECT_NEAR(e->time.fixedTime, 18 * step, 1e-6);
}

// Classes with any of Start, Update and FixedUpdate, or none of them, copied after the frame
// loop has met one of each: each copy gets its Start, Updates and fixed steps on the same
// frames as the first ones did, whatever the other classes on its object lack.
TEST(StartOrder, CopiesOfClassesLackingCallbacksKeepTheirStartsUpdatesAndSteps) {
    struct Journal {
        const Engine* e = nullptr;
        std::vector<std::string> lines;
        void Put(const Component& c, const char* what) {
            lines.push_back(std::to_string(e->time.frameCount) + " " + c.gameObject().name + " " + what);
        }
    };
    struct Noted : Component {
        Journal* journal = nullptr;
    };
    struct Bare : Noted {
        void OnEnable() override { journal->Put(*this, "bare enabled"); }
    };
    struct BareThenStarts : Bare {
        void Start() override { journal->Put(*this, "late Start"); }
    };
    struct StartsOnly : Noted {
        void Start() override { journal->Put(*this, "Start"); }
    };
    struct UpdatesOnly : Noted {
        void Update() override { journal->Put(*this, "Update"); }
    };
    struct StepsOnly : Noted {
        void FixedUpdate() override { journal->Put(*this, "FixedUpdate"); }
    };
    // Copies the template from its Update, on the frames asked, naming each copy.
    struct Maker : Component {
        const GameObject* original = nullptr;
        std::vector<std::pair<std::int64_t, std::string>> plan;
        std::vector<GameObject*> made;
        void Update() override {
            for (const auto& [frame, name] : plan)
                if (frame == static_cast<std::int64_t>(engine().time.frameCount)) {
                    GameObject& copy = engine().Instantiate(*original);
                    copy.name = name;
                    made.push_back(&copy);
                }
        }
    };
    Journal journal;
    auto e = MakeEngine();
    journal.e = e.get();
    const double step = e->time.fixedDeltaTime;
    GameObject& original = e->templates().Create("new");
    // The bare one first: a class that starts or steps, on the same object, must not lend or
    // borrow anything from it.
    original.AddComponentWith<Bare>([&](Bare& c) { c.journal = &journal; });
    original.AddComponentWith<StartsOnly>([&](StartsOnly& c) { c.journal = &journal; });
    original.AddComponentWith<UpdatesOnly>([&](UpdatesOnly& c) { c.journal = &journal; });
    original.AddComponentWith<StepsOnly>([&](StepsOnly& c) { c.journal = &journal; });
    original.AddComponentWith<BareThenStarts>([&](BareThenStarts& c) { c.journal = &journal; });
    Maker& maker = e->activeScene()->Create("Maker").AddComponent<Maker>();
    maker.original = &original;
    const auto base = static_cast<std::int64_t>(e->time.frameCount) + 1;
    maker.plan = {{base, "a"}, {base + 3, "b"}, {base + 3, "c"}};
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 6; ++i) {
        journal.lines.clear();
        if (i == 4) maker.made.at(2)->SetActive(false);  // "c" goes before it ever starts
        e->Frame(step);
        frames.push_back(journal.lines);
    }
    auto at = [&](int i, std::vector<std::string> lines) {
        for (auto& l : lines) l = std::to_string(base + i) + " " + l;
        return lines;
    };
    // Made in an Update: started on the next frame, then updated on it; stepped from the one after.
    // (A copy is named once made: it wakes under its template's name.)
    EXPECT_EQ(frames[0], at(0, {"new bare enabled", "new bare enabled"}));
    EXPECT_EQ(frames[1], at(1, {"a Start", "a late Start", "a Update"}));
    EXPECT_EQ(frames[2], at(2, {"a FixedUpdate", "a Update"}));
    EXPECT_EQ(frames[3], at(3, {"a FixedUpdate", "new bare enabled", "new bare enabled", "new bare enabled",
                                "new bare enabled", "a Update"}));
    EXPECT_EQ(frames[4], at(4, {"a FixedUpdate", "b Start", "b late Start", "a Update", "b Update"}));
    EXPECT_EQ(frames[5], at(5, {"a FixedUpdate", "b FixedUpdate", "a Update", "b Update"}));
    for (const auto* c : maker.made.at(0)->GetComponents<Component>()) EXPECT_TRUE(c->HasStarted());
    // Taken up again later, the one that never started starts then, with its Start called.
    journal.lines.clear();
    maker.made.at(2)->SetActive(true);
    e->Frame(step);
    auto enabled = at(5, {"c bare enabled", "c bare enabled"});
    auto next = at(6, {"a FixedUpdate", "b FixedUpdate", "c Start", "c late Start", "a Update", "b Update", "c Update"});
    enabled.insert(enabled.end(), next.begin(), next.end());
    EXPECT_EQ(journal.lines, enabled);
}

}  // namespace

// The fixed clock keeps the same time whether or not anything steps on it: frames of odd
// lengths, one far longer than the step cap allows, and a frame of no time, read the same
// fixed time to the bit, and a stepper is stepped once per step counted.
TEST(FixedSteps, TheFixedClockIsTheSameWithAndWithoutAStepper) {
    std::string journal;
    auto idle = MakeEngine([](Scene& s) { s.Create("Nothing"); });
    auto busy = MakeEngine([&](Scene& s) {
        auto& st = s.Create("Stepper").AddComponent<Stepper>();
        st.journal = &journal;
        st.letter = 's';
    });
    const double step = idle->time.fixedDeltaTime;
    busy->Frame(0);  // the stepper's Start: stepped from the next frame on
    idle->Frame(0);
    journal.clear();
    const double frames[] = {0.013, 0.031, 3 * step, 0.0, 0.0071, 100 * step, 0.019, 1.0 / 60, 1.0 / 60, 0.5};
    for (double dt : frames) {
        const std::size_t before = journal.size();
        const double fixedBefore = busy->time.fixedTime;
        idle->FastForward(dt, 0);  // frames of exactly dt, uncapped
        busy->FastForward(dt, 0);
        SCOPED_TRACE("frame of " + std::to_string(dt) + " s");
        EXPECT_EQ(idle->time.fixedTime, busy->time.fixedTime);
        const double steps = (busy->time.fixedTime - fixedBefore) / step;
        EXPECT_NEAR(static_cast<double>(journal.size() - before), steps, 1e-6);
        EXPECT_LE(journal.size() - before, 64u);
    }
}
