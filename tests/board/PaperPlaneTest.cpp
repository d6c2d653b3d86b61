#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "engine/Animator.h"
#include "engine/ParticleEffect.h"
#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

// No match anywhere: every cell differs from its neighbours in its row and column.
const std::vector<std::string> kCalm = {
    "Y R G B P",
    "G B P Y R",
    "P Y R G B",
    "R G B P Y",
    "B P Y R G",
};

// The flying planes on the board now.
std::vector<game::PaperPlane*> Planes(BoardWorld& w) {
    std::vector<game::PaperPlane*> out;
    engine::GameObject& board = w.grid().gameObject();
    for (int i = 0; i < board.childCount(); ++i) {
        engine::GameObject* c = board.GetChild(i);
        if (c->IsDestroyRequested()) continue;
        if (auto* p = c->GetComponent<game::PaperPlane>()) out.push_back(p);
    }
    return out;
}

// Frames until no plane is in the air (at most 10 s of game time); the seconds it took.
double RunUntilLanded(BoardWorld& w) {
    const double from = w.engine().time.time;
    while (!Planes(w).empty() && w.engine().time.time - from < 10) w.engine().Frame(1.0 / 60);
    return w.engine().time.time - from;
}

// Frames until input opens again (at most 5 s of game time).
bool PlayComesBack(BoardWorld& w) {
    const double from = w.engine().time.time;
    while (!w.grid().GamePlayEnable && w.engine().time.time - from < 5) w.engine().Frame(1.0 / 60);
    return w.grid().GamePlayEnable;
}

// The dragged piece first, as the player would.
void Swap(BoardWorld& w, int fx, int fy, int tx, int ty) {
    w.grid().PressPiece(w.At(fx, fy));
    w.At(tx, ty)->OnPointerEnter();
}

int TargetCount(game::MyGrid& g, const game::MyGamePiece* p) {
    for (const auto& [piece, count] : g.paperPlaneTargets)
        if (piece.get() == p) return count;
    return 0;
}

TEST(PaperPlane, TheShippedPlaneAndExplosionTemplatesAreWhole) {
    TextWorld t({.rows = kCalm});
    game::MyGrid& g = t.grid();
    EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    // The flying plane: its flight starts disabled, moves forward, and its look takes off.
    ASSERT_NE(g.paperplanePragmatic.get(), nullptr);
    const engine::GameObject& plane = *g.paperplanePragmatic;
    const auto* flight = plane.GetComponent<game::PaperPlane>();
    ASSERT_NE(flight, nullptr);
    EXPECT_FALSE(flight->enabled());
    EXPECT_GT(flight->speedModifier, 0.0f);
    EXPECT_GE(flight->controlPointOffsetRange, 0.0f);
    const auto* look = plane.GetComponent<game::MyGamePiece>();
    ASSERT_NE(look, nullptr);
    EXPECT_LT(look->color, 0);  // the plane piece counted as it left the board
    ASSERT_GE(plane.childCount(), 1);
    const auto* animator = plane.GetChild(0)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasState(game::PaperPlane::kTakeOffState));
    // Every special kind shows an explosion whose particle look is authored.
    const std::filesystem::path effects = std::filesystem::path(QANDAN_SOURCE_CONTENT_DIR) / "effects";
    for (PT kind : {PT::Clear_Column, PT::Clear_Row, PT::Bomb, PT::PaperPlane, PT::Lighting}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto* s = g.PieceTemplateDict.at(kind)->GetComponent<game::MySpecialPiece>();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->Explosion.get(), nullptr);
        const auto* fx = s->Explosion->GetComponent<engine::ParticleEffect>();
        ASSERT_NE(fx, nullptr);
        EXPECT_GT(fx->duration, 0.0f);
        EXPECT_FALSE(fx->loop);  // a looping copy would never remove itself
        EXPECT_TRUE(std::filesystem::exists(effects / (fx->effect + ".json"))) << fx->effect;
    }
}

TEST(PaperPlane, ExplosionCopiesShowAtTheCellAndRemoveThemselves) {
    std::vector<std::string> rows = kCalm;
    rows[2] = "P Y * G B";
    TextWorld t({.rows = rows});
    game::MyGrid& g = t.grid();
    dynamic_cast<game::MySpecialPiece*>(t.At(2, 2))->DoOperation();
    auto copies = [&g]() {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < g.gameObject().childCount(); ++i) {
            engine::GameObject* c = g.gameObject().GetChild(i);
            if (!c->IsDestroyRequested() && c->GetComponent<engine::ParticleEffect>()) out.push_back(c);
        }
        return out;
    };
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(glm::vec2(copies()[0]->transform.position()), g.GetWorldPositionForParticels(2, 2));
    t.world.Run(2.0);
    EXPECT_TRUE(copies().empty());
}

TEST(PaperPlane, TargetsPiecesOfAnOpenGoalUntilNoneHasRoomThenAnyCellOutsideTheLaunchLines) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int goal, launchX, launchY;
        int goalChoices;  // choices that take the goal piece(s) before the fallback
        bool sameGoalPiece;  // every goal choice is one multi-stage piece
    };
    const std::vector<Case> cases = {
        {"a colour goal: each yellow once", kCalm, 0, 4, 4, 5, false},
        {"a single goal stone: one plane, the next falls back",
         {"Y R G B P", "G B S Y R", "P Y R G B", "R G B P Y", "B P Y R G"}, 10, 0, 0, 1, true},
        {"a three-stage walnut goal: three planes at once, the fourth falls back",
         {"Y R G B P", "G B P Y R", "P Y 3 G B", "R G B P Y", "B P Y R G"}, 12, 4, 0, 3, true},
    };
    for (const Case& c : cases)
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            TextWorld t({.rows = c.rows, .goal1Type = c.goal, .goal1Count = 9}, {.seed = seed});
            game::MyGrid& g = t.grid();
            std::set<const game::MyGamePiece*> taken;
            for (int n = 0; n < c.goalChoices; ++n) {
                game::MyGamePiece* p = g.SelectTargetForPaperPlane(c.launchX, c.launchY);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(p->Color() == c.goal ||
                            std::count(p->myFamilyColors.begin(), p->myFamilyColors.end(), c.goal) > 0);
                EXPECT_EQ(g.paperPlaneTargetX, p->X());
                EXPECT_EQ(g.paperPlaneTargetY, p->Y());
                taken.insert(p);
                EXPECT_EQ(TargetCount(g, p), c.sameGoalPiece ? n + 1 : 1);
            }
            EXPECT_EQ(taken.size(), c.sameGoalPiece ? 1u : static_cast<std::size_t>(c.goalChoices));
            // No goal piece has room left: a random cell, never in the launch row or column,
            // the last row or the last column, and never one of the goal pieces.
            for (int n = 0; n < 3; ++n) {
                game::MyGamePiece* p = g.SelectTargetForPaperPlane(c.launchX, c.launchY);
                ASSERT_NE(p, nullptr);
                EXPECT_FALSE(taken.count(p));
                EXPECT_NE(p->X(), c.launchX);
                EXPECT_NE(p->Y(), c.launchY);
                EXPECT_LT(p->X(), g.xDim - 1);
                EXPECT_LT(p->Y(), g.yDim - 1);
            }
            for (const game::MyGamePiece* p : taken)
                EXPECT_EQ(TargetCount(g, p), c.sameGoalPiece ? c.goalChoices : 1);
        }
}

TEST(PaperPlane, TwoPlanesSwappedSendThreeAndWithTheBoosterSixThatAllLand) {
    for (bool doublePlane : {false, true}) {
        SCOPED_TRACE(doublePlane ? "doublePlane" : "plain");
        std::vector<std::string> rows = kCalm;
        rows[2] = "P Y ^ ^ B";
        TextWorld t({.rows = rows, .goal1Type = 12, .goal1Count = 9});
        game::MyGrid& g = t.grid();
        g.doublePlane = doublePlane;
        Swap(t.world, 2, 2, 3, 2);
        t.world.Run(0.1);  // each launch waits 0.05 s
        const std::vector<game::PaperPlane*> planes = Planes(t.world);
        EXPECT_EQ(planes.size(), doublePlane ? 6u : 3u);
        for (const game::PaperPlane* p : planes) {
            // Two from the second plane's cell (the origin), the rest from the destination.
            EXPECT_TRUE(p->startX == 2 || p->startX == 3);
            EXPECT_EQ(p->startY, 2);
            EXPECT_FALSE(p->routeAllowed);
        }
        EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
        EXPECT_LT(RunUntilLanded(t.world), 10.0);
        EXPECT_TRUE(g.canEnableGamePlayAfterFill);
        EXPECT_TRUE(PlayComesBack(t.world));
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(PaperPlane, PlayStaysOffWhileThePlaneFliesEvenAfterTheRefillHasSettled) {
    std::vector<std::string> rows = kCalm;
    rows[0] = "Y ^ G B P";
    TextWorld t({.rows = rows, .goal1Type = 10, .goal1Count = 1});  // no stone: the fallback
    game::MyGrid& g = t.grid();
    dynamic_cast<game::MySpecialPiece*>(t.At(1, 0))->DoOperation();
    t.world.Run(0.1);
    ASSERT_EQ(Planes(t.world).size(), 1u);
    EXPECT_FALSE(g.canEnableGamePlayAfterFill);
    while (g.isFilling) t.world.engine().Frame(1.0 / 60);  // the launch cell's refill
    EXPECT_FALSE(g.GamePlayEnable);
    EXPECT_EQ(Planes(t.world).size(), 1u);
    RunUntilLanded(t.world);
    EXPECT_TRUE(PlayComesBack(t.world));
}

TEST(PaperPlane, APlaneTakenAwayBeforeItLandsLetsTheNextRefillOpenPlay) {
    std::vector<std::string> rows = kCalm;
    rows[0] = "Y ^ G B P";
    TextWorld t({.rows = rows, .goal1Type = 10, .goal1Count = 1});
    game::MyGrid& g = t.grid();
    dynamic_cast<game::MySpecialPiece*>(t.At(1, 0))->DoOperation();
    t.world.Run(0.3);
    ASSERT_EQ(Planes(t.world).size(), 1u);
    EXPECT_FALSE(g.canEnableGamePlayAfterFill);
    t.world.engine().Destroy(Planes(t.world)[0]->gameObject());
    t.world.engine().Frame(1.0 / 60);
    EXPECT_TRUE(g.canEnableGamePlayAfterFill);
    g.StartFill();
    EXPECT_TRUE(PlayComesBack(t.world));
}

TEST(PaperPlane, APlaneCarryingAKindSetsItOffWhereItLands) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int goal;
        int fx, fy, tx, ty;  // the swap
        int targetX, targetY;
        std::vector<std::string> afterHit;  // 0.06 s after the landing
        int stageLeft;  // of the target; -1: it is gone
    };
    const std::vector<Case> cases = {
        // The only red piece is the target; the swap leaves the plane at (1,0) and the row
        // piece at (0,0), the refill drops new pieces there before the landing.
        {"a row kind on a normal piece: a row piece goes off there",
         {"^ - G B P", "G B P Y Y", "P Y G G B", "Y G B P Y", "B P Y R G"}, 1, 0, 0, 1, 0, 3, 4,
         {"+ + G B P", "G B P Y Y", "P Y G G B", "Y G B P Y", ". . . . ."}, -1},
        // A bomb on a three-stage walnut: the landing takes one stage, the bomb's diamond
        // (which holds the walnut) another.
        {"a bomb kind on an obstacle with stages left: one stage off and a bomb there",
         {"^ * G B P", "G B P Y R", "P Y 3 G B", "R G B P Y", "B P Y R G"}, 12, 1, 0, 0, 0, 2, 2,
         {"+ + . B P", "G . . . R", ". . 3 . .", "R . . . Y", "B P . R G"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows, .goal1Type = c.goal, .goal1Count = 9});
        game::MyGrid& g = t.grid();
        const engine::Ref<game::MyGamePiece> target(t.At(c.targetX, c.targetY));
        Swap(t.world, c.fx, c.fy, c.tx, c.ty);
        EXPECT_NE(g.partnerPiece, PT::Normal);
        t.world.Run(0.1);
        const std::vector<game::PaperPlane*> planes = Planes(t.world);
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_EQ(planes[0]->endX, c.targetX);
        EXPECT_EQ(planes[0]->endY, c.targetY);
        EXPECT_EQ(planes[0]->piece.get(), target.get());
        RunUntilLanded(t.world);
        EXPECT_EQ(g.partnerPiece, PT::Normal);
        t.world.Run(0.06);
        EXPECT_TRUE(Fits(t.Text(), c.afterHit)) << t.Text();
        if (c.stageLeft < 0) {
            EXPECT_NE(t.At(c.targetX, c.targetY), target.get());  // cleared; its animation may still run
        } else {
            ASSERT_NE(target.get(), nullptr);
            EXPECT_EQ(target->currentStep, c.stageLeft);
        }
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(PaperPlane, TheRouteIsACubicFromTheLaunchToTheTargetWithP2ByTheTable) {
    struct Case {
        const char* what;
        int sx, sy, ex, ey;
        glm::vec2 p2FromEnd;  // P2 less the end before jitter; unused when kept
        bool kept;            // the template's third point
    };
    const std::vector<Case> cases = {
        {"right, same row", 1, 2, 4, 2, {}, true},
        {"left, same row", 4, 2, 0, 2, {}, true},
        {"below, same column", 2, 0, 2, 4, {}, true},
        {"right and below", 0, 0, 3, 4, {-6, 6}, false},
        {"right and above", 0, 4, 3, 0, {-6, -6}, false},
        {"left and above", 4, 4, 1, 0, {6, -6}, false},
        {"left and below", 4, 0, 1, 4, {0, -6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = kCalm});
        game::MyGrid& g = t.grid();
        ASSERT_NE(g.paperplanePragmatic.get(), nullptr);
        const auto* tmpl = g.paperplanePragmatic->GetComponent<game::PaperPlane>();
        ASSERT_NE(tmpl, nullptr);
        EXPECT_FALSE(tmpl->enabled());
        const float r = tmpl->controlPointOffsetRange;
        engine::GameObject& obj = t.world.engine().Instantiate(*g.paperplanePragmatic, &g.gameObject());
        auto* plane = obj.GetComponent<game::PaperPlane>();
        plane->SubmitProperties(c.sx, c.sy, c.ex, c.ey, &g);
        EXPECT_EQ(plane->piece.get(), t.At(c.ex, c.ey));
        plane->start = g.GetWorldPosition(c.sx, c.sy);
        plane->end = g.GetWorldPositionForParticels(c.ex, c.ey);
        plane->SetEnabled(true);
        const auto& cp = plane->controlPoints;
        EXPECT_EQ(cp[0], plane->start);
        EXPECT_EQ(cp[3], plane->end);
        EXPECT_LE(glm::abs(cp[1].x - (plane->start.x + 6)), r);
        EXPECT_LE(glm::abs(cp[1].y - (plane->start.y + 6)), r);
        glm::vec2 p2 = c.kept ? tmpl->controlPoints[2] : plane->end + c.p2FromEnd;
        if (c.kept) {
            // The template's point stands as authored (it lies right of P1, so no shift).
            ASSERT_GT(p2.x, cp[1].x);
            EXPECT_EQ(cp[2], p2);
        } else {
            EXPECT_GT(cp[2].x, cp[1].x);  // shifted by 12 when it was not right of P1
            const float dx = cp[2].x - p2.x;
            EXPECT_TRUE(glm::abs(dx) <= r || glm::abs(dx - 12) <= r) << dx;
            EXPECT_LE(glm::abs(cp[2].y - p2.y), r);
        }
        EXPECT_EQ(plane->PointAt(0), cp[0]);
        EXPECT_EQ(plane->PointAt(1), cp[3]);
        t.world.engine().Destroy(obj);
    }
}

TEST(PaperPlane, TakesOffFliesAlongItsRouteHeadingWhereItGoesAndLandsOnTheCell) {
    std::vector<std::string> rows = kCalm;
    rows[0] = "Y ^ G B P";
    rows[3] = "R G S P Y";  // the one goal piece
    TextWorld t({.rows = rows, .goal1Type = 10, .goal1Count = 1});
    game::MyGrid& g = t.grid();
    const engine::Ref<game::MyGamePiece> stone(t.At(2, 3));
    dynamic_cast<game::MySpecialPiece*>(t.At(1, 0))->DoOperation();
    t.world.Run(0.06);
    ASSERT_EQ(Planes(t.world).size(), 1u);
    game::PaperPlane* plane = Planes(t.world)[0];
    EXPECT_EQ(g.paperplanePM.get(), &plane->gameObject());
    EXPECT_EQ(g.target.get(), stone.get());
    EXPECT_EQ(plane->end, g.GetWorldPositionForParticels(2, 3));
    const engine::GameObject* look = plane->gameObject().GetChild(0);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetComponent<engine::Animator>()->currentStateName(), game::PaperPlane::kTakeOffState);
    // Still on the launch cell through the take-off.
    t.world.Run(0.6);
    EXPECT_EQ(glm::vec2(plane->transform().position()), g.GetWorldPosition(1, 0));
    EXPECT_EQ(plane->tParam, 0.0f);
    // In flight: on the curve at tParam, its up direction along the last step.
    int frames = 0, flying = 0;
    while (plane->tParam < 1.0f && frames < 600) {
        const glm::vec2 before(plane->transform().position());
        t.world.engine().Frame(1.0 / 60);
        ++frames;
        if (plane->tParam == 0.0f) continue;
        ++flying;
        const glm::vec2 now(plane->transform().position());
        EXPECT_LT(glm::distance(now, plane->PointAt(plane->tParam)), 1e-4f);
        if (glm::distance(now, before) > 1e-3f) {
            const glm::vec2 up(plane->transform().up());
            EXPECT_GT(glm::dot(up, glm::normalize(now - before)), 0.999f) << frames;
        }
    }
    // The take-off's 0.7 s from the launch, then 1 / speedModifier seconds of route.
    EXPECT_NEAR(0.66 + (frames - flying) / 60.0, 0.05 + game::PaperPlane::kTakeOffSeconds, 2.0 / 60.0);
    EXPECT_NEAR(flying / 60.0, 1.0 / plane->speedModifier, 2.0 / 60.0);
    EXPECT_GE(plane->tParam, 1.0f);
    RunUntilLanded(t.world);
    EXPECT_NE(t.At(2, 3), stone.get());
    EXPECT_TRUE(PlayComesBack(t.world));
    EXPECT_EQ(stone.get(), nullptr);
    EXPECT_EQ(t.world.level().Goal1Number, 0);  // the stone, and not the flying plane's look
    EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
}

TEST(PaperPlane, AFallbackOnACellWithoutAPieceLandsHitsNothingAndPlayComesBack) {
    // Only the plane has a cell with a piece: no draw of the fallback is accepted, and the
    // last drawn cell, which holds nothing, is where the plane goes.
    std::vector<std::string> rows = kCalm;
    rows[0] = "Y ^ G B P";
    TextWorld t({.rows = rows, .goal1Type = 10, .goal1Count = 1});
    game::MyGrid& g = t.grid();
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            if (x == 1 && y == 0) continue;
            game::MyGamePiece* p = t.At(x, y);
            p->grid.reset();  // set-up, not play: no goal counting
            t.world.engine().Destroy(p->gameObject());
            g.Pieces.Set(x, y, nullptr);
        }
    dynamic_cast<game::MySpecialPiece*>(t.At(1, 0))->DoOperation();
    t.world.Run(0.06);
    ASSERT_EQ(Planes(t.world).size(), 1u);
    EXPECT_EQ(g.target.get(), nullptr);
    EXPECT_TRUE(g.paperPlaneTargets.empty());
    const int tx = g.paperPlaneTargetX, ty = g.paperPlaneTargetY;
    EXPECT_TRUE(tx >= 0 && tx < g.xDim - 1 && ty >= 0 && ty < g.yDim - 1) << tx << "," << ty;
    RunUntilLanded(t.world);
    EXPECT_TRUE(g.canEnableGamePlayAfterFill);
    EXPECT_TRUE(PlayComesBack(t.world));
    EXPECT_EQ(t.world.level().Goal1Number, 1);
    EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
}

}  // namespace
}  // namespace board_test
