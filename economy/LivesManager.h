#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class PanZoom;

// The player's lives on the main page: the count in the store, one life back every
// `refillTime` seconds of wall-clock time (also while the app is closed), the countdown to the
// next one, and a full set bought for coins in the refill window.
//
// The start of the running regeneration period is stored under "FirstNeedTimeForLive" as the
// decimal text of a 64-bit date-time value: local-time marker in the two top bits (10), then
// the moment in UTC as 100 ns ticks since 0001-01-01. Stored files rely on that form.
//
// Choices where the rules leave room, or are mended:
//  - A clock set back before the stored start never takes lives away: the elapsed time counts
//    as 0 and the period starts again from now.
//  - Elapsed time is taken between UTC moments, so a change of the local offset (travel,
//    daylight saving) neither gives nor takes an hour of regeneration.
//  - A stored start that cannot be read counts as no time passed; the next check rewrites it.
//  - Lives found missing with no period stored (a level was lost) show the countdown at once,
//    and a resume shows the count it brought up to date.
//  - The house camera is given back whenever the refill window closes, the refill included.
class LivesManager : public engine::Component {
  public:
    // Editor fields.
    int defaultLives = 5;    // the full set
    int refillTime = 1800;   // seconds per regenerated life
    int RequiredCoinsForRefill = 900;
    engine::Ref<engine::Text> liveOnUI, liveOnRefillWindow;
    engine::Ref<engine::GameObject> timerAndAddLives;  // shown while lives are missing
    engine::Ref<engine::GameObject> livesIsComplete;   // shown while lives are full
    engine::Ref<engine::GameObject> RefillWindow;
    engine::Ref<engine::Text> timerOnUI, timerOnRefillWindow;
    engine::Ref<engine::Text> coinsOnUI;
    engine::Ref<engine::GameObject> notEnoughCoin;
    engine::Ref<PanZoom> EnvironmentCamera;  // re-enabled when the refill window closes

    // State.
    int currentLives = 0;      // kept equal to the stored value
    bool updateTimer = false;  // the countdown is running
    // Seconds already spent in the running period. Double, so fixed steps of 0.02 s add up to
    // 1800 without drift.
    double timer = 0;

    template <class C>
    static void Describe(C& c) {
        c.Field("defaultLives", &LivesManager::defaultLives);
        c.Field("refillTime", &LivesManager::refillTime);
        c.Field("RequiredCoinsForRefill", &LivesManager::RequiredCoinsForRefill);
        c.Field("liveOnUI", &LivesManager::liveOnUI);
        c.Field("liveOnRefillWindow", &LivesManager::liveOnRefillWindow);
        c.Field("timerAndAddLives", &LivesManager::timerAndAddLives);
        c.Field("livesIsComplete", &LivesManager::livesIsComplete);
        c.Field("RefillWindow", &LivesManager::RefillWindow);
        c.Field("timerOnUI", &LivesManager::timerOnUI);
        c.Field("timerOnRefillWindow", &LivesManager::timerOnRefillWindow);
        c.Field("coinsOnUI", &LivesManager::coinsOnUI);
        c.Field("notEnoughCoin", &LivesManager::notEnoughCoin);
        c.Field("EnvironmentCamera", &LivesManager::EnvironmentCamera);
        c.Call("DecreaseLives", &LivesManager::DecreaseLives);
        c.Call("IncreaseLives", &LivesManager::IncreaseLives);
        c.Call("ConvertCoinsToLives", &LivesManager::ConvertCoinsToLives);
    }

    void OnEnable() override;
    void OnApplicationPause(bool paused) override;
    void FixedUpdate() override;

    // Brings the lives up to date from the stored period start.
    void CheckUpdateTimer();
    // Switches the display, the stored start and the countdown between full and regenerating.
    void SetTimerFull(bool isFull);
    // Stores now as the period start, unless one is stored.
    void SaveTime();
    // Whole seconds since the moment stored under `timeName`; 0 when none is stored, and never
    // negative.
    int ElapsedTimeSinceSpecificTime(const std::string& timeName) const;
    // The stored form of the running period's start: now - timer.
    std::string TimerToString() const;

    // For the controls of the main page and the refill window.
    void DecreaseLives();
    void IncreaseLives();
    void ConvertCoinsToLives();

  private:
    int Period() const;
    void ShowLives();
    void ShowCountdown();
    void RaiseFirstLife();
    void RaiseTimer(int gained);
    void CloseRefillWindow();
};

}  // namespace game
