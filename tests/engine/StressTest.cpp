/*
 * Puts one engine through 3000 random steps per seed, mixing copies, destruction, toggling,
 * re-parenting, routines and frames, then checks that Refs to destroyed objects are null and no
 * exception was logged. Objects are held by Ref and dead ones swept before each step, so a pick
 * yields a living object or, from an empty list, null. The choices come from the seed, and each
 * routine's from the number of the step that started it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// A component that does what board pieces do: routines that wait, move, destroy things and
// spawn copies, all from callbacks and routines.
struct Busy : Component {
    // Also drives Wander's WaitUntil, which waits for a multiple of 3.
    int updates = 0;
    int destroyed = 0;
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroyed; }
};

// self is a plain pointer used after every wait, so the routine must not resume once its component
// is destroyed; starting it on that same component ties the two together.
Routine Wander(Busy* self, int seed) {
    Random r(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < 20; ++i) {
        switch (r.Range(0, 4)) {
            case 0: co_await WaitForSeconds(r.Range(0.0f, 0.05f)); break;
            case 1: co_await NextFrame(); break;
            case 2: co_await WaitForEndOfFrame(); break;
            default: co_await WaitUntil([self] { return self->updates % 3 == 0; }); break;
        }
        self->transform().localPosition.x += 0.1f;
    }
}

// Random scene surgery under the sanitizers: whatever order objects are destroyed, re-parented,
// deactivated or copied in, nothing reads freed memory and every Ref to a destroyed object
// reads null.
class Stress : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Stress, RandomSurgeryKeepsRefsHonest) {
    auto e = testing_support::MakeEngine([](Scene& s) { s.Create("Root"); });
    GameObject& tmpl = e->templates().Create("Piece");
    tmpl.AddComponent<Busy>();
    e->templates().Create("Child", &tmpl).AddComponent<Busy>();

    Random r(GetParam());
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<GameObject>> gone;
    std::vector<RoutineHandle> routines;
    for (int step = 0; step < 3000; ++step) {
        std::erase_if(objects, [](const Ref<GameObject>& o) { return !o; });
        auto pick = [&]() -> GameObject* {
            if (objects.empty()) return nullptr;
            return objects[static_cast<std::size_t>(r.Range(0, static_cast<int>(objects.size())))].get();
        };
        // The upper bound is excluded, so this gives 0 to 7: two values in eight make a copy, one
        // destroys and one runs a frame.
        switch (r.Range(0, 8)) {
            case 0:
            case 1: {
                GameObject* parent = r.Range(0, 2) == 0 ? pick() : nullptr;
                objects.emplace_back(&e->Instantiate(tmpl, {r.Range(-5.0f, 5.0f), 0, 0}, {1, 0, 0, 0}, parent));
                break;
            }
            case 2:
                if (GameObject* o = pick()) {
                    gone.emplace_back(o);
                    // About a third die 0.03 s later and can still be picked, toggled or
                    // re-parented until then.
                    e->Destroy(*o, r.Range(0, 3) == 0 ? 0.03 : 0.0);
                }
                break;
            case 3:
                if (GameObject* o = pick()) o->SetActive(!o->activeSelf());
                break;
            case 4:
                if (GameObject* a = pick()) {
                    // Nothing stops b from being a itself or a descendant of a, so SetParent has
                    // to withstand both.
                    GameObject* b = pick();
                    a->SetParent(r.Range(0, 2) ? b : nullptr);
                }
                break;
            case 5:
                if (GameObject* o = pick())
                    if (auto* busy = o->GetComponent<Busy>(); busy && o->activeInHierarchy())
                        routines.push_back(busy->StartRoutine(Wander(busy, step)));
                break;
            case 6:
                if (!routines.empty()) {
                    auto& h = routines[static_cast<std::size_t>(r.Range(0, static_cast<int>(routines.size())))];
                    // Handles of finished routines stay in the list, so IsRunning must come before
                    // the owner is reached.
                    if (h.IsRunning()) h.State()->owner->StopRoutine(h);
                }
                break;
            default: e->Frame(r.Range(0.0f, 0.03f)); break;
        }
    }
    // 0.5 s in all, well past the longest delay of 0.03 s, so everything in gone has been
    // destroyed before the check.
    e->RunFrames(10, 0.05);
    for (const auto& g : gone) EXPECT_FALSE(g);
    EXPECT_EQ(e->log.Count("exception"), 0);
    for (const auto& line : e->log.Recent()) EXPECT_NE(line.kind, Log::Kind::Exception) << line.message;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Stress, ::testing::Values(1u, 2u, 3u, 12345u));

}  // namespace
