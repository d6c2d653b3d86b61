#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "engine/Camera.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/sdl/SoftwareSurface.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using engine::sdl::SceneRenderer;

namespace {

class SpriteMaskTest : public sdl_test::SoftwareSurface {
protected:
    // A board object at the origin with a mask of `rects` on the "Pieces" layer.
    static std::unique_ptr<Engine> Make(std::vector<SpriteMask::Rect> rects,
                                        std::function<void(Scene&, GameObject&)> build) {
        return MakeWithCamera([rects, build](Scene& s) {
            auto& board = s.Create("Board");
            board.AddComponent<SpriteMask>().rects = rects;
            build(s, board);
        });
    }
    static SpriteRenderer& Sprite(Scene& s, GameObject* parent, glm::vec2 at, const char* layer) {
        auto& o = s.Create("Sprite", parent);
        o.transform.localPosition = {at.x, at.y, 0};
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = "red";
        r.sortingLayerName = layer;
        return r;
    }
    int Red(int x, int y) const { return static_cast<Uint8*>(surface->pixels)[y * surface->pitch + x * 4]; }
    // Pixels of the surface with some red, inside the rows [top, bottom).
    int RedPixels(int top = 0, int bottom = 400) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 200; ++x) n += Red(x, y) > 10;
        return n;
    }
};

const SpriteMask::Rect kBoard{{-1, -1}, {1, 1}};  // pixels x 60..140, y 160..240 from the top

TEST_F(SpriteMaskTest, APieceAboveTheBoardDrawsNothingAndOneEnteringShowsOnlyItsPartInside) {
    struct Case {
        const char* what;
        glm::vec2 at;
        int pixels;  // red pixels expected on the whole surface
    };
    const std::vector<Case> cases = {
        {"inside", {0, 0}, 40 * 40},
        {"wholly above the board", {0, 1.6f}, 0},
        {"half entered from above", {0, 1.0f}, 40 * 20},
        {"beside the board", {-1.6f, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Make({kBoard}, [&c](Scene& s, GameObject& board) {
            // A piece object with its look on a child, as the board's pieces are made.
            auto& piece = s.Create("Piece", &board);
            Sprite(s, &piece, c.at, "Pieces");
        });
        Draw(*e);
        EXPECT_NEAR(RedPixels(), c.pixels, 82);  // a pixel row or column of rounding
        EXPECT_EQ(RedPixels(0, 159), 0);          // never above the board's top edge
    }
}

TEST_F(SpriteMaskTest, OnlyTheMaskedLayerUnderTheMaskedObjectIsClipped) {
    auto e = Make({kBoard}, [](Scene& s, GameObject& board) {
        Sprite(s, &board, {0, 2}, "Board");  // the board's frame, another layer
        Sprite(s, nullptr, {0, -2}, "Pieces");  // the same layer elsewhere in the scene
    });
    Draw(*e);
    EXPECT_GT(Red(100, 120), 200);
    EXPECT_GT(Red(100, 280), 200);
}

TEST_F(SpriteMaskTest, RectanglesSharingAnEdgeDrawASpriteAcrossThemOnceWithoutASeam) {
    // Two halves of the board, and a hole where a cell is left out of the mask.
    const std::vector<SpriteMask::Rect> halves = {{{-1, 0}, {1, 1}}, {{-1, -1}, {1, 0}}};
    auto e = Make(halves, [](Scene& s, GameObject& board) {
        Sprite(s, &board, {0, 0}, "Pieces").color = Color(1, 1, 1, 0.5f);
        Sprite(s, &board, {0, -2}, "Pieces");  // below both halves
    });
    Draw(*e);
    for (int y = 181; y < 220; ++y) EXPECT_NEAR(Red(100, y), 128, 12) << "row " << y;
    EXPECT_EQ(RedPixels(241, 400), 0);
}

TEST_F(SpriteMaskTest, AMaskWithoutRectanglesHidesItsLayerAndADisabledOneClipsNothing) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        auto e = Make({}, [enabled](Scene& s, GameObject& board) {
            Sprite(s, &board, {0, 0}, "Pieces");
            board.GetComponent<SpriteMask>()->SetEnabled(enabled);
        });
        Draw(*e);
        EXPECT_EQ(Red(100, 200) > 200, !enabled);
    }
}

}  // namespace
