#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <set>
#include <sstream>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "tests/sdl/ShootInProcess.h"
#include "tests/support/TestEngine.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<Uint32> pixels;  // RGBA32, rows top down
};

Picture Load(const std::filesystem::path& file) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return p;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return p;
    p.width = rgba->w;
    p.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch);
        p.pixels.insert(p.pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return p;
}

int Shoot(const std::vector<std::string>& args, std::string& printed) {
    return testing_support::ShootInProcess(args, printed);
}

double DifferentShare(const Picture& a, const Picture& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

// The off-screen frame of a shipped level (level 3: its first board comes from the seed): a PNG at the
// reference size, a picture (not a flat colour) of this game's board, so another seed's board or a swap shows
// in it.
TEST(OffscreenShot, ALevelFrameIsWrittenAtTheReferenceSizeAndShowsItsBoard) {
    testing_support::TempDir dir;
    struct Shot {
        std::string name, seed, moves, after;
    };
    const std::vector<Shot> shots = {
        {"start", "7", "", "2.5"},
        {"otherSeed", "8", "", "2.5"},
        {"afterSwap", "7", "1,1,2,1;3,3,3,4;4,4,5,4", "0.1"},
    };
    std::map<std::string, Picture> pictures;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const auto file = dir.path() / (s.name + ".png");
        std::vector<std::string> args = {"--screenshot", file.string(), "--level", "3",
                                         "--seed",       s.seed,        "--after", s.after};
        if (!s.moves.empty()) args.insert(args.end(), {"--moves", s.moves});
        std::string printed;
        ASSERT_EQ(Shoot(args, printed), 0) << printed;
        EXPECT_NE(printed.find("wrote " + file.string()), std::string::npos) << printed;
        if (!s.moves.empty()) {
            EXPECT_NE(printed.find("3 of 3 moves"), std::string::npos) << printed;
        }
        ASSERT_TRUE(std::filesystem::exists(file));
        Picture p = Load(file);
        ASSERT_EQ(p.width, 1080);
        ASSERT_EQ(p.height, 1920);
        std::set<Uint32> colours(p.pixels.begin(), p.pixels.end());
        EXPECT_GT(colours.size(), 1000u) << "a drawn level has many shades, not a flat colour";
        pictures[s.name] = std::move(p);
    }
    EXPECT_GT(DifferentShare(pictures["start"], pictures["otherSeed"]), 0.01);
    EXPECT_GT(DifferentShare(pictures["start"], pictures["afterSwap"]), 0.01);
}

TEST(OffscreenShot, ASwapOffTheBoardIsRefusedAndNothingIsWritten) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "never.png";
    std::string printed;
    EXPECT_EQ(Shoot({"--screenshot", file.string(), "--level", "1", "--seed", "3", "--after", "1", "--moves",
                     "0,0,1,0;6,6,7,6"},
                    printed),
              2);
    EXPECT_NE(printed.find("move 2 (6,6,7,6): cell (7,6) is off the board"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

namespace {

std::uint64_t PixelHash(const Picture& p) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the RGBA words
    for (Uint32 px : p.pixels)
        for (int i = 0; i < 4; ++i) {
            h ^= (px >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// The frame of a level with swaps played, its windows' canvas, booster bar and board, read
// from the level scene's files, is pinned to the pixel. The hash was first taken from the build
// before scenes became content; it now includes the labels' Persian digits and the level screen's
// look as a player sees it (opaque cells, the captioned HUD, the hint's glow), checked by eye.
// Since scaled sprites are drawn unscaled from a copy sampled at their size, SDL blends their
// half-transparent edge pixels with its own rounding: they moved by at most 4 levels of 255
// (compared side by side), and the hash with them.
TEST(OffscreenShot, ALevelFrameWithSwapsPlayedIsPinnedToThePixel) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "level21.png";
    std::string printed;
    ASSERT_EQ(Shoot({"--screenshot", file.string(), "--level", "21", "--seed", "4", "--after", "6", "--moves",
                     "1,1,2,1;3,3,3,4"},
                    printed),
              0)
        << printed;
    const Picture p = Load(file);
    ASSERT_EQ(p.width, 1080);
    EXPECT_EQ(PixelHash(p), 0xa173183b5fa581afull) << std::hex << PixelHash(p);
}

}  // namespace

namespace {

// A scene without a board is drawn too, `--after` seconds from its own start.
TEST(OffscreenShot, ASceneWithoutABoardIsDrawnFromItsStart) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "main.png";
    std::string printed;
    ASSERT_EQ(Shoot({"--screenshot", file.string(), "--scene", "MainPage", "--seed", "2", "--after", "0"}, printed), 0)
        << printed;
    EXPECT_NE(printed.find("scene MainPage, seed 2, game time 0 s"), std::string::npos) << printed;
    const Picture p = Load(file);
    EXPECT_EQ(p.width, 1080);
    EXPECT_EQ(p.height, 1920);
}

}  // namespace
