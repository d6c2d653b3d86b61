/*
 * Walks a player through the store in one world and saves a picture at six stops: main page,
 * general section, coins, paper money, purchase sheet and the view after paying. The stops depend
 * on each other, since each tap needs the screen the previous one left. The saved files are then
 * read back and neighbours in that order are compared, so a step that changes nothing on screen
 * fails.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/sdl/OffscreenRenderer.h"
#include "tests/economy/StoreWorld.h"
#include "tests/support/TestEngine.h"

namespace {

// How many pixels of two pictures of the same size differ.
int Differing(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Gives -1 when a picture can't be loaded or the sizes differ, which also fails the caller's
    // check for more than 20000.
    SDL_Surface* x = IMG_Load(a.string().c_str());
    SDL_Surface* y = IMG_Load(b.string().c_str());
    int n = -1;
    if (x && y && x->w == y->w && x->h == y->h) {
        // With both in one 32-bit format, a pixel compares as a single Uint32. The pitch is in
        // bytes, hence the division by 4.
        SDL_Surface* xs = SDL_ConvertSurfaceFormat(x, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* ys = SDL_ConvertSurfaceFormat(y, SDL_PIXELFORMAT_RGBA32, 0);
        n = 0;
        for (int r = 0; r < xs->h; ++r)
            for (int c = 0; c < xs->w; ++c)
                if (static_cast<Uint32*>(xs->pixels)[r * xs->pitch / 4 + c] !=
                    static_cast<Uint32*>(ys->pixels)[r * ys->pitch / 4 + c])
                    ++n;
        SDL_FreeSurface(xs);
        SDL_FreeSurface(ys);
    }
    if (x) SDL_FreeSurface(x);
    if (y) SDL_FreeSurface(y);
    return n;
}

// The store window's sections and the desktop purchase sheet, drawn off-screen at 1080 x 1920
// (QANDAN_STORE_SHOTS names a folder to keep the pictures in). Each is a picture of its own.
TEST(StoreLook, TheStoreSectionsAndThePurchaseSheetAreEachDrawn) {
    // Declared before the world, so the data folder is destroyed after it.
    testing_support::TempDir data, pictures;
    const char* keep = std::getenv("QANDAN_STORE_SHOTS");
    // An empty variable counts as unset.
    const std::filesystem::path out = keep && *keep ? std::filesystem::path(keep) : pictures.path();
    store_test::StoreWorld w(data.path());
    w.e().prefs.SetInt(game::PrefKeys::Coins, 1250);
    w.e().prefs.SetInt(game::PrefKeys::PaperMoney, 35);
    engine::sdl::OffscreenRenderer r;
    ASSERT_TRUE(r.Open(1080, 1920)) << r.Error();
    // EXPECT rather than ASSERT, because a lambda that returns a value can't hold gtest's ASSERT
    // macros.
    auto shot = [&](const char* name) {
        const std::filesystem::path file = out / name;
        EXPECT_TRUE(r.Draw(w.e()) && r.SavePng(file)) << r.Error();
        return file;
    };
    const auto page = shot("mainpage.png");
    w.OpenStore();
    w.Run(0.6);
    const auto general = shot("store_general.png");
    ASSERT_TRUE(w.Tap("Canvas/Store/General/More/MoreCoins"));
    w.Run(0.6);
    const auto coins = shot("store_coins.png");
    // Back comes first because the next button belongs to the General section.
    ASSERT_TRUE(w.Tap("Canvas/Store/Coins Complete/Back"));
    ASSERT_TRUE(w.Tap("Canvas/Store/General/More/MorePaper"));
    w.Run(0.6);
    const auto paper = shot("store_paper_money.png");
    ASSERT_TRUE(w.Tap("Canvas/Store/Paper Money Complete/Paper 2/Buy"));
    w.Run(0.6);
    ASSERT_TRUE(w.Shown(store_test::kSheet));
    const auto sheet = shot("purchase_sheet.png");
    ASSERT_TRUE(w.Tap("Canvas/PurchaseSheet/Sheet/PayButton"));
    w.Run(0.6);
    const auto success = shot("store_success.png");
    const std::filesystem::path all[] = {page, general, coins, paper, sheet, success};
    for (std::size_t i = 0; i + 1 < std::size(all); ++i) {
        SCOPED_TRACE(all[i + 1].filename().string());
        // About 1% of the 1080 x 1920 = 2,073,600 pixels.
        EXPECT_GT(Differing(all[i], all[i + 1]), 20000);
    }
}

}  // namespace
