/*
 * Drives buttons and text elements through a whole engine from MakeEngine, with scenes built in
 * code. Pointer tests queue presses, moves and releases on the engine's input in screen
 * coordinates, then run a frame so that the UI reacts, and count what the listeners saw. Other
 * tests call Click directly, or read an element's rect and hit area without running a frame.
 * OneButton is the fixture several of them share, made afresh for each case so that no pressed
 * state or count carries over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// The default screen is the reference size: canvas (x, y) is screen (540 + x, 960 + y).
glm::vec2 OnScreen(glm::vec2 canvas) { return canvas + glm::vec2(540, 960); }

// With these defaults the button spans x -50 to 250 and y 140 to 260 in canvas units: 100 - 0.5 *
// 300 = -50 and 200 - 0.5 * 120 = 140.
struct ButtonSetup {
    glm::vec2 at{100, 200};
    glm::vec2 size{300, 120};
    glm::vec2 pivot{0.5f, 0.5f};
};

// A canvas with one button, "Play", and a count of its clicks.
struct OneButton {
    // The click listener captures this, so a OneButton must stay where it was constructed: a
    // copied or moved one would still count into the old object.
    explicit OneButton(ButtonSetup setup = {}) {
        e = MakeEngine([&](Scene& s) {
            auto& canvas = s.Create("Canvas");
            canvas.AddComponent<Canvas>();
            auto& obj = s.Create("Play", &canvas);
            obj.transform.localPosition = {setup.at, 0};
            button = &obj.AddComponentWith<Button>([&](Button& b) {
                b.size = setup.size;
                b.pivot = setup.pivot;
                b.AddListener([this] { ++clicks; });
            });
        });
    }
    // Runs a frame after each pointer step, so the press, the optional drag through via and the
    // release reach the button in separate frames. beforeRelease runs once the press has been
    // handled and before the release is queued, so what it changes is seen by the release alone.
    void Tap(glm::vec2 press, glm::vec2 release, std::optional<glm::vec2> via = std::nullopt,
             const std::function<void()>& beforeRelease = {}) {
        e->input.PressPointer(OnScreen(press));
        e->Frame(0.02);
        if (via) {
            e->input.MovePointer(OnScreen(*via));
            e->Frame(0.02);
        }
        if (beforeRelease) beforeRelease();
        e->input.ReleasePointer(OnScreen(release));
        e->Frame(0.02);
    }

    // Owns the scene that button points into, so button must not be used once the engine is gone.
    std::unique_ptr<Engine> e;
    Button* button = nullptr;
    int clicks = 0;
};

TEST(Button, AClickIsAPressAndAReleaseOnTheButtonWhileInteractable) {
    const glm::vec2 on{100, 200};
    const glm::vec2 off{100, 400};
    // The field clicks has no default and sits after defaulted ones, so each row spells out every
    // field up to it. An empty interactableAtRelease leaves the flag as it was at the press.
    struct Case {
        const char* name;
        glm::vec2 press, release;
        std::optional<glm::vec2> via;
        bool interactable = true;
        bool hitArea = true;
        int clicks;
        std::optional<bool> interactableAtRelease = std::nullopt;
    } cases[] = {
        {"press and release on it", on, on, {}, true, true, 1},
        {"released elsewhere", on, off, {}, true, true, 0},
        {"pressed elsewhere", off, on, {}, true, true, 0},
        {"dragged off and back on", on, on, off, true, true, 1},
        {"not interactable", on, on, {}, false, true, 0},
        {"hit area switched off", on, on, {}, true, false, 0},
        {"just inside its right edge", {245, 255}, {245, 255}, {}, true, true, 1},
        {"just outside its right edge", {255, 200}, {255, 200}, {}, true, true, 0},
        {"made interactable while held", on, on, {}, false, true, 0, true},
        {"made not interactable while held", on, on, {}, true, true, 0, false},
    };
    // The edge rows rest on the right edge at x = 250: 245 is 5 units inside and 255 is 5 outside.
    // The last two rows change interactable between press and release, and neither clicks: the
    // flag has to hold at both ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneButton ui;
        ui.button->interactable = c.interactable;
        auto* hit = ui.button->GetComponent<HitArea2D>();
        ASSERT_NE(hit, nullptr);  // fitted by the button itself
        hit->SetEnabled(c.hitArea);
        ui.Tap(c.press, c.release, c.via, [&] {
            if (c.interactableAtRelease) ui.button->interactable = *c.interactableAtRelease;
        });
        EXPECT_EQ(ui.clicks, c.clicks);
        // However the tap ended, even with the release off the button, the pressed state must be
        // cleared.
        EXPECT_FALSE(ui.button->isPressed());
    }
}

// The points tell the corner pivot from a centred one. Around its centre the button would end at x
// = 250 and y = 260, so (390, 310) would miss, while (90, 210) and (110, 190) would hit; here each
// gives the opposite.
TEST(Button, ItsHitAreaFollowsTheElementsPivot) {
    ButtonSetup corner;
    corner.pivot = {0, 0};  // the button now spans (100, 200) to (400, 320)
    struct Case {
        glm::vec2 at;
        int clicks;
    } cases[] = {{{390, 310}, 1}, {{110, 210}, 1}, {{90, 210}, 0}, {{110, 190}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        OneButton ui(corner);
        ui.Tap(c.at, c.at);
        EXPECT_EQ(ui.clicks, c.clicks);
        // The geometric test must agree with the pointer's route, so one expected count serves
        // both.
        EXPECT_EQ(ui.button->ContainsCanvasPoint(c.at), c.clicks == 1);
    }
}

TEST(Button, TheUpperCanvasCatchesThePointerFirst) {
    std::vector<std::string> clicked;
    auto e = MakeEngine([&](Scene& s) {
        // The popup is built first, so only its canvas order can put it on top.
        for (auto [name, order] : {std::pair{"Popup", 10}, std::pair{"Page", 0}}) {
            auto& canvas = s.Create(std::string(name) + " Canvas");
            canvas.AddComponent<Canvas>().sortingOrder = order;
            auto& obj = s.Create(name, &canvas);
            // The listener runs after the loop is over, so it holds its own copy of the name. The
            // vector is declared before the engine and outlives it.
            obj.AddComponentWith<Button>([&clicked, n = std::string(name)](Button& b) {
                b.AddListener([&clicked, n] { clicked.push_back(n); });
            });
        }
    });
    // Press and release are queued with no frame between them: a tap that fits within one frame
    // must still count as a click.
    e->input.PressPointer(OnScreen({0, 0}));
    e->input.ReleasePointer(OnScreen({0, 0}));
    e->Frame(0.02);
    EXPECT_EQ(clicked, std::vector<std::string>{"Popup"});
}

// Each row after the first switches off one condition, and any one of them is enough to make Click
// return false and run no listener.
TEST(Button, ClickForBotsHonoursInteractableAndActive) {
    struct Case {
        bool interactable, active, enabled;
        bool clicks;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interactable << c.active << c.enabled);
        OneButton ui;
        ui.button->interactable = c.interactable;
        ui.button->gameObject().SetActive(c.active);
        ui.button->SetEnabled(c.enabled);
        EXPECT_EQ(ui.button->Click(), c.clicks);
        EXPECT_EQ(ui.clicks, c.clicks ? 1 : 0);
    }
}

TEST(Button, AFailingListenerIsLoggedAndTheOthersStillRun) {
    OneButton ui;
    // Goes in at the front, ahead of the counting listener: if the exception escaped Click, the
    // count would stay at 0.
    ui.button->onClick.listeners.insert(ui.button->onClick.listeners.begin(), [] { throw std::runtime_error("broken listener"); });
    // A listener that rewires the button: this click still goes to the listeners it began with.
    ui.button->AddListener([&ui] { ui.button->RemoveAllListeners(); });
    // A listener that throws does not turn the click into a refused one.
    EXPECT_TRUE(ui.button->Click());
    EXPECT_EQ(ui.clicks, 1);
    EXPECT_EQ(ui.e->log.Count("broken listener"), 1);
    // The removal does take hold, but for later clicks: the count of 1 above came from the same
    // click that emptied the list.
    EXPECT_TRUE(ui.button->onClick.empty());
}

// The window's scale of 2 applies to the title's offset and its size: x is 0 + 2 * 10 = 20, and
// 200 x 50 becomes 400 x 100. With the pivot at the right edge and mid-height, the rect runs from
// 20 - 400 = -380 to 20 and from 100 - 50 = 50 to 150.
TEST(UIElement, ItsRectIsAroundThePivotAndScaledWithItsObjects) {
    auto e = MakeEngine([](Scene& s) {
        auto& canvas = s.Create("Canvas");
        canvas.AddComponent<Canvas>().sortingOrder = 3;
        auto& window = s.Create("Window", &canvas);
        window.transform.localPosition = {0, 100, 0};
        window.transform.localScale = {2, 2, 1};
        auto& label = s.Create("Title", &window);
        label.transform.localPosition = {10, 0, 0};
        auto& text = label.AddComponent<Text>();
        text.size = {200, 50};
        text.pivot = {1, 0.5f};
        text.text = "سلام";
    });
    auto* text = e->Find("Title")->GetComponent<Text>();
    UIRect r = text->rect();
    EXPECT_EQ(r.min, glm::vec2(-380, 50));  // right edge at the title's position (20, 100)
    EXPECT_EQ(r.max, glm::vec2(20, 150));
    // The canvas is two levels up, above the window, so the lookup has to go past the direct
    // parent.
    ASSERT_NE(text->canvas(), nullptr);
    EXPECT_EQ(text->canvas()->sortingOrder, 3);
    HitArea2D& hit = text->FitHitArea();
    EXPECT_TRUE(hit.canvasSpace);
    EXPECT_EQ(hit.order, 3);
    // This point is 10 units inside the minimum corner; the next is 10 past the right edge.
    EXPECT_TRUE(hit.Contains({-370, 60}));
    EXPECT_FALSE(hit.Contains({30, 100}));
}

}  // namespace
