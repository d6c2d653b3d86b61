/*
 * Drives a renovatable object through its list of states and checks three things that can differ
 * from one another: what is visible, which animation plays, and the state number kept in the
 * prefs. A test builds a House, which creates the lamp's scene, may write prefs, and runs one
 * frame; the test then calls the manager and steps time in frames of 0.02 s. Several waits are
 * tuned to the lengths given in Controller and Skeleton, so changing a length there shifts what
 * the tests must wait for. The last test stands apart: it calls an animator state's entry hook
 * directly on a shelf of accessories.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SkeletonData.h"
#include "shell/PrefKeys.h"
#include "story/AccessoryObjects.h"
#include "story/ActiveObject.h"
#include "story/AllObjectsStates.h"
#include "story/ObjectDoNext.h"
#include "story/ObjectManager.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using game::ObjectManager;
using game::PrefKeys;
using Type = ObjectManager::animationTypes;

namespace {

// Has no transitions or parameters, so the art leaves Idle when code plays a state by name, and
// IsInState shows which one was asked for. The tests rely on Create lasting 0.6 s and Show 0.4 s.
std::shared_ptr<const AnimatorController> Controller() {
    return std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 1, "loop": true},
            {"name": "Create", "length": 0.6},
            {"name": "Show", "length": 0.4},
            {"name": "FadeInLeft", "length": 0.7},
            {"name": "Destroy", "length": 0.5},
            {"name": "Preview", "length": 0.45}
        ]})")));
}

// The tracks move a bone called Blade, the name of the child House creates under the rig. Burst's
// 0.8 s decides when a state that goes on by itself may do so.
std::shared_ptr<const SkeletonData> Skeleton() {
    return std::make_shared<SkeletonData>(SkeletonData::FromJson(nlohmann::json::parse(R"({
        "animations": [
            {"name": "Loop", "duration": 1.5, "bones": {"Blade": {"rotation": [{"time": 0, "value": 0}, {"time": 1.5, "value": 90}]}}},
            {"name": "Opened", "duration": 1, "bones": {"Blade": {"alpha": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}},
            {"name": "Burst", "duration": 0.8, "bones": {"Blade": {"alpha": [{"time": 0, "value": 1}, {"time": 0.8, "value": 0}]}}}
        ]})")));
}

// Leaves the replacement, the sound and its loop flag at their defaults; tests that need them set
// them on the lamp's own list after the House is built.
ObjectManager::state State(Type type, std::string skeletal = "", bool goNext = false) {
    ObjectManager::state s;
    s.animationType = type;
    s.animationName = std::move(skeletal);
    s.goNextState = goNext;
    return s;
}

// A renovatable lamp: its art (child 0, with an animator), optionally a skeletal rig, a
// replacement object, and the camera that house sounds are heard from.
struct House {
    std::unique_ptr<Engine> e;
    // These raw pointers refer to objects created in the scene of e, so they are of use only while
    // the House lives.
    ObjectManager* lamp = nullptr;
    GameObject* replacement = nullptr;
    AudioSource* cameraPlayer = nullptr;

    explicit House(std::vector<ObjectManager::state> states, bool withRig = false,
                   const std::function<void(Prefs&)>& store = {}) {
        Engine::Settings s;
        e = testing_support::MakeEngine(
            [&](Scene& scene) {
                auto& cam = scene.Create("Main Camera");
                cam.tag = "MainCamera";
                cameraPlayer = &cam.AddComponentWith<AudioSource>([](AudioSource& a) { a.playOnAwake = false; });
                replacement = &scene.Create("Broken Lamp");
                replacement->SetActive(false);
                auto& o = scene.Create("Lamp");
                // The art has to be the lamp's first child, because art() fetches child 0; the
                // optional rig is therefore created after it.
                auto& art = scene.Create("Art", &o);
                art.AddComponent<Animator>(Controller());
                if (withRig) {
                    auto& rig = scene.Create("SkeletalRig", &o);
                    scene.Create("Blade", &rig);
                    rig.AddComponentWith<SkeletonAnimation>([](SkeletonAnimation& k) { k.skeleton = Skeleton(); });
                }
                // Added last, when the art and the rig already exist under the lamp, so the
                // manager can find them from the moment it is added.
                lamp = &o.AddComponentWith<ObjectManager>([&](ObjectManager& m) { m.states = states; });
            },
            s);
        // Runs after the scene is built but before the first frame, so a test can act as if an
        // earlier session had left a state number behind.
        if (store) store(e->prefs);
        e->Frame(0.02);
    }
    Animator& art() { return *lamp->gameObject().GetChild(0)->GetComponent<Animator>(); }
    // For houses built with withRig; the others have no skeletal rig under the lamp.
    SkeletonAnimation* rig() { return lamp->skeletonAnim.get(); }
    // The default of -1 tells "nothing was ever stored" apart from a stored state 0.
    int Stored() { return e->prefs.GetInt(PrefKeys::StateNumber("Lamp"), -1); }
    bool Shown() { return lamp->gameObject().activeSelf(); }
    // Steps whole frames, so a time that is not a multiple of 0.02 is rounded up. The small 1e-9
    // keeps rounding in the summed time from adding a frame: Run(0.4) is meant to take 20 frames,
    // not 21.
    void Run(double seconds) {
        const double until = e->time.time + seconds - 1e-9;
        while (e->time.time < until) e->Frame(0.02);
    }
};

TEST(ObjectManager, DoStateOnTheCurrentStateRestartsItsAnimation) {
    House h({State(Type::Hide), State(Type::Create)});
    h.lamp->DoState(1);
    // 0.4 s is well into Create but short of its 0.6 s end. Without a restart the time would read
    // about 0.42 after the next frame, still in Create, so the state name alone would prove
    // nothing.
    h.Run(0.4);
    ASSERT_TRUE(h.art().IsInState("Create"));
    // Makes sure the first run really advanced; otherwise the small time checked below would pass
    // even if the second DoState did nothing.
    ASSERT_GT(h.art().stateTime(), 0.3);
    h.lamp->DoState(1);
    h.e->Frame(0.02);
    EXPECT_TRUE(h.art().IsInState("Create"));
    EXPECT_LT(h.art().stateTime(), 0.05);
    EXPECT_EQ(h.Stored(), 1);
}

TEST(ObjectManager, AShowStatePlaysNothingFromDoStateAndShowFromNextState) {
    House h({State(Type::Hide), State(Type::Show)});
    h.lamp->DoState(1);
    EXPECT_TRUE(h.Shown());
    EXPECT_TRUE(h.art().IsInState("Idle"));

    House n({State(Type::Hide), State(Type::Show)});
    // Starts from state 0, so that NextState moves on to state 1, the same Show state that DoState
    // was given directly above.
    n.lamp->DoState(0);
    n.lamp->NextState();
    EXPECT_TRUE(n.art().IsInState("Show"));
    // The length is that of the controller's Show state, 0.4 s, so the manager takes it from the
    // animation it has just started.
    EXPECT_FLOAT_EQ(n.lamp->animationLength, 0.4f);
    EXPECT_EQ(n.Stored(), 1);
}

TEST(ObjectManager, AReplacementComesAfterTheAnimationAndAFifthFromDoStateButAtOnceFromNextState) {
    auto states = [] {
        return std::vector{State(Type::Hide), State(Type::Create)};
    };
    House h(states());
    // Set after construction because the replacement object comes into being inside the House. The
    // manager reads its list when the state is applied, so the late change still counts.
    h.lamp->states[1].replaceOtherObject = Ref<GameObject>(h.replacement);
    h.lamp->DoState(1);
    h.Run(0.74);  // Create is 0.6 s long: 0.8 s in all
    EXPECT_TRUE(h.Shown());
    EXPECT_FALSE(h.replacement->activeSelf());
    // 0.74 s is just short of 0.8 s and 0.84 s just past it, which pins the swap to the
    // animation's 0.6 s plus the extra 0.2 s.
    h.Run(0.1);
    EXPECT_FALSE(h.Shown());
    EXPECT_TRUE(h.replacement->activeSelf());

    House n(states());
    n.lamp->states[1].replaceOtherObject = Ref<GameObject>(n.replacement);
    // Nothing was stored or applied before this call, yet it ends with 1 stored: a new lamp counts
    // as being in state 0.
    n.lamp->NextState();
    EXPECT_FALSE(n.Shown());
    EXPECT_TRUE(n.replacement->activeSelf());
    EXPECT_EQ(n.Stored(), 1);
}

TEST(ObjectManager, PastTheLastStateDoStateHidesAndStoresNothingAndNextStateDoesNothing) {
    House h({State(Type::Hide), State(Type::Create)}, false, [](Prefs& p) { p.SetInt(PrefKeys::StateNumber("Lamp"), 1); });
    // The list has indexes 0 and 1, so 5 names no state. The stored 1 has to survive, since a
    // later restore reads it.
    h.lamp->DoState(5);
    EXPECT_FALSE(h.Shown());
    EXPECT_EQ(h.Stored(), 1);

    House n({State(Type::Hide), State(Type::Create)});
    n.lamp->DoState(1);
    // Here the number in memory and the stored one part: the first steps to 2 while the prefs keep
    // 1, the last real state. Code that reads CurrentStateNumber as an index has to allow for
    // this.
    n.lamp->NextState();
    EXPECT_TRUE(n.Shown());
    EXPECT_EQ(n.lamp->CurrentStateNumber, 2);  // one past the end, as the loop left it
    EXPECT_EQ(n.Stored(), 1);
}

TEST(ObjectManager, ASkeletalNameOnAnotherStateStartsTwoSecondsLaterAndGoesOnWhenAsked) {
    House h({State(Type::Hide), State(Type::Create, "Burst", true), State(Type::Show)}, true);
    h.lamp->DoState(1);
    // Create itself ends after 0.6 s, so the skeletal animation waits for the fixed two seconds
    // and not for the art. The checks fall at 1.9 s and 2.1 s, on either side of that.
    h.Run(1.9);
    EXPECT_NE(h.rig()->currentAnimation(), "Burst");
    h.Run(0.2);
    EXPECT_EQ(h.rig()->currentAnimation(), "Burst");
    EXPECT_EQ(h.lamp->CurrentStateNumber, 1);
    // Burst started at about 2.0 s and ends at about 2.8 s; this run reaches 3.0 s. The move to
    // state 2 comes from the goNext flag and is stored like any other.
    h.Run(0.9);  // the burst is 0.8 s: then the next state
    EXPECT_EQ(h.lamp->CurrentStateNumber, 2);
    EXPECT_EQ(h.Stored(), 2);
}

TEST(ObjectManager, ASkeletalStateStartsAtOnceAndOnlyTheNameLoopTurnsLoopingOn) {
    struct Case {
        const char* name;
        bool loops;
    };
    for (const Case& c : {Case{"Loop", true}, Case{"Burst", false}}) {
        SCOPED_TRACE(c.name);
        House h({State(Type::Hide), State(Type::Skeletal, c.name)}, true);
        h.lamp->DoState(1);
        h.e->Frame(0.02);
        EXPECT_EQ(h.rig()->currentAnimation(), c.name);
        EXPECT_EQ(h.rig()->loop, c.loops);
    }
}

TEST(ObjectManager, APreviewShowsTheStateAndStoresNothing) {
    House h({State(Type::Hide), State(Type::Create)});
    // Hides the lamp and stores 0, so both effects can be told apart afterwards: the preview makes
    // it visible, and the stored 0 stays.
    h.lamp->DoState(0);
    h.lamp->ShowPreview(1);
    EXPECT_TRUE(h.Shown());
    EXPECT_TRUE(h.art().IsInState("Preview"));
    EXPECT_EQ(h.Stored(), 0);

    House k({State(Type::Hide), State(Type::Skeletal, "Loop")}, true);
    k.lamp->ShowPreview(1);
    EXPECT_EQ(k.rig()->currentAnimation(), "Loop");  // the state's own animation replaces "Opened" at once
    EXPECT_EQ(k.Stored(), -1);
}

TEST(ObjectManager, SoundsPlayOnceFromTheCameraOrLoopFromOnePlayerOfTheObject) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tick";
    clip->length = 0.3f;
    House h({State(Type::Hide), State(Type::Show)});
    h.lamp->states[1].audio = clip;
    h.lamp->DoState(1);
    // Checked without a frame in between: the one-shot starts inside DoState, on the camera's
    // player and not on the lamp.
    EXPECT_EQ(h.cameraPlayer->oneShotsPlaying(), 1);

    h.lamp->states[1].loop = true;
    h.lamp->DoState(1);
    h.lamp->DoState(1);
    // The lamp is built without an AudioSource, so a looping state has to add one. The second
    // DoState must reuse it; two players would sound the same loop twice.
    auto players = h.lamp->gameObject().GetComponents<AudioSource>();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0]->loop);
    EXPECT_TRUE(players[0]->isPlaying());
}

TEST(ObjectManager, RestoringPutsEachStoredStateBackWithoutAnimation) {
    struct Case {
        Type type;
        bool shown;
    };
    // The first three types leave the object hidden and the last three leave it visible, whatever
    // animation would normally lead there.
    for (const Case& c : {Case{Type::Hide, false}, Case{Type::Destroy, false}, Case{Type::FadeOutLeft, false},
                          Case{Type::Create, true}, Case{Type::FadeInLeft, true}, Case{Type::Show, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        House h({State(Type::Hide), State(c.type)}, false, [](Prefs& p) { p.SetInt(PrefKeys::StateNumber("Lamp"), 1); });
        // Adding this component is what restores the lamp. The checks follow with no frame in
        // between, so visibility has to be right at once, with the art still in Idle and no sound
        // started.
        h.lamp->gameObject().AddComponent<game::AllObjectsStates>();
        EXPECT_EQ(h.Shown(), c.shown);
        EXPECT_TRUE(h.art().IsInState("Idle"));
        EXPECT_EQ(h.cameraPlayer->oneShotsPlaying(), 0);
    }
    struct Loop {
        const char* name;
        bool loops;
    };
    for (const Loop& c : {Loop{"Loop", true}, Loop{"Burst", false}}) {
        House h({State(Type::Hide), State(Type::Skeletal, c.name)}, true,
                [](Prefs& p) { p.SetInt(PrefKeys::StateNumber("Lamp"), 1); });
        h.lamp->Restore();
        EXPECT_TRUE(h.Shown());
        EXPECT_EQ(h.rig()->currentAnimation(), c.name);
        EXPECT_EQ(h.rig()->loop, c.loops);
    }
    // On restoring, the swap is immediate, without the 0.8 s that DoState would take.
    House r({State(Type::Hide), State(Type::Create)}, false, [](Prefs& p) { p.SetInt(PrefKeys::StateNumber("Lamp"), 1); });
    r.lamp->states[1].replaceOtherObject = Ref<GameObject>(r.replacement);
    r.lamp->Restore();
    EXPECT_FALSE(r.Shown());
    EXPECT_TRUE(r.replacement->activeSelf());
    // Stored number 4 lies past a list of one state. Restore leaves the lamp visible here, whereas
    // DoState past the end hides it.
    House past({State(Type::Hide)}, false, [](Prefs& p) { p.SetInt(PrefKeys::StateNumber("Lamp"), 4); });
    past.lamp->Restore();
    EXPECT_TRUE(past.Shown());
}

TEST(ObjectManager, ResetAndDoNextMoveTheStoredNumber) {
    House h({State(Type::Hide), State(Type::Show), State(Type::Show)});
    h.lamp->DoState(2);
    h.lamp->ResetStateNumber();
    EXPECT_EQ(h.Stored(), 0);
    EXPECT_EQ(h.lamp->CurrentStateNumber, 0);
    // The list is filled in the setup callback, so the lamp is already in it when the component
    // acts. Within one frame the lamp goes from the reset 0 to 1.
    h.lamp->gameObject().AddComponentWith<game::ObjectDoNext>(
        [&h](game::ObjectDoNext& d) { d.objects.emplace_back(h.lamp); });
    h.e->Frame(0.02);
    EXPECT_EQ(h.Stored(), 1);
}

// The accessory switch on animator states: a shelf whose states show a vase, hide all, and
// hide a book.
TEST(ActiveObject, EnteringItsStateSwitchesTheAccessories) {
    auto e = testing_support::MakeEngine();
    Scene& s = *e->activeScene();
    auto& shelf = s.Create("Shelf");
    GameObject* items[] = {&s.Create("Vase"), &s.Create("Clock")};
    GameObject* book = &s.Create("Book");
    auto& acc = shelf.AddComponent<game::AccessoryObjects>();
    for (GameObject* o : items) acc.objects.emplace_back(o);
    acc.objects.emplace_back();  // a missing entry is passed over
    acc.disobjects.emplace_back(book);

    struct Case {
        int number;
        bool enable, all;
        // An index into disobjects, the second list, whose object is hidden; -1 leaves that list
        // alone.
        int dis;
        bool vase, clock, bookShown;
    };
    // In order: hide the vase by index; show the vase and hide the clock and the book; hide all,
    // which wins over enable yet spares the book in its separate list; and index 7, outside the
    // list of three, which changes nothing.
    for (const Case& c : {Case{0, false, false, -1, false, true, true}, Case{1, false, false, 0, true, false, false},
                          Case{0, true, true, -1, false, false, true}, Case{7, true, false, -1, true, true, true}}) {
        // The shelf is shared by the cases, so what the last one hid has to be shown again first.
        for (GameObject* o : items) o->SetActive(true);
        book->SetActive(true);
        game::ActiveObject b;
        b.objectNumber = c.number;
        b.enableObject = c.enable;
        b.disableAll = c.all;
        b.disableObjectNumber = c.dis;
        // The first case adds the animator and later ones reuse it. It is the behaviour's one link
        // to the shelf and its accessory lists.
        auto& animator = shelf.GetComponent<Animator>() ? *shelf.GetComponent<Animator>() : shelf.AddComponent<Animator>();
        b.OnStateEnter(animator);
        EXPECT_EQ(items[0]->activeSelf(), c.vase);
        EXPECT_EQ(items[1]->activeSelf(), c.clock);
        EXPECT_EQ(book->activeSelf(), c.bookShown);
    }
}

}  // namespace
