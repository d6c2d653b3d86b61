/*
 * Drives LivesManager through a small MainPage scene built in code, and checks that the store, the
 * component, the labels and the analytics events agree. Open makes a new data folder, Launch fills
 * its store, sets the clock and runs one frame, and Build wires the labels and buttons; Reopen
 * launches again on the same folder. Time moves by hand: Step runs a frame and then advances the
 * wall clock, while a test moves the clock itself to stand for time away. One life comes back for
 * each 30 minutes since the stored period start, up to five.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/AppClasses.h"
#include "economy/LivesManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/SceneFile.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/PanZoom.h"
#include "tests/support/TestEngine.h"

using game::LivesManager;
using game::PrefKeys;
using namespace std::chrono_literals;

namespace {

using TimePoint = engine::Clock::TimePoint;

// 2024-01-01 00:00:00 UTC.
const TimePoint kT0 = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1};
// Its stored form: the local-time marker over 638396640000000000 ticks of UTC.
constexpr const char* kT0Stored = "-8584975396854775808";
// An offset other than zero, so a stored start wrongly read as local time would be 210 minutes
// off, seven whole periods, and show in the number of lives.
constexpr std::chrono::seconds kTehran = 3h + 30min;

// The stored date-time form, worked out apart from the game's code.
std::string Stored(TimePoint utc) {
    // Counts whole ticks of 100 ns since 1970 and adds the ticks up to 1970. For kT0 that is
    // 17040672000000000 + 621355968000000000 = 638396640000000000.
    const std::int64_t ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            utc.time_since_epoch())
            .count() +
        621'355'968'000'000'000;
    // The marker is bit 63, set in unsigned arithmetic. Cast back to signed, it takes 2^63 off the
    // number, which is why the stored text is negative: 638396640000000000 becomes
    // -8584975396854775808.
    return std::to_string(static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | (1ull << 63)));
}

// What a test starts from: the first three fields go into the store, the others shape the scene
// and the clock. An absent key and an empty string are different starts, and both are tested.
struct Start {
    std::optional<int> lives = std::nullopt;           // "currentLives"; nullopt: absent
    std::optional<std::string> period = std::nullopt;  // "FirstNeedTimeForLive"; nullopt: absent
    int coins = 0;
    // Also holds the camera: Build disables PanZoom when the window starts open.
    bool refillWindowOpen = false;
    // False leaves the SDK manager out of the scene; Maker, and so ExpectEvents, cannot be used in
    // such a run.
    bool analytics = true;
    std::chrono::seconds localOffset = kTehran;
};

// The main page's lives display, built by code: the count, the countdown and its add-lives
// button (shown while lives are missing), the full sign, the refill window with its own count,
// countdown and buy button, the coin balance, the short-of-coins message and the house camera.
// The display is authored as full, the way a first launch shows it.
class LivesTest : public ::testing::Test {
  protected:
    // The app on a new device, its store holding `start`.
    void Open(const Start& start = {}, TimePoint at = kT0) {
        // Comes before the new folder is made, because Quit saves the store into the old one,
        // which the next line replaces.
        if (e) Close();
        data_ = std::make_unique<testing_support::TempDir>();
        Launch(start, at, true);
    }
    // The app started again on the same device, `at` on the clock.
    void Reopen(TimePoint at) { Launch({}, at, false); }

    // With fillStore false the lives, period and coins of `start` are ignored and the store is
    // what the last run saved. The other fields still count, so Reopen has analytics on, the
    // refill window shut and the kTehran offset.
    void Launch(const Start& start, TimePoint at, bool fillStore) {
        // Needed before the scene is built, since Build looks up the buttons' methods by name in
        // the global registry.
        app::RegisterClasses();
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;  // the analytics manager's template
        settings.dataDir = data_->path();
        e = std::make_unique<engine::Engine>(settings);
        // The clock and offset are set before the scene loads, because LivesManager compares the
        // stored start with the current time as soon as it starts.
        e->clock.Set(at);
        e->clock.SetLocalOffset(start.localOffset);
        engine::Prefs& p = e->prefs;
        if (fillStore) {
            if (start.lives) p.SetInt(PrefKeys::currentLives, *start.lives);
            if (start.period) p.SetString(PrefKeys::FirstNeedTimeForLive, *start.period);
            p.SetInt(PrefKeys::Coins, start.coins);
        }
        // Captures `start` by value, so the registered builder does not hang on a reference that
        // ends with this call.
        e->RegisterScene("MainPage", [start](engine::Scene& s) { Build(s, start); });
        e->LoadSceneNow("MainPage");
        // The first frame starts the components (fixed steps reach them from the next); the
        // wall clock stays at the moment of opening, which the tests name.
        e->Frame(kStep);
    }

    // The app is closed: the store is saved and everything else is gone.
    void Close() {
        e->Quit();
        e.reset();
    }

    static void Build(engine::Scene& s, const Start& start) {
        engine::Engine& en = s.engine();
        // Placed only when the engine has no manager yet, so a scene built again does not add a
        // second. A missing template fails the test but lets the build go on.
        if (start.analytics && !OrvoGameAnalytics::OGA_SDK_Manager::Instance(en)) {
            engine::SceneContent& content = engine::SceneContent::Of(en);
            if (!content.Place(s, "OGA_SDK_Manager")) ADD_FAILURE() << "no template OGA_SDK_Manager";
        }
        auto& camera = s.Create("Camera").AddComponent<game::PanZoom>();
        camera.SetEnabled(!start.refillWindowOpen);  // an open window holds the house still

        engine::GameObject& ui = s.Create("Lives");
        auto text = [&s](const char* name, engine::GameObject* parent) -> engine::Text& {
            return s.Create(name, parent).AddComponent<engine::Text>();
        };
        engine::Text& live = text("LiveOnUI", &ui);
        engine::GameObject& timerAndAddLives = s.Create("TimerAndAddLives", &ui);
        engine::Text& timerText = text("TimerOnUI", &timerAndAddLives);
        timerAndAddLives.SetActive(false);
        engine::GameObject& complete = s.Create("LivesIsComplete", &ui);
        engine::Text& coins = text("Coins", &ui);
        engine::GameObject& window = s.Create("RefillWindow", &ui);
        engine::Text& windowLive = text("LiveOnRefillWindow", &window);
        engine::Text& windowTimer = text("TimerOnRefillWindow", &window);
        engine::GameObject& notEnough = s.Create("NotEnoughCoin", &window);
        notEnough.SetActive(false);
        window.SetActive(start.refillWindowOpen);

        auto& lives = ui.AddComponentWith<LivesManager>([&](LivesManager& l) {
            l.liveOnUI = &live;
            l.liveOnRefillWindow = &windowLive;
            l.timerAndAddLives = &timerAndAddLives;
            l.livesIsComplete = &complete;
            l.RefillWindow = &window;
            l.timerOnUI = &timerText;
            l.timerOnRefillWindow = &windowTimer;
            l.coinsOnUI = &coins;
            l.notEnoughCoin = &notEnough;
            l.EnvironmentCamera = &camera;
        });

        // The controls, wired as content wires them: an authored call per button.
        auto button = [&](const char* name, engine::GameObject* parent, const char* call) {
            // The button holds the call by name as well as resolved. An unknown method name is
            // reported here, while the scene is built, rather than later as a press without
            // effect.
            auto& b = s.Create(name, parent).AddComponent<engine::Button>();
            engine::PersistentCall c;
            c.target = engine::Ref<engine::Object>(&lives);
            c.method = call;
            c.resolved = engine::ComponentRegistry::Global().FindMethod(call);
            if (!c.resolved) ADD_FAILURE() << "no call " << call;
            b.onClick.calls.push_back(c);
        };
        button("Refill", &window, "LivesManager.ConvertCoinsToLives");
        button("Lose", &ui, "LivesManager.DecreaseLives");
        button("Award", &ui, "LivesManager.IncreaseLives");
    }

    LivesManager& lives() { return *e->Find("Lives")->GetComponent<LivesManager>(); }
    // The second argument makes the search reach inactive objects too; the checks look at signs,
    // timers and windows that are switched off.
    engine::GameObject& object(const char* path) { return *e->activeScene()->Find(path, true); }
    const std::string& label(const char* path) { return object(path).GetComponent<engine::Text>()->text; }
    game::PanZoom& camera() { return *e->Find("Camera")->GetComponent<game::PanZoom>(); }
    // ASSERT_TRUE leaves only this function: after a click that is not taken the test is marked
    // failed but carries on.
    void Press(const char* path) { ASSERT_TRUE(object(path).GetComponent<engine::Button>()->Click()) << path; }

    // The fallbacks here and below are values the game does not store, so a missing key cannot
    // pass for a count of 0 or for the empty period of full lives.
    int StoredLives() { return e->prefs.GetInt(PrefKeys::currentLives, -99); }
    std::string StoredPeriod() { return e->prefs.GetString(PrefKeys::FirstNeedTimeForLive, "absent"); }

    // Frames of one fixed step each, with the wall clock going on as the game does.
    void Run(double seconds) {
        // Rounds to the nearest frame instead of cutting off: 1.1 s is 55 frames even if the
        // division comes out a hair under 55.
        for (int n = static_cast<int>(seconds / kStep + 0.5); n > 0; --n) Step();
    }
    // The frame sees the time before the advance, so after a Step the wall clock is 20 ms ahead of
    // the moment that frame worked with.
    void Step() {
        e->Frame(kStep);
        e->clock.Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(kStep)));
    }

    // A full set has no running period: the key is kept but holds an empty string. A missing key
    // would read "absent" and fail.
    void ExpectFull() {
        EXPECT_TRUE(object("Lives/LivesIsComplete").activeSelf());
        EXPECT_FALSE(object("Lives/TimerAndAddLives").activeSelf());
        EXPECT_FALSE(lives().updateTimer);
        EXPECT_EQ(StoredPeriod(), "");
    }
    // Looks only at the signs and the running flag; the stored start and the countdown text differ
    // by case and are checked by the tests.
    void ExpectRegenerating() {
        EXPECT_FALSE(object("Lives/LivesIsComplete").activeSelf());
        EXPECT_TRUE(object("Lives/TimerAndAddLives").activeSelf());
        EXPECT_TRUE(lives().updateTimer);
    }
    // The stored count, the component's field and both labels must agree, the refill window's
    // label even while that window is shut.
    void ExpectLives(int n) {
        EXPECT_EQ(StoredLives(), n);
        EXPECT_EQ(lives().currentLives, n);
        EXPECT_EQ(label("Lives/LiveOnUI"), std::to_string(n));
        EXPECT_EQ(label("Lives/RefillWindow/LiveOnRefillWindow"), std::to_string(n));
    }
    // Both labels carry the same text, though one of them may be in a closed window. The text is
    // written by a frame, so a test that has just opened or resumed the app takes a Step first.
    void ExpectCountdown(const std::string& text) {
        EXPECT_EQ(label("Lives/TimerAndAddLives/TimerOnUI"), text);
        EXPECT_EQ(label("Lives/RefillWindow/TimerOnRefillWindow"), text);
    }

    // The resource events of each SDK, oldest first: flow:currency:amount:itemType:itemId, and
    // for the maker's the balance after "=".
    std::vector<std::string> Maker() {
        // Reads the manager's queue and keeps the events named "resource:...", cutting those 9
        // characters off. "resource:Source:Live:5" with item type StartGame, item id First Live
        // and a total of 5 becomes "Source:Live:5:StartGame:First Live=5".
        std::vector<std::string> out;
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(*e)->queue) {
            if (ev.event_name.rfind("resource:", 0) != 0) continue;
            const float* total = ev.parameters.Find("totalAmount")->As<float>();
            out.push_back(ev.event_name.substr(9) + ":" + *ev.parameters.Find("itemType")->As<std::string>() + ":" +
                          *ev.parameters.Find("itemId")->As<std::string>() + "=" +
                          OrvoGameAnalytics::OGA_Invariant::FixedText(*total));
        }
        return out;
    }
    // Builds the same text from separate fields, without a balance. The amount is cast to float
    // and goes through the same FixedText as the maker's total, so whole numbers are spelled
    // alike.
    std::vector<std::string> Published() {
        std::vector<std::string> out;
        for (const auto& ev : published::PublishedSink::Of(*e).events())
            if (ev.kind == published::PublishedEvent::Kind::Resource)
                out.push_back(std::string(ev.flowType == published::FlowType::Sink ? "Sink" : "Source") + ":" +
                              ev.currency + ":" + OrvoGameAnalytics::OGA_Invariant::FixedText(
                                                      static_cast<float>(ev.amount)) +
                              ":" + ev.itemType + ":" + ev.itemId);
        return out;
    }
    // Both SDKs saw `events` ("flow:currency:amount:type:id=balance"), in this order.
    void ExpectEvents(const std::vector<std::string>& events) {
        // Neither list is emptied between checks, so `events` must name everything reported since
        // this launch, not just what the last action added. An empty list means that nothing was
        // reported.
        std::vector<std::string> published;
        // Drops the balance, which the published events do not carry: "Sink:Live:1:gamePlay:Lose
        // Level=4" is compared as "Sink:Live:1:gamePlay:Lose Level".
        for (const std::string& ev : events) published.push_back(ev.substr(0, ev.find('=')));
        EXPECT_EQ(Maker(), events);
        EXPECT_EQ(Published(), published);
    }

    // Seconds in a frame, equal to one fixed step: 50 frames make a second of play.
    static constexpr double kStep = 0.02;
    // Declared before the engine, so it is destroyed after it and the folder outlives the engine
    // that uses it.
    std::unique_ptr<testing_support::TempDir> data_;
    std::unique_ptr<engine::Engine> e;
};

// Expected on a first launch and also whenever time brings the set back to five, after a restart
// or during play. The amount is then still 5, however few lives were missing.
const char* const kFirstLife = "Source:Live:5:StartGame:First Live=5";

// --- Start-up and restarts ---------------------------------------------------------------------

TEST_F(LivesTest, AFirstLaunchStoresFiveLivesAndShowsThemFull) {
    Open();
    ExpectLives(5);
    ExpectFull();
    EXPECT_TRUE(e->prefs.HasKey(PrefKeys::FirstNeedTimeForLive));
    ExpectEvents({kFirstLife});

    Run(1);  // full lives do not count down
    ExpectEvents({kFirstLife});
    EXPECT_EQ(label("Lives/TimerAndAddLives/TimerOnUI"), "");
}

TEST_F(LivesTest, APeriodStartIsStoredInTheLocalDateFormAndLivesComeBackAfterARestart) {
    struct Case {
        int lost;
        int livesAfter;
        const char* countdown;     // nullptr: full
        const char* storedPeriod;  // after the restart
        std::vector<std::string> events;
    };
    // Forty-five minutes hold one whole period, worth one life. With one lost, 4 + 1 is full and
    // the period is cleared. With two lost, 3 + 1 leaves one missing, and the stored start moves
    // on by 1800 s, or 18000000000 ticks, from -8584975396854775808 to -8584975378854775808.
    const Case cases[] = {
        {1, 5, nullptr, "", {kFirstLife}},
        // One period is over: the next started at T0 + 30 min, 15 min of it are left.
        {2, 4, "15:0", "-8584975378854775808", {"Source:Live:1:UpdateTimer:MainPage=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lost << " lost");
        Open({.analytics = false});  // the events of the first run are not looked at
        for (int i = 0; i < c.lost; ++i) Press("Lives/Lose");
        EXPECT_EQ(StoredLives(), 5 - c.lost);
        EXPECT_EQ(StoredPeriod(), kT0Stored);
        // Ties the Stored helper to the literal above, so the tests that use only the helper rest
        // on a checked value.
        EXPECT_EQ(StoredPeriod(), Stored(kT0));
        Close();

        Reopen(kT0 + 45min);
        ExpectLives(c.livesAfter);
        if (c.countdown) {
            ExpectRegenerating();
            Step();
            ExpectCountdown(c.countdown);
            EXPECT_EQ(StoredPeriod(), c.storedPeriod);
        } else {
            ExpectFull();
        }
        ExpectEvents(c.events);
        Close();
    }
}

TEST_F(LivesTest, LivesMissingWithNoPeriodStoredStartOneNowAndShowTheCountdown) {
    // A level lost or left lowers the count without storing a start.
    for (const std::optional<std::string>& period : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        SCOPED_TRACE(period ? "empty" : "absent");
        Open({.lives = 4, .period = period});
        ExpectLives(4);
        EXPECT_EQ(StoredPeriod(), Stored(kT0));
        ExpectRegenerating();
        Step();
        ExpectCountdown("30:0");
        // With no period to count from there is no time to settle, so not even the gain of 0 is
        // reported that a start with a running period gives.
        ExpectEvents({});
        Close();
    }
}

TEST_F(LivesTest, AResumeAddsTheLivesEarnedInTheBackground) {
    Open({.lives = 2, .period = Stored(kT0 - 5min)});
    Step();
    ExpectCountdown("25:0");
    e->Pause(true);
    // The start is now 65 minutes back: two periods give two lives, and the 5 minutes over count
    // towards the next, which leaves 25 minutes as before.
    e->clock.Advance(1h);
    e->Pause(false);
    ExpectLives(4);
    ExpectRegenerating();
    Step();
    ExpectCountdown("25:0");
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=2", "Source:Live:2:UpdateTimer:MainPage=4"});
}

// --- Stored starts -----------------------------------------------------------------------------

TEST_F(LivesTest, StoredStartsAreReadAsMomentsWhateverTheLocalOffsetNow) {
    struct Case {
        const char* what;
        std::string period;
        std::chrono::seconds offsetNow;
        int lives;
        const char* countdown;
    };
    // Each text names the moment 45 minutes ago, so 3 lives become 4 with 15 minutes left. The
    // ticks are UTC, so moving the offset by an hour changes nothing. The last case clears the top
    // two bits and sets bit 62 where the local form sets bit 63, and must be read as the same
    // moment.
    const Case cases[] = {
        {"written here", Stored(kT0 - 45min), kTehran, 4, "15:0"},
        {"written before the offset moved by an hour", Stored(kT0 - 45min), kTehran + 1h, 4, "15:0"},
        {"written in UTC form", std::to_string(static_cast<std::int64_t>(
                                    (static_cast<std::uint64_t>(std::stoll(Stored(kT0 - 45min))) & ~(3ull << 62)) |
                                    (1ull << 62))),
         kTehran, 4, "15:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({.lives = 3, .period = c.period, .localOffset = c.offsetNow});
        ExpectLives(c.lives);
        Step();
        ExpectCountdown(c.countdown);
        Close();
    }
}

TEST_F(LivesTest, AStoredStartThatIsNoDateCountsAsNoTimeAndIsRewritten) {
    Open({.lives = 3, .period = "yesterday"});
    ExpectLives(3);
    EXPECT_EQ(StoredPeriod(), Stored(kT0));
    Step();
    ExpectCountdown("30:0");
    bool warned = false;
    // Looks for the unreadable text itself in the log, so the warning may be worded freely as long
    // as it quotes the value.
    for (const auto& line : e->log.Recent()) warned |= line.message.find("yesterday") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(LivesTest, AClockSetBackNeverTakesLivesAndStartsThePeriodAgainFromNow) {
    // At start-up: the stored start is two hours ahead of the clock.
    Open({.lives = 3, .period = Stored(kT0 + 2h)});
    // The elapsed time is minus 120 minutes, or minus four periods; added as it stands, it would
    // take the count from 3 to -1.
    ExpectLives(3);
    EXPECT_EQ(StoredPeriod(), Stored(kT0));
    Step();
    ExpectCountdown("30:0");
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=3"});
    Close();

    // While the app is away.
    Open({.lives = 3, .period = Stored(kT0 - 10min)}, kT0);
    e->Pause(true);
    // The stored start, ten minutes before kT0, is now 50 minutes ahead of the clock. The resume
    // has to treat this as the start-up does and begin a full period at the new time.
    e->clock.Set(kT0 - 1h);
    e->Pause(false);
    ExpectLives(3);
    EXPECT_EQ(StoredPeriod(), Stored(kT0 - 1h));
    Step();
    ExpectCountdown("30:0");
}

// --- Countdown ---------------------------------------------------------------------------------

TEST_F(LivesTest, TheCountdownShowsMinutesColonSecondsWithoutLeadingZeros) {
    struct Case {
        std::chrono::seconds elapsed;
        const char* text;
    };
    // Each text is what remains of 30 minutes, with the two numbers written unpadded: 55 s gone
    // leaves 29 min 5 s, or "29:5". After 20 min 50 s the rest is "9:10", where the zero belongs
    // to the ten.
    const Case cases[] = {
        {0s, "30:0"}, {55s, "29:5"}, {15min, "15:0"}, {29min + 1s, "0:59"}, {29min + 59s, "0:1"}, {20min + 50s, "9:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Open({.lives = 3, .period = Stored(kT0 - c.elapsed)});
        Step();
        ExpectCountdown(c.text);
        Close();
    }
}

TEST_F(LivesTest, AtTheEndOfAPeriodALifeComesBackAndTheNextPeriodStartsThen) {
    Open({.lives = 3, .period = Stored(kT0 - (29min + 55s))});
    Step();
    ExpectCountdown("0:5");
    ExpectLives(3);

    // Starts at one step, because the Step above has already used a frame of the five seconds
    // left.
    double spent = kStep;
    // The limit of six seconds ends the loop if the life does not come; the checks below then fail
    // instead of the test hanging.
    while (lives().currentLives == 3 && spent < 6) {
        Step();
        spent += kStep;
    }
    EXPECT_NEAR(spent, 5.0, 0.05);
    ExpectLives(4);
    ExpectRegenerating();
    // The new period starts at the moment of the frame that ended the last one.
    EXPECT_EQ(StoredPeriod(), Stored(e->clock.UtcNow() - std::chrono::milliseconds(20)));
    // No Step is needed before this check: the frame that gave the life back also wrote the new
    // countdown.
    ExpectCountdown("30:0");
    Step();
    ExpectCountdown("30:0");
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=3", "Source:Live:1:UpdateTimer:MainPage=4"});

    // One period and a second more, 90050 frames, so small errors summed over the countdown cannot
    // keep the last life from arriving in time.
    Run(30 * 60 + 1);
    ExpectLives(5);
    ExpectFull();
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=3", "Source:Live:1:UpdateTimer:MainPage=4", kFirstLife});
}

TEST_F(LivesTest, ALifeThatFillsTheSetClosesTheRefillWindowAndFreesTheCamera) {
    struct Case {
        int lives;
        bool windowOpenAfter;
    };
    // From 3 the new life makes 4, so one is still missing and the window stays open with the
    // camera held. From 4 it completes the set, which closes the window and enables the camera.
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.lives);
        Open({.lives = c.lives, .period = Stored(kT0 - (29min + 59s)), .refillWindowOpen = true});
        // One second of the period is left, and 55 frames of 0.02 s go just past its end.
        Run(1.1);
        ExpectLives(c.lives + 1);
        EXPECT_EQ(object("Lives/RefillWindow").activeSelf(), c.windowOpenAfter);
        EXPECT_EQ(camera().enabled(), !c.windowOpenAfter);
        Close();
    }
}

// --- Controls ----------------------------------------------------------------------------------

TEST_F(LivesTest, LosingALifeStartsThePeriodOnlyWhenNoneRuns) {
    Open();
    Press("Lives/Lose");
    ExpectLives(4);
    ExpectRegenerating();
    // Exactly kT0, because the frame run by Open does not move the wall clock.
    EXPECT_EQ(StoredPeriod(), kT0Stored);

    Run(10 * 60);
    Press("Lives/Lose");
    ExpectLives(3);
    EXPECT_EQ(StoredPeriod(), kT0Stored);  // the running period goes on
    Step();
    ExpectCountdown("20:0");
    // A loss is reported first, with the balance after it, and then comes the update check, which
    // adds 0 while the period is not over.
    ExpectEvents({kFirstLife, "Sink:Live:1:gamePlay:Lose Level=4", "Source:Live:0:UpdateTimer:MainPage=4",
                  "Sink:Live:1:gamePlay:Lose Level=3", "Source:Live:0:UpdateTimer:MainPage=3"});
}

TEST_F(LivesTest, WithNoLifeLeftLosingDoesNothing) {
    Open({.lives = 0, .period = Stored(kT0 - 1min)});
    Press("Lives/Lose");
    ExpectLives(0);
    // The start stays where it was; moved to now, it would throw away the minute already waited.
    EXPECT_EQ(StoredPeriod(), Stored(kT0 - 1min));
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=0"});  // the start-up check only
}

TEST_F(LivesTest, AnAwardAddsOneAndShowsFullOnceTheSetIsComplete) {
    Open({.lives = 4, .period = Stored(kT0 - 1min)});
    Press("Lives/Award");
    ExpectLives(5);
    ExpectFull();
    // An award that completes the set is reported as an award of 1 and not as kFirstLife, which
    // belongs to lives that time brings back.
    ExpectEvents({"Source:Live:0:UpdateTimer:MainPage=4", "Source:Live:1:Award:MainPage=5"});
}

TEST_F(LivesTest, ARefillCostsItsPriceInCoinsAndNeedsAllOfIt) {
    struct Case {
        int coins;
        bool bought;
    };
    // 900 is exactly the price and leaves 0, 899 is one coin short, and 2000 leaves 1100, which
    // shows that the price is taken off and not the whole balance.
    for (const Case c : {Case{900, true}, Case{899, false}, Case{2000, true}}) {
        SCOPED_TRACE(c.coins);
        Open({.lives = 2, .period = Stored(kT0 - 100s), .coins = c.coins, .refillWindowOpen = true});
        Step();
        Press("Lives/RefillWindow/Refill");
        // Runs a frame after the press, so the checks also show that the countdown does not start
        // again once the set is full.
        Step();
        const std::vector<std::string> before = {"Source:Live:0:UpdateTimer:MainPage=2"};
        if (c.bought) {
            const int left = c.coins - 900;
            EXPECT_EQ(e->prefs.GetInt(PrefKeys::Coins, -1), left);
            EXPECT_EQ(label("Lives/Coins"), std::to_string(left));
            ExpectLives(5);
            ExpectFull();
            EXPECT_EQ(lives().timer, 0);
            EXPECT_FALSE(object("Lives/RefillWindow").activeSelf());
            EXPECT_TRUE(camera().enabled());
            EXPECT_FALSE(object("Lives/RefillWindow/NotEnoughCoin").activeSelf());
            // The lives come before the coins, and their amount is the full set of 5, not the 3
            // that were missing.
            ExpectEvents({before[0], "Source:Live:5:ConvertCoinsToLives:MainPage=5",
                          "Sink:Coin:900:ConvertCoinsToLives:MainPage=" + std::to_string(left)});
        } else {
            EXPECT_TRUE(object("Lives/RefillWindow/NotEnoughCoin").activeSelf());
            EXPECT_EQ(e->prefs.GetInt(PrefKeys::Coins, -1), c.coins);
            ExpectLives(2);
            ExpectRegenerating();
            // A refused purchase leaves the running period alone, so the 100 seconds already
            // waited still count.
            EXPECT_EQ(StoredPeriod(), Stored(kT0 - 100s));
            EXPECT_TRUE(object("Lives/RefillWindow").activeSelf());
            EXPECT_FALSE(camera().enabled());
            ExpectEvents(before);
        }
        Close();
    }
}

}  // namespace
