/*
 * Checks colour mixing and hex reading, how long particle effects stay alive, and whether a
 * template's components reach its copy. Engine tests fill a scene in the callback given to
 * MakeEngine, then advance time in frames of kDt and read component state in between. The two
 * particle tests share a parent effect with a longer child, while the last test builds one
 * template, instantiates it under a canvas and compares the copy with the original.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

constexpr double kDt = 0.125;

TEST(Color, LerpStaysBetweenTheColoursUnlessUnclamped) {
    const Color from = Color::black();
    const Color to(1, 0.5f, 0, 0);
    // Black is opaque, so halfway to an alpha of 0 gives 0.5.
    EXPECT_TRUE(Color::Lerp(from, to, 0.5f).ApproxEquals({0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(Color::Lerp(from, to, 1.5f), to);
    EXPECT_EQ(Color::Lerp(from, to, -1), from);
    // Nothing holds the result within 0 to 1: alpha runs from 1 towards 0 and past it, 1 + 2 * (0
    // - 1) = -1.
    EXPECT_TRUE(Color::LerpUnclamped(from, to, 2).ApproxEquals({2, 1, 0, -1}));
    // A difference of 0.01 is beyond the default tolerance but within the 0.02 passed next.
    EXPECT_FALSE(Color(0.5f, 0, 0).ApproxEquals({0.51f, 0, 0}));
    EXPECT_TRUE(Color(0.5f, 0, 0).ApproxEquals({0.51f, 0, 0}, 0.02f));
}

TEST(Color, ReadsHexAsContentWritesIt) {
    struct Case {
        const char* text;
        // Empty where the text must be refused. The leading # is optional, six digits mean alpha
        // 1, and eight carry alpha last: 80 is 128 and 40 is 64, each over 255.
        std::optional<Color> color;
    } cases[] = {
        {"#FF8000", Color(1, 128 / 255.0f, 0, 1)},
        {"ff800040", Color(1, 128 / 255.0f, 0, 64 / 255.0f)},
        {"#fff", std::nullopt},
        {"#GG0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = Color::FromHex(c.text);
        // Must be an ASSERT: if a text expected to fail were parsed, going on would dereference an
        // empty c.color.
        ASSERT_EQ(got.has_value(), c.color.has_value());
        if (got) {
            EXPECT_TRUE(got->ApproxEquals(*c.color));
        }
    }
}

// A parent effect of 0.5 s (four frames) with a child of 1 s (eight frames), so there is a stretch
// in which only the child is alive.
struct Effects {
    Effects() {
        // The callback writes root and child through the captured this; both point into the scene
        // of e and are usable only while e lives.
        e = MakeEngine([this](Scene& s) {
            auto& burst = s.Create("Burst");
            root = &burst.AddComponentWith<ParticleEffect>([](ParticleEffect& p) {
                p.effect = "confetti";
                p.duration = 0.5f;
            });
            child = &s.Create("Sparks", &burst).AddComponentWith<ParticleEffect>([](ParticleEffect& p) {
                p.duration = 1.0f;
            });
        });
    }
    void Frames(int n) { e->RunFrames(n, kDt); }
    std::unique_ptr<Engine> e;
    ParticleEffect* root = nullptr;
    ParticleEffect* child = nullptr;
};

TEST(ParticleEffect, LivesForItsDurationAndWithChildrenAsLongAsTheLongest) {
    Effects fx;  // both play on awake
    // 0.375 s of 0.5 s; the next frame reaches the duration exactly, and that already counts as
    // over.
    fx.Frames(3);
    EXPECT_TRUE(fx.root->IsAlive(false));
    fx.Frames(1);
    EXPECT_FALSE(fx.root->IsAlive(false));
    EXPECT_TRUE(fx.root->IsAlive(true));
    // Seven frames make 0.875 s, so only the child keeps this alive; IsAlive without an argument
    // includes children.
    fx.Frames(3);
    EXPECT_TRUE(fx.root->IsAlive());
    fx.Frames(1);
    EXPECT_FALSE(fx.root->IsAlive());
    EXPECT_FALSE(fx.child->isPlaying());

    fx.root->Play();  // replays the children too
    EXPECT_TRUE(fx.child->isPlaying());
    EXPECT_FLOAT_EQ(fx.child->time(), 0.0f);
    // The child has just restarted with its whole second ahead, so the check below passes only if
    // Stop reaches children as well.
    fx.root->Stop();
    EXPECT_FALSE(fx.root->IsAlive());
}

TEST(ParticleEffect, ALoopPlaysOnUntilStoppedOrHidden) {
    Effects fx;
    fx.root->loop = true;
    fx.Frames(20);
    // The child does not loop and ended after 1 s, so the root is asked about alone.
    EXPECT_TRUE(fx.root->IsAlive(false));
    EXPECT_FLOAT_EQ(fx.root->time(), 0.0f);  // 2.5 s into a loop of 0.5 s
    fx.root->gameObject().SetActive(false);
    EXPECT_FALSE(fx.root->IsAlive(false));
    fx.root->Play(false);  // an inactive effect would never end: it does not start
    EXPECT_FALSE(fx.root->isPlaying());
    fx.root->gameObject().SetActive(true);  // playOnAwake again
    EXPECT_TRUE(fx.root->isPlaying());
}

// Templates are copied component by component; a component that cannot be copied would be
// silently left out of every instance.
TEST(Presentation, EveryComponentIsCopiedWithItsTemplateAndTheCopyRunsOnItsOwn) {
    // The 4 is looked for again below, in the order of the copied button's hit area.
    auto e = MakeEngine([](Scene& s) { s.Create("Canvas").AddComponent<Canvas>().sortingOrder = 4; });
    auto controller = std::make_shared<AnimatorController>();
    for (auto [name, length] : {std::pair{"Pulse", 1.0f}, std::pair{"Pop", 0.25f}}) {
        AnimationState st;
        st.name = name;
        st.length = length;
        controller->states.push_back(st);
    }

    GameObject& tmpl = e->templates().Create("Tile");
    auto& sprite = tmpl.AddComponent<SpriteRenderer>();
    sprite.sprite = "tile_red";
    sprite.color = Color::white().WithAlpha(0.5f);
    sprite.sortingLayerName = "Board";
    sprite.flipX = true;
    // Pop is the second state, so a copy that lost the choice and fell back to the first would
    // show.
    tmpl.AddComponent<Animator>(controller).Play("Pop");
    tmpl.AddComponent<ParticleEffect>().effect = "sparkle";
    tmpl.AddComponent<AudioSource>().clip = AudioClip::Make("click", 0.25f);
    tmpl.AddComponent<Image>().sprite = "frame";
    tmpl.AddComponent<Text>().text = "۱۲";
    int clicks = 0;
    auto& button = tmpl.AddComponent<Button>();
    button.size = {80, 80};
    button.AddListener([&clicks] { ++clicks; });

    GameObject& copy = e->Instantiate(tmpl, e->Find("Canvas"));
    auto* s = copy.GetComponent<SpriteRenderer>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sprite, "tile_red");
    EXPECT_EQ(s->sortingLayerName, "Board");
    EXPECT_TRUE(s->flipX);
    EXPECT_FLOAT_EQ(s->color.a, 0.5f);
    ASSERT_NE(copy.GetComponent<Image>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Image>()->sprite, "frame");
    ASSERT_NE(copy.GetComponent<Text>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Text>()->text, "۱۲");
    // The test does not set this on the template; it comes from Text itself.
    EXPECT_TRUE(copy.GetComponent<Text>()->rightToLeft);

    auto* anim = copy.GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->currentStateName(), "Pop");  // chosen on the template, kept by the copy
    e->RunFrames(3, kDt);
    // Past Pop's length of 0.25: the state's time keeps counting and neither stops nor wraps
    // there.
    EXPECT_DOUBLE_EQ(anim->stateTime(), 0.375);
    EXPECT_DOUBLE_EQ(tmpl.GetComponent<Animator>()->stateTime(), 0.0);  // templates never run

    auto* fx = copy.GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->effect, "sparkle");
    EXPECT_TRUE(fx->IsAlive());  // played on awake; 0.375 s of its second
    EXPECT_FALSE(tmpl.GetComponent<ParticleEffect>()->isPlaying());

    ASSERT_NE(copy.GetComponent<AudioSource>(), nullptr);
    // One play in all, the copy's own on awake; a second would mean the template had sounded too.
    EXPECT_EQ(e->Shared<AudioLog>().Count(AudioEvent::Kind::Play, "click"), 1);

    // The copy's button got a hit area of its own, on its canvas's order, and its listener.
    auto* hit = copy.GetComponent<HitArea2D>();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->order, 4);
    // The area appears once a button is live, not when it is added, so the template has none.
    EXPECT_EQ(tmpl.GetComponent<HitArea2D>(), nullptr);
    // Press and release both come before the one frame, which must still make a single click of
    // them.
    e->input.PressPointer({540, 960});
    e->input.ReleasePointer({540, 960});
    e->Frame(kDt);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
