// The shipped scenes built again (the level restart): a copy of the scene kept from the first
// builds, which must be what a build from the file gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppClasses.h"
#include "app/Match3Scene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "tests/support/TestEngine.h"

namespace {

// The built scene, before it wakes: every object (path, tag, active flags, transform, its
// components' classes and enabled flags), the frame loop's component order, and every
// authored field written back (references as paths: one left pointing outside the scene
// reads as null).
std::vector<std::string> Snapshot(engine::Engine& e, engine::Scene& scene) {
    std::vector<std::string> out;
    const auto& registry = engine::ComponentRegistry::Global();
    auto className = [&registry](const engine::Component& c) {
        const engine::ClassInfo* info = registry.ClassOf(c);
        return info ? info->name : std::string("?");
    };
    std::function<void(const engine::GameObject&, const std::string&)> walk = [&](const engine::GameObject& o,
                                                                                   const std::string& path) {
        const auto& t = o.transform;
        std::string line = path + " " + o.tag + " " + std::to_string(o.activeSelf()) + std::to_string(o.activeInHierarchy()) +
                           " " + nlohmann::json({t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation.w,
                                                 t.localRotation.x, t.localRotation.y, t.localRotation.z, t.localScale.x,
                                                 t.localScale.y, t.localScale.z})
                                     .dump();
        for (const auto& c : o.components()) line += " " + className(*c) + (c->enabled() ? "" : "(off)");
        out.push_back(line);
        for (int i = 0; i < o.childCount(); ++i) walk(*o.GetChild(i), path + "/" + o.GetChild(i)->name);
    };
    for (const auto& r : scene.roots()) walk(*r, r->name);
    for (const engine::Component* c : scene.components())
        if (c) out.push_back("lists " + c->gameObject().name + " " + className(*c));
    engine::ContentWriter writer;
    writer.templateName = [&e](const engine::GameObject& o) { return engine::SceneContent::Of(e).TemplateName(o); };
    out.push_back(writer.Scene(scene).dump());
    return out;
}

TEST(SceneCopy, TheLevelSceneBuiltAgainIsTheSceneItsFileBuilds) {
    app::RegisterClasses();
    for (const bool withInterface : {true, false}) {
        SCOPED_TRACE(withInterface ? "whole scene" : "without the interface");
        std::vector<std::vector<std::string>> builds;
        engine::Engine::Settings s = testing_support::Quiet();
        s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
        engine::Engine e(s);
        e.RegisterScene(app::Match3Scene::kName, [&](engine::Scene& scene) {
            if (withInterface)
                app::Match3Scene::Build(scene);
            else
                app::Match3Scene::BuildWithoutInterface(scene);
            builds.push_back(Snapshot(e, scene));
        });
        for (int game = 0; game < 3; ++game) {
            e.Restart(static_cast<std::uint32_t>(game + 1));
            e.LoadSceneNow(app::Match3Scene::kName);
        }
        ASSERT_EQ(builds.size(), 3u);
        ASSERT_GT(builds[0].size(), 100u) << "the level scene has its objects";
        EXPECT_EQ(builds[1], builds[0]);
        EXPECT_EQ(builds[2], builds[0]);
        EXPECT_TRUE(engine::SceneContent::Of(e).errors().empty());
    }
}

}  // namespace
