#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameApp.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "board/PieceTypeNames.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/sdl/SceneRenderer.h"
#include "tests/sdl/SoftwareSurface.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using engine::sdl::SceneRenderer;

namespace {

// --- The renderer's part of the level's look, on the shared 200 x 400 surface ---------------

class LevelLookTest : public sdl_test::SoftwareSurface {
protected:
    void SetUp() override {
        SoftwareSurface::SetUp();
        Svg("white", 100, "#ffffff");
    }
    SDL_Color At(int x, int y) const {
        auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static std::shared_ptr<AnimatorController> Controller(const char* json) {
        return std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(json)));
    }
};

// A "tint" track multiplies the colour of what its object shows: the move counter turns red
// when it warns.
TEST_F(LevelLookTest, ATintTrackColoursTheSpriteItAnimates) {
    auto warn = Controller(R"({"states": [{"name": "Warn", "length": 1, "loop": true,
                                            "tint": [{"time": 0, "value": [1, 0.2, 0.2]}]}]})");
    auto e = MakeWithCamera([warn](Scene& s) {
        auto& a = s.Create("Tinted");
        a.transform.localPosition = {-1.2f, 0, 0};
        a.AddComponent<SpriteRenderer>().sprite = "white";
        a.AddComponent<Animator>(warn);
        auto& b = s.Create("Plain");
        b.transform.localPosition = {1.2f, 0, 0};
        b.AddComponent<SpriteRenderer>().sprite = "white";
    });
    e->Frame(0.01);
    Draw(*e);
    const SDL_Color tinted = At(100 - 48, 200), plain = At(100 + 48, 200);
    EXPECT_GT(tinted.r, 240);
    EXPECT_NEAR(tinted.g, 51, 6);
    EXPECT_NEAR(tinted.b, 51, 6);
    EXPECT_GT(plain.g, 240);
}

// Sprites that meet in the world meet on the screen, wherever the edge falls between pixels:
// no row of background shows between two cells or two pieces of the frame.
TEST_F(LevelLookTest, SpritesThatMeetInTheWorldLeaveNoSeamOnTheScreen) {
    for (float shift : {0.0f, 0.013f, 0.37f, 0.5f, 0.77f}) {
        SCOPED_TRACE(shift);
        auto e = MakeWithCamera([shift](Scene& s) {
            // Cells of 1.0666 units (42.66 px), as a 1080 x 1920 screen has them.
            const float cell = 1.0666f;
            for (int i = 0; i < 4; ++i) {
                auto& o = s.Create("Cell");
                o.transform.localPosition = {-2 * cell + cell * (static_cast<float>(i) + 0.5f) + shift / 40, 0, 0};
                o.transform.localScale = {cell, cell, 1};
                o.AddComponent<SpriteRenderer>().sprite = "white";
            }
        });
        Draw(*e);
        int gaps = 0;
        for (int x = 20; x < 180; ++x) gaps += At(x, 200).r < 200 ? 1 : 0;
        EXPECT_EQ(gaps, 0);
    }
}

// An overlay that spares a mask (the armed booster's dimming) darkens the screen but not the
// mask's rectangles: the board stays as bright as it was.
TEST_F(LevelLookTest, ADimmingImageLeavesTheSparedMasksRectanglesUntouched) {
    auto e = MakeWithCamera([](Scene& s) {
        auto& board = s.Create("Board");
        board.AddComponent<SpriteMask>().rects = {{{-1, -1}, {1, 1}}, {{1, -1}, {2, 0}}};  // an L of cells
        auto& bg = s.Create("Room");
        bg.transform.localScale = {10, 10, 1};
        bg.AddComponent<SpriteRenderer>().sprite = "white";
        auto& canvas = s.Create("Canvas");
        canvas.AddComponent<Canvas>();
        auto& dim = s.Create("Dim", &canvas);
        auto& img = dim.AddComponent<engine::Image>();
        img.size = {1080, 1920};
        img.color = Color{0, 0, 0, 0.5f};
        img.spareMask = engine::Ref<SpriteMask>(board.GetComponent<SpriteMask>());
    });
    Draw(*e);
    struct Case {
        const char* where;
        int x, y;
        bool bright;
    };
    const std::vector<Case> cases = {
        {"the board's middle", 100, 200, true},      {"inside the first rectangle", 65, 165, true},
        {"inside the second rectangle", 170, 230, true}, {"above the board", 100, 100, false},
        {"beside the board, by the L's notch", 170, 170, false}, {"below the board", 100, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.bright)
            EXPECT_GT(At(c.x, c.y).r, 240);
        else
            EXPECT_NEAR(At(c.x, c.y).r, 128, 8);
    }
}

// A row piece's sweep lights its whole row, within the board's mask and not past it; a bomb's
// ring grows around it; a lightning's arcs reach every piece of the board that plays the
// named state, and no other.
TEST_F(LevelLookTest, SweepsRingsAndArcsDrawWhereTheirEffectSays) {
    std::ofstream(dir.path() / "sweep.json")
        << R"({"sprite": "white", "count": 0, "sweep": {"axis": "row", "sprite": "white", "width": 0.5, "speed": 40, "lifetime": 1}})";
    std::ofstream(dir.path() / "ring.json")
        << R"({"sprite": "white", "count": 0, "ring": {"sprite": "red", "from": 1, "to": 1, "lifetime": 1}})";
    std::ofstream(dir.path() / "arcs.json")
        << R"({"sprite": "white", "count": 0, "arcs": {"sprite": "white", "state": "Clear", "width": 0.2, "lifetime": 1}})";
    auto clearing = Controller(R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loop": true},
                                                                   {"name": "Clear", "length": 1}]})");
    struct Case {
        const char* effect;
        std::vector<std::pair<int, int>> lit, dark;
    };
    const std::vector<Case> cases = {
        // The board spans x 60..140: the sweep reaches both sides of it and stops there.
        {"sweep", {{62, 200}, {100, 200}, {138, 200}}, {{40, 200}, {160, 200}, {100, 180}}},
        {"ring", {{100, 186}, {86, 200}}, {{100, 150}}},
        // Pieces at (-0.5, 1) and (1, -1) clear, the one at (-1, -1) does not.
        {"arcs", {{90, 180}, {110, 210}, {120, 220}}, {{80, 210}, {85, 218}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        auto e = MakeWithCamera([&c, clearing](Scene& s) {
            auto& board = s.Create("Board");
            board.AddComponent<SpriteMask>().rects = {{{-1, -2}, {1, 2}}};
            auto piece = [&](glm::vec2 at, bool clears) {
                auto& p = s.Create("Piece", &board);
                p.transform.localPosition = {at.x, at.y, 0};
                auto& a = p.AddComponent<Animator>(clearing);
                if (clears) a.Play("Clear");
                auto& sprite = s.Create("Sprite", &p);
                sprite.AddComponent<SpriteRenderer>().sprite = "";
            };
            piece({-0.5f, 1}, true);
            piece({1, -1}, true);
            piece({-1, -1}, false);
            auto& fx = s.Create("Fx", &board);
            auto& p = fx.AddComponent<ParticleEffect>();
            p.effect = c.effect;
            p.duration = 1;
        });
        e->RunFor(0.1, 0.05);
        Draw(*e);
        for (auto [x, y] : c.lit) EXPECT_GT(std::max(At(x, y).r, At(x, y).g), 100) << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_LT(std::max(At(x, y).r, At(x, y).g), 40) << x << "," << y;
    }
}

// An effect with a trail keeps the path it moved along, and its particles are left there:
// behind a moving effect, not around where it is now.
TEST_F(LevelLookTest, ATrailsParticlesLieAlongThePathTheEffectTook) {
    std::ofstream(dir.path() / "trail.json")
        << R"({"sprite": "red", "count": 20, "lifetime": 0.5, "speed": [0, 0], "gravity": 0, "size": 0.25,
              "endSize": 0.25, "trail": true})";
    ParticleEffect* fx = nullptr;
    auto e = MakeWithCamera([&fx](Scene& s) {
        auto& o = s.Create("Plane");
        o.transform.localPosition = {-2, 0, 0};
        fx = &o.AddComponent<ParticleEffect>();
        fx->effect = "trail";
        fx->loop = true;
        fx->trail = 0.5f;
    });
    // Four units a second to the right for 0.4 s: from x -2 to -0.4.
    for (int i = 0; i < 40; ++i) {
        fx->transform().localPosition.x += 4.0f / 100.0f;
        e->Frame(0.01);
    }
    ASSERT_FALSE(fx->path().empty());
    EXPECT_LE(fx->path().back().time - fx->path().front().time, 0.5 + 1e-9);
    EXPECT_NEAR(fx->path().front().position.x, -2, 0.1);
    Draw(*e);
    auto redAt = [this](float worldX) { return At(100 + static_cast<int>(worldX * 40), 200).r > 100; };
    EXPECT_TRUE(redAt(-1.8f));  // where it passed a while ago
    EXPECT_TRUE(redAt(-1.0f));
    EXPECT_FALSE(redAt(0.8f));  // ahead of it
}

// --- The shipped level ----------------------------------------------------------------------

std::unique_ptr<app::Game> StartLevel(int level, std::uint32_t seed) {
    std::ostringstream out, err;
    app::ParseResult parsed =
        app::ParseArgs({"--level", std::to_string(level), "--seed", std::to_string(seed), "--headless", "--frames", "1"},
                       out, err);
    if (!parsed.options) return nullptr;
    int code = 0;
    return app::Game::Start(*parsed.options, {}, 1080, 1920, err, code);
}

struct ShippedLevel : ::testing::Test {
    void SetUp() override {
        game = StartLevel(5, 7);
        ASSERT_TRUE(game);
        e = &game->engine();
        while (e->time.time < 2.5) e->Frame(app::kHeadlessFrame);
        auto grids = e->FindObjectsOfType<game::MyGrid>();
        ASSERT_EQ(grids.size(), 1u);
        grid = grids.front();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SceneRenderer::Settings s;
        s.spritesDir = e->contentDir() / "sprites";
        s.effectsDir = e->contentDir() / "effects";
        scene = std::make_unique<SceneRenderer>(renderer, s, nullptr);
    }
    void TearDown() override {
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // The screen point (y down) of a cell's centre.
    glm::vec2 CellCentre(int x, int y) const {
        const glm::vec3 p = Camera::Main(*e)->WorldToScreenPoint(glm::vec3(grid->GetWorldPositionForParticels(x, y), 0));
        return {p.x, 1920.0f - p.y};
    }
    float CellPixels() const { return 1920.0f / (2.0f * Camera::Main(*e)->orthographicSize); }
    // The drawn boxes of the sprites of `o` and its descendants.
    std::vector<SceneRenderer::SpriteBox> BoxesOf(const GameObject& o) {
        std::vector<SceneRenderer::SpriteBox> out;
        for (auto& b : scene->WorldSprites(*e))
            for (const GameObject* a = &b.sprite->gameObject(); a; a = a->parent())
                if (a == &o) {
                    out.push_back(b);
                    break;
                }
        return out;
    }

    std::unique_ptr<app::Game> game;
    Engine* e = nullptr;
    game::MyGrid* grid = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
};

// Every piece kind, made in a cell as the board makes it (the paper plane turned as it is),
// is drawn centred on that cell and no larger than it: no piece overlaps its neighbours.
TEST_F(ShippedLevel, EveryPieceKindIsDrawnCentredOnItsCell) {
    const int x = 3, y = 4;
    const glm::vec2 centre = CellCentre(x, y);
    const float cell = CellPixels();
    int kinds = 0;
    for (const auto& t : grid->PieceTemplates) {
        if (t.Type == game::MyGrid::PieceType::Empty) continue;
        SCOPED_TRACE(std::string(game::PieceTypeNames::Name(t.Type)));
        game::MyGamePiece* piece = grid->SpawnNewPiece(x, y, t.Type);
        ASSERT_NE(piece, nullptr);
        ++kinds;
        const auto boxes = BoxesOf(piece->gameObject());
        ASSERT_FALSE(boxes.empty());
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.name);
            EXPECT_NEAR(b.cx, centre.x, 1.0f);
            EXPECT_NEAR(b.cy, centre.y, 1.0f);
            EXPECT_LE(b.w, cell + 1.0f);
            EXPECT_LE(b.h, cell + 1.0f);
        }
        e->Destroy(piece->gameObject());
    }
    EXPECT_EQ(kinds, static_cast<int>(grid->PieceTemplates.size()) - 1);
}

// The flying plane leaves from the centre of the plane's cell (its route starts at the cell's
// corner; the take-off carries it there).
TEST_F(ShippedLevel, TheFlyingPlaneTakesOffFromTheCentreOfItsCell) {
    const int x = 3, y = 4;
    auto* plane = dynamic_cast<game::MySpecialPiece*>(grid->SpawnNewPiece(x, y, game::MyGrid::PieceType::PaperPlane));
    ASSERT_NE(plane, nullptr);
    plane->DoOperation();
    game::PaperPlane* flying = nullptr;
    for (int i = 0; i < 60 && !flying; ++i) {
        e->Frame(app::kHeadlessFrame);
        auto planes = e->FindObjectsOfType<game::PaperPlane>();
        if (!planes.empty()) flying = planes.front();
    }
    ASSERT_NE(flying, nullptr);
    const auto boxes = BoxesOf(flying->gameObject());
    ASSERT_EQ(boxes.size(), 1u);
    const glm::vec2 centre = CellCentre(x, y);
    EXPECT_NEAR(boxes[0].cx, centre.x, 2.0f);
    EXPECT_NEAR(boxes[0].cy, centre.y, 2.0f);
}

// The bubble is round at every size the board draws it (at rest, popping, in the goal bar):
// nothing of it lies in the corners of its box but its two small droplets. (A dashed closed
// outline once came out of the rasteriser as a stray line and a band across the picture.)
TEST_F(ShippedLevel, TheBubbleIsRoundAtEverySizeItIsDrawn) {
    for (const char* name : {"bubble_s0", "goal_bubble"})
        for (int size : {80, 107, 128, 160, 192, 256}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size));
            SDL_RWops* rw = SDL_RWFromFile((e->contentDir() / "sprites" / (std::string(name) + ".svg")).c_str(), "rb");
            ASSERT_NE(rw, nullptr);
            SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, size, size);
            SDL_RWclose(rw);
            ASSERT_NE(raw, nullptr);
            SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            int outside = 0;
            const float r = 0.49f * static_cast<float>(size), c = 0.5f * static_cast<float>(size);
            for (int py = 0; py < s->h; ++py)
                for (int px = 0; px < s->w; ++px) {
                    const Uint8 alpha = static_cast<Uint8*>(s->pixels)[py * s->pitch + px * 4 + 3];
                    const float dx = static_cast<float>(px) + 0.5f - c, dy = static_cast<float>(py) + 0.5f - c;
                    if (alpha > 40 && dx * dx + dy * dy > r * r) ++outside;
                }
            SDL_FreeSurface(s);
            EXPECT_LE(outside, size * size * 6 / 1000);
        }
}

}  // namespace
