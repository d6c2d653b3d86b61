/*
 * Builds a small main page in a new engine for each load and checks the settings component through
 * clicks, key presses, labels, pictures, players, stored preferences and analytics events. `Load`
 * edits the preferences before the scene is built and then runs one frame, since the switches take
 * up the stored choices there. `Wire` gives buttons calls that are found by registered name, as in
 * authored content. The last test swaps the hand-built scene for a JSON document, to show that
 * fields, references and calls resolve by name there too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/AppClasses.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/SceneFile.h"
#include "engine/Text.h"
#include "shell/MainPageSettings.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "story/WindowManager.h"
#include "tests/support/TestEngine.h"

using game::MainPageSettings;
using game::PrefKeys;
using Market = game::MainPageSettings::MarketType;

namespace {

// "Idle" loops, so an open window rests there until it is told to close. "CloseWindow" is not set
// to loop and has length 1, which is why the back-key test runs for 1.1 before expecting the
// window to be gone.
std::shared_ptr<const engine::AnimatorController> WindowController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->defaultState = "Idle";
    engine::AnimationState idle;
    idle.name = "Idle";
    idle.length = 1;
    idle.loop = true;
    engine::AnimationState close;
    close.name = "CloseWindow";
    close.length = 1;
    c->states = {idle, close};
    return c;
}

// A button whose click is the authored call `method` on `target`, as content wires it.
void Wire(engine::Scene& s, const char* name, engine::Component& target, const char* method,
          engine::CallArgument argument = {}) {
    auto& button = s.Create(name).AddComponent<engine::Button>();
    engine::PersistentCall call;
    call.target = &target;
    call.method = method;
    call.argument = std::move(argument);
    call.resolved = engine::ComponentRegistry::Global().FindMethod(method);
    // Reports a misspelled or unregistered method by name while the page is being built, closer to
    // the cause than a later click that goes wrong.
    if (!call.resolved) ADD_FAILURE() << "no registered call " << method;
    button.onClick.calls.push_back(std::move(call));
}

// Hears the app's quit.
class QuitWatch : public engine::Component {
  public:
    bool heard = false;
    void OnApplicationQuit() override { heard = true; }
};

// A main page with what its settings work with: the counters' labels, the exit window, a
// tutorial for level 1, the music and effect players, the switches' pictures, the window
// manager beside the settings, the game's analytics manager, and a button for every call.
class MainPageSettingsTest : public ::testing::Test {
  protected:
    // Calling this again within a test replaces the engine, so references to objects of the
    // earlier page must not be kept across it.
    void Load(std::function<void(engine::Prefs&)> prefs = {}, Market market = Market::CafeBazaar) {
        app::RegisterClasses();
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;  // the analytics manager's template
        e = std::make_unique<engine::Engine>(settings);
        // The list belongs to the fixture and not to the engine, so addresses carry over from one
        // `Load` to the next; a test that loads in a loop has to clear it.
        e->app.urlOpener = [this](const std::string& url) { opened.push_back(url); };
        if (prefs) prefs(e->prefs);
        e->RegisterScene("MainPage", [market](engine::Scene& s) { Build(s, market); });
        e->LoadSceneNow("MainPage");
        e->Frame(1.0 / 60);  // first frame: the switches follow the store
    }

    // Static, so the builder stored in the engine carries just the market and no pointer to the
    // fixture. The labels, pictures, players and tutorials come first because the settings at the
    // end take their addresses.
    static void Build(engine::Scene& s, Market market) {
        engine::Engine& en = s.engine();
        engine::SceneContent& content = engine::SceneContent::Of(en);
        if (!content.Place(s, "OGA_SDK_Manager")) ADD_FAILURE() << "no template OGA_SDK_Manager";
        // Content problems are collected in a list, so they have to be turned into failures here;
        // otherwise the test would run on without naming them.
        for (const auto& error : content.errors()) ADD_FAILURE() << error.Text();
        s.Create("QuitWatch").AddComponent<QuitWatch>();

        engine::GameObject& canvas = s.Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        // The labels are children of the canvas, which is why the tests address them by paths such
        // as "Canvas/Level".
        auto label = [&](const char* name) -> engine::Text& {
            return s.Create(name, &canvas).AddComponent<engine::Text>();
        };
        auto& level = label("Level");
        auto& coins = label("Coins");
        auto& paper = label("PaperMoney");
        auto& stars = label("Stars");
        auto& version = label("Version");
        auto& musicImage = s.Create("MusicImage", &canvas).AddComponent<engine::Image>();
        auto& effectsImage = s.Create("EffectsImage", &canvas).AddComponent<engine::Image>();
        // Both pictures start as "on", so a test that finds an "off" picture knows that the
        // settings changed it.
        musicImage.sprite = "music_on";
        effectsImage.sprite = "sound_on";
        engine::GameObject& exitWindow = s.Create("ExitWindow", &canvas);
        exitWindow.AddComponent<engine::Animator>(WindowController());
        exitWindow.SetActive(false);

        engine::GameObject& events = s.Create("Events");
        auto& eventManager = events.AddComponent<game::EventManager>();
        eventManager.forMainScene = true;
        // The tutorials are named by level number and start inactive, so one found active later
        // was started by the page and not by this setup.
        s.Create("1", &events).SetActive(false);
        s.Create("2", &events).SetActive(false);

        auto& music = s.Create("Music").AddComponent<engine::AudioSource>();
        // A long, looping clip does not run out during a test, so a player that is not playing was
        // paused or never started.
        music.clip = engine::AudioClip::Make("main_music", 60.0f);
        music.loop = true;
        auto& sfx = s.Create("SFX").AddComponent<engine::AudioSource>();
        sfx.playOnAwake = false;

        engine::GameObject& object = s.Create("Settings");
        // Added ahead of the settings, so the window manager is already on the object when they
        // arrive.
        object.AddComponent<game::WindowManager>();
        auto& settings = object.AddComponentWith<MainPageSettings>([&](MainPageSettings& m) {
            m.LevelNumberShower = &level;
            m.Coins = &coins;
            m.PaperMoney = &paper;
            m.Stars = &stars;
            m.VersionCode = &version;
            m.exit = &exitWindow;
            m.eventManager = &eventManager;
            m.MusicPlayer = &music;
            m.MusicImage = &musicImage;
            m.MusicOn = "music_on";
            m.MusicOff = "music_off";
            m.SFXPlayer = &sfx;
            m.AudioEffectsImage = &effectsImage;
            m.AudioEffectsOn = "sound_on";
            m.AudioEffectsOff = "sound_off";
            m.marketType = market;
        });

        Wire(s, "MusicButton", settings, "MainPageSettings.SwitchMusic");
        Wire(s, "EffectsButton", settings, "MainPageSettings.SwitchAudioEffects");
        Wire(s, "ExitButton", settings, "MainPageSettings.Exit");
        // The 5 is the call's authored argument, so one click should add five: 10 in the store
        // becomes 15.
        Wire(s, "PaperMoneyButton", settings, "MainPageSettings.AddPaperMoney", 5);
    }

    // Adds a button to a page that is already loaded, for calls whose argument changes from case
    // to case. The button is fetched back by name, so the name should not be in use on the page.
    engine::Button& AddButton(const char* name, const char* method, engine::CallArgument argument) {
        Wire(*e->activeScene(), name, settings(), method, std::move(argument));
        return *e->Find(name)->GetComponent<engine::Button>();
    }
    // The assertion returns from this helper alone: a click that fails is recorded, but the
    // calling test carries on with its next line.
    void Click(const char* button) { ASSERT_TRUE(e->Find(button)->GetComponent<engine::Button>()->Click()); }
    // One full press: a frame with the key down, then a frame with it up. Without the second
    // frame, two calls in a row could pass for one key held down.
    void PressBack() {
        e->input.PressKey(engine::KeyCode::Escape);
        e->Frame(1.0 / 60);
        e->input.ReleaseKey(engine::KeyCode::Escape);
        e->Frame(1.0 / 60);
    }

    // Looks the component up anew each time, so it follows the current engine after another
    // `Load`. Like the helpers below, it expects the object to exist.
    MainPageSettings& settings() { return *e->Find("Settings")->GetComponent<MainPageSettings>(); }
    std::string Label(const char* path) { return e->Find(path)->GetComponent<engine::Text>()->text; }
    std::string Sprite(const char* path) { return e->Find(path)->GetComponent<engine::Image>()->sprite; }
    engine::AudioSource& Player(const char* name) { return *e->Find(name)->GetComponent<engine::AudioSource>(); }
    // The `true` includes inactive objects in the search; the window starts inactive and is
    // inactive again after closing, and the tests need to reach it then too.
    engine::GameObject& ExitWindow() { return *e->activeScene()->Find("Canvas/ExitWindow", true); }

    std::unique_ptr<engine::Engine> e;
    std::vector<std::string> opened;
};

// --- The page when it opens ------------------------------------------------------------------

TEST_F(MainPageSettingsTest, TheCountersAndTheVersionShowTheStoreAndTheLevelsTutorialRuns) {
    struct Case {
        const char* what;
        std::function<void(engine::Prefs&)> prefs;
        const char *level, *coins, *paper, *stars;
        const char* tutorial;  // the child of the tutorials that starts
    };
    // With nothing stored, the level reads as 1 and the counters as 0, so tutorial "1" starts.
    // With a stored level of 2 it is the child named "2".
    const Case cases[] = {
        {"a first launch", {}, "1", "0", "0", "0", "1"},
        {"a later launch",
         [](engine::Prefs& p) {
             p.SetInt(PrefKeys::FinalLevel, 2);
             p.SetInt(PrefKeys::Coins, 1250);
             p.SetInt(PrefKeys::PaperMoney, 7);
             p.SetInt(PrefKeys::Stars, 3);
             p.SetString(PrefKeys::VersionCode, "0.9.0");  // an older build's
         },
         "2", "1250", "7", "3", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.prefs);
        EXPECT_EQ(Label("Canvas/Level"), c.level);
        EXPECT_EQ(Label("Canvas/Coins"), c.coins);
        EXPECT_EQ(Label("Canvas/PaperMoney"), c.paper);
        EXPECT_EQ(Label("Canvas/Stars"), c.stars);
        // Without an authored version text, the build's own version, stored over an older one.
        EXPECT_EQ(Label("Canvas/Version"), e->settings().version);
        EXPECT_EQ(e->prefs.GetString(PrefKeys::VersionCode), e->settings().version);
        // Searches inactive objects as well, so a tutorial that was not started fails on its state
        // below and not as a missing object.
        engine::GameObject* tutorial = e->activeScene()->Find(std::string("Events/") + c.tutorial, true);
        ASSERT_NE(tutorial, nullptr);
        EXPECT_TRUE(tutorial->activeSelf());
    }
}

// --- Switches --------------------------------------------------------------------------------

TEST_F(MainPageSettingsTest, TheSwitchesFollowTheStoredChoicesOnTheFirstFrame) {
    struct Case {
        std::optional<int> music, effects;
        bool musicOn, effectsOn;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},  // first launch: both on
        {1, 1, true, true},
        {0, 1, false, true},
        {1, 0, true, false},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music.value_or(-1) << " effects " << c.effects.value_or(-1));
        // A choice without a value leaves its key unwritten, so the page has to fall back on its
        // default.
        Load([&c](engine::Prefs& p) {
            if (c.music) p.SetInt(PrefKeys::Music, *c.music);
            if (c.effects) p.SetInt(PrefKeys::AudioEffects, *c.effects);
        });
        // The switches act in different ways: with music off the player is not playing, while with
        // effects off the player is muted. The picture and the state field must agree with that in
        // each case.
        EXPECT_EQ(settings().MusicState, c.musicOn);
        EXPECT_EQ(Player("Music").isPlaying(), c.musicOn);
        EXPECT_EQ(Sprite("Canvas/MusicImage"), c.musicOn ? "music_on" : "music_off");
        EXPECT_EQ(settings().AudioEffectsState, c.effectsOn);
        EXPECT_EQ(Player("SFX").mute, !c.effectsOn);
        EXPECT_EQ(Sprite("Canvas/EffectsImage"), c.effectsOn ? "sound_on" : "sound_off");
    }
}

TEST_F(MainPageSettingsTest, TheMusicSwitchStartsSilentWhenStoredOffAndEachPressPlaysOrPausesAndStores) {
    Load([](engine::Prefs& p) { p.SetInt(PrefKeys::Music, 0); });
    ASSERT_FALSE(Player("Music").isPlaying());
    // The music has never played on this page, so this press has to start it, not just resume it.
    Click("MusicButton");
    EXPECT_TRUE(Player("Music").isPlaying());
    // The default passed here is the opposite of the expected value, so a key that was never
    // written fails the check as well. The other reads after a press do the same.
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::Music, 0), 1);
    EXPECT_EQ(Sprite("Canvas/MusicImage"), "music_on");
    EXPECT_TRUE(settings().MusicState);
    Click("MusicButton");
    // Asks for paused and not merely silent: the player keeps its place in the clip for the next
    // press.
    EXPECT_TRUE(Player("Music").isPaused());
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::Music, 1), 0);
    EXPECT_EQ(Sprite("Canvas/MusicImage"), "music_off");
    EXPECT_FALSE(settings().MusicState);
}

TEST_F(MainPageSettingsTest, TheEffectsSwitchMutesAndUnmutesAndStores) {
    // Nothing is stored, so the effects begin switched on and the first press must mute them.
    Load();
    Click("EffectsButton");
    EXPECT_TRUE(Player("SFX").mute);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::AudioEffects, 1), 0);
    EXPECT_EQ(Sprite("Canvas/EffectsImage"), "sound_off");
    Click("EffectsButton");
    EXPECT_FALSE(Player("SFX").mute);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::AudioEffects, 0), 1);
    EXPECT_EQ(Sprite("Canvas/EffectsImage"), "sound_on");
}

// --- The back key ----------------------------------------------------------------------------

TEST_F(MainPageSettingsTest, TheBackKeyOpensTheExitWindowAndASecondPressClosesIt) {
    Load();
    ASSERT_FALSE(ExitWindow().activeSelf());
    // Held for several frames, the key is still one press.
    e->input.PressKey(engine::KeyCode::Escape);
    // If each frame with the key down counted as a press, the second would already start closing
    // the window; the check for "CloseWindow" below would catch that.
    e->RunFrames(5, 1.0 / 60);
    e->input.ReleaseKey(engine::KeyCode::Escape);
    e->Frame(1.0 / 60);
    EXPECT_TRUE(ExitWindow().activeSelf());
    EXPECT_FALSE(ExitWindow().GetComponent<engine::Animator>()->IsInState("CloseWindow"));

    PressBack();
    // Only the two frames of the press have passed, far less than the closing animation's length,
    // so the window is still on its way out.
    EXPECT_TRUE(ExitWindow().GetComponent<engine::Animator>()->IsInState("CloseWindow"));
    // Runs just past the animation's length of 1; the window is deactivated when the animation has
    // ended, not at the key press.
    e->RunFor(1.1, 1.0 / 60);
    EXPECT_FALSE(ExitWindow().activeSelf());

    PressBack();  // and again
    EXPECT_TRUE(ExitWindow().activeSelf());
}

TEST_F(MainPageSettingsTest, TheExitButtonQuitsAndEveryComponentHearsIt) {
    Load();
    // No frame runs between the click and the checks, so both the quit request and the notice to
    // components must happen within the click. The watcher has no link to the settings, so it can
    // hear of the quit only through the engine.
    Click("ExitButton");
    EXPECT_TRUE(e->app.quitRequested);
    EXPECT_TRUE(e->Find("QuitWatch")->GetComponent<QuitWatch>()->heard);
}

// --- Cross-promotion -------------------------------------------------------------------------

TEST_F(MainPageSettingsTest, EachGameKeyOpensItsAppPageOnTheBuildsStore) {
    struct Case {
        const char* key;
        Market market;
        const char* url;
    };
    // A key need not equal the last part of its package, as the first row shows, so the settings
    // have to look it up. The market decides the address in front of it: the same key gives a
    // different page in the fifth row.
    const Case cases[] = {
        {"StormquarryMobile", Market::CafeBazaar, "https://cafebazaar.ir/app/com.orvogames.stormquarry"},
        {"Lanternway2", Market::CafeBazaar, "https://cafebazaar.ir/app/com.orvogames.lanternway2"},
        {"Velmora", Market::CafeBazaar, "https://cafebazaar.ir/app/com.orvogames.velmora"},
        {"Hollowbeck", Market::CafeBazaar, "https://cafebazaar.ir/app/com.orvogames.hollowbeck"},
        {"StormquarryMobile", Market::Myket, "https://myket.ir/app/com.orvogames.stormquarry"},
        {"Hollowbeck", Market::Myket, "https://myket.ir/app/com.orvogames.hollowbeck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " on " << static_cast<int>(c.market));
        Load({}, c.market);
        ASSERT_TRUE(AddButton("Promo", "MainPageSettings.OpenURL", std::string(c.key)).Click());
        // Comparing whole lists also rules out a second opening. The fixture's list and the
        // engine's own record must agree.
        EXPECT_EQ(opened, std::vector<std::string>{c.url});
        EXPECT_EQ(e->app.openedUrls, std::vector<std::string>{c.url});
        // Just the fixture's list needs clearing; the engine's record starts anew with the next
        // `Load`.
        opened.clear();
    }
}

TEST_F(MainPageSettingsTest, ThePackagesAndTheStoresAddressesAreSettings) {
    Load({}, Market::Myket);
    // Replaces the whole table, so a key that the default settings know, such as the second one
    // opened below, now has no entry and opens nothing.
    settings().games = {{"Velmora", "com.example.velmora"}};
    // The package is appended to this text as it stands, so the setting has to bring its own
    // closing slash.
    settings().myketAppPage = "https://store.example/app/";
    settings().OpenURL("Velmora");
    settings().OpenURL("Hollowbeck");  // not among the settings' games
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app/com.example.velmora"});
}

TEST_F(MainPageSettingsTest, AnUnknownKeyOrMarketOpensNothingAndIsLoggedOncePerKey) {
    Load();
    // The near misses show that a key must match exactly: one differs from a real key in its
    // capital letter, another lacks the final digit.
    for (const char* key : {"", "velmora", "Lanternway", "Unknown"}) {
        SCOPED_TRACE(key);
        // The key doubles as the button's name, so each button can be found by itself; the empty
        // key needs a substitute for that.
        engine::Button& button = AddButton(key[0] ? key : "Empty", "MainPageSettings.OpenURL", std::string(key));
        ASSERT_TRUE(button.Click());
        // The second click on the same key must add no second log line, hence the count of 1
        // below.
        ASSERT_TRUE(button.Click());
        EXPECT_EQ(e->log.Count("no store page for \"" + std::string(key) + "\""), 1);
    }
    // The key used next is a known one, so it is the market value alone that keeps the page from
    // opening.
    settings().marketType = static_cast<Market>(7);
    settings().OpenURL("Velmora");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(e->app.openedUrls.empty());
}

// --- Paper money -----------------------------------------------------------------------------

TEST_F(MainPageSettingsTest, AddingFiveToTenShowsFifteenAndReportsTheMakersEventThenThePublishedOne) {
    Load([](engine::Prefs& p) { p.SetInt(PrefKeys::PaperMoney, 10); });
    auto& queue = OrvoGameAnalytics::OGA_SDK_Manager::Instance(*e)->queue;
    // Returns pointers into the live queue, which hold only while the queue is unchanged. The list
    // is therefore collected again after the click and not kept from before it.
    auto makerResources = [&queue] {
        std::vector<const OrvoGameAnalytics::OGA_EventModel*> out;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix and passes over other queued events.
        for (const auto& ev : queue)
            if (ev.event_name.rfind("resource:", 0) == 0) out.push_back(&ev);
        return out;
    };
    // When the published event is raised, the maker's is already queued.
    std::vector<std::size_t> makerBeforePublished;
    published::PublishedSink::Of(*e).forward = [&](const published::PublishedEvent&) {
        makerBeforePublished.push_back(makerResources().size());
    };

    Click("PaperMoneyButton");
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::PaperMoney), 15);
    EXPECT_EQ(Label("Canvas/PaperMoney"), "15");

    auto maker = makerResources();
    // Stops the test here if the count is wrong, since the lines below index the first element.
    ASSERT_EQ(maker.size(), 1u);
    // The event's name joins the flow, the currency and the amount added. The total is a separate
    // parameter and holds the balance after the addition: 10 + 5 = 15.
    EXPECT_EQ(maker[0]->event_name, "resource:Source:PaperMoney:5");
    EXPECT_EQ(*maker[0]->parameters.Find("totalAmount")->As<float>(), 15.0f);
    EXPECT_EQ(*maker[0]->parameters.Find("itemType")->As<std::string>(), "AddPaperMoney");
    EXPECT_EQ(*maker[0]->parameters.Find("itemId")->As<std::string>(), "Unknown");

    std::vector<published::PublishedEvent> pub;
    // Other kinds of event can be in the sink as well, so the resource events are picked out
    // before counting.
    for (const auto& ev : published::PublishedSink::Of(*e).events())
        if (ev.kind == published::PublishedEvent::Kind::Resource) pub.push_back(ev);
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub[0].flowType, published::FlowType::Source);
    EXPECT_EQ(pub[0].currency, "PaperMoney");
    EXPECT_EQ(pub[0].amount, 5.0);
    EXPECT_EQ(pub[0].itemType, "AddPaperMoney");
    EXPECT_EQ(pub[0].itemId, "Unknown");
    // A single entry of 1 means that one event was forwarded after the click and that the maker's
    // was queued by then. In the reverse order the entry would be 0.
    EXPECT_EQ(makerBeforePublished, std::vector<std::size_t>{1});
}

// --- As authored -----------------------------------------------------------------------------

TEST(MainPageSettingsContent, AScenePlacesTheSettingsWithItsFieldsAndButtonsByName) {
    app::RegisterClasses();
    engine::Engine::Settings settings = testing_support::Quiet();
    settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    engine::Engine e(settings);
    std::vector<std::string> opened;
    e.app.urlOpener = [&opened](const std::string& url) { opened.push_back(url); };
    e.prefs.SetInt(PrefKeys::PaperMoney, 2);
    engine::SceneContent& content = engine::SceneContent::Of(e);
    // Supplies the scene's text from memory under the path that belongs to the name built below.
    // Coins, stars, players and pictures are left out, so the page must also work with those
    // fields unset. `VersionCode` and `versionCode` differ only in case: the first names the
    // label, the second is the text to show.
    ASSERT_TRUE(content.SetDocument("scenes/SettingsProbe.json", R"({"objects": [
        {"name": "Level", "components": [{"type": "Text"}]},
        {"name": "Paper", "components": [{"type": "Text"}]},
        {"name": "Version", "components": [{"type": "Text"}]},
        {"name": "Exit", "active": false},
        {"name": "Settings", "components": [
            {"type": "WindowManager"},
            {"type": "MainPageSettings", "LevelNumberShower": "Level", "PaperMoney": "Paper",
             "VersionCode": "Version", "versionCode": "2.3.1", "exit": "Exit", "marketType": "Myket"}]},
        {"name": "Promo", "components": [{"type": "Button", "onClick": [
            {"target": "Settings", "method": "MainPageSettings.OpenURL", "argument": "Velmora"}]}]},
        {"name": "Gift", "components": [{"type": "Button", "onClick": [
            {"target": "Settings", "method": "MainPageSettings.AddPaperMoney", "argument": 3}]}]}]})"));
    e.RegisterScene("SettingsProbe", [](engine::Scene& s) {
        engine::SceneContent::Of(s.engine()).BuildScene(s, "SettingsProbe");
    });
    e.LoadSceneNow("SettingsProbe");
    e.Frame(1.0 / 60);
    // Checked before the fields, so a reference or type that did not resolve is reported by its
    // own message ahead of the failures it causes.
    for (const auto& error : content.errors()) ADD_FAILURE() << error.Text();

    EXPECT_EQ(e.Find("Level")->GetComponent<engine::Text>()->text, "1");
    // An authored version text takes precedence over the build's own version, which the fixture's
    // page shows.
    EXPECT_EQ(e.Find("Version")->GetComponent<engine::Text>()->text, "2.3.1");
    ASSERT_TRUE(e.Find("Promo")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(opened, std::vector<std::string>{"https://myket.ir/app/com.orvogames.velmora"});
    ASSERT_TRUE(e.Find("Gift")->GetComponent<engine::Button>()->Click());
    // The store began with 2 and the authored argument is 3. No frame runs after the click, so the
    // call itself must refresh the label.
    EXPECT_EQ(e.Find("Paper")->GetComponent<engine::Text>()->text, "5");

    e.input.PressKey(engine::KeyCode::Escape);
    e.Frame(1.0 / 60);
    // This exit window has no animator, so opening it must not depend on one.
    EXPECT_TRUE(e.activeScene()->Find("Exit", true)->activeSelf());
}

}  // namespace
