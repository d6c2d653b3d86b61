/*
 * Keeps the player's lives and refills them one per period up to defaultLives. Prefs hold the
 * count and the start of the running period, while timer holds the seconds spent in it.
 * CheckUpdateTimer rebuilds the state from prefs on enable, on resume and after a gain or loss,
 * crediting periods that passed meanwhile; FixedUpdate does the counting in between. An empty
 * stored start means that no period is running, and SetTimerFull keeps that in step with the
 * display.
 */
#include "economy/LivesManager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

#include "analytics/published/Paired.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/PanZoom.h"

namespace game {

namespace {

using OrvoGameAnalytics::ResourceFlowType;

// The stored date-time form: 100 ns ticks since 0001-01-01 00:00:00, the kind in the two top
// bits (01 UTC, 10 local, 00 unmarked).
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// The 719,162 days from 0001-01-01 to 1970-01-01, times 86,400 seconds, times 10,000,000 ticks.
constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::uint64_t kLocalMarker = 0x8000'0000'0000'0000ull;
constexpr std::uint64_t kUtcMarker = 0x4000'0000'0000'0000ull;
constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
// One more than kTicksMask: the point at which the 62 tick bits wrap round.
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

std::int64_t UtcTicks(engine::Clock::TimePoint utc) {
    // floor rounds toward the past on both sides of 1970, where a plain cast would round toward
    // zero.
    return std::chrono::floor<Ticks>(utc.time_since_epoch()).count() + kTicksAtUnixEpoch;
}

// A local moment is kept as its UTC ticks under the local marker.
std::string ToStoredMoment(engine::Clock::TimePoint utc) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(UtcTicks(utc)) & kTicksMask) | kLocalMarker;
    // The local marker is the sign bit, so the stored text is a negative decimal number.
    return std::to_string(static_cast<std::int64_t>(bits));
}

// The UTC ticks of a stored moment; nullopt when the text is not one.
std::optional<std::int64_t> StoredUtcTicks(std::string_view text, std::chrono::seconds localOffset) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: empty text, trailing characters or a value beyond 64 bits
    // are all refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(value);
    auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
    // A moment 5 ticks below zero was masked to kTicksCeiling - 5. That lies within the last day
    // under the ceiling, so subtracting the ceiling gives -5 back.
    if (bits & kLocalMarker) {
        // Moments of the first day east of Greenwich wrap below zero when taken to UTC.
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        return ticks;
    }
    if (bits & kUtcMarker) return ticks;
    // Unmarked: the local wall-clock time as it was written.
    return ticks - std::chrono::duration_cast<Ticks>(localOffset).count();
}

}  // namespace

// Seconds per life, used as divisor and modulus; a negative refillTime also counts as 1.
int LivesManager::Period() const {
    // An authored zero would divide by zero.
    return std::max(1, refillTime);
}

void LivesManager::OnEnable() {
    CheckUpdateTimer();
    ShowLives();
}

void LivesManager::OnApplicationPause(bool paused) {
    // Nothing needs saving on the way out: the stored start already lets the resume work out the
    // time away.
    if (paused) return;
    CheckUpdateTimer();
    ShowLives();
}

void LivesManager::CheckUpdateTimer() {
    engine::Prefs& prefs = engine().prefs;
    // First run: the player starts with a full set, which is reported once because the key exists
    // from then on.
    if (!prefs.HasKey(PrefKeys::currentLives)) {
        prefs.SetInt(PrefKeys::currentLives, defaultLives);
        RaiseFirstLife();
    }
    currentLives = prefs.GetInt(PrefKeys::currentLives, 0);
    // A count above the full set is kept as it is; only the timer stops.
    if (currentLives >= defaultLives) {
        SetTimerFull(true);
        return;
    }
    if (!prefs.GetString(PrefKeys::FirstNeedTimeForLive, "").empty()) {
        // With a period of 600 s and 1,500 s elapsed, gained is 2. SetTimerFull(false) then keeps
        // the remaining 300 s as timer and stores now - 300 s as the new start, so those two lives
        // are not credited again.
        const int gained = ElapsedTimeSinceSpecificTime(PrefKeys::FirstNeedTimeForLive) / Period();
        // Wider than int because gained can be as large as INT_MAX when the period is one second.
        const long long c = static_cast<long long>(currentLives) + gained;
        if (c < defaultLives) {
            currentLives = static_cast<int>(c);
            prefs.SetInt(PrefKeys::currentLives, currentLives);
            SetTimerFull(false);
            RaiseTimer(gained);
        } else {
            currentLives = defaultLives;
            prefs.SetInt(PrefKeys::currentLives, currentLives);
            SetTimerFull(true);
            RaiseFirstLife();
        }
    } else {
        // A level was lost since the last check: the period starts now, and the display says so.
        SaveTime();
        SetTimerFull(false);
    }
}

void LivesManager::SetTimerFull(bool isFull) {
    if (engine::GameObject* o = timerAndAddLives.get()) o->SetActive(!isFull);
    if (engine::GameObject* o = livesIsComplete.get()) o->SetActive(isFull);
    // Nothing is left to buy once lives are full, so an open refill window closes itself.
    if (engine::GameObject* w = RefillWindow.get(); w && w->activeInHierarchy() && isFull) CloseRefillWindow();

    engine::Prefs& prefs = engine().prefs;
    if (isFull) {
        prefs.SetString(PrefKeys::FirstNeedTimeForLive, "");
    } else {
        // Restating the start as now - timer keeps it at the beginning of the running period.
        timer = ElapsedTimeSinceSpecificTime(PrefKeys::FirstNeedTimeForLive) % Period();
        // Must follow the line that sets timer, since TimerToString subtracts it from the present
        // moment.
        prefs.SetString(PrefKeys::FirstNeedTimeForLive, TimerToString());
    }
    updateTimer = !isFull;
}

// An existing start is kept, so losing a second life during a period does not restart the
// countdown.
void LivesManager::SaveTime() {
    engine::Prefs& prefs = engine().prefs;
    if (prefs.GetString(PrefKeys::FirstNeedTimeForLive, "").empty())
        prefs.SetString(PrefKeys::FirstNeedTimeForLive, ToStoredMoment(engine().clock.UtcNow()));
}

// Whole seconds since the moment stored under timeName, held between 0 and INT_MAX so that the
// result fits an int. Empty or unreadable text gives 0.
int LivesManager::ElapsedTimeSinceSpecificTime(const std::string& timeName) const {
    const std::string text = engine().prefs.GetString(timeName, "");
    if (text.empty()) return 0;
    const engine::Clock& clock = engine().clock;
    const std::optional<std::int64_t> start = StoredUtcTicks(text, clock.LocalOffset());
    // After this 0, SetTimerFull(false) overwrites the unreadable text with the present moment, so
    // the warning does not repeat.
    if (!start) {
        engine().log.Warning("LivesManager: the stored moment \"" + text + "\" under " + timeName +
                             " is not a date; counting from now");
        return 0;
    }
    // Between UTC moments: a local offset that changed since does not move the result.
    const std::int64_t seconds = (UtcTicks(clock.UtcNow()) - *start) / kTicksPerSecond;
    // A clock set back before the start takes nothing away.
    return static_cast<int>(std::clamp<std::int64_t>(seconds, 0, INT_MAX));
}

std::string LivesManager::TimerToString() const {
    // timer can hold part of a second, so it is converted through double seconds rather than cut
    // to whole ones.
    const auto spent = std::chrono::duration_cast<engine::Clock::TimePoint::duration>(
        std::chrono::duration<double>(timer));
    return ToStoredMoment(engine().clock.UtcNow() - spent);
}

void LivesManager::FixedUpdate() {
    if (!updateTimer) return;
    timer += engine().time.deltaTime;
    if (timer >= Period()) {
        const int whole = static_cast<int>(timer);
        const int gained = whole / Period();
        const long long b = static_cast<long long>(currentLives) + gained;
        if (b < defaultLives) {
            currentLives = static_cast<int>(b);
            timer = whole % Period();
            // This recomputes timer from the stored start, so after each life gained the countdown
            // follows the clock rather than the summed frame times.
            SetTimerFull(false);
            RaiseTimer(gained);
        } else {
            currentLives = defaultLives;
            SetTimerFull(true);
            RaiseFirstLife();
        }
        ShowLives();
        // Both branches change the count, so it is stored here once for either.
        engine().prefs.SetInt(PrefKeys::currentLives, currentLives);
    }
    ShowCountdown();
}

void LivesManager::DecreaseLives() {
    // At zero nothing is taken, reported or stored.
    if (currentLives <= 0) return;
    --currentLives;
    // Stored before CheckUpdateTimer, which reloads currentLives from prefs and would otherwise
    // bring the lost life back.
    engine().prefs.SetInt(PrefKeys::currentLives, currentLives);
    published::Paired::Resource(engine(), ResourceFlowType::Sink, "Live", 1, static_cast<float>(currentLives),
                                "gamePlay", "Lose Level");
    // The loss that breaks a full set starts the period here. If the count is still full, as when
    // 6 drops to 5 of 5, the check below empties the start again.
    SaveTime();
    CheckUpdateTimer();
    ShowLives();
}

void LivesManager::IncreaseLives() {
    // A reward may go above the full set; the check then shows lives as full.
    ++currentLives;
    // The check below reloads the count from prefs, so the gain has to be there first.
    engine().prefs.SetInt(PrefKeys::currentLives, currentLives);
    published::Paired::Resource(engine(), ResourceFlowType::Source, "Live", 1, static_cast<float>(currentLives),
                                "Award", "MainPage");
    CheckUpdateTimer();
    ShowLives();
}

void LivesManager::ConvertCoinsToLives() {
    engine::Prefs& prefs = engine().prefs;
    const int price = RequiredCoinsForRefill;
    const int coins = prefs.GetInt(PrefKeys::Coins, 0);
    // Having exactly the price is enough. Otherwise the notice is shown and neither coins nor
    // lives change.
    if (coins < price) {
        if (engine::GameObject* o = notEnoughCoin.get()) o->SetActive(true);
        return;
    }
    const int left = coins - price;
    prefs.SetInt(PrefKeys::Coins, left);
    if (engine::Text* t = coinsOnUI.get()) t->text = std::to_string(left);

    // The purchase sets the count to the full set; it does not add to what is left.
    currentLives = defaultLives;
    prefs.SetInt(PrefKeys::currentLives, currentLives);
    ShowLives();

    // From here to the emptied start, the same state is set as by SetTimerFull(true), with timer
    // also returned to zero.
    if (engine::GameObject* o = timerAndAddLives.get()) o->SetActive(false);
    if (engine::GameObject* o = livesIsComplete.get()) o->SetActive(true);
    updateTimer = false;
    CloseRefillWindow();
    timer = 0;
    prefs.SetString(PrefKeys::FirstNeedTimeForLive, "");

    const auto lives = static_cast<float>(defaultLives);
    published::Paired::Resource(engine(), ResourceFlowType::Source, "Live", lives, lives, "ConvertCoinsToLives",
                                "MainPage");
    published::Paired::Resource(engine(), ResourceFlowType::Sink, "Coin", static_cast<float>(price),
                                static_cast<float>(left), "ConvertCoinsToLives", "MainPage");
}

void LivesManager::ShowLives() {
    const std::string text = std::to_string(currentLives);
    if (engine::Text* t = liveOnUI.get()) t->text = text;
    if (engine::Text* t = liveOnRefillWindow.get()) t->text = text;
}

void LivesManager::ShowCountdown() {
    // Cutting timer to whole seconds makes a new period show its full length first. With a period
    // of 600 and timer at 134.6, r is 466 and the label reads 7:46.
    const int r = Period() - static_cast<int>(timer);
    const std::string text = std::to_string(r / 60) + ":" + std::to_string(r % 60);
    // Every fixed step asks; the labels change once a second.
    for (const engine::Ref<engine::Text>& label : {timerOnUI, timerOnRefillWindow})
        if (engine::Text* t = label.get(); t && t->text != text) t->text = text;
}

// Reports a full set, as both the amount and the balance: on the first run and whenever the timer
// fills the lives.
void LivesManager::RaiseFirstLife() {
    const auto lives = static_cast<float>(defaultLives);
    published::Paired::Resource(engine(), ResourceFlowType::Source, "Live", lives, lives, "StartGame", "First Live");
}

// Reads currentLives as the balance, so callers add the gained lives before calling.
void LivesManager::RaiseTimer(int gained) {
    published::Paired::Resource(engine(), ResourceFlowType::Source, "Live", static_cast<float>(gained),
                                static_cast<float>(currentLives), "UpdateTimer", "MainPage");
}

void LivesManager::CloseRefillWindow() {
    engine::GameObject* w = RefillWindow.get();
    // The camera is switched back on only by the call that really closes the window; repeated
    // calls leave it alone.
    if (!w || !w->activeSelf()) return;
    w->SetActive(false);
    if (PanZoom* camera = EnvironmentCamera.get()) camera->SetEnabled(true);
}

}  // namespace game
