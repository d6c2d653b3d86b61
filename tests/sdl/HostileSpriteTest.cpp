#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/ParticleEffect.h"
#include "engine/SpriteRenderer.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SvgSprite.h"
#include "tests/sdl/SoftwareSurface.h"

namespace {

using engine::SpriteRenderer;

class HostileSprite : public sdl_test::SoftwareSurface {
  protected:
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() / (name + ".svg")) << text;
    }

    // Draws one sprite of `name` at the centre, twice, and answers what the log said about it.
    int LinesAbout(const std::string& name, float scale = 1.0f) {
        auto e = MakeWithCamera([&](engine::Scene& s) {
            auto& o = s.Create("Sprite");
            o.transform.localScale = glm::vec3(scale, scale, 1);
            o.AddComponent<SpriteRenderer>().sprite = name;
        });
        Draw(*e);
        Draw(*e);
        return e->log.Count("sprite \"" + name + "\"");
    }

    bool Missing(const std::string& name) const {
        const auto& m = scene->MissingSprites();
        return std::find(m.begin(), m.end(), name) != m.end();
    }

    SDL_Color At(int x, int y) const {
        SDL_Color c{};
        const Uint32* p = static_cast<const Uint32*>(surface->pixels) + y * (surface->pitch / 4) + x;
        SDL_GetRGBA(*p, surface->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

std::string SvgText(const std::string& width, const std::string& height, const std::string& body = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\">" +
           body + "</svg>";
}

// Sprites a hostile or careless file can be: each is refused with one line naming it, and
// drawing it asks for no more memory or time than a sprite of the game does.
TEST_F(HostileSprite, ASpriteOverTheBoundsIsRefusedWithOneLineNamingIt) {
    std::string manyShapes;
    for (int i = 0; i < engine::sdl::SvgLimits::kMaxElements + 1; ++i) manyShapes += "<g/>";
    struct Case {
        const char* name;
        std::string text;  // none: no file at all
        const char* why;
    };
    const Case cases[] = {
        {"inches", SvgText("1000in", "1000in"), "96000 px"},
        {"millimetres", SvgText("100", "3000mm"), "over 8192 px"},
        {"pixels", SvgText("1000000", "1000000"), "over 8192 px"},
        {"points", SvgText("10000pt", "10"), "over 8192 px"},
        {"viewbox", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1e9 1e9\"/>", "over 8192 px"},
        {"percent", SvgText("100%", "100%"), "no size in pixels"},
        {"no-size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"10\" height=\"10\"/></svg>",
         "declares no size"},
        {"negative", SvgText("-5", "10"), "no size in pixels"},
        {"empty", "", "is empty"},
        {"blank", " \n\t ", "is empty"},
        {"not-svg", "hello", "no <svg> element"},
        {"shapes", SvgText("10", "10", manyShapes), "elements, over"},
        {"huge-file",
         SvgText("10", "10", "<!--" + std::string(engine::sdl::SvgLimits::kMaxBytes, 'x') + "-->"),
         "bytes, over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.name, c.text);
        EXPECT_EQ(LinesAbout(c.name), 1);
        EXPECT_TRUE(Missing(c.name));
    }
    // The reason is in the line.
    auto e = MakeWithCamera(
        [](engine::Scene& s) { s.Create("S").AddComponent<SpriteRenderer>().sprite = "inches"; });
    scene = std::make_unique<engine::sdl::SceneRenderer>(
        renderer, engine::sdl::SceneRenderer::Settings{dir.path(), dir.path()}, &text);
    Draw(*e);
    for (const Case& c : cases) {
        if (std::string(c.name) != "inches") continue;
        EXPECT_EQ(e->log.Count(c.why), 1);
    }
}

TEST_F(HostileSprite, AMissingSpriteOrANameOutOfTheFolderIsSaidOnce) {
    const std::filesystem::path outside = dir.path() / ".." / (dir.path().filename().string() + "-out.svg");
    std::ofstream(outside) << SvgText("10", "10");
    std::filesystem::create_symlink(outside, dir.path() / "link.svg");
    for (const char* name : {"nowhere", "../escape", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LinesAbout(name), 1);
        EXPECT_TRUE(Missing(name));
    }
    std::filesystem::remove(outside);
}

TEST_F(HostileSprite, ASizeInOtherUnitsIsReadAndTheSpriteDrawn) {
    // 26.4583 mm is 100 px: the square covers the centre as the red one of 100 px does.
    Put("mm",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"26.4583mm\" height=\"26.4583mm\" viewBox=\"0 0 "
        "100 "
        "100\"><rect width=\"100\" height=\"100\" fill=\"#00ff00\"/></svg>");
    EXPECT_EQ(LinesAbout("mm"), 0);
    EXPECT_FALSE(Missing("mm"));
    const SDL_Color c = At(100, 200);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.r, 0);
}

TEST_F(HostileSprite, ASpriteScaledFarPastTheScreenIsNotDrawn) {
    // 40 px a world unit: a 100-unit sprite at a scale of 100000 would be 4 * 10^6 px a side.
    EXPECT_EQ(LinesAbout("red", 100000.0f), 1);
    EXPECT_EQ(LinesAbout("red", 1.0f), 0);
}

TEST_F(HostileSprite, AnEffectNamedOutOfItsFolderIsNotRead) {
    auto e = MakeWithCamera([](engine::Scene& s) {
        auto& fx = s.Create("Fx").AddComponent<engine::ParticleEffect>();
        fx.effect = "../../../etc/passwd";
        fx.loop = true;
    });
    e->Frame(0.1);
    Draw(*e);
    Draw(*e);
    EXPECT_EQ(e->log.Count("effect \"../../../etc/passwd\": its name leaves the folder"), 1);
}

// A costly sprite is first made small and timed; with no time to spare it is made no larger.
TEST(SvgRaster, ASpriteThatWouldTakeTooLongIsRasterisedSmaller) {
    std::string body;
    for (int i = 0; i < 4500; ++i)
        body += "<rect x=\"" + std::to_string(i % 100) + "\" width=\"1\" height=\"1\"/>";
    const std::string text = SvgText("1000", "1000", body);
    const engine::sdl::SvgFacts facts = engine::sdl::ReadSvgFacts(text);
    ASSERT_TRUE(facts.ok) << facts.problem;
    int w = 1000, h = 1000;
    std::string note;
    SDL_Surface* s = engine::sdl::RasteriseSvg(text, facts, w, h, &note, /*budgetSeconds*/ 1e-9);
    ASSERT_NE(s, nullptr);
    EXPECT_LT(w, 200);
    EXPECT_EQ(s->w, w);
    EXPECT_NE(note.find("made at"), std::string::npos) << note;
    SDL_FreeSurface(s);

    // With time enough it is made at the size asked for.
    w = h = 1000;
    note.clear();
    s = engine::sdl::RasteriseSvg(text, facts, w, h, &note, /*budgetSeconds*/ 1e9);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1000);
    EXPECT_TRUE(note.empty());
    SDL_FreeSurface(s);
}

}  // namespace
