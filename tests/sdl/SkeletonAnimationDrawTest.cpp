#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/EngineClasses.h"
#include "engine/Reflection.h"
#include "engine/SceneFile.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SkeletonData.h"
#include "engine/SpriteRenderer.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "tests/sdl/SoftwareSurface.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// A red bar one world unit long and a fifth of one thick (40 x 8 pixels on the surface).
void WriteBar(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "bar.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='20'>"
                                         "<rect width='100' height='20' fill='#ff0000'/></svg>";
}

// An arm one unit right of the rig with a hand (the bar) one unit further. "Wave" lowers the
// arm by one unit, turns it from 0 to 180 degrees over two seconds and halves its alpha.
constexpr const char* kWave = R"({"animations": [{"name": "Wave", "duration": 2, "bones": {
    "Arm": {"offset": [{"time": 0, "value": [0, -1]}],
            "rotation": [{"time": 0, "value": 0}, {"time": 2, "value": 180}],
            "alpha": [{"time": 0, "value": 0.5}]}}}]})";

class SkeletonAnimationDrawTest : public sdl_test::SoftwareSurface {
protected:
    void SetUp() override {
        SoftwareSurface::SetUp();
        Svg("blue", 50, "#0000ff");
        WriteBar(dir.path());
    }
    SDL_Color At(int x, int y) const {
        auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(SkeletonAnimationDrawTest, ABoneTurnsAboutItsPivotAndCarriesItsChildren) {
    auto skeleton = std::make_shared<SkeletonData>(SkeletonData::FromJson(nlohmann::json::parse(kWave)));
    auto e = MakeWithCamera([skeleton](Scene& s) {
        auto& rig = s.Create("Rig");
        auto& arm = s.Create("Arm", &rig);
        arm.transform.localPosition = {1, 0, 0};
        auto& hand = s.Create("Hand", &arm);
        hand.transform.localPosition = {1, 0, 0};
        hand.AddComponent<SpriteRenderer>().sprite = "bar";
        auto& anim = rig.AddComponent<SkeletonAnimation>();
        anim.skeleton = skeleton;
        anim.animationName = "Wave";
    });
    Draw(*e);
    // At the start the arm is only lowered: the bar lies flat one unit lower, centre (180, 240).
    EXPECT_NEAR(At(165, 240).r, 128, 20);
    EXPECT_LT(At(180, 200).r, 20);

    e->RunFrames(4, 0.25);
    Draw(*e);
    // A second in, the arm stands at (1, -1) turned 90 degrees: the hand, one unit along the
    // arm, is at (1, 0), the pixel (140, 200), and upright; faded by the arm's alpha.
    EXPECT_NEAR(At(140, 185).r, 128, 20);
    EXPECT_NEAR(At(140, 215).r, 128, 20);
    EXPECT_LT(At(125, 200).r, 20);  // a flat bar would reach here
    EXPECT_LT(At(180, 200).r, 20);  // where the hand stands unposed
    EXPECT_LT(At(180, 240).r, 20);  // where offsets added in the world alone would put it

    // An Animator of the hand moves it on top of the rig's pose, and its sprite wins.
    auto controller = std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "states": [{"name": "Lift", "offset": [{"time": 0, "value": [0, 2]}],
                    "sprite": [{"time": 0, "value": "blue"}]}]})")));
    e->activeScene()->Find("Rig/Arm/Hand", true)->AddComponent<Animator>(controller);
    e->Frame(0.0);
    Draw(*e);
    const SDL_Color lifted = At(140, 120);
    EXPECT_NEAR(lifted.b, 128, 20);  // still under the arm's alpha
    EXPECT_LT(lifted.r, 20);
    EXPECT_LT(At(140, 200).r + At(140, 200).b, 20);
}

// What `qandan --screenshot` draws: content read by the loader, drawn off screen.
TEST(SkeletonAnimationShot, TheOffscreenPictureShowsThePose) {
    RegisterEngineClasses(ComponentRegistry::Global());
    testing_support::TempDir content;
    WriteBar(content.path() / "sprites");
    auto write = [&content](const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((content.path() / rel).parent_path());
        std::ofstream(content.path() / rel) << text;
    };
    write("skeletons/fan.json", R"({"animations": [{"name": "Turn", "bones": {
        "Hub/Blade": {"rotation": [{"time": 0, "value": 0}, {"time": 4, "value": 360}]}}}]})");
    write("scenes/Fan.json", R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Fan", "components": [{"type": "SkeletonAnimation", "skeleton": "fan", "animationName": "Turn", "loop": true}],
         "children": [{"name": "Hub", "children": [
             {"name": "Blade", "components": [{"type": "SpriteRenderer", "sprite": "bar"}]}]}]}]})");
    Engine::Settings settings = testing_support::Quiet();
    settings.contentDir = content.path();
    Engine e(settings);
    e.RegisterScene("Fan", [&e](Scene& s) { SceneContent::Of(e).BuildScene(s, "Fan"); });
    e.LoadSceneNow("Fan");
    ASSERT_TRUE(SceneContent::Of(e).errors().empty()) << SceneContent::Of(e).errors()[0].Text();
    e.screen = {200, 400};
    e.RunFrames(20, 0.25);  // 5 s: a quarter turn into the second turn

    sdl::OffscreenRenderer picture;
    const auto file = content.path() / "fan.png";
    ASSERT_TRUE(picture.Capture(e, file)) << picture.Error();
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto red = [rgba](int x, int y) { return static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4]; };
    // The blade turned a quarter: upright through the middle (100, 200), not flat.
    EXPECT_GT(red(100, 185), 200);
    EXPECT_GT(red(100, 215), 200);
    EXPECT_LT(red(85, 200), 60);
    EXPECT_LT(red(115, 200), 60);
    SDL_FreeSurface(rgba);
}

}  // namespace
