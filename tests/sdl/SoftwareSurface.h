#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/support/TestEngine.h"

namespace sdl_test {

// Draws scenes into a software renderer on a 200 x 400 surface (no window needed). The
// camera sees 10 world units of height, so a world unit is 40 pixels and the world origin is
// the pixel (100, 200) counted from the top. The sprites folder holds a red 100 x 100 square
// "red"; a test writes more with Svg().
class SoftwareSurface : public ::testing::Test {
protected:
    void SetUp() override {
        Svg("red", 100, "#ff0000");
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 400, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        engine::sdl::SceneRenderer::Settings s;
        s.spritesDir = dir.path();
        s.effectsDir = dir.path();
        scene = std::make_unique<engine::sdl::SceneRenderer>(renderer, s, &text);
    }
    void TearDown() override {
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    // A square sprite of one colour.
    void Svg(const std::string& name, int size, const std::string& colour) {
        const std::string n = std::to_string(size);
        std::ofstream(dir.path() / (name + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << n << "' height='" << n << "'><rect width='" << n
            << "' height='" << n << "' fill='" << colour << "'/></svg>";
    }

    // An engine whose scene has the main camera, then what `build` adds.
    static std::unique_ptr<engine::Engine> MakeWithCamera(std::function<void(engine::Scene&)> build) {
        auto e = testing_support::MakeEngine([build](engine::Scene& s) {
            auto& cam = s.Create("Camera");
            cam.tag = "MainCamera";
            cam.AddComponent<engine::Camera>().orthographicSize = 5;
            build(s);
        });
        e->screen = {200, 400};
        return e;
    }

    void Draw(engine::Engine& e) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        scene->Draw(e);
        SDL_RenderPresent(renderer);
    }

    testing_support::TempDir dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    engine::sdl::TextRenderer text;
    std::unique_ptr<engine::sdl::SceneRenderer> scene;
};

}  // namespace sdl_test
