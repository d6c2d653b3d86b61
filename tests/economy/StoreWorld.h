/*
 * Starts the game without a window and drives it through its own buttons, as a player would. The
 * constructor parses a fixed command line, starts the game and runs it for half a second;
 * OpenStore then taps the button in the top bar. Tap, Run, At and Shown come from the SceneTaps
 * base, while the functions here reach what a test sets up or checks.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/GameApp.h"
#include "economy/MyCafebazaar.h"
#include "economy/Store.h"
#include "economy/billing/Billing.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "tests/support/SceneTaps.h"

namespace store_test {

inline constexpr const char* kStore = "Canvas/Store";
inline constexpr const char* kSheet = "Canvas/PurchaseSheet";
inline constexpr const char* kCoinsPack = "Canvas/Store/General/Coins Pack/Buy";  // qandan_coins_3000
inline constexpr const char* kCoinsPackId = "qandan_coins_3000";
// The pack's row in Store::products, counted from 0.
inline constexpr int kCoinsPackNumber = 1;

// The shipped main page on a data directory of the test's choosing, past the story's start, with
// the store a tap away. The desktop store's settings are set before the store first opens.
class StoreWorld : public testing_support::SceneTaps<StoreWorld> {
  public:
    // Failures are thrown with their error text, as GoogleTest's ASSERT macros cannot be used in a
    // constructor. With firstRun false the prefs are left as they are found in dir.
    explicit StoreWorld(std::filesystem::path dir, bool firstRun = true) : dir_(std::move(dir)) {
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(
            {"--headless", "--frames", "1", "--scene", "MainPage", "--seed", "4", "--data-dir", dir_.string()}, out, err);
        if (!r.options) throw std::runtime_error(err.str());
        int code = 0;
        game_ = app::Game::Start(*r.options, "", 1080, 1920, err, code, [firstRun](engine::Engine& e) {
            e.log.SetEcho(false);
            if (!firstRun) return;
            e.prefs.SetInt(game::PrefKeys::FinalLevel, 3);
            e.prefs.SetInt(game::PrefKeys::NextCutsceneNumber, 2);
            e.prefs.SetInt(game::PrefKeys::TaskNumber, 1);
        });
        if (!game_) throw std::runtime_error(err.str());
        Run(0.5);
    }
    engine::Engine& e() { return game_->engine(); }
    game::billing::DesktopBillingSettings& desktop() { return game::billing::Billing::Of(e()).desktop; }

    game::Store& store() { return *At(kStore).GetComponent<game::Store>(); }
    game::MyCafebazaar& bazaar() { return *At(kStore).GetComponent<game::MyCafebazaar>(); }
    // A key that was never written reads as 0.
    int Pref(const std::string& key) { return e().prefs.GetInt(key, 0); }

    // Throws when the tap does not land, so no test goes on against a closed store.
    void OpenStore() {
        if (!Tap("Canvas/General/TopBar/CoinsStore")) throw std::runtime_error("the store button did not click");
        Run(0.5);
    }
    // The console's lines, in order.
    std::vector<std::string> Console() {
        std::vector<std::string> lines;
        // A newline at the end adds no empty line. An empty console gives an empty vector, on
        // which back() must not be called.
        std::istringstream in(At(std::string(kStore) + "/Console").GetComponent<engine::Text>()->text);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The lines from the first one equal to `from`.
    std::vector<std::string> ConsoleFrom(const std::string& from) {
        std::vector<std::string> all = Console(), out;
        bool on = false;
        for (const std::string& l : all) {
            // Once set, on stays set, so later lines are kept whatever they say. If from never
            // appears, the result is empty.
            on = on || l == from;
            if (on) out.push_back(l);
        }
        return out;
    }
    bool MessageShown(int n) {
        const game::Store& s = store();
        // A number past the end or an empty slot counts as not shown. Only the upper end is
        // tested, so n must not be negative.
        return n < static_cast<int>(s.messages.size()) && s.messages[n].get() && s.messages[n].get()->activeSelf();
    }

  private:
    // Only the path: the caller's directory must outlive the world.
    std::filesystem::path dir_;
    std::unique_ptr<app::Game> game_;
};

}  // namespace store_test
