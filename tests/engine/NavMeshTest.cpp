/*
 * Checks walkable floors from three sides: path finding on a mesh built from JSON text, an agent
 * walking such a mesh frame by frame, and floors loaded as content with their errors. Most
 * expected numbers come from one room whose partition forces a detour, with the walkable area
 * ending an agent's radius short of walls and obstacles. Paths and walked trails are sampled
 * against the obstacle shapes in the floor data, independently of the mesh that produced them. The
 * last test applies the same sampling to the house floor among the content files.
 */
#include "engine/NavMesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/GameObject.h"
#include "engine/NavMeshAgent.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "tests/support/ContentFolderTest.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;

// A room 10 x 4 with a partition rising from the front wall to y 3: the way from the left half
// to the right half is the gap of 1 between its top and the back wall.
constexpr const char* kRoom = R"({
  "agentRadius": 0.2, "cellSize": 0.05,
  "areas": [{"name": "Room", "rect": [0, 0, 10, 4], "obstacles": [{"name": "Partition", "rect": [4.5, 0, 5.5, 3]}]}]})";

// Parses and builds in one go, with both steps adding to the same list of problems. When the
// caller passes no list, each problem becomes a test failure. Such a failure does not stop the
// test, so callers still assert that they got a mesh.
std::shared_ptr<engine::NavMesh> Mesh(const std::string& text, std::vector<engine::NavFloorData::Problem>* problems = nullptr) {
    std::vector<engine::NavFloorData::Problem> local;
    auto& told = problems ? *problems : local;
    auto mesh = engine::NavMesh::Build(engine::NavFloorData::FromJson(json::parse(text), &told), &told);
    if (!problems) {
        for (const auto& p : told) ADD_FAILURE() << p.pointer << ": " << p.message;
    }
    return mesh;
}

// Takes the cross product of each edge with the way to the point: the point is inside if no two
// edges disagree on the sign, whichever way the polygon winds. For the square (0,0), (2,0), (2,2),
// (0,2), point (1,1) gives 2 on each edge, while (3,1) gives 2 on the first and -2 on the second.
// Points on the outline count as inside.
bool Inside(glm::vec2 p, const std::vector<glm::vec2>& convex) {
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < convex.size(); ++i) {
        // The remainder joins the last point back to the first, closing the polygon.
        const glm::vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
        const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        pos |= c > 1e-6f;
        neg |= c < -1e-6f;
    }
    return !(pos && neg);
}

// Whether any point of the polyline, sampled finely, is inside one of the obstacles.
std::string Crossing(const std::vector<glm::vec2>& corners, const engine::NavFloorData& data) {
    // Written as i + 1 < size so that an empty list does not wrap around. With fewer than two
    // corners nothing is sampled and the result is empty, the same as for a clear path, so tests
    // that need a real path check its corners as well.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k <= 200; ++k) {
            // Runs from 0 to 1 inclusive, so both ends of a segment are tested. A segment 8 long
            // is sampled every 0.04.
            const glm::vec2 p = corners[i] + (corners[i + 1] - corners[i]) * (static_cast<float>(k) / 200.0f);
            for (const auto& area : data.areas)
                for (const auto& o : area.obstacles)
                    if (Inside(p, o.points)) return o.name + " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        }
    return {};
}

TEST(NavMeshTest, APathGoesAroundTheObstacleAndKeepsToTheFloor) {
    auto mesh = Mesh(kRoom);
    ASSERT_TRUE(mesh);
    const auto path = mesh->FindPath({1, 1}, {9, 1});
    // A straight walk would have two corners; going around the partition needs at least one
    // between them.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_TRUE(path.complete);
    EXPECT_LT(glm::distance(path.corners.front(), glm::vec2(1, 1)), 1e-3f);
    EXPECT_LT(glm::distance(path.corners.back(), glm::vec2(9, 1)), 1e-3f);
    EXPECT_EQ(Crossing(path.corners, mesh->data()), "");
    // Over the partition's top, at least a radius clear of it.
    float highest = 0;
    for (glm::vec2 c : path.corners) highest = std::max(highest, c.y);
    // The partition ends at y 3 and the back wall is at 4, so with a radius of 0.2 the agent's
    // centre belongs between 3.2 and 3.8. The extra 0.05 allows for one cell of the mesh.
    EXPECT_GE(highest, 3.0f + 0.2f - 0.05f);
    EXPECT_LE(highest, 4.0f - 0.2f + 0.05f);
    float length = 0;
    for (std::size_t i = 1; i < path.corners.size(); ++i) length += glm::distance(path.corners[i - 1], path.corners[i]);
    EXPECT_NEAR(path.length, length, 1e-4f);
    EXPECT_GT(path.length, 9.0f);  // up over it and down again: more than the straight 8
}

TEST(NavMeshTest, DoorsAndLinksJoinAreasAndWithoutThemThePathEndsShort) {
    struct Case {
        const char* what;
        const char* joins;
        bool complete;
    };
    // The areas are 2 apart. The door's rect reaches 0.2 into both of them, and the two-way link
    // starts and ends half a unit inside. The last link leads from B to A, against the walk from A
    // to B.
    const Case cases[] = {
        {"nothing joins them", "", false},
        {"a door", R"(, "doors": [{"between": ["A", "B"], "rect": [3.8, 1, 6.2, 3]}])", true},
        {"a link", R"(, "links": [{"name": "Step", "from": [3.5, 2], "to": [6.5, 2]}])", true},
        {"a one-way link, walked against", R"(, "links": [{"from": [6.5, 2], "to": [3.5, 2], "bidirectional": false}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The joins text brings its own leading comma, so an empty one still leaves well-formed
        // JSON once the closing brace is added.
        auto mesh = Mesh(std::string(R"({"agentRadius": 0.2, "areas": [{"name": "A", "rect": [0, 0, 4, 4]},
                                                                     {"name": "B", "rect": [6, 0, 10, 4]}])") +
                         c.joins + "}");
        ASSERT_TRUE(mesh);
        const auto path = mesh->FindPath({1, 2}, {9, 2});
        // Even a path that cannot reach its goal has corners, leading as far as it gets.
        ASSERT_FALSE(path.corners.empty());
        EXPECT_EQ(path.complete, c.complete);
        if (c.complete)
            EXPECT_LT(glm::distance(path.corners.back(), glm::vec2(9, 2)), 1e-3f);
        else
            EXPECT_LT(path.corners.back().x, 4.0f);  // as near as A's floor gets
    }
}

TEST(NavMeshTest, PointsOffTheFloorAreTakenToTheNearestFloorPointWithinTheSearchRadius) {
    auto mesh = Mesh(kRoom);
    ASSERT_TRUE(mesh);
    struct Case {
        const char* what;
        glm::vec2 p;
        // Empty when no floor lies within reach.
        std::optional<glm::vec2> nearest;
    };
    // Expected points lie on the edge of the walkable area, not on the wall: the top is 4 - 0.2 =
    // 3.8. From x 4.7 inside the partition the left face at 4.5 is nearest, which gives 4.5 - 0.2
    // = 4.3.
    const Case cases[] = {
        {"on the floor", {2, 2}, glm::vec2(2, 2)},
        {"up the wall", {2, 7}, glm::vec2(2, 4 - 0.2f)},
        {"left of the room", {-1.5f, 1}, glm::vec2(0.2f, 1)},
        {"inside the partition, near its left side", {4.7f, 1}, glm::vec2(4.5f - 0.2f, 1)},
        {"farther than the search radius", {2, 20}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = mesh->NearestPoint(c.p);
        // Has to stop the test on a mismatch, because the expected value is read below whenever a
        // point was found.
        ASSERT_EQ(got.has_value(), c.nearest.has_value());
        if (got) {
            // The tolerance is slightly more than the cell size of 0.05.
            EXPECT_NEAR(got->x, c.nearest->x, 0.06f);
            EXPECT_NEAR(got->y, c.nearest->y, 0.06f);
        }
    }
}

// --- the agent --------------------------------------------------------------------------------

class NavMeshAgentTest : public ::testing::Test {
protected:
    // Gives each test a new mesh, engine and walker. If the mesh is not built, the assertion fails
    // here and the test body is skipped, so tests can use agent_ without checking it.
    void SetUp() override {
        mesh_ = Mesh(kRoom);
        ASSERT_TRUE(mesh_);
        e_ = testing_support::MakeEngine([this](engine::Scene& scene) {
            auto& o = scene.Create("Walker");
            // The height of 0.5 is there to show that walking leaves z alone.
            o.transform.SetPosition({1, 1, 0.5f});
            agent_ = &o.AddComponent<engine::NavMeshAgent>();
            agent_->SetNavMesh(mesh_);
            agent_->speed = 2;
        });
    }
    // Drops z, since the floor lies in the x-y plane.
    glm::vec2 At() const { return glm::vec2(agent_->transform().position()); }
    // Frames of `dt` until the agent stands still (or a minute has passed).
    void WalkToTheEnd(double dt = 1.0 / 60) {
        // At 1/60 the limit is 3600 frames, which keeps an agent that never rests from hanging the
        // test.
        for (int i = 0; i < static_cast<int>(60 / dt); ++i) {
            e_->Frame(dt);
            // The first frame is not taken as rest, so at least two frames run before standing
            // still ends the loop.
            if (agent_->velocity() == glm::vec3(0) && i > 0) break;
        }
    }

    // Shared with the agent, and with the test for reading the obstacles.
    std::shared_ptr<engine::NavMesh> mesh_;
    std::unique_ptr<engine::Engine> e_;
    // Borrowed: the component belongs to its object in the scene, so this is good for as long as
    // e_ keeps that scene.
    engine::NavMeshAgent* agent_ = nullptr;
};

TEST_F(NavMeshAgentTest, ItWalksAroundTheObstacleAndComesToRestWithinStoppingDistance) {
    agent_->stoppingDistance = 0.5f;
    ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
    EXPECT_TRUE(agent_->hasPath());
    const float length = agent_->remainingDistance();
    EXPECT_GT(length, 9.0f);
    std::vector<glm::vec2> trail{At()};
    // Twenty seconds at speed 2 would cover 40 units, far more than this path, so the loop should
    // end by the agent resting. The first frame runs whatever the velocity is.
    for (int i = 0; i < 1200 && (i == 0 || agent_->velocity() != glm::vec3(0)); ++i) {
        e_->Frame(1.0 / 60);
        trail.push_back(At());
    }
    EXPECT_EQ(Crossing(trail, mesh_->data()), "");
    // Rest comes with exactly the stopping distance left along the path. The straight distance to
    // the goal can be shorter than that but not longer, hence the looser check below.
    EXPECT_NEAR(agent_->remainingDistance(), 0.5f, 1e-3f);
    EXPECT_LE(glm::distance(At(), glm::vec2(9, 1)), 0.5f + 1e-3f);
    EXPECT_EQ(agent_->transform().position().z, 0.5f);  // only the floor plane is walked
    // It stays there.
    const glm::vec2 rest = At();
    e_->RunFrames(30, 1.0 / 60);
    // Compared without tolerance: a resting agent must not creep.
    EXPECT_EQ(At(), rest);
    // Arriving does not drop the path.
    EXPECT_TRUE(agent_->hasPath());
}

TEST_F(NavMeshAgentTest, ItHeadsAlongThePathAtItsSpeed) {
    ASSERT_TRUE(agent_->SetDestination({1, 3.5f, 0}));  // straight up, nothing in the way
    e_->Frame(0.1);
    EXPECT_NEAR(agent_->velocity().x, 0, 1e-4f);
    EXPECT_NEAR(agent_->velocity().y, 2, 1e-4f);
    // One frame of 0.1 at speed 2 moves it 0.2, from y 1 to 1.2.
    EXPECT_NEAR(At().y, 1.2f, 1e-4f);
}

TEST_F(NavMeshAgentTest, StopHoldsItWithItsPathAndResumeWalksOnWithoutMakingUpTheTime) {
    ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
    const float length = agent_->remainingDistance();
    e_->RunFrames(60, 1.0 / 60);  // 1 s: 2 units
    agent_->Stop();
    EXPECT_TRUE(agent_->isStopped());
    const glm::vec2 held = At();
    e_->RunFrames(120, 1.0 / 60);
    EXPECT_EQ(At(), held);
    EXPECT_EQ(agent_->velocity(), glm::vec3(0));
    EXPECT_TRUE(agent_->hasPath());
    // Two seconds standing still used up none of the path; the 2 units are from the second before.
    EXPECT_NEAR(agent_->remainingDistance(), length - 2, 1e-3f);
    agent_->Resume();
    EXPECT_FALSE(agent_->isStopped());
    e_->RunFrames(30, 1.0 / 60);  // half a second more of walking
    // Half a second at speed 2 adds 1 to the 2 already walked. Making up for the two seconds of
    // standing would have added 4 more.
    EXPECT_NEAR(agent_->remainingDistance(), length - 3, 1e-3f);
    EXPECT_GT(glm::length(agent_->velocity()), 0);
}

TEST_F(NavMeshAgentTest, ADestinationOffTheFloorIsTheNearestFloorPoint) {
    struct Case {
        const char* what;
        glm::vec3 target;
        glm::vec2 reached;
    };
    // The second target lies inside the partition at x 5.4, nearest to its right face at 5.5, so
    // it becomes 5.5 + 0.2 = 5.7 and the agent has to go all the way around.
    const Case cases[] = {
        {"up the back wall", {8, 7, 0}, {8, 4 - 0.2f}},
        {"inside the partition", {5.4f, 1, 0}, {5.5f + 0.2f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the agent back at the start, or the second case would begin where the first one
        // ended.
        ASSERT_TRUE(agent_->Warp({1, 1, 0}));
        ASSERT_TRUE(agent_->SetDestination(c.target));
        EXPECT_NEAR(agent_->destination().x, c.reached.x, 0.06f);
        EXPECT_NEAR(agent_->destination().y, c.reached.y, 0.06f);
        WalkToTheEnd();
        EXPECT_NEAR(At().x, c.reached.x, 0.06f);
        EXPECT_NEAR(At().y, c.reached.y, 0.06f);
        // The path counts as complete because it leads to the replaced destination, not to the
        // point that was asked for.
        EXPECT_TRUE(agent_->pathComplete());
    }
    // Too far from any floor: nothing changes.
    ASSERT_TRUE(agent_->SetDestination({2, 2, 0}));
    // A refused destination leaves the earlier one at (2, 2) in force.
    EXPECT_FALSE(agent_->SetDestination({2, 40, 0}));
    EXPECT_NEAR(agent_->destination().y, 2, 1e-3f);
}

TEST_F(NavMeshAgentTest, WhereItIsDependsOnGameTimeAndSpeedNotOnTheFrameRate) {
    struct Case {
        const char* what;
        double dt;
        int frames;
        float speed;
        float timeScale;
        float walked;  // expected, along the path
    };
    // The distance walked is frames * dt * speed * timeScale: 75 / 30 * 2 = 5, and likewise 8 *
    // 0.3125 * 2 = 5. The last two give 2.5 s * 3 = 7.5 and 2.5 s * 2 * 0.5 = 2.5.
    const Case cases[] = {
        {"30 fps", 1.0 / 30, 75, 2, 1, 5},
        {"120 fps", 1.0 / 120, 300, 2, 1, 5},
        {"uneven frames of a headless fast run", 0.3125, 8, 2, 1, 5},
        {"half as fast again", 1.0 / 60, 150, 3, 1, 7.5f},
        {"game time at half speed", 1.0 / 60, 150, 2, 0.5f, 2.5f},
    };
    // Where the first case ended, as the reference for the other cases that walk the same 5 units.
    std::optional<glm::vec2> at30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The engine is shared by the cases, so the scale carries over; it is set back to 1 after
        // the loop.
        e_->time.timeScale = c.timeScale;
        ASSERT_TRUE(agent_->Warp({1, 1, 0}));
        agent_->speed = c.speed;
        ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
        // Measured before the first frame of the case, since the distance walked is found as the
        // drop in what remains.
        const float length = agent_->remainingDistance();
        e_->RunFrames(c.frames, c.dt);
        EXPECT_NEAR(length - agent_->remainingDistance(), c.walked, 1e-3f);
        if (!at30) at30 = At();
        if (c.walked == 5) {
            EXPECT_NEAR(At().x, at30->x, 1e-3f);
            EXPECT_NEAR(At().y, at30->y, 1e-3f);
        }
    }
    // One long jump of a fast-forward lands where small frames would: at the rest point.
    e_->time.timeScale = 1;
    ASSERT_TRUE(agent_->Warp({1, 1, 0}));
    ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
    // A single step of 30 s would cover 60 units at speed 2, so the agent must be stopped at the
    // path's end and not carried past it.
    e_->FastForward(30.0, 30.0);
    EXPECT_LT(glm::distance(At(), glm::vec2(9, 1)), 1e-3f);
}

TEST_F(NavMeshAgentTest, ADisabledAgentDoesNotMoveNorTakeADestination) {
    ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
    e_->RunFrames(10, 1.0 / 60);
    const glm::vec2 before = At();
    agent_->SetEnabled(false);
    // Disabling drops the path at once, before another frame runs.
    EXPECT_FALSE(agent_->hasPath());
    e_->RunFrames(60, 1.0 / 60);
    EXPECT_EQ(At(), before);
    // Refused although the point is on the floor, and not kept for later either, as the frames
    // after enabling show.
    EXPECT_FALSE(agent_->SetDestination({9, 3, 0}));
    e_->RunFrames(60, 1.0 / 60);
    EXPECT_EQ(At(), before);
    // Enabled again it stands where it is until it is sent somewhere.
    agent_->SetEnabled(true);
    e_->RunFrames(60, 1.0 / 60);
    EXPECT_EQ(At(), before);
    ASSERT_TRUE(agent_->SetDestination({2, 3, 0}));
    e_->RunFrames(2, 1.0 / 60);
    EXPECT_NE(At(), before);
}

TEST_F(NavMeshAgentTest, WarpPlacesItOnTheFloorWithoutWalking) {
    ASSERT_TRUE(agent_->SetDestination({9, 1, 0}));
    // The point is above the back wall, so the agent is put at the nearest floor, y 4 - 0.2 = 3.8.
    // The path to the old destination is dropped with it.
    ASSERT_TRUE(agent_->Warp({8, 7, 0}));
    EXPECT_FALSE(agent_->hasPath());
    EXPECT_NEAR(At().x, 8, 0.06f);
    EXPECT_NEAR(At().y, 4 - 0.2f, 0.06f);
    const glm::vec2 placed = At();
    e_->RunFrames(30, 1.0 / 60);
    EXPECT_EQ(At(), placed);
    // With no floor in reach, Warp fails and leaves the agent where it was.
    EXPECT_FALSE(agent_->Warp({8, 60, 0}));
    EXPECT_EQ(At(), placed);
}

// --- content ----------------------------------------------------------------------------------

void RegisterOnce() {
    // A static local is initialised on the first call and skipped afterwards, so the classes enter
    // the global registry once even though SetUp runs before each test.
    static bool done = [] {
        engine::RegisterEngineClasses(engine::ComponentRegistry::Global());
        return true;
    }();
    (void)done;
}

class NavFloorContentTest : public testing_support::ContentFolderTest {
protected:
    // The classes have to be registered before a scene is built, since its components are named by
    // type in the JSON.
    void SetUp() override { RegisterOnce(); }
    engine::Engine& Load() { return Build(); }
    // Searches inactive objects too, and gives null when either the object or the agent on it is
    // missing.
    engine::NavMeshAgent* Agent() const {
        auto* o = e_->activeScene()->Find("Walker", true);
        return o ? o->GetComponent<engine::NavMeshAgent>() : nullptr;
    }
};

TEST_F(NavFloorContentTest, AnAgentWalksTheFloorItsSceneNames) {
    Write("navigation/room.json", kRoom);
    Write("scenes/S.json", R"({"objects": [{"name": "Walker", "transform": {"position": [1, 1]},
        "components": [{"type": "NavMeshAgent", "floor": "room", "speed": 4, "stoppingDistance": 0.25}]}]})");
    Load();
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    auto* agent = Agent();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->speed, 4);
    EXPECT_EQ(agent->stoppingDistance, 0.25f);
    ASSERT_TRUE(agent->SetDestination({9, 1, 0}));
    // Ten seconds at speed 4 is more than enough for the path, so the agent has come to rest with
    // its stopping distance left.
    e_->RunFrames(600, 1.0 / 60);
    EXPECT_NEAR(agent->remainingDistance(), 0.25f, 1e-3f);
    // One mesh per floor for the engine's life, whoever asks.
    EXPECT_EQ(agent->navMesh(), engine::SceneContent::Of(*e_).NavFloor("room").get());
}

TEST_F(NavFloorContentTest, EachMistakeOfAFloorIsToldWithItsFileAndPointer) {
    struct Case {
        const char* what;
        const char* floor;
        // JSON pointer to the faulty part; empty when the message is about the whole file.
        const char* pointer;
        // The beginning of the message is enough, because the comparison looks at a prefix.
        const char* message;
    };
    // Each floor has one mistake and must give exactly one error, so a fault found early may not
    // set off further messages later on.
    const Case cases[] = {
        {"no shape", R"({"areas": [{"name": "A"}]})", "/areas/0", "an area needs either \"rect\" or \"polygon\""},
        {"an area without a name", R"({"areas": [{"rect": [0, 0, 4, 4]}]})", "/areas/0", "an area needs a \"name\""},
        {"a rect the wrong way round", R"({"areas": [{"name": "A", "rect": [4, 0, 0, 4]}]})", "/areas/0/rect",
         "expected [left, bottom, right, top]"},
        {"a polygon crossing itself", R"({"areas": [{"name": "A", "polygon": [[0, 0], [6, 4], [6, 0], [0, 2]]}]})",
         "/areas/0/polygon", "the polygon crosses itself"},
        {"a concave obstacle",
         R"({"areas": [{"name": "A", "rect": [0, 0, 8, 8], "obstacles": [{"polygon": [[1, 1], [5, 1], [3, 2], [3, 5]]}]}]})",
         "/areas/0/obstacles/0/polygon", "an obstacle must be convex"},
        {"an obstacle in pixels",
         R"({"areas": [{"name": "A", "rect": [0, 0, 8, 8], "obstacles": [{"name": "Stove", "rect": [130, 1150, 470, 1310]}]}]})",
         "/areas/0/obstacles/0", "the obstacle is not on the floor of \"A\""},
        {"an unknown member", R"({"areas": [{"name": "A", "rect": [0, 0, 4, 4], "colour": "red"}]})", "/areas/0/colour",
         "unknown member of an area"},
        {"the same area twice", R"({"areas": [{"name": "A", "rect": [0, 0, 4, 4]}, {"name": "A", "rect": [5, 0, 9, 4]}]})",
         "/areas/1/name", "the area \"A\" is defined twice"},
        {"a door to no area",
         R"({"areas": [{"name": "A", "rect": [0, 0, 4, 4]}], "doors": [{"between": ["A", "Attic"], "rect": [3, 1, 5, 2]}]})",
         "/doors/0/between/1", "no area \"Attic\""},
        {"a door that does not reach",
         R"({"areas": [{"name": "A", "rect": [0, 0, 4, 4]}, {"name": "B", "rect": [6, 0, 9, 4]}],
             "doors": [{"between": ["A", "B"], "rect": [4.5, 1, 5.5, 2]}]})",
         "/doors/0", "the door does not reach the floor of \"A\""},
        {"a link into the air",
         R"({"areas": [{"name": "A", "rect": [0, 0, 4, 4]}], "links": [{"from": [2, 2], "to": [2, 30]}]})", "/links/0/to",
         "the link's end is not on the walkable floor"},
        {"a floor narrower than the agent", R"({"agentRadius": 1, "areas": [{"name": "A", "rect": [0, 0, 10, 1.5]}]})", "",
         "nothing of the floor is wide enough for the agent"},
        {"a floor in pixels", R"({"areas": [{"name": "A", "rect": [0, 1050, 1176, 1460]}, {"name": "B", "rect": [0, -9000, 1176, -8000]}]})",
         "/cellSize", "the floor spans"},
        {"no areas", R"({"doors": []})", "/areas", "a walkable floor needs a list of areas"},
        {"not JSON", R"({"areas": [)", "", "is not well-formed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the floor of the case before; Load then builds from the new files.
        Write("navigation/f.json", c.floor);
        Write("scenes/S.json", R"({"objects": [{"name": "Walker", "components": [{"type": "NavMeshAgent", "floor": "f"}]}]})");
        Load();
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        // Puts together file, pointer and message, as in "f.json: /areas/0: ...". With an empty
        // pointer its separator is left out too, giving "f.json: ...".
        const std::string expected = (dir_.path() / "navigation/f.json").string() + ": " + c.pointer +
                                     (std::string(c.pointer).empty() ? "" : ": ") + c.message;
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
        ASSERT_TRUE(Agent());  // the rest of the scene is built
        // Told once, however often it is asked for.
        engine::SceneContent::Of(*e_).NavFloor("f");
        // Building the scene again asks for the floor a second time through the agent, on top of
        // the direct request above.
        e_->LoadScene("S");
        e_->Frame(0.01);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(NavFloorContentTest, AnUnknownFloorIsAnErrorOfTheSceneAndTheAgentStaysPut) {
    Write("scenes/S.json", R"({"objects": [{"name": "Walker", "components": [{"type": "NavMeshAgent", "floor": "attic"}]}]})");
    Load();
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The floor has no file of its own to blame, so the error names the scene file and points to
    // the component's floor member.
    EXPECT_NE(errors[0].find("scenes/S.json: /objects/0/components/0/floor: unknown walkable floor \"attic\""),
              std::string::npos);
    ASSERT_TRUE(Agent());
    // The agent exists but has no mesh, so it takes no destination.
    EXPECT_FALSE(Agent()->SetDestination({1, 1, 0}));
}

// The shipped house: every room joined by a doorway is reachable from its neighbour, and no
// path runs through furniture.
TEST(HouseFloorTest, DoorwaysJoinTheRoomsAndPathsKeepClearOfTheFurniture) {
    // Goes up from this source file through tests/engine and tests to the folder that holds
    // content.
    const auto file = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content" /
                      "navigation" / "house.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::vector<engine::NavFloorData::Problem> problems;
    const auto data = engine::NavFloorData::FromJson(json::parse(in), &problems);
    auto mesh = engine::NavMesh::Build(data, &problems);
    for (const auto& p : problems) ADD_FAILURE() << p.pointer << ": " << p.message;
    ASSERT_TRUE(mesh);
    // Without doors the loop below would check nothing and still pass.
    ASSERT_FALSE(data.doors.empty());
    for (const auto& door : data.doors) {
        SCOPED_TRACE(door.shape.name);
        glm::vec2 centre[2];
        for (int s = 0; s < 2; ++s) {
            const auto area = std::find_if(data.areas.begin(), data.areas.end(),
                                           [&](const auto& a) { return a.floor.name == door.between[s]; });
            // Stops here if a door names an area that is not in the list, before the iterator is
            // read.
            ASSERT_NE(area, data.areas.end());
            // The far side of each room, at the depth of the doorway.
            glm::vec2 lo = area->floor.points[0], hi = lo;
            // Gathers the corners of the box around the area's outline, which works for polygons
            // as well as rects.
            for (glm::vec2 p : area->floor.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
            const glm::vec2 dlo = door.shape.points[0];
            // Takes whichever side is farther from x 0: a room from -8 to 0 gives -8, one from 0
            // to 6 gives 6. The height is half a unit above the door shape's first point.
            centre[s] = {std::abs(lo.x) > std::abs(hi.x) ? lo.x : hi.x, dlo.y + 0.5f};
        }
        const auto path = mesh->FindPath(centre[0], centre[1]);
        EXPECT_TRUE(path.complete);
        EXPECT_EQ(Crossing(path.corners, data), "");
        // The path should be about as long as the distance in x between the two ends. One unit is
        // allowed because the ends lie on the rooms' outlines, while the walkable floor starts
        // further in.
        EXPECT_GT(path.length, std::abs(centre[1].x - centre[0].x) - 1.0f);
    }
}

}  // namespace
