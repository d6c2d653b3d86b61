#pragma once

#include <string>

namespace game {

// The keys of the preference store, in one place, so no key is ever spelled twice. Keys
// composed with a number append it in decimal, with no space ("InGameBoosterCount" + 3).
// Readers pass the defaults named beside each key.
struct PrefKeys {
    // Progress and story.
    static constexpr const char* FinalLevel = "FinalLevel";  // int, default 1: the next level to play

    // Wallet and inventory.
    // int, default 0: 1 when the player chose pre-game booster n (1 to 3) for the level about to start.
    static std::string UsePreGameBooster(int n) { return "UsePreGameBooster" + std::to_string(n); }
    // int, default 0: owned count of pre-game booster n (1 to 3).
    static std::string PreGameBooster(int n) { return "PreGameBooster" + std::to_string(n); }
    // int, default 0: owned count of in-game booster k (1 to 5).
    static std::string InGameBoosterCount(int k) { return "InGameBoosterCount" + std::to_string(k); }

    // int, absent until the main-page tutorial of that level has run; then 1.
    static std::string EventForMainBasedOnLevel(int level) {
        return "EventForMainBasedOnLevel" + std::to_string(level);
    }
};

}  // namespace game
