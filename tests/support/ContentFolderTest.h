#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// A content folder written by the test, and an engine built from its scene "S".
class ContentFolderTest : public ::testing::Test {
protected:
    void Write(const std::string& rel, const std::string& text) {
        const auto p = dir_.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A new engine on the folder, with scene S built from scenes/S.json and loaded.
    engine::Engine& Build(engine::Engine::Settings s = Quiet()) {
        s.contentDir = dir_.path();
        s.logEcho = false;
        e_ = std::make_unique<engine::Engine>(s);
        e_->RegisterScene("S", [this](engine::Scene& scene) { engine::SceneContent::Of(*e_).BuildScene(scene, "S"); });
        e_->LoadSceneNow("S");
        return *e_;
    }
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* o = e_->activeScene()->Find(path, true);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // The content's authoring errors, as they are printed.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& err : engine::SceneContent::Of(*e_).errors()) out.push_back(err.Text());
        return out;
    }

    TempDir dir_;
    std::unique_ptr<engine::Engine> e_;
};

}  // namespace testing_support
