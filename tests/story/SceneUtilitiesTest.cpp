/*
 * Checks small scene helpers one at a time: camera pan and zoom, windows, a number counter, a
 * prefs gate, a flying object and the clean-up of finished effects. Each test builds a scene
 * through MakeEngine, feeds it input, prefs or time, and reads the result off the objects. Timed
 * behaviour is mostly checked just before and just after the moment it is due, in frames of 0.02
 * s. Values that a component reads at its start are set in the build callback or before the first
 * frame.
 */
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/HitArea2D.h"
#include "engine/ParticleEffect.h"
#include "engine/Text.h"
#include "engine/TimelineData.h"
#include "engine/TimelinePlayer.h"
#include "story/AutoDestructAfterParticleSystem.h"
#include "story/EnableByPreference.h"
#include "story/Fly.h"
#include "story/NumberCounter.h"
#include "story/PanZoom.h"
#include "story/SFXManager.h"
#include "story/WindowManager.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using game::PanZoom;

namespace {

// The house camera: orthographic size 5 over a 100 x 200 screen (20 px a world unit), in an
// environment box 10 units wide and high around the origin.
class PanZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        e = testing_support::MakeEngine([this](Scene& s) {
            auto& env = s.Create("Environment");
            box = &env.AddComponent<HitArea2D>();
            box->size = {10, 10};
            box->SetEnabled(false);  // a bounds box, not something to touch
            auto& cam = s.Create("Camera");
            cam.AddComponent<Camera>().orthographicSize = 5;
            pan = &cam.AddComponent<PanZoom>();
            pan->EnvironmentBounds = Ref<HitArea2D>(box);
        });
        // Set before the first frame, so pixel distances are converted with this height: 10 world
        // units over 200 px.
        e->screen = {100, 200};
        e->Frame(0.02);
    }
    Camera& cam() { return *pan->GetComponent<Camera>(); }
    // Owns the scene; box and pan point into it and must not be used after it is gone.
    std::unique_ptr<Engine> e;
    HitArea2D* box = nullptr;
    PanZoom* pan = nullptr;
};

TEST_F(PanZoomTest, PinchApartBy100PixelsZoomsInByOneWithinTheLimits) {
    e->input.BeginTouch(1, {20, 100});
    e->input.BeginTouch(2, {60, 100});
    // This frame lets the camera see both fingers, 40 px apart, and gives the pinch a distance to
    // compare with. Moving them before it would leave no change to measure.
    e->Frame(0.02);
    e->input.MoveTouch(1, {-30, 100});
    e->input.MoveTouch(2, {110, 100});  // 100 px further apart in all
    e->Frame(0.02);
    // The gap grew from 40 to 140 px, and 100 px are worth 1 unit of size: 5 becomes 4.
    EXPECT_NEAR(cam().orthographicSize, 4.0f, 1e-4);
    for (int i = 0; i < 10; ++i) {  // far more: it stops at the closest zoom
        // Each step widens the gap by another 100 px, so size 1 is reached after three steps and
        // the other seven have to leave it there.
        e->input.MoveTouch(1, {-30.0f - 100 * (i + 1), 100});
        e->Frame(0.02);
    }
    EXPECT_FLOAT_EQ(cam().orthographicSize, 1.0f);
    e->input.AddScroll(-20);
    e->Frame(0.02);
    // The fixture sets no zoom limits, so 1 and 8 are PanZoom's own. Scrolling by -20 zooms out as
    // far as the upper one.
    EXPECT_FLOAT_EQ(cam().orthographicSize, 8.0f);
}

TEST_F(PanZoomTest, DragMovesTheCameraOnlyInsideTheBoxAndReleaseClearsThePanFlag) {
    e->input.PressPointer({50, 100});
    e->Frame(0.02);
    e->input.MovePointer({30, 100});  // one world unit to the left: the camera goes right
    e->Frame(0.02);
    EXPECT_NEAR(pan->transform().position().x, 1.0f, 1e-4);
    EXPECT_TRUE(PanZoom::isPainng(*e));
    glm::vec3 before = pan->transform().position();
    // 530 px to the left would be 26.5 units, far beyond a box that reaches 5 units from the
    // origin. The move is dropped and not cut short at the edge, hence the comparison with the
    // whole earlier position.
    e->input.MovePointer({-500, 100});  // would leave the box: no move at all this frame
    e->Frame(0.02);
    EXPECT_EQ(pan->transform().position(), before);
    e->input.ReleasePointer({-500, 100});
    e->Frame(0.02);
    EXPECT_FALSE(PanZoom::isPainng(*e));
}

TEST_F(PanZoomTest, APinchLeavesThePanFlagAsItWas) {
    // Set by hand so that a pinch clearing the flag would show; starting from false, the check
    // could not tell "left alone" from "cleared". The flag is looked up through the engine, not
    // through one camera.
    PanZoom::SetPainng(*e, true);
    e->input.BeginTouch(1, {20, 100});
    e->input.BeginTouch(2, {60, 100});
    e->Frame(0.02);
    EXPECT_TRUE(PanZoom::isPainng(*e));
}

TEST(WindowManager, OpensWithSoundAndClosesAfterASecondUnlockingTheCameraUnlessACutscenePlays) {
    auto in = AudioClip::Make("in", 0.2f);
    auto out = AudioClip::Make("out", 0.2f);
    game::WindowManager* wm = nullptr;
    PanZoom* pan = nullptr;
    GameObject* window = nullptr;
    TimelinePlayer* cutscene = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        cutscene = &s.Create("Story").AddComponent<TimelinePlayer>();
        auto& sfx = s.Create("SFX");
        // The sound manager plays through an AudioSource on its own object, so that has to be
        // there for it to claim.
        sfx.AddComponent<AudioSource>();
        sfx.AddComponent<game::SFXManager>();
        auto& cam = s.Create("Camera");
        cam.AddComponent<Camera>();
        pan = &cam.AddComponent<PanZoom>();
        wm = &s.Create("Windows").AddComponent<game::WindowManager>();
        wm->panelIn = in;
        wm->panelOut = out;
        wm->EnvironmentCamera = Ref<PanZoom>(pan);
        wm->cutsceneManager = Ref<TimelinePlayer>(cutscene);
        window = &s.Create("Shop");
        window->SetActive(false);
    });
    e->Frame(0.02);  // the sound manager claims its player on its first frame
    wm->OpenWindow(*window);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(pan->enabled());
    wm->CloseWindow(*window);
    // Closing is delayed: the window is still up at 0.9 s and gone at 1.1 s. The camera is
    // unlocked by then too.
    e->RunFor(0.9, 0.02);
    EXPECT_TRUE(window->activeSelf());
    e->RunFor(0.2, 0.02);
    EXPECT_FALSE(window->activeSelf());
    EXPECT_TRUE(pan->enabled());
    const auto& audio = e->Shared<AudioLog>();
    // Counted before the windows are opened again below, which would add more sounds to the same
    // log.
    EXPECT_EQ(audio.Count(AudioEvent::Kind::OneShot, "in"), 1);
    EXPECT_EQ(audio.Count(AudioEvent::Kind::OneShot, "out"), 1);

    auto timeline = std::make_shared<engine::TimelineData>();
    // Long enough to outlast both rounds below, about 2.4 s together, so the cutscene cannot end
    // by itself and unlock the camera.
    timeline->duration = 30;
    cutscene->Play(timeline);
    for (bool paused : {false, true}) {  // playing, or waiting for a dialogue
        if (paused) cutscene->Pause();
        wm->OpenWindow(*window);
        wm->CloseWindow(*window);
        e->RunFor(1.2, 0.02);
        EXPECT_FALSE(window->activeSelf());
        EXPECT_FALSE(pan->enabled()) << paused;  // the cutscene keeps the house still
    }
    // With the cutscene stopped, the same open and close unlocks the camera again, which shows
    // that the cutscene alone was holding it.
    cutscene->Stop();
    wm->OpenWindow(*window);
    wm->CloseWindow(*window);
    e->RunFor(1.2, 0.02);
    EXPECT_TRUE(pan->enabled());
}

TEST(NumberCounter, CountsUpThenChainsAndAZeroTargetShowsZeroAtOnce) {
    auto end = AudioClip::Make("end", 0.1f);
    game::NumberCounter* first = nullptr;
    game::NumberCounter* second = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        auto& b = s.Create("Second");
        b.AddComponent<Text>();
        second = &b.AddComponent<game::NumberCounter>();
        second->num = 0;
        // Kept inactive so it does not count yet; the first counter starts it by activating the
        // object. It is created first so that NextCounter can refer to it.
        b.SetActive(false);
        auto& a = s.Create("First");
        a.AddComponent<Text>();
        auto& tick = a.AddComponent<AudioSource>();
        // The clip is far longer than the count of about 0.6 s, so the single Stop in the log
        // comes from the counter and not from the clip running out.
        tick.clip = AudioClip::Make("tick", 5.0f);
        tick.playOnAwake = false;
        first = &a.AddComponentWith<game::NumberCounter>([&](game::NumberCounter& c) {
            c.num = 3;
            c.time = 0.2f;
            c.CounterEnd = end;
            c.NextCounter = Ref<GameObject>(&b);
        });
    });
    auto label = [](game::NumberCounter* c) { return c->GetComponent<Text>()->text; };
    // The count starts at 1 as soon as the object is built, before any frame. With 0.2 s a step, 2
    // follows at 0.2 s and 3 at 0.4 s.
    EXPECT_EQ(label(first), "1");
    e->RunFor(0.2, 0.02);
    EXPECT_EQ(label(first), "2");
    e->RunFor(0.2, 0.02);
    EXPECT_EQ(label(first), "3");
    EXPECT_FALSE(second->gameObject().activeSelf());
    // The last number also stays for one step, so the next counter is due at 0.6 s; the extra 0.02
    // s allows for a frame of rounding.
    e->RunFor(0.22, 0.02);
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_EQ(label(second), "0");
    const auto& audio = e->Shared<AudioLog>();
    EXPECT_EQ(audio.Count(AudioEvent::Kind::Play, "tick"), 1);
    EXPECT_EQ(audio.Count(AudioEvent::Kind::Stop, "tick"), 1);
    // The second counter has no end clip, so this one sound belongs to the first.
    EXPECT_EQ(audio.Count(AudioEvent::Kind::OneShot, "end"), 1);
}

TEST(SmallBehaviours, EnableByPreferenceHidesOnlyWhenTheKeyIsAbsentOrZero) {
    struct Case {
        const char* key;
        int value;  // -1: absent
        bool shown;
    };
    for (Case c : {Case{"A", -1, false}, Case{"B", 0, false}, Case{"C", 2, true}, Case{"D", 1, true}}) {
        game::EnableByPreference* gate = nullptr;
        auto e = testing_support::MakeEngine([&](Scene& s) {
            gate = &s.Create("Gate").AddComponent<game::EnableByPreference>();
            gate->preferenceName = c.key;
        });
        // Written after the build but before the first frame, so the gate has to read the key no
        // earlier than that frame. For -1 nothing is written, which leaves the key absent.
        if (c.value >= 0) e->prefs.SetInt(c.key, c.value);
        e->Frame(0.02);
        EXPECT_EQ(gate->gameObject().activeSelf(), c.shown) << c.key;
    }
}

TEST(SmallBehaviours, FlyTurnsFirstThenGlidesToWhereTheTargetWas) {
    game::Fly* fly = nullptr;
    GameObject* target = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        target = &s.Create("Target");
        target->transform.localPosition = {4, 0, 0};  // to the right: a quarter turn
        fly = &s.Create("Plane").AddComponent<game::Fly>();
        fly->target = Ref<GameObject>(target);
        fly->rotateSpeed = 10;
        fly->speed = 3;
    });
    e->Frame(0.02);
    EXPECT_EQ(fly->transform().position(), glm::vec3(0.0f));  // still turning
    // The first frame has already fixed the goal, so the flight must still end at x = 4 and not at
    // the new place.
    target->transform.localPosition = {-9, -9, 0};              // moving it later changes nothing
    e->RunFor(3.0, 0.02);
    EXPECT_NEAR(fly->transform().position().x, 4.0f, 0.05f);
    // The object's up direction is its nose: after the quarter turn it points along +x, towards
    // where the target was.
    EXPECT_NEAR(fly->transform().up().x, 1.0f, 0.02f);
}

TEST(SmallBehaviours, AFinishedEffectIsDestroyedOrOnlyDeactivated) {
    for (bool onlyDeactivate : {false, true}) {
        GameObject* fx = nullptr;
        auto e = testing_support::MakeEngine([&](Scene& s) {
            fx = &s.Create("Burst");
            fx->AddComponent<ParticleEffect>().duration = 0.7f;
            fx->AddComponent<game::AutoDestructAfterParticleSystem>().OnlyDeactivate = onlyDeactivate;
        });
        // A raw pointer could not be tested once the object is destroyed; the Ref turns false
        // then, which is how the two outcomes are told apart.
        Ref<GameObject> ref(fx);
        e->RunFor(0.6, 0.02);
        EXPECT_TRUE(ref && ref->activeSelf());
        // Now 1.1 s in all, past the effect's 0.7 s, while the check at 0.6 s came before its end.
        e->RunFor(0.5, 0.02);
        if (onlyDeactivate) {
            ASSERT_TRUE(ref);
            EXPECT_FALSE(ref->activeSelf());
        } else {
            EXPECT_FALSE(ref);
        }
    }
}

}  // namespace
