/*
 * Builds the level scene from its content file under one scene name, registering the classes
 * before each build too, so that a direct build works without a prior Register.
 */
#include "app/Match3Scene.h"

#include "app/AppClasses.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace app {

void Match3Scene::Register(engine::Engine& engine) {
    RegisterClasses();
    engine.RegisterScene(kName, &Match3Scene::Build);
}

void Match3Scene::Build(engine::Scene& scene) {
    RegisterClasses();
    engine::SceneContent::Of(scene.engine()).BuildScene(scene, kName);
}

void Match3Scene::BuildWithoutInterface(engine::Scene& scene) {
    RegisterClasses();
    engine::SceneContent::Of(scene.engine()).BuildScene(scene, kName, {{kInterface}});
}

}  // namespace app
