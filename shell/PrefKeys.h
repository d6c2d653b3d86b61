#pragma once

#include <string>
#include <string_view>

namespace game {

// The keys of the preference store, in one place, so no key is ever spelled twice. Keys
// composed with a number append it in decimal, with no space ("InGameBoosterCount" + 3);
// keys composed with an object's name append the suffix to the name as it is.
//
// Beside each key: its type and the default its readers pass. Where readers differ, each
// reader's default is named. The analytics SDK is a library below the game and cannot use
// this header; its keys are listed here so the one list stays whole, and the SDK spells them
// the same way.
struct PrefKeys {
    // --- Wallet and inventory ---------------------------------------------------------------

    // int, default 0: coin balance.
    static constexpr const char* Coins = "Coins";
    // int, default 0: star balance; +1 for every won level, spent on tasks.
    static constexpr const char* Stars = "Stars";
    // int, default 0: paper money, spent on object variants.
    static constexpr const char* PaperMoney = "PaperMoney";
    // int, 0 to 5. The lives component writes 5 when the key is absent and then reads with
    // default 0; every other reader passes 5.
    static constexpr const char* currentLives = "currentLives";
    static constexpr int kDefaultLives = 5;
    // string, default "": start of the running life-regeneration period (decimal text of a
    // signed 64-bit date-time value); "" while lives are full.
    static constexpr const char* FirstNeedTimeForLive = "FirstNeedTimeForLive";
    // int, default 0: stock of pre-game booster n (1 to 3).
    static std::string PreGameBooster(int n) { return "PreGameBooster" + std::to_string(n); }
    // int, default 0: 1 when the player chose pre-game booster n (1 to 3) for the level about
    // to start; written 0 each time the pre-level window opens.
    static std::string UsePreGameBooster(int n) { return "UsePreGameBooster" + std::to_string(n); }
    // int, default 0: stock of in-game booster k (1 to 5).
    static std::string InGameBoosterCount(int k) { return "InGameBoosterCount" + std::to_string(k); }

    // --- Store purchases ---------------------------------------------------------------------
    // A paid purchase is written down when the store's success arrives, before it is consumed,
    // and marked when its pack is granted, so a purchase is granted once and none is lost to
    // an app killed in between. Purchases are named by market and a digest of their token
    // (PurchaseName), never by the token itself.

    // int, default 0: 1 once the purchase was verified and written down, 2 once its pack was
    // granted.
    static std::string Purchase(std::string_view purchaseName) { return "Purchase-" + std::string(purchaseName); }
    static constexpr int kPurchaseRecorded = 1;
    static constexpr int kPurchaseGranted = 2;
    // string, default "": the product id of that purchase.
    static std::string PurchaseProduct(std::string_view purchaseName) {
        return "Purchase-" + std::string(purchaseName) + "-Product";
    }
    // string, default "": the names of the purchases written down and not granted yet, one a line.
    static constexpr const char* PendingPurchases = "PendingPurchases";

    // --- Progress and story -----------------------------------------------------------------

    // int, default 1: the next level to play; the won level's number + 1. The cutscene
    // driver's equality tests read it with default 0 and also test its presence.
    static constexpr const char* FinalLevel = "FinalLevel";
    static constexpr int kDefaultFinalLevel = 1;
    // int, default 0: the current renovation task.
    static constexpr const char* TaskNumber = "TaskNumber";
    // int, present only between a task's payment and the end of its cutscene: the task paid
    // for. A game closed in between plays that cutscene again at the next start, unpaid.
    static constexpr const char* PaidTask = "PaidTask";
    // int, default 0 (the start-up choice of a cutscene passes 1): the next story cutscene;
    // its absence means the very first launch.
    static constexpr const char* NextCutsceneNumber = "NextCutsceneNumber";
    // int, defaults 1 and 0: day and day progress of the tasks window; never written.
    static constexpr const char* Day = "Day";
    static constexpr const char* DayPercent = "DayPercent";
    // int, default 0: the current state of the renovatable object of that name.
    static std::string StateNumber(std::string_view objectName) {
        return std::string(objectName) + "-StateNumber";
    }
    // int, absent until the variant whose first object has that name was bought; then 1.
    static std::string IsBought(std::string_view objectName) { return std::string(objectName) + "-IsBought"; }
    // int, absent until the main-page tutorial of that level has run; then 1.
    static std::string EventForMainBasedOnLevel(int level) {
        return "EventForMainBasedOnLevel" + std::to_string(level);
    }
    // int, no reader: 0 written by the intro before it loads "MainPage", 1 by every way of
    // leaving a level for "MainPage".
    static constexpr const char* ShowFullCurtain = "ShowFullCurtain";

    // --- Settings and app -------------------------------------------------------------------

    // int, default 1: 1 music on, 0 off.
    static constexpr const char* Music = "Music";
    // int, default 1: 1 sound effects on, 0 off.
    static constexpr const char* AudioEffects = "AudioEffects";
    static constexpr int kDefaultSwitch = 1;
    // string, default the main page's version text.
    static constexpr const char* VersionCode = "VersionCode";
    // string, absent until the device identifier is written once.
    static constexpr const char* ID = "ID";
    // int, default 0: launches, +1 each time the intro starts.
    static constexpr const char* NumberOfEnteries = "NumberOfEnteries";

    // --- Analytics SDK ----------------------------------------------------------------------

    // string, default "": persistent analytics player id.
    static constexpr const char* analytics_player_id = "analytics_player_id";
    // int, default 0: 1 while an analytics session is open.
    static constexpr const char* session_was_active = "session_was_active";
    // string, default "": UTC time of the last pause, "yyyy-MM-dd HH:mm:ss.fff".
    static constexpr const char* last_pause_time = "last_pause_time";
    // string, default "": id of the session open at the last pause.
    static constexpr const char* Last_session_id = "Last_session_id";
    // string, default "": time stamp taken at the last pause, same format.
    static constexpr const char* last_Timestamp = "last_Timestamp";
};

}  // namespace game
