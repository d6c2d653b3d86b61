#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace testing_support {

// A temporary folder, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Settings for an engine whose log stays off stderr.
inline engine::Engine::Settings Quiet(std::uint32_t seed = 1) {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.seed = seed;
    return s;
}

// An engine with a quiet log and a scene "Test" built by `build`, already loaded.
inline std::unique_ptr<engine::Engine> MakeEngine(std::function<void(engine::Scene&)> build = {},
                                                  engine::Engine::Settings settings = {}) {
    settings.logEcho = false;
    auto e = std::make_unique<engine::Engine>(std::move(settings));
    e->RegisterScene("Test", std::move(build));
    e->LoadSceneNow("Test");
    return e;
}

}  // namespace testing_support
