/*
 * Checks how a rig turns skeleton JSON and elapsed frames into bone poses, and how it reports
 * content it cannot use. The fixture writes a skeleton and a scene to disk before a test runs;
 * Load then builds an engine from that folder, so a test that needs other content must write it
 * before calling Load. Tests advance time by stepping frames of a chosen length, then read the
 * rig's current animation, its time and its poses. Steps such as 0.25 s are exact in binary, so
 * their sums can be compared without rounding.
 */
#include "engine/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/SkeletonData.h"
#include "tests/support/ContentFolderTest.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::SkeletonAnimation;
using nlohmann::json;

// A pool: the water slides and fades over a two-second loop, the drops of its jet turn; the
// spray grows the jet once and swaps the drops' sprite; "Still" keys nothing.
constexpr const char* kRig = R"({"animations": [
    {"name": "Loop", "duration": 2.0, "bones": {
        "Water": {"offset": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [1, 0]}],
                  "alpha": [{"time": 0, "value": 1}, {"time": 2, "value": 0}]},
        "Jet/Drops": {"rotation": [{"time": 0, "value": 0}, {"time": 2, "value": 360}]}}},
    {"name": "Spray", "bones": {
        "Jet": {"scale": [{"time": 0, "value": 1}, {"time": 1.5, "value": [2, 3]}]},
        "Jet/Drops": {"sprite": [{"time": 0.5, "value": "drop_big"}]}}},
    {"name": "Still"}]})";

// The children give the keyed paths something to resolve to: "Jet/Drops" is looked up from Pool,
// the object that holds the rig, not from the root of the scene. Renaming a child here breaks the
// bones in kRig.
constexpr const char* kScene = R"({"objects": [{"name": "Pool", "components": [
        {"type": "SkeletonAnimation", "skeleton": "pool", "animationName": "Loop", "loop": true}],
    "children": [{"name": "Water"}, {"name": "Jet", "children": [{"name": "Drops"}]}]}]})";

// A content folder written by the test, and an engine built from its scene S.
class SkeletonAnimationTest : public testing_support::ContentFolderTest {
protected:
    // Stops short of building the engine, so a test can still overwrite either file. Registration
    // fills the global registry, which the scene's "SkeletonAnimation" type, the method lookup and
    // the schema test depend on.
    void SetUp() override {
        engine::RegisterEngineClasses(engine::ComponentRegistry::Global());
        Write("skeletons/pool.json", kRig);
        Write("scenes/S.json", kScene);
    }

    engine::Engine& Load(engine::Engine::Settings s = testing_support::Quiet()) { return Build(s); }
    // Looks the object up by name at the time of the call. After another Load, call it again
    // instead of keeping the earlier reference, because the scene has been built anew.
    SkeletonAnimation& Rig() { return *At("Pool").GetComponent<SkeletonAnimation>(); }
    // The pose the rig gives `bone` now; nothing when it is not keyed.
    std::optional<engine::AnimationPose> PoseOf(const SkeletonAnimation& rig, const std::string& bone) {
        // Bones are matched by object identity, with the path resolved from the rig's own object,
        // so a bone of the same name under another rig does not match. Callers may dereference the
        // result and its tracks only for what the playing animation keys.
        for (const auto& b : rig.Pose())
            if (b.bone == rig.gameObject().Find(bone)) return b.pose;
        return std::nullopt;
    }

};

TEST_F(SkeletonAnimationTest, DurationsAreAuthoredOrLastUntilTheLastKey) {
    Load();
    ASSERT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    struct Case {
        const char* name;
        bool known;
        float duration;
    };
    // Loop has an authored 2 s. Spray has none and takes its latest key, 1.5 s on Jet, not the 0.5
    // s sprite key on Drops. Still has no keys and lasts 0 s, the same figure an unknown name
    // gives, so HasAnimation is needed to tell them apart. The lowercase "loop" shows that names
    // are case-sensitive.
    const Case cases[] = {{"Loop", true, 2.0f}, {"Spray", true, 1.5f}, {"Still", true, 0.0f}, {"Nope", false, 0.0f},
                          {"loop", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rig().HasAnimation(c.name), c.known);
        EXPECT_FLOAT_EQ(Rig().Duration(c.name), c.duration);
    }
}

TEST_F(SkeletonAnimationTest, ALoopWrapsItsTimeAndAnAnimationPlayedOnceHoldsItsEnd) {
    Load();
    SkeletonAnimation& rig = Rig();
    // Authored to loop from the start.
    EXPECT_EQ(rig.currentAnimation(), "Loop");
    e_->RunFrames(9, 0.25);  // 2.25 s: a quarter second into the second pass
    EXPECT_DOUBLE_EQ(rig.currentTime(), 0.25);
    EXPECT_FALSE(rig.IsComplete());
    // The offset runs from 0 to 1 over the first second, so a quarter second into the pass it is
    // 0.25.
    EXPECT_FLOAT_EQ(PoseOf(rig, "Water")->offset->x, 0.25f);

    rig.SetAnimation(0, "Spray", false);
    EXPECT_FALSE(rig.loop);
    EXPECT_DOUBLE_EQ(rig.currentTime(), 0.0);
    e_->RunFrames(5, 0.25);
    EXPECT_DOUBLE_EQ(rig.currentTime(), 1.25);
    EXPECT_FALSE(rig.IsComplete());
    EXPECT_FALSE(PoseOf(rig, "Water"));  // Spray does not key it
    // Brings the total to 1.75 s, past the 1.5 s duration, so the time is held at 1.5 and the last
    // keys stay in the pose.
    e_->RunFrames(2, 0.25);
    EXPECT_DOUBLE_EQ(rig.currentTime(), 1.5);
    EXPECT_TRUE(rig.IsComplete());
    EXPECT_EQ(rig.currentAnimation(), "Spray");
    // The key gives two numbers, [2, 3]; z stays at 1.
    EXPECT_EQ(*PoseOf(rig, "Jet")->scale, glm::vec3(2, 3, 1));
    EXPECT_EQ(*PoseOf(rig, "Jet/Drops")->sprite, "drop_big");

    // The looping flag stays with later plays by name; a loop never completes.
    rig.SetAnimation(0, "Loop", true);
    rig.SetAnimation("Spray");
    EXPECT_TRUE(rig.loop);
    // Seven steps make 1.75 s, which wraps at Spray's 1.5 s to 0.25.
    e_->RunFrames(7, 0.25);
    EXPECT_DOUBLE_EQ(rig.currentTime(), 0.25);
    EXPECT_FALSE(rig.IsComplete());
}

// Plays its rig's "Spray" in its Update of the frame `at`.
class PlaysSpray : public engine::Component {
public:
    // Compared with the engine's frame count, so the play happens in a single frame.
    std::int64_t at = 0;
    // Starts at -1, a time the rig would not report, so the test fails if the Update never reached
    // the play.
    double timeThen = -1;
    void Update() override {
        if (engine().time.frameCount != at) return;
        auto* rig = GetComponent<SkeletonAnimation>();
        rig->SetAnimation("Spray");
        timeThen = rig->currentTime();
    }
};

TEST_F(SkeletonAnimationTest, TimeCountsFromTheFrameAfterThePlay) {
    Load();
    auto& player = At("Pool").AddComponent<PlaysSpray>();
    // Two frames ahead, so the second frame of the following run does the play while Loop is
    // already under way. If that frame's 0.1 s were counted, the rig would stand at 0.1 instead of
    // 0.
    player.at = e_->time.frameCount + 2;
    e_->RunFrames(2, 0.1);
    EXPECT_EQ(Rig().currentAnimation(), "Spray");
    EXPECT_DOUBLE_EQ(player.timeThen, 0.0);
    EXPECT_DOUBLE_EQ(Rig().currentTime(), 0.0);  // the rest of the frame of the play
    e_->RunFrames(1, 0.1);
    EXPECT_NEAR(Rig().currentTime(), 0.1, 1e-9);
}

TEST_F(SkeletonAnimationTest, OnlyTrackZeroAndKnownNamesPlay) {
    struct Case {
        const char* what;
        int track;
        const char* name;
        bool plays;
        const char* logged;
    };
    // A null in the last column means no log message is checked.
    const Case cases[] = {
        {"track 0", 0, "Spray", true, nullptr},
        {"another track", 1, "Spray", false, "track 1 is not played"},
        {"a negative track", -1, "Spray", false, "track -1 is not played"},
        {"an unknown name", 0, "Splash", false, "no animation \"Splash\""},
        {"an empty name", 0, "", false, "no animation \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        SkeletonAnimation& rig = Rig();
        // Moves Loop to 0.5 s first, so that a refused call which restarted it would show as 0.
        e_->RunFrames(2, 0.25);
        rig.SetAnimation(c.track, c.name, false);
        EXPECT_EQ(rig.currentAnimation(), c.plays ? c.name : "Loop");
        // What was not played changes nothing: the loop goes on from where it was.
        EXPECT_EQ(rig.loop, !c.plays);
        EXPECT_DOUBLE_EQ(rig.currentTime(), c.plays ? 0.0 : 0.5);
        EXPECT_EQ(rig.animationName, c.plays ? c.name : "Loop");
        if (c.logged) {
            EXPECT_EQ(e_->log.Count(c.logged), 1) << c.logged;
        }
    }
}

TEST_F(SkeletonAnimationTest, ContentCallsSetAnimationByName) {
    Load();
    // Content reaches the method by this string, with one argument. The overload behind it must
    // therefore be the one that takes just a name and leaves the loop flag alone.
    const engine::MethodInfo* m = engine::ComponentRegistry::Global().FindMethod("SkeletonAnimation.SetAnimation");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->argument, engine::ArgumentKind::String);
    m->invoke(Rig(), std::string("Spray"));
    EXPECT_EQ(Rig().currentAnimation(), "Spray");
    EXPECT_TRUE(Rig().loop);  // kept from the authored rig
}

TEST_F(SkeletonAnimationTest, DeactivatingStopsAndActivatingPlaysTheAnimationFromItsStart) {
    Load();
    SkeletonAnimation& rig = Rig();
    e_->RunFrames(5, 0.25);
    At("Pool").SetActive(false);
    // A hidden rig reports no animation and gives no poses, but animationName still holds what to
    // play on return.
    EXPECT_EQ(rig.currentAnimation(), "");
    EXPECT_TRUE(rig.Pose().empty());
    // These frames pass while the object is hidden and must not add to the time: it starts at 0 on
    // return, not at the 1.25 s reached before or later.
    e_->RunFrames(3, 0.25);
    At("Pool").SetActive(true);
    EXPECT_EQ(rig.currentAnimation(), "Loop");
    EXPECT_DOUBLE_EQ(rig.currentTime(), 0.0);
    e_->RunFrames(1, 0.25);
    EXPECT_DOUBLE_EQ(rig.currentTime(), 0.25);

    // What code played last is what plays when the object is shown again, also when it was
    // asked for while the object was hidden.
    rig.SetAnimation(0, "Spray", false);
    e_->RunFrames(2, 0.25);
    At("Pool").SetActive(false);
    // Only the request is stored while hidden, so currentAnimation stays empty until the object is
    // active again.
    rig.SetAnimation(0, "Still", false);
    EXPECT_EQ(rig.currentAnimation(), "");
    At("Pool").SetActive(true);
    EXPECT_EQ(rig.currentAnimation(), "Still");
    // Still lasts 0 s and does not loop, so it is complete as soon as it starts, with no frame
    // run.
    EXPECT_TRUE(rig.IsComplete());

    // Disabling the component is the same as hiding it; without an authored name nothing plays.
    rig.SetEnabled(false);
    EXPECT_EQ(rig.currentAnimation(), "");
    // SetAnimation had stored "Still" here, so the name has to be cleared for enabling to find
    // nothing to play. A rig that plays nothing does not count as complete.
    rig.animationName.clear();
    rig.SetEnabled(true);
    EXPECT_EQ(rig.currentAnimation(), "");
    EXPECT_FALSE(rig.IsComplete());
}

TEST_F(SkeletonAnimationTest, TheTimeDoesNotDependOnTheFrameRate) {
    // Game time scaled by the engine and the rig, stepped three ways to the same 3.5 s.
    struct Stepping {
        const char* what;
        std::vector<double> frames;
    };
    // Step lengths are sums of powers of two, so all three lists add up to exactly 3.5 s: 112 x
    // 0.03125, 448 x 0.0078125 and 16 x 0.21875. Lengths such as 1/30 would bring in rounding and
    // break the exact comparison at the end.
    std::vector<double> irregular;
    for (int i = 0; i < 16; ++i) irregular.insert(irregular.end(), {0.125, 0.03125, 0.0625});  // 16 x 0.21875 s
    const Stepping steppings[] = {{"30 fps", std::vector<double>(112, 0.03125)},
                                  {"128 fps", std::vector<double>(448, 0.0078125)},
                                  {"uneven frames", irregular}};
    std::vector<std::tuple<double, bool, float, float>> results;
    for (const Stepping& s : steppings) {
        SCOPED_TRACE(s.what);
        Load();
        e_->time.timeScale = 0.5f;
        Rig().timeScale = 3;
        Rig().SetAnimation(0, "Spray", false);
        for (double d : s.frames) e_->Frame(d);
        // Read before Loop is played, because Loop does not key Jet and its pose would then be
        // absent. The last field of the tuple is filled in after the second run.
        const auto jet = PoseOf(Rig(), "Jet");
        results.emplace_back(Rig().currentTime(), Rig().IsComplete(), jet->scale->y, 0.0f);
        Rig().SetAnimation(0, "Loop", true);
        for (double d : s.frames) e_->Frame(d);
        std::get<3>(results.back()) = *PoseOf(Rig(), "Jet/Drops")->rotation;
    }
    // 3.5 s of game time at half speed, three times faster: 5.25 s of the rig.
    EXPECT_DOUBLE_EQ(std::get<0>(results[0]), 1.5);
    EXPECT_TRUE(std::get<1>(results[0]));
    EXPECT_FLOAT_EQ(std::get<2>(results[0]), 3.0f);
    // 5.25 s less two full passes of 2 s leaves 1.25 s, and 1.25 / 2 x 360 = 225 degrees.
    EXPECT_FLOAT_EQ(std::get<3>(results[0]), 225.0f);  // 1.25 s into the two-second loop
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
}

TEST_F(SkeletonAnimationTest, AnObjectMadeFromTheRigPosesItsOwnBones) {
    Load();
    ASSERT_FALSE(Rig().Pose().empty());  // the original has found its bones first
    engine::GameObject& copy = e_->Instantiate(At("Pool"));
    copy.name = "Pool 2";
    auto* rig = copy.GetComponent<SkeletonAnimation>();
    ASSERT_NE(rig, nullptr);
    const auto poses = rig->Pose();
    // Loop keys Water and Jet/Drops, hence two. If the copy kept bones already found by the
    // original, the poses would still number two but point outside the copy, which the loop below
    // catches.
    ASSERT_EQ(poses.size(), 2u);
    for (const auto& b : poses) EXPECT_TRUE(b.bone->IsChildOf(copy)) << b.bone->name;
}

TEST_F(SkeletonAnimationTest, ABoneMissingAtRunTimeIsLoggedOnceAndTheOthersArePosed) {
    Load();
    // Drops goes with its parent, so one of Loop's two bones is left. Pose is then asked twice to
    // show that repeated calls do not log again.
    e_->Destroy(*At("Pool").Find("Jet"));
    e_->Frame(0.1);
    EXPECT_EQ(Rig().Pose().size(), 1u);
    EXPECT_EQ(Rig().Pose().size(), 1u);
    EXPECT_EQ(e_->log.Count("keys the bone \"Jet/Drops\" in \"Loop\", which is not under it"), 1);
}

TEST_F(SkeletonAnimationTest, EachAuthoringErrorNamesItsFileAndPointer) {
    struct Case {
        const char* what;
        const char* skeleton;  // skeletons/pool.json
        const char* scene;     // scenes/S.json; null: the fixture's
        const char* file;
        const char* pointer;
        const char* message;
    };
    // Opens the document up to the value of "Water"; the entries that use it supply that value and
    // close the remaining braces.
    const std::string loop = R"({"animations": [{"name": "Loop", "duration": 2, "bones": {"Water": )";
    const std::string bad[] = {
        loop + R"({"offset": [{"time": 0, "value": [0, 0]}, {"time": "soon", "value": [1, 0]}]}}}]})",
        loop + R"({"alpha": 0.5}}}]})",
        loop + R"({"colour": []}}}]})",
        R"({"animations": [{"name": "Loop", "duration": "long", "bones": {"Water": {}}}]})",
        R"({"animations": [{"name": "Loop"}, {"name": "Loop"}]})",
        R"({"animations": [{"duration": 1}]})",
        R"({"clips": []})",
        loop + R"({}, "Jet/Nozzle": {"alpha": [{"time": 0, "value": 1}]}}}]})",
        loop + R"({}, "/Jet": {}}}]})",
    };
    // The table keeps pointers into the strings of bad, so bad must outlive it. A slash inside a
    // bone path appears as ~1 in a JSON pointer, as in Jet~1Nozzle. A bone that is missing under
    // the object is reported against the scene, since the skeleton alone cannot tell; the message
    // then points back into the skeleton.
    const Case cases[] = {
        {"a key without a time", bad[0].c_str(), nullptr, "skeletons/pool.json", "/animations/0/bones/Water/offset/1",
         "a key of \"offset\" is not {\"time\": seconds, \"value\": ...}"},
        {"a track that is not a list", bad[1].c_str(), nullptr, "skeletons/pool.json", "/animations/0/bones/Water/alpha",
         "track \"alpha\" is not a list of keys"},
        {"an unknown track", bad[2].c_str(), nullptr, "skeletons/pool.json", "/animations/0/bones/Water/colour",
         "unknown track"},
        {"a duration that is not a number", bad[3].c_str(), nullptr, "skeletons/pool.json", "/animations/0/duration",
         "expected a number of seconds, got \"long\""},
        {"a name twice", bad[4].c_str(), nullptr, "skeletons/pool.json", "/animations/1/name",
         "the animation \"Loop\" is defined twice"},
        {"no name", bad[5].c_str(), nullptr, "skeletons/pool.json", "/animations/0", "an animation needs a \"name\""},
        {"not a skeleton", bad[6].c_str(), nullptr, "skeletons/pool.json", "", "expected {\"animations\": [animation, ...]}"},
        {"a bone not under the rig", bad[7].c_str(), nullptr, "scenes/S.json", "/objects/0/components/0/skeleton",
         "the skeleton \"pool\" keys the bone \"Jet/Nozzle\" (skeletons/pool.json: /animations/0/bones/Jet~1Nozzle), "
         "which is not under \"Pool\""},
        {"a bone path from the root", bad[8].c_str(), nullptr, "skeletons/pool.json", "/animations/0/bones/~1Jet",
         "a bone is named by the path of a descendant"},
        {"an unknown skeleton", kRig,
         R"({"objects": [{"name": "Pool", "components": [{"type": "SkeletonAnimation", "skeleton": "pond"}]}]})",
         "scenes/S.json", "/objects/0/components/0/skeleton", "unknown skeleton \"pond\" (skeletons/pond.json)"},
        {"a skeleton that is not a name", kRig,
         R"({"objects": [{"name": "Pool", "components": [{"type": "SkeletonAnimation", "skeleton": 3}]}]})",
         "scenes/S.json", "/objects/0/components/0/skeleton", "expected the name of a skeleton, got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written for each case, so a scene replaced by one case does not carry
        // over to the next.
        Write("skeletons/pool.json", c.skeleton);
        Write("scenes/S.json", c.scene ? c.scene : kScene);
        Load();
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        // An empty pointer stands for the whole document and is left out together with its colon.
        const std::string expected =
            (dir_.path() / c.file).string() + ": " + (*c.pointer ? std::string(c.pointer) + ": " : "") + c.message;
        // Only the start is compared, so a message may go on after the expected text.
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
        // Reported once, however often the scene is built.
        e_->LoadScene("S");
        e_->Frame(0.01);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(SkeletonAnimationTest, WhatIsWellFormedPlaysBesideAnError) {
    Write("skeletons/pool.json", R"({"animations": [{"name": "Loop", "bones": {
        "Water": {"offset": [{"time": 0, "value": [0, 0]}, {"time": "x"}, {"time": 2, "value": [4, 0]}]},
        "Gone": {"alpha": [{"time": 0, "value": 0.5}]}}}]})");
    Load();
    // One error is for the key whose time is "x", the other for the bone Gone, which is not under
    // Pool.
    EXPECT_EQ(Errors().size(), 2u) << ::testing::PrintToString(Errors());
    // No duration is authored, so it comes from the last usable key, at 2 s.
    EXPECT_FLOAT_EQ(Rig().Duration("Loop"), 2.0f);
    e_->RunFrames(2, 0.25);
    const auto water = PoseOf(Rig(), "Water");
    ASSERT_TRUE(water);
    // With the bad key dropped, the offset runs from 0 to 4 over 2 s; two steps of 0.25 s reach
    // 0.5 s and give 1.
    EXPECT_FLOAT_EQ(water->offset->x, 1.0f);
}

TEST_F(SkeletonAnimationTest, TheSkeletonIsWrittenBackByNameAndOfferedByTheSchema) {
    Load();
    // The parsed values are const, and a const json lookup does not insert a missing key, so the
    // keys read below must exist.
    const json written = engine::ContentWriter{}.Scene(*e_->activeScene());
    const json& component = written["objects"][0]["components"][0];
    EXPECT_EQ(component["type"], "SkeletonAnimation");
    EXPECT_EQ(component["skeleton"], "pool");
    EXPECT_EQ(component["animationName"], "Loop");
    EXPECT_EQ(component["loop"], true);
    const json schema = engine::ContentSchema(engine::ComponentRegistry::Global(), &engine::SceneContent::Of(*e_));
    const json& props = schema["$defs"]["component.SkeletonAnimation"]["properties"];
    // The names offered come from the skeletons in the content folder, and pool is the only one
    // the fixture writes.
    EXPECT_EQ(props["skeleton"]["anyOf"][0]["enum"], json::array({"pool"}));
    EXPECT_EQ(props["timeScale"]["type"], "number");
}

}  // namespace
