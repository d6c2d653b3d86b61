/*
 * Checks how the engine's input turns raw pointer, key, touch and scroll events into callbacks on
 * scene objects and into per-frame answers. The fixture builds a scene with a camera and two hit
 * areas whose components write each callback into one shared log. Tests feed events to the
 * engine's input, run a frame so that they take effect, then compare the log or the query results.
 * Expected values therefore depend on which events are fed before which frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/HitArea2D.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// Writes each callback as object name and event, such as "A:down". Put dereferences out unchecked,
// so out must be set before the first pointer event arrives.
struct PointerLog : Component {
    std::vector<std::string>* out = nullptr;
    void Put(const char* w) { out->push_back(gameObject().name + ":" + w); }
    void OnPointerDown() override { Put("down"); }
    void OnPointerEnter() override { Put("enter"); }
    void OnPointerExit() override { Put("exit"); }
    void OnPointerUp() override { Put("up"); }
};

// A camera of orthographic size 10 on a 100 x 200 screen: one world unit is 10 pixels, and
// world (0, 0) is screen (50, 100).
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        e = MakeEngine([this](Scene& s) {
            auto& cam = s.Create("Camera");
            cam.tag = "MainCamera";
            cam.AddComponent<Camera>().orthographicSize = 10;
            a = &Piece(s, "A", {0, 0});
            b = &Piece(s, "B", {1, 0});
        });
        e->screen = {100, 200};
    }
    GameObject& Piece(Scene& s, const char* name, glm::vec2 at) {
        auto& o = s.Create(name);
        o.transform.localPosition = {at, 0};
        o.AddComponent<HitArea2D>();
        o.AddComponentWith<PointerLog>([this](PointerLog& p) { p.out = &log; });
        return o;
    }
    // Inverse of the camera's mapping for this fixture's screen and size: world (0.9, 0) gives
    // pixel (59, 100). It has to change together with the screen or orthographic size in SetUp.
    static glm::vec2 Screen(glm::vec2 world) { return {50 + world.x * 10, 100 + world.y * 10}; }

    std::unique_ptr<Engine> e;
    // Both point at objects in the scene held by e, so they are good only while that scene lives.
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<std::string> log;
};

// The release at world (1, 0) lies over B, yet "up" goes to A, which took the press. B gets only
// "enter", since the button was already down when the pointer reached it.
TEST_F(InputTest, DragFromOneObjectOntoAnotherPressesEntersAndReleasesTheFirst) {
    e->input.PressPointer(Screen({0, 0}));
    e->Frame(0.01);
    e->input.MovePointer(Screen({0.9f, 0}));
    e->Frame(0.01);
    e->input.ReleasePointer(Screen({1, 0}));
    e->Frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:exit", "B:enter", "A:up"}));
}

TEST_F(InputTest, AHitAreaSwitchedOffLetsThePointerThrough) {
    a->GetComponent<HitArea2D>()->SetEnabled(false);
    e->input.PressPointer(Screen({0, 0}));
    e->input.ReleasePointer(Screen({0, 0}));
    e->Frame(0.01);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(e->input.PressedObject(), nullptr);
}

// World (0.1, 0) is pixel (51, 100), where A and Over overlap. Only the winner is told anything: A
// gets not even an enter.
TEST_F(InputTest, TheHigherOrderWinsWhereAreasOverlap) {
    auto& over = Piece(*e->activeScene(), "Over", {0.2f, 0});
    over.GetComponent<HitArea2D>()->order = 5;
    e->input.PressPointer(Screen({0.1f, 0}));
    e->Frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"Over:enter", "Over:down"}));
}

TEST_F(InputTest, CanvasAreasAreHitBeforeTheWorld) {
    auto& button = e->activeScene()->Create("Button");
    auto& area = button.AddComponent<HitArea2D>();
    // The order is left untouched here, so the button wins over A, which lies under the same
    // pixel, by being in canvas space.
    area.canvasSpace = true;
    area.size = {200, 200};
    button.AddComponentWith<PointerLog>([this](PointerLog& p) { p.out = &log; });
    e->input.PressPointer(Screen({0, 0}));  // the middle of the screen: canvas (0, 0)
    e->Frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down"}));
}

TEST_F(InputTest, FrameQueriesOfPointerKeysTouchesAndScroll) {
    e->input.PressPointer({10, 20});
    // Pressed as Back but queried and released as KeyCode::Escape below: both must name the same
    // key.
    e->input.PressKey(Back);
    e->input.BeginTouch(3, {5, 5});
    e->input.AddScroll(0.5f);
    e->Frame(0.01);
    EXPECT_TRUE(e->input.GetMouseButtonDown(0));
    EXPECT_TRUE(e->input.GetMouseButton(0));
    EXPECT_TRUE(e->input.GetKeyDown(KeyCode::Escape));
    EXPECT_FLOAT_EQ(e->input.GetAxis("Mouse ScrollWheel"), 0.5f);
    EXPECT_EQ(e->input.touchCount(), 1);
    EXPECT_TRUE(e->input.anyKeyDown());

    e->input.MoveTouch(3, {15, 25});
    e->Frame(0.01);
    // One frame later the "down" answers and the scroll are used up, while the held key still
    // reads as held.
    EXPECT_FALSE(e->input.GetMouseButtonDown(0));
    EXPECT_FALSE(e->input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(e->input.GetKey(KeyCode::Escape));
    EXPECT_FLOAT_EQ(e->input.GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(e->input.GetTouch(0).phase, TouchPhase::Moved);
    // The touch went from (5, 5) to (15, 25), hence (10, 20). GetTouch takes an index, 0 here, not
    // the id 3 given to BeginTouch.
    EXPECT_EQ(e->input.GetTouch(0).deltaPosition, glm::vec2(10, 20));

    e->input.ReleasePointer({10, 20});
    e->input.ReleaseKey(KeyCode::Escape);
    e->input.EndTouch(3, {15, 25});
    e->Frame(0.01);
    EXPECT_TRUE(e->input.GetMouseButtonUp(0));
    EXPECT_TRUE(e->input.GetKeyUp(KeyCode::Escape));
    EXPECT_EQ(e->input.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed in the frame that reports its end, so the count drops to zero
    // only after one more frame.
    e->Frame(0.01);
    EXPECT_EQ(e->input.touchCount(), 0);
    EXPECT_FALSE(e->input.anyKey());
}

// The held and pressed-this-frame answers follow the keys' own states: pressing a held key
// again, or releasing one that is not held, changes neither.
TEST_F(InputTest, AnyKeyFollowsHeldKeysThroughRepeatsAndStrayReleases) {
    enum class Ev { Press, Release };
    struct Step {
        std::vector<std::pair<Ev, KeyCode>> events;  // fed before the frame
        bool anyKey, anyKeyDown;                      // after it
    };
    struct Case {
        const char* name;
        std::vector<Step> frames;
    };
    const KeyCode A = KeyCode::A, B = KeyCode::B;
    // In the third frame of "two keys, one let go", A is released and B, let go a frame earlier,
    // goes down again: anyKey stays true through B and anyKeyDown counts a new press. In the last
    // case the key is already up when the frame runs, yet its press still shows in anyKeyDown for
    // that frame.
    const Case cases[] = {
        {"press, hold, release", {{{{Ev::Press, A}}, true, true}, {{}, true, false}, {{{Ev::Release, A}}, false, false}}},
        {"a held key pressed again", {{{{Ev::Press, A}}, true, true},
                                      {{{Ev::Press, A}}, true, false},
                                      {{{Ev::Release, A}}, false, false}}},
        {"a release of a key not held", {{{{Ev::Release, B}}, false, false},
                                         {{{Ev::Press, A}}, true, true},
                                         {{{Ev::Release, B}}, true, false},
                                         {{{Ev::Release, A}}, false, false}}},
        {"two keys, one let go", {{{{Ev::Press, A}, {Ev::Press, B}}, true, true},
                                  {{{Ev::Release, B}}, true, false},
                                  {{{Ev::Release, A}, {Ev::Press, B}}, true, true},
                                  {{{Ev::Release, B}}, false, false}}},
        {"down and up within one frame", {{{{Ev::Press, A}, {Ev::Release, A}}, false, true}, {{}, false, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one engine, so each starts from a new Input and inherits no key state
        // from the one before.
        e->input = Input{};
        for (std::size_t f = 0; f < k.frames.size(); ++f) {
            SCOPED_TRACE(f);
            for (const auto& [ev, key] : k.frames[f].events) {
                if (ev == Ev::Press)
                    e->input.PressKey(key);
                else
                    e->input.ReleaseKey(key);
            }
            e->Frame(0.01);
            EXPECT_EQ(e->input.anyKey(), k.frames[f].anyKey);
            EXPECT_EQ(e->input.anyKeyDown(), k.frames[f].anyKeyDown);
        }
    }
}

}  // namespace
