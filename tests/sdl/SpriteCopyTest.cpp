#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "tests/sdl/SoftwareSurface.h"

using namespace engine;

namespace {

// How sprites reach the software surface: opaque ones copied, scaled ones drawn from a copy
// sampled at their drawn size. What shows must be what a blended, scaled draw shows.
class SpriteCopyTest : public sdl_test::SoftwareSurface {
protected:
    void SetUp() override {
        SoftwareSurface::SetUp();
        Svg("blue", 500, "#0000ff");  // 200 px: the ground under the sprites tested
        Svg("white", 100, "#ffffff");
    }

    // A green 100-unit square (40 px at scale 1) with a transparent square hole of `hole`
    // units whose corner is the square's centre.
    void Holed(const std::string& name, float hole) {
        const std::string h = std::to_string(hole);
        std::ofstream(dir.path() / (name + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            << "<path fill-rule='evenodd' fill='#00ff00' d='M0 0H100V100H0Z"
            << (hole > 0 ? " M50 50h" + h + "v" + h + "h-" + h + "Z" : std::string()) << "'/></svg>";
    }

    // The sprite over the blue ground, at the world's origin (the pixel (100, 200)).
    static std::unique_ptr<Engine> OverGround(const std::string& sprite, float scale, Color color) {
        return MakeWithCamera([=](Scene& s) {
            s.Create("Ground").AddComponent<SpriteRenderer>().sprite = "blue";
            auto& o = s.Create("Sprite");
            o.transform.localScale = {scale, scale, 1};
            auto& sr = o.AddComponent<SpriteRenderer>();
            sr.sprite = sprite;
            sr.color = color;
            sr.sortingOrder = 1;
        });
    }

    SDL_Color At(int x, int y) const {
        auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static bool Near(SDL_Color c, int r, int g, int b) {
        return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
    }
};

TEST_F(SpriteCopyTest, OnlyASpriteWithoutATransparentPixelHidesWhatIsUnderIt) {
    struct Case {
        const char* name;
        float hole;    // units of the 100-unit square
        float scale;   // 1: drawn at its rasterisation's size (40 px); 2.5: 100 px from a 128 px one
        float alpha;
        int x, y;      // the pixel looked at
        int r, g, b;   // what it shows
    };
    const Case cases[] = {
        {"opaque, at its size", 0, 1, 1, 100, 200, 0, 255, 0},
        {"one transparent pixel, at its size", 2.5f, 1, 1, 100, 200, 0, 0, 255},
        {"beside that pixel", 2.5f, 1, 1, 98, 198, 0, 255, 0},
        {"a hole, scaled", 25, 2.5f, 1, 106, 206, 0, 0, 255},
        {"opaque, scaled", 0, 2.5f, 1, 106, 206, 0, 255, 0},
        {"opaque at half alpha, at its size", 0, 1, 0.5f, 100, 200, 0, 128, 127},
        {"opaque at half alpha, scaled", 0, 2.5f, 0.5f, 106, 206, 0, 128, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sprite = "holed" + std::to_string(static_cast<int>(c.hole * 10));
        Holed(sprite, c.hole);
        auto e = OverGround(sprite, c.scale, Color{1, 1, 1, c.alpha});
        Draw(*e);
        const SDL_Color got = At(c.x, c.y);
        EXPECT_TRUE(Near(got, c.r, c.g, c.b)) << int(got.r) << "," << int(got.g) << "," << int(got.b);
        EXPECT_EQ(got.a, 255);
    }
}

// The copy a scaled sprite is drawn from is made once and drawn with each draw's own tint and
// alpha: a tinted or faded first draw does not stay in it.
TEST_F(SpriteCopyTest, ATintOrFadeOfOneDrawDoesNotStayOnTheSprite) {
    const Color firsts[] = {Color{1, 0, 0, 1}, Color{1, 1, 1, 0.3f}};
    for (const Color& first : firsts) {
        SCOPED_TRACE(first.a);
        auto e = OverGround("white", 2.5f, first);
        Draw(*e);
        e->activeScene()->Find("Sprite")->GetComponent<SpriteRenderer>()->color = Color::white();
        Draw(*e);
        EXPECT_TRUE(Near(At(100, 200), 255, 255, 255));
    }
}

// Copies of sizes no longer drawn are let go after a while; a sprite drawn at such a size
// again gets a new one.
TEST_F(SpriteCopyTest, ASizeDrawnAgainLongAfterIsDrawnAsBefore) {
    auto e = OverGround("white", 2.5f, Color::white());
    GameObject* sprite = e->activeScene()->Find("Sprite");
    Draw(*e);
    sprite->transform.localScale = {2, 2, 1};  // 80 px: another copy from the same 128 px raster
    for (int i = 0; i < 1000; ++i) Draw(*e);
    sprite->transform.localScale = {2.5f, 2.5f, 1};
    Draw(*e);
    EXPECT_TRUE(Near(At(148, 200), 255, 255, 255));  // 50..150 px wide again, not 60..140
    EXPECT_TRUE(Near(At(152, 200), 0, 0, 255));
}

// A copy first made while a mask clips its sprite holds the whole sprite: the mask's clip
// is the screen's, not the copy's.
TEST_F(SpriteCopyTest, ACopyMadeUnderAMaskHoldsTheWholeSprite) {
    auto e = MakeWithCamera([](Scene& s) {
        auto& board = s.Create("Board");
        board.AddComponent<SpriteMask>().rects = {{{-2, -2}, {0, 2}}};  // the left half: x 20..100 px
        auto& o = s.Create("Piece", &board);
        o.transform.localScale = {2.5f, 2.5f, 1};  // 100 px, 50..150, from a 128 px rasterisation
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = "white";
        sr.sortingLayerName = "Pieces";
    });
    Draw(*e);
    EXPECT_TRUE(Near(At(90, 200), 255, 255, 255));
    EXPECT_TRUE(Near(At(110, 200), 0, 0, 0));  // clipped
    e->activeScene()->Find("Board")->GetComponent<SpriteMask>()->SetEnabled(false);
    Draw(*e);
    EXPECT_TRUE(Near(At(110, 200), 255, 255, 255));
    EXPECT_TRUE(Near(At(145, 200), 255, 255, 255));
}

}  // namespace
