#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/NavMesh.h"
#include "engine/NavMeshAgent.h"
#include "engine/SpriteRenderer.h"
#include "story/CharacterBehaviorManager.h"
#include "story/CharacterFigure.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using game::CharacterBehaviorManager;

namespace {

// A room 12 x 4 with a table in the middle of its floor, and three places: by the left wall,
// by the right wall (behind the table from the left), and one step from the left place.
constexpr const char* kFloor = R"({"agentRadius": 0.3, "areas": [{"name": "Room", "rect": [0, 0, 12, 4],
    "obstacles": [{"name": "Table", "rect": [5, 0, 7, 3.2]}]}]})";

std::shared_ptr<const AnimatorController> Controller() {
    return std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "defaultState": "Idle",
        "parameters": [{"name": "Walking1", "type": "bool"}, {"name": "Walking2", "type": "bool"},
                       {"name": "WalkingLimp", "type": "bool"}, {"name": "Running", "type": "bool"},
                       {"name": "Eating", "type": "bool"}, {"name": "Awakening", "type": "trigger"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Walk", "length": 0.8, "loop": true}],
        "transitions": [{"to": "Walk", "conditions": [{"parameter": "Walking1"}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Walking1", "value": false}]}]})")));
}

struct Room {
    std::unique_ptr<Engine> e;
    CharacterBehaviorManager* man = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* anim = nullptr;
    SpriteRenderer* figure = nullptr;
    GameObject* woman = nullptr;
    GameObject* places = nullptr;

    Room() {
        static const std::shared_ptr<NavMesh> mesh = NavMesh::Build(NavFloorData::FromJson(nlohmann::json::parse(kFloor)));
        e = testing_support::MakeEngine([&](Scene& s) {
            places = &s.Create("Places");
            for (auto [x, y, h] : {std::tuple{1.0f, 1.0f, 0.0f}, {11.0f, 1.0f, 270.0f}, {1.8f, 1.0f, 90.0f}}) {
                auto& p = s.Create("Place");
                p.SetParent(places);
                p.transform.SetPosition({x, y, 0});
                p.transform.SetEulerAngles({0, 0, h});
            }
            woman = &s.Create("Woman");
            woman->transform.SetPosition({4, 1, 0});
            auto& m = s.Create("Man");
            m.transform.SetPosition({1, 1, 0});
            agent = &m.AddComponent<NavMeshAgent>();
            agent->SetNavMesh(mesh);
            agent->stoppingDistance = 0.2f;
            man = &m.AddComponent<CharacterBehaviorManager>();
            man->navigationPoints = places;
            man->otherCharacters = {Ref<GameObject>(woman)};
            auto& f = s.Create("Figure");
            f.SetParent(&m);
            f.transform.localPosition = {0, 2, 0};
            figure = &f.AddComponent<SpriteRenderer>();
            anim = &f.AddComponent<Animator>(Controller());
            auto& look = m.AddComponent<game::CharacterFigure>();
            look.spriteName = "man";
            look.poses = {{"Idle", {"idle"}, 0.2f, true}, {"Walk", {"walk1", "walk2"}, 0.2f, true}};
        });
        e->Frame(0.02);
    }
    void Run(double seconds) { e->RunFor(seconds, 1.0 / 60); }
    glm::vec3 At() const { return man->transform().position(); }
};

// A place within the stopping distance + 1.0 is reached on the next frame: the agent stops
// and the walk is over.
TEST(Character, APlaceWithinTheStoppingDistanceAndOneIsReachedOnTheNextFrame) {
    Room r;
    r.man->WalkTo(2);  // 0.8 away
    EXPECT_TRUE(r.anim->GetBool("Walking1"));
    EXPECT_FALSE(r.agent->isStopped());
    r.e->Frame(1.0 / 60);
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_FALSE(r.anim->GetBool("Walking1"));
    EXPECT_LT(glm::distance(r.At(), glm::vec3(1, 1, 0)), 0.1f);  // it hardly moved
}

// The walk goes around the table and arrives; on the way the figure faces the way it goes.
TEST(Character, AWalkAcrossTheRoomGoesAroundTheTableAndArrives) {
    Room r;
    r.man->WalkTo(1);
    ASSERT_GT(r.agent->pathCorners().size(), 2u);  // not a straight line
    EXPECT_FLOAT_EQ(r.agent->speed, 3.5f);
    bool throughTable = false, facedRight = false;
    for (int i = 0; i < 600 && !r.agent->isStopped(); ++i) {
        r.e->Frame(1.0 / 60);
        const glm::vec3 p = r.At();
        throughTable = throughTable || (p.x > 5.05f && p.x < 6.95f && p.y < 3.15f);
        facedRight = facedRight || r.figure->sprite.rfind("man_right_walk", 0) == 0;
    }
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_FALSE(throughTable);
    EXPECT_TRUE(facedRight);
    EXPECT_LE(glm::distance(glm::vec2(r.At()), glm::vec2(11, 1)), 0.2f + 1.0f);
    EXPECT_FALSE(r.anim->GetBool("Walking1"));
    // The drawing stands upright whatever way the character faces.
    EXPECT_NEAR(glm::angle(r.figure->gameObject().transform.rotation()), 0.0f, 1e-4f);
    EXPECT_NEAR(r.figure->gameObject().transform.position().y, r.At().y + 2.0f, 1e-4f);
}

// Each way of going resets the switches of the last one: after a walk, a run is all that is on.
TEST(Character, RunToAfterWalkToLeavesOnlyRunning) {
    Room r;
    r.anim->SetBool("Eating", true);
    r.anim->SetTrigger("Awakening");
    r.man->WalkTo(1);
    r.man->RunTo(1);
    EXPECT_TRUE(r.anim->GetBool("Running"));
    for (const char* off : {"Walking1", "Walking2", "WalkingLimp", "Eating", "Awakening"}) EXPECT_FALSE(r.anim->GetBool(off)) << off;
    EXPECT_FLOAT_EQ(r.agent->speed, 7.0f);
    r.man->WalkLimpTo(1);
    EXPECT_FLOAT_EQ(r.agent->speed, 1.5f);
}

// Put at a place while limping: the limp stays (it is how he stands), the agent is off, and
// he takes the place's position and heading.
TEST(Character, SetPositionWhileLimpingKeepsTheLimpAndTakesThePlace) {
    Room r;
    r.man->WalkLimpTo(1);
    r.Run(0.3);
    r.man->SetPosition(1);
    EXPECT_TRUE(r.anim->GetBool("WalkingLimp"));
    EXPECT_FALSE(r.anim->GetBool("Walking1"));
    EXPECT_FALSE(r.agent->enabled());
    EXPECT_EQ(r.At(), glm::vec3(11, 1, 0));
    EXPECT_NEAR(r.man->heading(), 270.0f, 1e-3f);
}

// Turning to talk: already facing (within 3 degrees) it ends on the next frame without a turn;
// otherwise it turns at once to the other, at its own height.
TEST(Character, TalkingTurnsToTheOtherUnlessAlreadyWithinThreeDegrees) {
    struct Case {
        float heading;  // before
        bool turns;
    };
    for (const Case& c : {Case{92.0f, false}, Case{88.5f, false}, Case{0.0f, true}, Case{200.0f, true}}) {
        SCOPED_TRACE(c.heading);
        Room r;
        r.woman->transform.SetPosition({4, 1, 3});  // at another depth of the view: not looked at
        r.man->transform().SetRotation(glm::angleAxis(glm::radians(c.heading), glm::vec3(0, 0, 1)));
        r.man->Talking(0);
        EXPECT_TRUE(r.man->talking);
        r.e->Frame(1.0 / 60);
        EXPECT_NEAR(r.man->heading(), c.turns ? 90.0f : c.heading, 1e-3f);
        EXPECT_EQ(r.man->talking, c.turns);
        r.e->Frame(1.0 / 60);
        EXPECT_FALSE(r.man->talking);
    }
}

// The figure's side for a heading.
TEST(Character, TheFigureShowsTheSideItsHeadingFaces) {
    EXPECT_STREQ(game::CharacterFigure::Side(0), "front");
    EXPECT_STREQ(game::CharacterFigure::Side(44), "front");
    EXPECT_STREQ(game::CharacterFigure::Side(46), "right");
    EXPECT_STREQ(game::CharacterFigure::Side(180), "back");
    EXPECT_STREQ(game::CharacterFigure::Side(271), "left");
    EXPECT_STREQ(game::CharacterFigure::Side(-10), "front");
    EXPECT_NEAR(CharacterBehaviorManager::Heading(CharacterBehaviorManager::FacingAlong({1, 0, 0})), 90.0f, 1e-3f);
    EXPECT_NEAR(CharacterBehaviorManager::Heading(CharacterBehaviorManager::FacingAlong({0, 1, 0})), 180.0f, 1e-3f);
}

}  // namespace
