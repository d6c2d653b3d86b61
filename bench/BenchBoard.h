/*
 * Sets up a playable board for a benchmark from a single line of level text, with a fixed random
 * seed so that runs are comparable.
 */
#pragma once

#include <memory>
#include <string>

#include "app/Match3Scene.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"

// The real "Match3" scene on one level line of its own, played up to the moment input opens.
struct BenchBoard {
    std::unique_ptr<engine::Engine> e;
    game::MyGrid* grid = nullptr;

    explicit BenchBoard(const std::string& levelLine) {
        engine::Engine::Settings s;
        s.logEcho = false;
        s.seed = 7;
        s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
        e = std::make_unique<engine::Engine>(s);
        e->prefs.SetInt(game::PrefKeys::FinalLevel, 1);
        // The text is swapped in while the scene is still being built, so the board reads this
        // line and not its authored levels; the pref above points at level 1, the one line there
        // is.
        e->RegisterScene(app::Match3Scene::kName, [levelLine](engine::Scene& scene) {
            app::Match3Scene::Build(scene);
            auto asset = std::make_shared<engine::TextAsset>();
            asset->name = "bench";
            asset->text = levelLine;
            scene.Find("Board", true)->GetComponent<game::MyGrid>()->textFile = asset;
        });
        e->LoadSceneNow(app::Match3Scene::kName);
        grid = e->Find("Board")->GetComponent<game::MyGrid>();
        e->RunFor(2.1, 1.0 / 60);
    }
};
