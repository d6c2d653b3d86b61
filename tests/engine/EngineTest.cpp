#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// A little game of its own: each frame it draws a random number and folds it into a sum.
struct Accumulator : Component {
    std::uint64_t sum = 0;
    void Update() override { sum = sum * 31 + static_cast<std::uint64_t>(engine().random.Range(0, 1000)); }
};

std::uint64_t Play(std::uint32_t seed, int frames) {
    Engine e(testing_support::Quiet(seed));
    e.RegisterScene("S", [](Scene& s) { s.Create("A").AddComponent<Accumulator>(); });
    e.LoadSceneNow("S");
    e.RunFrames(frames, 1.0 / 60);
    return e.FindObjectOfType<Accumulator>()->sum;
}

TEST(Engine, TwoEnginesOnTwoThreadsDoNotSeeEachOther) {
    const std::uint64_t alone1 = Play(1, 5000);
    const std::uint64_t alone2 = Play(2, 5000);
    ASSERT_NE(alone1, alone2);
    std::uint64_t t1 = 0, t2 = 0;
    std::thread a([&t1] { t1 = Play(1, 5000); });
    std::thread b([&t2] { t2 = Play(2, 5000); });
    a.join();
    b.join();
    EXPECT_EQ(t1, alone1);
    EXPECT_EQ(t2, alone2);
}

TEST(Engine, SharedStateIsPerEngine) {
    struct Counter {
        int n = 0;
    };
    Engine a(testing_support::Quiet());
    Engine b(testing_support::Quiet());
    a.Shared<Counter>().n = 3;
    EXPECT_EQ(b.Shared<Counter>().n, 0);
    EXPECT_EQ(&a.Shared<Counter>(), &a.Shared<Counter>());
}

// Each engine answers with its own values however the asks of several engines interleave on
// one thread; a restart starts the game's shared state afresh and keeps the content's; an
// engine made in the place of a gone one starts afresh too.
TEST(Engine, SharedValuesFollowTheirEngineThroughInterleavedAsksRestartsAndNewEngines) {
    struct Counter {
        int n = 0;
    };
    struct Loaded {
        int n = 0;
    };
    auto a = std::make_unique<Engine>(testing_support::Quiet());
    Engine b(testing_support::Quiet());
    for (int i = 1; i <= 3; ++i) {
        a->Shared<Counter>().n += i;
        b.Shared<Counter>().n += 10 * i;
    }
    EXPECT_EQ(a->Shared<Counter>().n, 6);
    EXPECT_EQ(b.Shared<Counter>().n, 60);
    a->SharedContent<Loaded>().n = 7;
    EXPECT_EQ(a->Shared<Counter>().n, 6);  // the last ask before the restart is the same engine's
    a->Restart(1);
    EXPECT_EQ(a->Shared<Counter>().n, 0);
    EXPECT_EQ(a->SharedContent<Loaded>().n, 7);
    EXPECT_EQ(b.Shared<Counter>().n, 60);
    a->Shared<Counter>().n = 5;
    a.reset();
    a = std::make_unique<Engine>(testing_support::Quiet());
    EXPECT_EQ(a->Shared<Counter>().n, 0);
    EXPECT_EQ(a->SharedContent<Loaded>().n, 0);
}

TEST(Random, RangesAndReplay) {
    Random r(7);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        int n = r.Range(2, 5);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 5);  // the maximum is excluded for integers
        sawMin |= n == 2;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(5, 1), 5);
    Random x(99), y(99);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(x.Next(), y.Next());
}

TEST(Random, ValueReachesBothEnds) {
    // Value() maps 24 random bits onto [0, 1] with both ends reachable.
    struct Edge : Random {
        using Random::Random;
    };
    Random r(1);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = r.Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Clock, TestsCanSetTheDate) {
    Engine e(testing_support::Quiet());
    using namespace std::chrono;
    auto moment = sys_days{year{2026} / 3 / 21} + hours{10};
    e.clock.Set(moment);
    e.clock.SetLocalOffset(hours{3} + minutes{30});
    EXPECT_EQ(e.clock.UtcNow(), moment);
    EXPECT_EQ(e.clock.LocalNow(), moment + hours{3} + minutes{30});
    e.clock.Advance(minutes{30});
    EXPECT_EQ(e.clock.UtcNow(), moment + minutes{30});
    // Game frames do not move a fixed clock.
    e.RunFrames(10, 1.0);
    EXPECT_EQ(e.clock.UtcNow(), moment + minutes{30});
}

TEST(Time, FixedStepsFollowGameTime) {
    struct Fixed : Component {
        int steps = 0;
        float dtSeen = 0;
        void FixedUpdate() override {
            ++steps;
            dtSeen = engine().time.deltaTime;
        }
    };
    auto e = testing_support::MakeEngine([](Scene& s) { s.Create("F").AddComponent<Fixed>(); });
    e->time.timeScale = 0.5f;
    e->RunFrames(10, 0.02);  // 0.1 s of game time: 5 steps of 0.02
    auto* f = e->FindObjectOfType<Fixed>();
    EXPECT_EQ(f->steps, 5);
    EXPECT_FLOAT_EQ(f->dtSeen, 0.02f);
    EXPECT_NEAR(e->time.time, 0.1, 1e-9);
    EXPECT_NEAR(e->time.realtimeSinceStartup, 0.2, 1e-9);
    EXPECT_EQ(e->time.frameCount, 10);
}

}  // namespace

#include "engine/Files.h"

namespace {

TEST(Files, AtomicWriteReplacesAndReadsBack) {
    testing_support::TempDir dir;
    Log log;
    log.SetEcho(false);
    auto path = dir.path() / "sub" / "Data.csv";
    ASSERT_TRUE(files::WriteTextAtomic(path, "one\n", &log));
    ASSERT_TRUE(files::WriteTextAtomic(path, "two\n", &log));
    ASSERT_TRUE(files::AppendText(path, "three\n", &log));
    EXPECT_EQ(files::ReadText(path, &log).value_or(""), "two\nthree\n");
    EXPECT_FALSE(files::Exists(dir.path() / "sub" / "Data.csv.tmp"));
    EXPECT_FALSE(files::ReadText(dir.path() / "missing.txt", &log));
    EXPECT_EQ(log.Count("missing.txt"), 1);
    auto asset = TextAsset::Load(path, &log);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->name, "Data");
}

}  // namespace

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace {

// Component classes of several shapes: a chain, a second base before the component part
// (so the component part is not at the object's start), and an interface reached by a
// cross-cast.
struct Lookup : engine::Component {};
struct Kind1 : Lookup {};
struct Kind2 : Kind1 {};
struct Counter {
    virtual ~Counter() = default;
    int count = 7;
};
struct Padding {
    virtual ~Padding() = default;
    double bytes[3] = {};
};
struct Counted : Padding, engine::Component, Counter {};
template <int N>
struct Filler : engine::Component {};

// Type lookups learn each class's answer once; asked again and again, over more classes than
// they keep, they must go on answering as dynamic_cast does.
TEST(TypeLookup, ComponentsAreFoundByEveryBaseWhateverTheOrderOfTheSearches) {
    auto e = testing_support::MakeEngine([](engine::Scene& scene) {
        engine::GameObject& o = scene.Create("O");
        o.AddComponent<Filler<1>>();
        o.AddComponent<Kind2>();
        o.AddComponent<Counted>();
        o.AddComponent<Kind1>();
        engine::GameObject& more = scene.Create("More");
        more.AddComponent<Filler<2>>();
        more.AddComponent<Filler<3>>();
        more.AddComponent<Filler<4>>();
        more.AddComponent<Filler<5>>();
        more.AddComponent<Filler<6>>();
        more.AddComponent<Filler<7>>();
        more.AddComponent<Filler<8>>();
        more.AddComponent<Filler<9>>();
        more.AddComponent<Kind1>();
    });
    engine::GameObject& o = *e->Find("O");
    engine::GameObject& more = *e->Find("More");
    const auto& list = o.components();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(o.GetComponent<Lookup>(), dynamic_cast<Lookup*>(list[1].get()));
        EXPECT_EQ(o.GetComponent<Kind1>(), dynamic_cast<Kind1*>(list[1].get()));
        EXPECT_EQ(o.GetComponent<Kind2>(), dynamic_cast<Kind2*>(list[1].get()));
        ASSERT_NE(o.GetComponent<Counter>(), nullptr);
        EXPECT_EQ(o.GetComponent<Counter>(), dynamic_cast<Counter*>(list[2].get()));
        EXPECT_EQ(o.GetComponent<Counter>()->count, 7);
        EXPECT_EQ(o.GetComponent<Padding>(), dynamic_cast<Padding*>(list[2].get()));
        EXPECT_EQ(o.GetComponents<Kind1>().size(), 2u);
        EXPECT_EQ(more.GetComponent<Kind2>(), nullptr);
        EXPECT_EQ(more.GetComponent<Kind1>(), dynamic_cast<Kind1*>(more.components().back().get()));
        EXPECT_EQ(more.GetComponents<Lookup>().size(), 1u);
        EXPECT_EQ(e->FindObjectOfType<Counter>(), o.GetComponent<Counter>());
        EXPECT_EQ(e->FindObjectsOfType<Kind1>().size(), 3u);
    }
}

}  // namespace
