/*
 * Runs the settings panel in a small hand-built level and checks its music and effects switches,
 * the ways of leaving a level, and the booster overlay. Load builds a new engine, fills the stored
 * preferences, loads the scene and runs one frame, so it has to come before any lookup. A test
 * then writes the board's and level's fields as play would, calls the panel directly and steps
 * frames of 1/60 s. Results are read back from the preferences, sprites, animator states and
 * active scene, and from two separate records of resource events, which have to agree on lives
 * lost.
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
#include "app/MainPageScene.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/SceneFile.h"
#include "shell/PrefKeys.h"
#include "shell/Settings.h"
#include "tests/support/TestEngine.h"

using game::PrefKeys;
using game::Settings;

namespace {

// Builds an idle loop plus one half-second, non-looping state for each given name. No transitions
// are added, so one of the named states is entered only when code plays it by name; that is what
// lets IsInState prove the panel's call.
std::shared_ptr<const engine::AnimatorController> Controller(std::vector<std::string> states) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->defaultState = "Idle";
    auto state = [](std::string name, float length, bool loop) {
        engine::AnimationState st;
        st.name = std::move(name);
        st.length = length;
        st.loop = loop;
        return st;
    };
    c->states.push_back(state("Idle", 1, true));
    for (auto& s : states) c->states.push_back(state(s, 0.5f, false));
    return c;
}

// A level scene with what the panel works with: a board that is never built (its fields are
// set by the tests as play would set them), the level controller's goals, the canvas with
// the exit window, the curtain, the quick buttons, two effect players and the booster
// overlay. "MainPage" is an empty scene unless the real stand-in is asked for.
struct Goals {
    // Copied to TwoGoals. Since it defaults to true, a test that wants the level finished has to
    // complete both goals.
    bool two = true;
    // Indexes into GoalsTypes, which Build fills for 0 to 20; keep new values in that range. Type
    // 3, for example, gives the picture "goal_3".
    int type1 = 1, type2 = 9;
};

// Each Load replaces the engine, and the scene goes with it. References taken from panel(), grid()
// or the other accessors must therefore not be kept across a second Load, as in the tests that
// loop over cases.
class SettingsTest : public ::testing::Test {
  protected:

    // An empty prefs callback leaves the store as the new engine has it, which the tests use as a
    // first launch.
    void Load(std::function<void(engine::Prefs&)> prefs = {}, Goals goals = {}, bool realMainPage = false) {
        app::RegisterClasses();
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;  // the analytics manager's template
        e = std::make_unique<engine::Engine>(settings);
        // The store has to be filled before the scene loads, because the panel reads its switches
        // on the first frame.
        if (prefs) prefs(e->prefs);
        // goals is captured by value because the builder runs again whenever a test loads "Match3"
        // a second time, long after Load has returned.
        e->RegisterScene("Match3", [goals](engine::Scene& s) { Build(s, goals); });
        if (realMainPage)
            app::MainPageScene::Register(*e);
        else
            e->RegisterScene("MainPage", [](engine::Scene& s) { s.Create("House"); });
        e->LoadSceneNow("Match3");
        e->Frame(1.0 / 60);  // first frame: the panel follows the stored switches
    }

    // Creates the parts first and the panel last, since the panel's fields are pointers to those
    // parts. The names given here are the ones the accessors and tests search for, so renaming an
    // object breaks the lookups.
    static void Build(engine::Scene& s, Goals goals) {
        engine::Engine& en = s.engine();
        // The game's analytics manager, which keeps itself across scene loads.
        if (!OrvoGameAnalytics::OGA_SDK_Manager::Instance(en)) {
            // Problems with the template are reported with ADD_FAILURE, which marks the test
            // failed but lets the rest of the scene be built, so the accessors still find their
            // objects.
            engine::SceneContent& content = engine::SceneContent::Of(en);
            if (!content.Place(s, "OGA_SDK_Manager")) ADD_FAILURE() << "no template OGA_SDK_Manager";
            for (const auto& error : content.errors()) ADD_FAILURE() << error.Text();
        }
        engine::GameObject& board = s.Create("Board");
        // Disabled in the setup callback so that the grid's own updates do not disturb fields such
        // as GamePlayEnable and PlayerPlayed that the tests write.
        auto& grid = board.AddComponentWith<game::MyGrid>([](game::MyGrid& g) { g.SetEnabled(false); });
        auto& boardAudio = board.AddComponent<engine::AudioSource>();
        boardAudio.playOnAwake = false;
        board.AddComponentWith<game::LevelManager>([goals](game::LevelManager& l) {
            l.SetEnabled(false);
            // Names each entry after its own index, so a sprite check shows directly which type
            // was looked up.
            for (int t = 0; t <= 20; ++t) l.GoalsTypes.push_back("goal_" + std::to_string(t));
            l.TwoGoals = goals.two;
            l.Goal1Type = goals.type1;
            l.Goal2Type = goals.type2;
        });
        auto& match = s.Create("Match Audio").AddComponent<engine::AudioSource>();
        match.playOnAwake = false;

        engine::GameObject& canvas = s.Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::Animator>(Controller({Settings::kExitIn, Settings::kExitOut}));
        engine::GameObject& window = s.Create("ExitWindow", &canvas);
        auto& goal1 = s.Create("Goal1", &window).AddComponent<engine::Image>();
        auto& goal2 = s.Create("Goal2", &window).AddComponent<engine::Image>();
        auto& music = s.Create("Music", &canvas).AddComponent<engine::Image>();
        auto& effects = s.Create("Effects", &canvas).AddComponent<engine::Image>();
        engine::GameObject& blackPage = s.Create("BlackPageForBoosters", &canvas);

        engine::GameObject& curtain = s.Create("Curtain", &canvas);
        auto& curtainAnimator = curtain.AddComponent<engine::Animator>(Controller({Settings::kCloseCurtain}));
        auto& curtainAudio = curtain.AddComponent<engine::AudioSource>();
        curtainAudio.clip = engine::AudioClip::Make("curtain", 1.0f);
        curtainAudio.playOnAwake = false;
        // Both the player and its object start switched off. The exit test expects this sound to
        // be playing, so the panel has to turn on both.
        curtainAudio.SetEnabled(false);
        curtain.SetActive(false);

        engine::GameObject& panel = s.Create("Settings", &canvas);
        auto& musicPlayer = panel.AddComponent<engine::AudioSource>();
        musicPlayer.clip = engine::AudioClip::Make("music", 60.0f);
        musicPlayer.loop = true;
        // The callback captures locals by reference, so it relies on being run inside this call,
        // before Build returns.
        panel.AddComponentWith<Settings>([&](Settings& p) {
            p.MusicInQuickButtons = &music;
            p.MusicOn = "ui_music_on";
            p.MusicOff = "ui_music_off";
            p.AudioEffectsInQuickButtons = &effects;
            p.AudioEffectsOn = "ui_sound_on";
            p.AudioEffectsOff = "ui_sound_off";
            // The players the effects switch acts on. The music player is left out; it sits on the
            // panel's own object and has its own switch.
            p.EffectPlayers = {&boardAudio, &match};
            p.Grid = &grid;
            // The field named Canvas takes the animator that holds the exit window's two states,
            // not the engine::Canvas component on the same object.
            p.Canvas = canvas.GetComponent<engine::Animator>();
            p.Goal1InExitWindow = &goal1;
            p.Goal2InExitWindow = &goal2;
            p.Curtain = &curtainAnimator;
            p.blackPageForBoosters = &blackPage;
        });
        // Both buttons start with the "on" picture, so a stored 0 is seen only if the panel really
        // changes the sprite.
        music.sprite = "ui_music_on";
        effects.sprite = "ui_sound_on";
    }

    // This accessor and the next three dereference the lookup unchecked, so they need the level
    // scene to be active.
    Settings& panel() { return *e->Find("Settings")->GetComponent<Settings>(); }
    game::MyGrid& grid() { return *e->Find("Board")->GetComponent<game::MyGrid>(); }
    game::LevelManager& level() { return *e->Find("Board")->GetComponent<game::LevelManager>(); }
    engine::Animator& canvas() { return *e->Find("Canvas")->GetComponent<engine::Animator>(); }
    // Passing true also finds inactive objects. The goal pictures need that, as the panel may have
    // hidden the one being checked.
    engine::Image& image(const char* path) { return *e->activeScene()->Find(path, true)->GetComponent<engine::Image>(); }
    std::string scene() { return e->activeScene()->name(); }

    void Run(double seconds) {
        // The small slack absorbs rounding in the summed frame times. Run(0.5) should take 30
        // frames; without it a sum just under 0.5 would add a 31st.
        const double until = e->time.time + seconds - 1e-9;
        while (e->time.time < until) e->Frame(1.0 / 60);
    }
    // Game time from now until the active scene is `name`; nullopt if not within `limit`.
    std::optional<double> TimeUntilScene(const std::string& name, double limit = 10) {
        const double from = e->time.time;
        // A frame runs before each check, so the result is at least one frame even if the scene is
        // already active, and it is exact only to about 1/60 s.
        while (e->time.time - from < limit) {
            e->Frame(1.0 / 60);
            if (scene() == name) return e->time.time - from;
        }
        return std::nullopt;
    }

    // Returns pointers into the manager's own queue, so read them before more frames run or
    // another Load replaces the engine. The manager outlives a scene change, which is why this
    // still works on the main page.
    std::vector<const OrvoGameAnalytics::OGA_EventModel*> MakerResources() {
        std::vector<const OrvoGameAnalytics::OGA_EventModel*> out;
        // rfind with start position 0 can match only at the beginning, making it a prefix test.
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(*e)->queue)
            if (ev.event_name.rfind("resource:", 0) == 0) out.push_back(&ev);
        return out;
    }
    // Copies the events, so unlike the pointers above the result does not depend on the sink
    // staying unchanged.
    std::vector<published::PublishedEvent> PublishedResources() {
        std::vector<published::PublishedEvent> out;
        for (const auto& ev : published::PublishedSink::Of(*e).events())
            if (ev.kind == published::PublishedEvent::Kind::Resource) out.push_back(ev);
        return out;
    }

    std::unique_ptr<engine::Engine> e;
};

bool Enabled(engine::Engine& e, const char* name) {
    return e.Find(name)->GetComponent<engine::AudioSource>()->enabled();
}

// --- Quick buttons -------------------------------------------------------------------------

TEST_F(SettingsTest, TheSwitchesFollowTheStoreOnTheFirstFrame) {
    struct Case {
        // nullopt means the key is never written, which is different from a stored 0. The trace
        // message prints it as -1.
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
        Load([&c](engine::Prefs& p) {
            if (c.music) p.SetInt(PrefKeys::Music, *c.music);
            if (c.effects) p.SetInt(PrefKeys::AudioEffects, *c.effects);
        });
        EXPECT_EQ(panel().MusicState, c.musicOn);
        EXPECT_EQ(panel().musicPlayer()->isPlaying(), c.musicOn);
        EXPECT_EQ(image("Canvas/Music").sprite, c.musicOn ? "ui_music_on" : "ui_music_off");
        EXPECT_EQ(panel().AudioEffectsState, c.effectsOn);
        EXPECT_EQ(Enabled(*e, "Board"), c.effectsOn);
        EXPECT_EQ(Enabled(*e, "Match Audio"), c.effectsOn);
        EXPECT_EQ(image("Canvas/Effects").sprite, c.effectsOn ? "ui_sound_on" : "ui_sound_off");
    }
}

TEST_F(SettingsTest, EffectsSwitchedOffStayOffOnTheNextLevelAndComeBackWhenSwitchedOn) {
    Load();
    panel().SwitchAudioEffects();
    EXPECT_FALSE(Enabled(*e, "Board"));
    EXPECT_FALSE(Enabled(*e, "Match Audio"));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check. The other preference checks choose their fallbacks in the same way.
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::AudioEffects, 1), 0);
    EXPECT_EQ(image("Canvas/Effects").sprite, "ui_sound_off");

    // LoadScene only requests the change, so frames are run for the new level to come up and its
    // panel to read the store. panel() is then looked up afresh, since the old one is gone with
    // its scene.
    e->LoadScene("Match3");  // the next level
    e->Frame(1.0 / 60);
    e->Frame(1.0 / 60);
    EXPECT_FALSE(panel().AudioEffectsState);
    EXPECT_FALSE(Enabled(*e, "Board"));
    EXPECT_FALSE(Enabled(*e, "Match Audio"));

    panel().SwitchAudioEffects();
    EXPECT_TRUE(Enabled(*e, "Board"));
    EXPECT_TRUE(Enabled(*e, "Match Audio"));
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::AudioEffects, 0), 1);
    EXPECT_EQ(image("Canvas/Effects").sprite, "ui_sound_on");
}

TEST_F(SettingsTest, MusicSwitchPausesAndPlaysAndIsStored) {
    Load();
    engine::AudioSource& music = *panel().musicPlayer();
    ASSERT_TRUE(music.isPlaying());
    panel().SwitchMusic();
    EXPECT_TRUE(music.isPaused());
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::Music, 1), 0);
    EXPECT_EQ(image("Canvas/Music").sprite, "ui_music_off");
    panel().SwitchMusic();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::Music, 0), 1);
    EXPECT_EQ(image("Canvas/Music").sprite, "ui_music_on");
}

// --- Leaving -------------------------------------------------------------------------------

TEST_F(SettingsTest, ExitBeforeTheFirstMoveLeavesAfterTheCurtainWithoutTakingALife) {
    Load();
    // PlayerPlayed is left untouched here: no move has been made, and that is what sends Exit
    // straight to the curtain instead of the window.
    grid().GamePlayEnable = true;
    panel().Exit();
    EXPECT_TRUE(grid().GamePlayEnable);  // no exit window
    EXPECT_FALSE(canvas().IsInState(Settings::kExitIn));
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::ShowFullCurtain, 0), 1);
    engine::GameObject* curtain = e->Find("Curtain");
    ASSERT_NE(curtain, nullptr);
    EXPECT_TRUE(curtain->GetComponent<engine::Animator>()->IsInState(Settings::kCloseCurtain));
    EXPECT_TRUE(curtain->GetComponent<engine::AudioSource>()->isPlaying());

    auto after = TimeUntilScene("MainPage");
    ASSERT_TRUE(after.has_value());
    // The tolerance of 0.05 is three frames of 1/60 s, enough for the frame on which a wait ends
    // and the one on which the scene changes.
    EXPECT_NEAR(*after, 2.0, 0.05);
    // Checks for the key itself, so even writing back an unchanged count would fail.
    EXPECT_FALSE(e->prefs.HasKey(PrefKeys::currentLives));
    EXPECT_TRUE(MakerResources().empty());
    EXPECT_TRUE(PublishedResources().empty());
}

TEST_F(SettingsTest, TheExitWindowShowsOnlyTheOpenGoals) {
    struct Case {
        bool two, complete1, complete2;
        bool show1, show2;
    };
    const Case cases[] = {
        {true, false, false, true, true},
        {true, true, false, false, true},
        {true, false, true, true, false},
        {false, false, false, true, false},  // one goal: never the second picture
        {false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "two " << c.two << " complete " << c.complete1 << c.complete2);
        Load({}, {.two = c.two, .type1 = 3, .type2 = 12});
        // A move has been made, so Exit opens the window rather than leaving.
        grid().PlayerPlayed = true;
        grid().GamePlayEnable = true;
        level().IsGoal1Complete = c.complete1;
        level().IsGoal2Complete = c.complete2;
        panel().Exit();
        EXPECT_FALSE(grid().GamePlayEnable);
        EXPECT_TRUE(canvas().IsInState(Settings::kExitIn));
        // The first picture gets its sprite even in the case where it is hidden, so this holds for
        // every row.
        EXPECT_EQ(image("ExitWindow/Goal1").sprite, "goal_3");
        EXPECT_EQ(image("ExitWindow/Goal1").gameObject().activeSelf(), c.show1);
        EXPECT_EQ(image("ExitWindow/Goal2").gameObject().activeSelf(), c.show2);
        // Opening the window is not yet a request to leave; the flag must stay clear or the
        // confirm button would be ignored.
        EXPECT_FALSE(panel().loadingMainPage);
    }
}

TEST_F(SettingsTest, ContinueClosesTheWindowAndReopensInputOnlyWhereTheBoardWouldHaveIt) {
    struct Case {
        const char* what;
        // Applied between Exit and Continue, standing for what the board may do while the window
        // is open. Continue has to judge the board as it is then, not restore the value input had
        // before.
        std::function<void(game::MyGrid&, game::LevelManager&)> meanwhile;
        bool open;
    };
    const Case cases[] = {
        {"nothing", [](game::MyGrid&, game::LevelManager&) {}, true},
        {"a fill still runs", [](game::MyGrid& g, game::LevelManager&) { g.isFilling = true; }, false},
        {"the level is lost", [](game::MyGrid&, game::LevelManager& l) { l.lose = true; }, false},
        {"the goal is met", [](game::MyGrid&, game::LevelManager& l) { l.IsGoal1Complete = l.IsGoal2Complete = true; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        grid().PlayerPlayed = true;
        grid().GamePlayEnable = true;
        panel().Exit();
        c.meanwhile(grid(), level());
        panel().Continue();
        EXPECT_TRUE(canvas().IsInState(Settings::kExitOut));
        EXPECT_EQ(grid().GamePlayEnable, c.open);
        // Longer than the 3.5 s the slowest leave takes, so one started by mistake would have
        // changed the scene by now.
        Run(4);
        EXPECT_EQ(scene(), "Match3");  // continuing never leaves
    }
}

TEST_F(SettingsTest, LeavingAfterAMoveWaitsTheWindowAndTheCurtainAndTakesOneLifeWithBothEvents) {
    Load([](engine::Prefs& p) { p.SetInt(PrefKeys::currentLives, 3); });
    grid().PlayerPlayed = true;
    panel().Exit();
    panel().LoadMainPage();
    // Just short of 1.5 s, the part of the 3.5 s that comes before the 2.0 s curtain. The curtain
    // object is still inactive, and the lookup below does not find inactive objects.
    Run(1.45);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::currentLives, 5), 3);  // the curtain has not closed yet
    EXPECT_FALSE(e->Find("Curtain"));
    auto after = TimeUntilScene("MainPage");
    ASSERT_TRUE(after.has_value());
    // Both parts are added because the time is counted from LoadMainPage, not from the end of Run.
    EXPECT_NEAR(1.45 + *after, 3.5, 0.05);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::currentLives, 5), 2);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::ShowFullCurtain, 0), 1);

    auto maker = MakerResources();
    ASSERT_EQ(maker.size(), 1u);
    // The name carries the amount taken, 1, while totalAmount is what remains: 3 - 1 = 2.
    EXPECT_EQ(maker[0]->event_name, "resource:Sink:Live:1");
    EXPECT_EQ(*maker[0]->parameters.Find("totalAmount")->As<float>(), 2.0f);
    EXPECT_EQ(*maker[0]->parameters.Find("itemType")->As<std::string>(), "Lose");
    EXPECT_EQ(*maker[0]->parameters.Find("itemId")->As<std::string>(), "Lose In Level");
    auto pub = PublishedResources();
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub[0].flowType, published::FlowType::Sink);
    EXPECT_EQ(pub[0].currency, "Live");
    EXPECT_EQ(pub[0].amount, 1.0);
    EXPECT_EQ(pub[0].itemType, "Lose");
    EXPECT_EQ(pub[0].itemId, "Lose In Level");
}

TEST_F(SettingsTest, AFirstLeaveOnAnEmptyStoreCountsFromFiveLives) {
    Load();
    grid().PlayerPlayed = true;
    // Called without opening the window first; the panel does not require it.
    panel().LoadMainPage();
    ASSERT_TRUE(TimeUntilScene("MainPage"));
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::currentLives, 0), 4);
    ASSERT_EQ(MakerResources().size(), 1u);
    EXPECT_EQ(*MakerResources()[0]->parameters.Find("totalAmount")->As<float>(), 4.0f);
}

TEST_F(SettingsTest, EveryLeaveRequestAfterTheFirstIsIgnored) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> first;
        // Seconds from the first request, not from the repeated ones.
        double leavesAfter;
        int livesAfter;
    };
    // Starting from 5 lives, only the confirm row takes one; the other two pass false and keep all
    // 5.
    const Case cases[] = {
        {"confirm", [](Settings& s) { s.LoadMainPage(); }, 3.5, 4},
        {"win", [](Settings& s) { s.LoadMainPageWithDelay(false); }, 3.5, 5},
        {"exit before a move", [](Settings& s) { s.LoadMainPageWithoutDelay(false); }, 2.0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load([](engine::Prefs& p) { p.SetInt(PrefKeys::currentLives, 5); });
        grid().PlayerPlayed = true;
        c.first(panel());
        Run(0.5);
        // Repeats come 0.5 s into the leave. Had this one restarted the wait, the confirm row
        // would end at 4.0 s instead of 3.5, and a second life would be gone.
        panel().LoadMainPage();  // the confirm button tapped again
        panel().LoadMainPageWithoutDelay(true);
        panel().Exit();
        // PlayerPlayed is true, so Exit would open the window here if no leave were under way.
        EXPECT_FALSE(canvas().IsInState(Settings::kExitIn));
        auto after = TimeUntilScene("MainPage");
        ASSERT_TRUE(after.has_value());
        EXPECT_NEAR(0.5 + *after, c.leavesAfter, 0.05);
        EXPECT_EQ(e->prefs.GetInt(PrefKeys::currentLives, 0), c.livesAfter);
        // One event per life taken: 5 - 4 = 1 for confirm, 5 - 5 = 0 for the others.
        EXPECT_EQ(MakerResources().size(), static_cast<std::size_t>(5 - c.livesAfter));
        EXPECT_EQ(PublishedResources().size(), static_cast<std::size_t>(5 - c.livesAfter));
    }
}

// The count must stop at 0 rather than become -1, yet the player still gets to the main page.
TEST_F(SettingsTest, LeavingWithNoLifeLeftTakesNoneAndReportsNothing) {
    Load([](engine::Prefs& p) { p.SetInt(PrefKeys::currentLives, 0); });
    grid().PlayerPlayed = true;
    panel().LoadMainPage();
    ASSERT_TRUE(TimeUntilScene("MainPage"));
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::currentLives, 5), 0);
    EXPECT_TRUE(MakerResources().empty());
    EXPECT_TRUE(PublishedResources().empty());
}

TEST_F(SettingsTest, LeavingShowsTheRealMainPageAndTheNextLevelHasAFreshPanel) {
    Load({}, {}, /*realMainPage=*/true);
    grid().PlayerPlayed = true;
    panel().LoadMainPage();
    ASSERT_TRUE(TimeUntilScene("MainPage"));
    e->Frame(1.0 / 60);
    EXPECT_NE(e->activeScene()->Find("Canvas/General/LevelButton", true), nullptr);
    e->LoadScene("Match3");
    // The limit of 0.1 s is about six frames: a plain load has no curtain to wait for.
    ASSERT_TRUE(TimeUntilScene("Match3", 0.1));
    e->Frame(1.0 / 60);
    // A flag carried over from the old panel would make the new one ignore every request to leave.
    EXPECT_FALSE(panel().loadingMainPage);
    EXPECT_FALSE(grid().PlayerPlayed);
}

// --- Booster overlay -------------------------------------------------------------------------

TEST_F(SettingsTest, TheBoosterOverlayStaysUpOnlyWhileTheGloveIsArmed) {
    Load();
    // The pointer is kept because the lookup would no longer find the page once it is hidden.
    engine::GameObject* page = e->Find("BlackPageForBoosters");
    ASSERT_NE(page, nullptr);
    grid().glove = true;
    // Despite the name, this call leaves the page up while glove is set.
    panel().DeactiveBlackPageForInGameBoosters();
    EXPECT_TRUE(page->activeSelf());
    grid().glove = false;
    panel().DeactiveBlackPageForInGameBoosters();
    EXPECT_FALSE(page->activeSelf());
}

}  // namespace
