/*
 * Builds small scenes, draws them in software and checks single pixels against positions worked
 * out by hand. Each test fills a scene through Make, calls Draw, then reads the fixture's surface
 * back. Where the result depends on time, Frame or RunFor advances the engine before Draw. All
 * draws in a test share one surface, so pixels must be read or copied before the next Draw.
 * Expected positions use 40 px per world unit, with the world origin at pixel (100, 200) and y
 * pointing up.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/sdl/SoftwareSurface.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using engine::sdl::SceneRenderer;
using engine::sdl::TextRenderer;

namespace {

// The shared surface, with a blue 50 x 50 square "blue" beside the red one.
class SceneRendererTest : public sdl_test::SoftwareSurface {
protected:
    // This override replaces the base fixture's SetUp, so the base must be called explicitly, and
    // before the extra sprite is added.
    void SetUp() override {
        SoftwareSurface::SetUp();
        Svg("blue", 50, "#0000ff");
    }
    static std::unique_ptr<Engine> Make(std::function<void(Scene&)> build) { return MakeWithCamera(std::move(build)); }
    // Pixel at (x, y) with y measured from the top of the surface.
    SDL_Color At(int x, int y) const {
        // Rows are pitch bytes apart, which may be more than four times the width. There is no
        // bounds check, so callers must keep x and y inside the surface.
        auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(SceneRendererTest, SpritesSitWhereTheCameraSeesThemAndSortByOrder) {
    auto e = Make([](Scene& s) {
        auto& a = s.Create("A");
        // x = 100 + 1 * 40 and y = 200 - 2 * 40.
        a.transform.localPosition = {1, 2, 0};  // screen centre (140, 120) from the top
        a.AddComponent<SpriteRenderer>().sprite = "red";
        auto& b = s.Create("B");
        // The centre is 100 + 1.6 * 40 = 164, and the blue square reaches 10 px to each side. Only
        // columns 154 to 160 are shared with A, so 157 tests the order and 170 tests B alone.
        b.transform.localPosition = {1.6f, 2, 0};  // 154..174 px, overlapping A's 120..160
        auto& sb = b.AddComponent<SpriteRenderer>();
        sb.sprite = "blue";
        sb.sortingOrder = -1;  // under A although added later
    });
    Draw(*e);
    SDL_Color centre = At(140, 120);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, 50);
    SDL_Color overlap = At(157, 120);  // A is drawn over B
    EXPECT_GT(overlap.r, 200);
    SDL_Color right = At(170, 120);  // only the blue square reaches here
    EXPECT_GT(right.b, 200);
    SDL_Color outside = At(140, 60);
    EXPECT_LT(outside.r, 20);
    EXPECT_TRUE(scene->MissingSprites().empty());
}

TEST_F(SceneRendererTest, AnimatorPoseMovesAndFadesTheSprite) {
    // Each curve has a single key at time 0, so the pose doesn't depend on how far the state has
    // played.
    auto controller = std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "states": [ {"name": "Slide", "length": 1,
                     "offset": [ {"time": 0, "value": [2, 0, 0]} ],
                     "alpha":  [ {"time": 0, "value": 0.5} ] } ] })")));
    auto e = Make([controller](Scene& s) {
        auto& a = s.Create("A");
        a.AddComponent<SpriteRenderer>().sprite = "red";
        a.AddComponent<Animator>(controller);
    });
    // Lets the Animator run before the scene is drawn. The offset of 2 units puts the sprite's
    // centre at 100 + 2 * 40 = 180, and alpha 0.5 over black gives a red of about 128.
    e->Frame(0.01);
    Draw(*e);
    EXPECT_LT(At(100, 200).r, 20);  // moved away from the centre
    SDL_Color moved = At(180, 200);
    EXPECT_NEAR(moved.r, 128, 20);  // half faded over black
}

TEST_F(SceneRendererTest, CanvasImagesAndLabelsDrawOverTheWorld) {
    if (!text.OpenSystemFonts()) GTEST_SKIP() << text.Error();
    auto e = Make([](Scene& s) {
        auto& world = s.Create("World");
        // Sits at the origin, right behind the panel, so a wrong drawing order would show as red
        // in the middle.
        world.AddComponent<SpriteRenderer>().sprite = "red";
        auto& canvas = s.Create("Canvas");
        canvas.AddComponent<Canvas>();
        auto& panel = s.Create("Panel", &canvas);
        auto& img = panel.AddComponent<engine::Image>();
        img.size = {1080, 200};
        img.color = Color{0, 1, 0, 1};
        auto& label = s.Create("Label", &canvas);
        label.transform.localPosition = {0, 600, 0};
        auto& t = label.AddComponent<engine::Text>();
        t.size = {800, 200};
        t.fontSize = 120;
        t.color = Color::white();
        t.text = "سطح ۱۲";
    });
    Draw(*e);
    SDL_Color middle = At(100, 200);
    EXPECT_GT(middle.g, 200);  // the panel covers the red sprite
    EXPECT_LT(middle.r, 20);
    // The red sprite and the green panel both lie below these rows, so a bright red channel here
    // can only come from the white label.
    int ink = 0;
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 200; ++x) ink += At(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(ink, 20);  // the label sits 600 canvas units above the middle: 125 px up
}

// A label's digits are drawn Persian whatever its direction, and its text keeps the ASCII
// digits code reads back.
TEST_F(SceneRendererTest, ALabelsDigitsAreDrawnPersianAndItsTextStaysAscii) {
    if (!text.OpenSystemFonts()) GTEST_SKIP() << text.Error();
    // Returns a copy of the whole surface, because the next call draws over it. The text is read
    // back after Draw, which would reveal a renderer that rewrote the component's own string.
    auto frame = [this](const std::string& written, bool rightToLeft, std::string* kept) {
        auto e = Make([&](Scene& s) {
            auto& canvas = s.Create("Canvas");
            canvas.AddComponent<Canvas>();
            auto& t = s.Create("Label", &canvas).AddComponent<engine::Text>();
            t.size = {1000, 400};
            t.fontSize = 200;
            t.color = Color::white();
            t.rightToLeft = rightToLeft;
            t.text = written;
        });
        Draw(*e);
        if (kept) *kept = e->FindObjectsOfType<engine::Text>().at(0)->text;
        const auto* p = static_cast<const Uint8*>(surface->pixels);
        return std::vector<Uint8>(p, p + static_cast<std::ptrdiff_t>(surface->h) * surface->pitch);
    };
    struct {
        const char* written;
        const char* drawn;
    } cases[] = {{"25", "۲۵"}, {"29:5", "۲۹:۵"}, {"مرحله 7", "مرحله ۷"}};
    for (const auto& c : cases) {
        for (bool rightToLeft : {true, false}) {
            SCOPED_TRACE(std::string(c.written) + (rightToLeft ? " rtl" : " ltr"));
            std::string kept;
            const auto pixels = frame(c.written, rightToLeft, &kept);
            EXPECT_EQ(kept, c.written);
            // Must run before the second call to frame, while the surface still shows the label as
            // written. Without it, two blank pictures would compare equal and pass.
            int ink = 0;
            for (int y = 0; y < surface->h; ++y)
                for (int x = 0; x < surface->w; ++x) ink += At(x, y).r > 128 ? 1 : 0;
            EXPECT_GT(ink, 100) << "the label is drawn";
            EXPECT_EQ(pixels, frame(c.drawn, rightToLeft, nullptr));
        }
    }
}

TEST_F(SceneRendererTest, AParticleBurstSpreadsFromItsObjectAndIsGoneAfterItsLife) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine is made. Equal speed bounds and zero gravity keep the particles on one growing ring.
    std::ofstream(dir.path() / "burst.json")
        << R"({"sprite": "red", "count": 30, "lifetime": 0.5, "speed": [2, 2], "gravity": 0, "size": 0.3,
              "endSize": 0.3, "colors": ["#FFFFFFFF"]})";
    auto e = Make([](Scene& s) {
        auto& fx = s.Create("Burst");
        auto& p = fx.AddComponent<ParticleEffect>();
        p.effect = "burst";
        p.duration = 0.5f;
    });
    auto inkAt = [this](int radiusPx) {
        // Red ink on the ring of this radius around the middle of the screen.
        int ink = 0;
        // Takes 120 samples, one every 3 degrees. The largest radius used, 60, stays inside the
        // surface, as At requires.
        for (int a = 0; a < 360; a += 3) {
            int x = 100 + static_cast<int>(radiusPx * std::cos(a * 3.14159f / 180));
            int y = 200 + static_cast<int>(radiusPx * std::sin(a * 3.14159f / 180));
            ink += At(x, y).r > 60 ? 1 : 0;
        }
        return ink;
    };
    e->RunFor(0.25, 0.05);  // 2 units a second for a quarter second: half a unit out, 20 px
    Draw(*e);
    EXPECT_GT(inkAt(20), 10);
    EXPECT_EQ(inkAt(60), 0);
    // Brings the total to 0.65 s, past the 0.5 s lifetime. A particle gets at most 2 * 0.5 = 1
    // unit out, 40 px, so both its earlier ring and its last one are checked.
    e->RunFor(0.4, 0.05);
    Draw(*e);
    EXPECT_EQ(inkAt(20) + inkAt(40), 0);
}

}  // namespace
