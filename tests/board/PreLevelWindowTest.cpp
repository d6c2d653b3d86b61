/*
 * Drives the pre-level window through opening, choosing boosters, playing and closing, and checks
 * the page around it, the stored preferences, the sounds and the analytics. The fixture's SetUp
 * makes an engine and its Build assembles a main page by hand, keeping Refs to the parts; tests
 * then write preferences, tap buttons by scene path and run frames of 1/60 s. Preferences that
 * opening reads must be written before Open. Tests with several cases call SetUp again so that
 * each case begins with a new engine. The last test does without the fixture and builds the window
 * from a JSON scene.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/AppClasses.h"
#include "board/IntroToMatch3Window.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/SceneFile.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "story/PanZoom.h"
#include "story/SFXManager.h"
#include "story/WindowManager.h"
#include "tests/support/TestEngine.h"

namespace {

using game::IntroToMatch3Window;
using game::PrefKeys;
using Ref = engine::Ref<engine::GameObject>;

// Level 3: one goal, hard. Level 4: two goals, very hard, a count written with a leading zero.
// Level 5: no difficulty field, so the first look. Level 6: a goal kind with no picture and a
// difficulty with no look.
constexpr const char* kLevels =
    "3,20,False,2,15,0,0,5,5,0,0,0,1\n"
    "4,25,True,1,010,9,4,5,5,0,0,0,2\r\n"
    "5,30,True,0,7,3,8,5,5,0,0\n"
    "6,30,False,99,5,0,0,5,5,0,0,0,7\n";
// One less than the highest level in kLevels, so level 6 has a line but counts as past the end
// until a test raises lastLevelNumber.
constexpr int kLastLevel = 5;
// Closing is timed by this length: the main page returns about half of it, 0.5 s, after the
// closing sound starts.
constexpr float kCurtainSoundLength = 1.0f;

// Builds a controller with a looping Idle as its default and one 0.5 s state per given name,
// enough for the window to play a state by name and for a test to ask whether it is current. The
// list is taken by value because the names are moved out of it.
std::shared_ptr<const engine::AnimatorController> Controller(std::vector<std::string> states) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->defaultState = "Idle";
    engine::AnimationState idle;
    idle.name = "Idle";
    idle.length = 1;
    idle.loop = true;
    c->states.push_back(idle);
    for (auto& name : states) {
        engine::AnimationState st;
        st.name = std::move(name);
        st.length = 0.5f;
        c->states.push_back(st);
    }
    return c;
}

// Makes a button call that is already resolved, looking the method up by its registered name. The
// classes must be registered before this runs, which SetUp sees to. An unknown name fails the test
// with that name but does not stop it, so the call is still returned, with a null method.
engine::PersistentCall Call(engine::Object& target, const char* method, engine::CallArgument argument = {}) {
    engine::PersistentCall call;
    call.target = engine::Ref<engine::Object>(&target);
    call.method = method;
    call.argument = std::move(argument);
    call.resolved = engine::ComponentRegistry::Global().FindMethod(method);
    EXPECT_NE(call.resolved, nullptr) << method;
    return call;
}

// Names of the queued resource and progression events, in queue order; rfind with position 0
// matches at the start of the name and nowhere else. The manager is used without a null check, so
// it must already be in the scene, where Build puts it.
std::vector<std::string> MakerResources(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(e)->queue)
        if (ev.event_name.rfind("resource:", 0) == 0 || ev.event_name.rfind("progression:", 0) == 0)
            out.push_back(ev.event_name);
    return out;
}

// The same two kinds of event on the published side, each written as kind:currency:itemType so
// that a failed comparison shows what was sent.
std::vector<std::string> PublishedEconomy(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& ev : published::PublishedSink::Of(e).events())
        if (ev.kind == published::PublishedEvent::Kind::Resource ||
            ev.kind == published::PublishedEvent::Kind::Progression)
            out.push_back(std::string(published::ToString(ev.kind)) + ":" + ev.currency + ":" + ev.itemType);
    return out;
}

// The main page as the window sees it: the general UI with its play button, the camera, the
// curtains, the windows it hides or opens, a tutorial for level 4, and the window itself (its
// buttons calling the registered operations, as content does). The window starts closed.
class PreLevelWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterClasses();
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;  // the analytics manager's template
        // A repeated SetUp constructs the new engine before the old one is released by this
        // assignment. Raw pointers and references taken from the earlier engine are dead
        // afterwards, while the fixture's Refs are set again by Build.
        e = std::make_unique<engine::Engine>(settings);
        e->RegisterScene("MainPage", [this](engine::Scene& s) { Build(s); });
        e->RegisterScene("Match3", [](engine::Scene& s) { s.Create("Board"); });
        e->LoadSceneNow("MainPage");
        e->Frame(kDt);  // the effects player claims the shared player
        // Drops what start-up published, so a test can compare the sink with an empty list.
        published::PublishedSink::Of(*e).Clear();
    }

    // Assembles the page from the outside in: the parts the window refers to come first, then the
    // window with its fields filled, and last the button calls, which need the finished window as
    // their target.
    void Build(engine::Scene& s) {
        engine::Engine& en = s.engine();
        if (!OrvoGameAnalytics::OGA_SDK_Manager::Instance(en)) {
            engine::SceneContent& content = engine::SceneContent::Of(en);
            if (!content.Place(s, "OGA_SDK_Manager")) ADD_FAILURE() << "no template OGA_SDK_Manager";
        }
        engine::GameObject& sfx = s.Create("SFX");
        sfx.AddComponent<engine::AudioSource>().playOnAwake = false;
        sfx.AddComponent<game::SFXManager>();
        auto& camera = s.Create("Camera").AddComponent<game::PanZoom>();
        camera_ = &camera;

        generalUI = &s.Create("GeneralUI");
        auto& mainPlay = s.Create("MainPlay", generalUI.get()).AddComponent<engine::Button>();
        notEnoughStars = &s.Create("NotEnoughStars");
        taskWindow = &s.Create("TaskWindow");
        noLevel = &s.Create("NoLevel");
        noLevel->SetActive(false);
        refill = &s.Create("RefillLives");
        refill->SetActive(false);
        auto& windows = s.Create("Windows").AddComponent<game::WindowManager>();
        windows.EnvironmentCamera = &camera;
        engine::GameObject& events = s.Create("Events");
        auto& eventManager = events.AddComponent<game::EventManager>();
        eventManager.forMainScene = true;
        // The child's name is the level number: opening level 4 is expected to switch on the
        // object called 4, so renaming it breaks the tutorial check.
        tutorial = &s.Create("4", &events);
        tutorial->SetActive(false);

        auto& curtain = s.Create("Curtain").AddComponent<engine::Animator>(
            Controller({IntroToMatch3Window::kHalfCurtainReverse}));
        curtain_ = &curtain;
        engine::GameObject& full = s.Create("CurtainFull");
        auto& fullAnimator = full.AddComponent<engine::Animator>(Controller({IntroToMatch3Window::kCloseCurtain}));
        auto& fullAudio = full.AddComponent<engine::AudioSource>();
        // The level loads about when this 2 s clip ends; the waits in the play test are worked out
        // from that length.
        fullAudio.clip = engine::AudioClip::Make("curtain_full", 2.0f);
        fullAudio.playOnAwake = false;
        full.SetActive(false);
        curtainFull = &full;

        introUI = &s.Create("IntroUI");
        // Inactive before the window is added beneath it, so the window's opening work waits until
        // a test presses the main play button.
        introUI->SetActive(false);
        engine::GameObject& root = s.Create("Window", introUI.get());
        auto& windowImage = root.AddComponent<engine::Image>();
        // The authored names here and below are markers: finding one later proves that the window
        // left that picture or text alone.
        windowImage.sprite = "window_authored";
        root.AddComponent<engine::Animator>(Controller({IntroToMatch3Window::kCloseWindow}));
        // Adds a text object under the window's root unless another parent is given, as the
        // booster counts do with their badge.
        auto text = [&s, &root](const char* name, engine::GameObject* parent = nullptr) -> engine::Text& {
            return s.Create(name, parent ? parent : &root).AddComponent<engine::Text>();
        };
        auto image = [&s, &root](const char* name) -> engine::Image& {
            auto& i = s.Create(name, &root).AddComponent<engine::Image>();
            i.sprite = "authored";
            return i;
        };
        // Two labels whose names differ by case alone: LevelNumber receives the number as text and
        // levelNumber takes the colour of the difficulty. Swapping them breaks both checks.
        engine::Text& shownLevel = text("LevelNumber");
        engine::Text& colouredLevel = text("levelNumber");
        engine::Image& goal1 = image("Goal1");
        engine::Image& goal2 = image("Goal2");
        engine::Text& goal1Count = text("Goal1Counter");
        engine::Text& goal2Count = text("Goal2Counter");
        goal1Count.text = goal2Count.text = "authored";
        engine::Image& close = image("Close");
        auto& closeButton = close.gameObject().AddComponent<engine::Button>();
        auto& play = s.Create("Play", &root).AddComponent<engine::Button>();
        std::array<engine::Text*, 3> counts{};
        std::array<engine::Button*, 3> boosterButtons{};
        for (int k = 1; k <= 3; ++k) {
            engine::GameObject& b = s.Create("Booster" + std::to_string(k), &root);
            boosterButtons[k - 1] = &b.AddComponent<engine::Button>();
            // The window is handed the booster and its count below, but neither the badge nor the
            // chosen mark directly, so showing one in place of the other relies on this child
            // layout.
            engine::GameObject& badge = s.Create("Badge", &b);
            counts[k - 1] = &text("Count", &badge);
            s.Create("Chosen", &b).SetActive(false);
            boosters[k - 1] = &b;
        }

        auto& w = root.AddComponentWith<IntroToMatch3Window>([&](IntroToMatch3Window& c) {
            c.lastLevelNumber = kLastLevel;
            c.curtain = &curtain;
            c.CurtainSound = engine::AudioClip::Make("curtain", kCurtainSoundLength);
            c.generalUI = generalUI;
            c.introUI = introUI;
            c.mainCamera = &camera;
            c.LevelNumber = &shownLevel;
            c.levelNumber = &colouredLevel;
            c.Goal1Sprite = &goal1;
            c.Goal2Sprite = &goal2;
            c.Goal1Counter = &goal1Count;
            c.Goal2Counter = &goal2Count;
            // Pictures for goal kinds 0 to 20, indexed by kind, so kind 2 shows goal_2 and the
            // kind 99 on level 6 has no entry.
            for (int t = 0; t <= 20; ++t) c.GoalsTypes.push_back("goal_" + std::to_string(t));
            auto levels = std::make_shared<engine::TextAsset>();
            levels->name = "fixture";
            levels->text = kLevels;
            c.textFile = levels;
            c.curtainFull = &fullAnimator;
            c.windowManager = &windows;
            c.refillLives = refill;
            c.eventManager = &eventManager;
            c.window = &windowImage;
            c.closeButton = &close;
            // The last field of a level line selects an entry by index: 1 on level 3 gives the
            // hard look, 2 on level 4 the very hard one, and 7 on level 6 lies past the three
            // entries.
            c.difficultyLevels = {
                {"normal", 10, 1, "window_normal", "close_normal", 255, 255, 255},
                {"hard", 20, 1, "window_hard", "close_hard", 255, 128, 0},
                {"very hard", 30, 2, "window_very_hard", "close_very_hard", 204, 0, 51},
            };
            c.enableBoosters = true;
            c.booster1 = boosters[0];
            c.booster2 = boosters[1];
            c.booster3 = boosters[2];
            c.booster1Count = counts[0];
            c.booster2Count = counts[1];
            c.booster3Count = counts[2];
            c.noLevel = noLevel;
            c.notEnoughStars = notEnoughStars;
            c.taskWindow = taskWindow;
        });
        window_ = &w;
        mainPlay.onClick.calls.push_back(Call(w, "IntroToMatch3Window.CheckLevelNumberAndShowIntroWindow"));
        play.onClick.calls.push_back(Call(w, "IntroToMatch3Window.GoMatch3"));
        closeButton.onClick.calls.push_back(Call(w, "IntroToMatch3Window.ReturnFrom"));
        // Boosters are numbered from 1 in the calls and the preference keys but from 0 in the
        // arrays, hence k as the argument and k - 1 as the index.
        for (int k = 1; k <= 3; ++k)
            boosterButtons[k - 1]->onClick.calls.push_back(Call(w, "IntroToMatch3Window.UseBooster", k));
    }

    // Taps a button by its path in the scene, as a player would; false when it cannot be tapped.
    bool Tap(const char* path) {
        // The second argument lets the search reach inactive objects, so a hidden button is found
        // and Click itself decides whether the tap counts.
        engine::GameObject* o = e->activeScene()->Find(path, true);
        engine::Button* b = o ? o->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }
    // A failed assertion returns from this helper and not from the calling test, which then
    // carries on with the window closed.
    void Open() { ASSERT_TRUE(Tap("GeneralUI/MainPlay")); }
    // Runs whole frames until the time is reached. The small allowance keeps rounding in the
    // summed frame times from adding a frame, so 0.5 s is 30 frames and not 31.
    void Run(double seconds) {
        const double until = e->time.time + seconds - 1e-9;
        while (e->time.time < until) e->Frame(kDt);
    }
    // Dereferences the result unchecked, so the path must exist. Use Find directly for a part that
    // may have been destroyed, such as the second goal picture.
    engine::GameObject& Part(const char* path) { return *e->activeScene()->Find(path, true); }
    engine::Text& Label(const char* path) { return *Part(path).GetComponent<engine::Text>(); }
    engine::Image& Picture(const char* path) { return *Part(path).GetComponent<engine::Image>(); }
    // The fallback of -9 differs from the values the tests store, so it shows that a key was never
    // written, as opposed to written as 0.
    int Pref(const std::string& key, int fallback = -9) { return e->prefs.GetInt(key, fallback); }
    // Counts one-shots of the short curtain sound; the full curtain has its own clip and is logged
    // as Play, so it does not add to this number.
    int CurtainSounds() { return e->Shared<engine::AudioLog>().Count(engine::AudioEvent::Kind::OneShot, "curtain"); }
    bool InMatch3() { return e->activeScene()->name() == "Match3"; }
    IntroToMatch3Window& window() { return *window_; }

    static constexpr double kDt = 1.0 / 60;
    std::unique_ptr<engine::Engine> e;
    // These go null when their object is destroyed, so tests can ask whether a part still exists.
    Ref generalUI, notEnoughStars, taskWindow, noLevel, refill, tutorial, curtainFull, introUI;
    std::array<Ref, 3> boosters;
    engine::Ref<game::PanZoom> camera_;
    engine::Ref<engine::Animator> curtain_;
    engine::Ref<IntroToMatch3Window> window_;
};

TEST_F(PreLevelWindowTest, OpensUpToTheLastLevelAndShowsNoLevelPastIt) {
    struct Case {
        const char* what;
        std::optional<int> finalLevel;
        bool opens;
    };
    const Case cases[] = {
        {"no progress stored: level 1", std::nullopt, true},
        {"the last level", kLastLevel, true},
        {"past the last level", kLastLevel + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.finalLevel) e->prefs.SetInt(PrefKeys::FinalLevel, *c.finalLevel);
        Open();
        e->Frame(kDt);
        EXPECT_EQ(introUI->activeInHierarchy(), c.opens);
        EXPECT_EQ(window().isActiveAndEnabled(), c.opens);
        EXPECT_EQ(noLevel->activeSelf(), !c.opens);
        EXPECT_EQ(generalUI->activeSelf(), !c.opens);
        EXPECT_EQ(notEnoughStars->activeSelf(), !c.opens);
        EXPECT_EQ(taskWindow->activeSelf(), !c.opens);
        EXPECT_EQ(camera_->enabled(), !c.opens);
        EXPECT_EQ(CurtainSounds(), c.opens ? 1 : 0);
    }
}

TEST_F(PreLevelWindowTest, OpeningShowsTheLevelClearsLastChoicesAndRunsItsTutorial) {
    e->prefs.SetInt(PrefKeys::FinalLevel, 4);
    // Choices left over from an earlier opening; they must be back to 0 as soon as the window
    // opens, with no frame in between.
    for (int k = 1; k <= 3; ++k) e->prefs.SetInt(PrefKeys::UsePreGameBooster(k), 1);
    Open();
    EXPECT_EQ(Label("IntroUI/Window/LevelNumber").text, "4");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(k)), 0) << k;
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_EQ(Pref(PrefKeys::EventForMainBasedOnLevel(4)), 1);
}

TEST_F(PreLevelWindowTest, GoalsAndLookFollowTheLevelLine) {
    struct Case {
        int level;
        bool two;
        const char *goal1, *count1, *goal2, *count2;
        int look;  // index into the fixture's looks
    };
    // Fields four to seven of a line are kind and count for the first goal, then for the second:
    // level 4 has 1,010,9,4 and so shows goal_1 with 010 and goal_9 with 4. The third field says
    // whether there are two goals.
    const Case cases[] = {
        {3, false, "goal_2", "15", "goal_0", "0", 1},
        {4, true, "goal_1", "010", "goal_9", "4", 2},  // the count as written
        {5, true, "goal_0", "7", "goal_3", "8", 0},    // no difficulty field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetUp();
        e->prefs.SetInt(PrefKeys::FinalLevel, c.level);
        // Held from before the opening, because a one-goal level destroys this picture and a later
        // search by path would have nothing to return.
        engine::Ref<engine::Image> goal2 = &Picture("IntroUI/Window/Goal2");
        Open();
        EXPECT_EQ(window().TwoGoals, c.two);
        EXPECT_EQ(Picture("IntroUI/Window/Goal1").sprite, c.goal1);
        EXPECT_EQ(Label("IntroUI/Window/Goal1Counter").text, c.count1);
        EXPECT_EQ(Label("IntroUI/Window/Goal2Counter").text, c.count2);
        if (c.two) {
            EXPECT_EQ(goal2->sprite, c.goal2);
        }
        // The picture is destroyed at the end of a frame, so its absence cannot be checked
        // straight after opening.
        e->Frame(kDt);
        EXPECT_EQ(goal2.get() != nullptr, c.two) << "a one-goal level shows one goal picture";

        const auto& look = window().difficultyLevels[static_cast<std::size_t>(c.look)];
        EXPECT_EQ(Picture("IntroUI/Window").sprite, look.IntroWindow);
        EXPECT_EQ(Picture("IntroUI/Window/Close").sprite, look.CloseButton);
        // Looks store colour channels from 0 to 255 while the label uses 0 to 1: the hard look's
        // green of 128 becomes about 0.502. Alpha is expected to be 1 whatever the look.
        const engine::Color colour = Label("IntroUI/Window/levelNumber").color;
        EXPECT_FLOAT_EQ(colour.r, static_cast<float>(look.ColorR) / 255.0f);
        EXPECT_FLOAT_EQ(colour.g, static_cast<float>(look.ColorG) / 255.0f);
        EXPECT_FLOAT_EQ(colour.b, static_cast<float>(look.ColorB) / 255.0f);
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
    }
}

// A line the window cannot show whole (no such level, a goal kind without a picture, a
// difficulty without a look) changes only what it can, and the rest of the opening still runs.
TEST_F(PreLevelWindowTest, ALevelLineItCannotShowLeavesTheRestOfTheWindowWorking) {
    struct Case {
        const char* what;
        int level;
        const char* count1;
        bool goal2Kept;
    };
    // Level 6 still writes its count of 5 and, having one goal, removes the second picture. Level
    // 2 has no line at all, so both goals stay as they were.
    const Case cases[] = {
        {"a goal kind without a picture and a difficulty without a look", 6, "5", false},
        {"a level the file does not have", 2, "authored", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Raised from 5, otherwise level 6 would bring up the no-level notice and its line would
        // not be tried.
        window().lastLevelNumber = 6;
        e->prefs.SetInt(PrefKeys::FinalLevel, c.level);
        e->prefs.SetInt(PrefKeys::PreGameBooster(1), 1);
        e->prefs.SetInt(PrefKeys::UsePreGameBooster(1), 1);
        Open();
        e->Frame(kDt);
        EXPECT_EQ(Picture("IntroUI/Window/Goal1").sprite, "authored");
        EXPECT_EQ(Label("IntroUI/Window/Goal1Counter").text, c.count1);
        EXPECT_EQ(e->activeScene()->Find("IntroUI/Window/Goal2", true) != nullptr, c.goal2Kept);
        EXPECT_EQ(Picture("IntroUI/Window").sprite, "window_authored");
        // The boosters are checked because they have to be prepared even when the goals or the
        // look could not be shown.
        EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(1)), 0);
        EXPECT_TRUE(boosters[0]->activeSelf());
    }
}

TEST_F(PreLevelWindowTest, WithoutALevelFileTheGoalsStayAsAuthored) {
    // Taken away from a window that already exists, which works because the text is read on
    // opening.
    window().textFile.reset();
    Open();
    EXPECT_EQ(Label("IntroUI/Window/Goal1Counter").text, "authored");
    EXPECT_TRUE(introUI->activeSelf());
}

TEST_F(PreLevelWindowTest, OwnedBoostersShowTheirStockAndDoubleTapUndoesTheChoice) {
    e->prefs.SetInt(PrefKeys::PreGameBooster(1), 2);
    // Booster 1 alone has stock, so the other two buttons are hidden. The choice is a separate
    // preference from the stock: tapping switches it between 0 and 1 and swaps the badge for the
    // chosen mark, while the stock stays at 2.
    Open();
    EXPECT_TRUE(boosters[0]->activeSelf());
    EXPECT_FALSE(boosters[1]->activeSelf());
    EXPECT_FALSE(boosters[2]->activeSelf());
    EXPECT_EQ(Label("IntroUI/Window/Booster1/Badge/Count").text, "2");

    engine::GameObject& badge = Part("IntroUI/Window/Booster1/Badge");
    engine::GameObject& chosen = Part("IntroUI/Window/Booster1/Chosen");
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_FALSE(chosen.activeSelf());

    ASSERT_TRUE(Tap("IntroUI/Window/Booster1"));
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(1)), 1);
    EXPECT_FALSE(badge.activeSelf());
    EXPECT_TRUE(chosen.activeSelf());

    ASSERT_TRUE(Tap("IntroUI/Window/Booster1"));
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(1)), 0);
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_FALSE(chosen.activeSelf());
    EXPECT_EQ(Pref(PrefKeys::PreGameBooster(1)), 2) << "the stock is spent at level start";

    window().UseBooster(4);  // no such button
    // Still the fallback, so the unknown number wrote no key at all.
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(4)), -9);
}

TEST_F(PreLevelWindowTest, BoostersSwitchedOffLeaveTheButtonsAsAuthored) {
    window().enableBoosters = false;
    e->prefs.SetInt(PrefKeys::PreGameBooster(2), 3);
    Open();
    // Boosters 1 and 3 have no stock and would be hidden if the feature were on; booster 2 has 3,
    // yet its count stays blank.
    for (const Ref& b : boosters) EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(Label("IntroUI/Window/Booster2/Badge/Count").text, "");
}

TEST_F(PreLevelWindowTest, PlayWithoutLivesOpensTheRefillWindowAndStaysOnTheMainPage) {
    e->prefs.SetInt(PrefKeys::currentLives, 0);
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Play"));
    EXPECT_TRUE(refill->activeSelf());
    EXPECT_FALSE(window().GoingToMatch3);
    // Longer than the 2.8 s a successful start takes, so a load begun by mistake would show up
    // here.
    Run(4);
    EXPECT_FALSE(InMatch3());
    EXPECT_FALSE(curtainFull->activeSelf());
    EXPECT_FALSE(curtain_->IsInState(IntroToMatch3Window::kHalfCurtainReverse));
    EXPECT_EQ(Pref(PrefKeys::currentLives), 0);
}

TEST_F(PreLevelWindowTest, PlayWithLivesClosesTheCurtainAndLoadsTheLevelOnce) {
    struct Case {
        const char* what;
        std::optional<int> lives;
    };
    const Case cases[] = {{"lives never stored: full", std::nullopt}, {"one life", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.lives) e->prefs.SetInt(PrefKeys::currentLives, *c.lives);
        Open();
        ASSERT_TRUE(Tap("IntroUI/Window/Play"));
        EXPECT_TRUE(curtain_->IsInState(IntroToMatch3Window::kHalfCurtainReverse));
        EXPECT_FALSE(refill->activeSelf());
        // Times add up from the first press: the full curtain is still off at 0.75 s and on by
        // 0.85 s, then its 2 s clip runs. The level is not loaded at about 2.75 s and is by 2.95
        // s. A second press that restarted the sequence at 0.5 s would miss these marks.
        Run(0.5);
        ASSERT_TRUE(Tap("IntroUI/Window/Play"));  // a second press does not start another load
        Run(0.25);
        EXPECT_FALSE(curtainFull->activeSelf());
        Run(0.1);
        ASSERT_TRUE(curtainFull->activeSelf());
        EXPECT_TRUE(curtainFull->GetComponent<engine::Animator>()->IsInState(IntroToMatch3Window::kCloseCurtain));
        EXPECT_TRUE(curtainFull->GetComponent<engine::AudioSource>()->isPlaying());
        Run(1.9);
        EXPECT_FALSE(InMatch3());
        Run(0.2);  // 2.8 s after the first press
        EXPECT_TRUE(InMatch3());
        EXPECT_EQ(e->Shared<engine::AudioLog>().Count(engine::AudioEvent::Kind::Play, "curtain_full"), 1);
        // With lives never stored the expected value is the fallback, so starting must not write a
        // default for the key either.
        EXPECT_EQ(Pref(PrefKeys::currentLives), c.lives.value_or(-9)) << "starting spends no life";
    }
}

TEST_F(PreLevelWindowTest, CloseRestoresTheMainPageAfterTheCurtain) {
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Close"));
    ASSERT_TRUE(Tap("IntroUI/Window/Close"));  // ignored while closing
    EXPECT_TRUE(window().returning);
    EXPECT_TRUE(Part("IntroUI/Window").GetComponent<engine::Animator>()->IsInState(IntroToMatch3Window::kCloseWindow));
    EXPECT_TRUE(curtain_->IsInState(IntroToMatch3Window::kHalfCurtainReverse));
    // The closing sound has played by about 0.42 s. The window is still shown some 0.45 s later
    // and gone 0.1 s after that, which brackets the half-length wait from both sides.
    Run(0.42);
    EXPECT_EQ(CurtainSounds(), 2) << "one on opening, one on closing";
    Run(kCurtainSoundLength / 2 - 0.05);
    EXPECT_TRUE(introUI->activeSelf());
    EXPECT_FALSE(generalUI->activeSelf());
    Run(0.1);
    EXPECT_FALSE(introUI->activeSelf());
    EXPECT_TRUE(generalUI->activeSelf());
    EXPECT_TRUE(camera_->enabled());
    EXPECT_FALSE(window().returning);

    // It opens again, filled again.
    e->prefs.SetInt(PrefKeys::UsePreGameBooster(2), 1);
    Open();
    EXPECT_TRUE(introUI->activeSelf());
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(2)), 0);
}

// Closing hides the window, which would end a load half-way and leave play blocked for good;
// so whichever of play and close comes first wins.
TEST_F(PreLevelWindowTest, PlayAndCloseDoNotStrandEachOther) {
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Play"));
    // The tap itself succeeds because the button still works; it is the window that ignores the
    // request once play has begun.
    ASSERT_TRUE(Tap("IntroUI/Window/Close"));
    EXPECT_FALSE(window().returning);
    Run(3);
    EXPECT_TRUE(InMatch3());

    // A new engine for the opposite order, since the first half has ended in the match scene.
    SetUp();
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Close"));
    ASSERT_TRUE(Tap("IntroUI/Window/Play"));
    EXPECT_FALSE(window().GoingToMatch3);
    Run(1);
    EXPECT_FALSE(introUI->activeSelf());
    // Opening and playing again proves that the ignored press left nothing set that would block a
    // later start.
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Play"));
    Run(3);
    EXPECT_TRUE(InMatch3());
}

// The window reports nothing: the chosen boosters and the life are the level's to spend and
// report when it starts.
TEST_F(PreLevelWindowTest, ChoosingAndPlayingRaiseNoEconomyOrLevelEvents) {
    e->prefs.SetInt(PrefKeys::PreGameBooster(1), 2);
    e->prefs.SetInt(PrefKeys::PreGameBooster(3), 1);
    // Taken as a baseline because this queue, unlike the published sink, is not emptied by SetUp
    // and may hold start-up events.
    const std::vector<std::string> makerBefore = MakerResources(*e);
    Open();
    ASSERT_TRUE(Tap("IntroUI/Window/Booster1"));
    ASSERT_TRUE(Tap("IntroUI/Window/Booster3"));
    ASSERT_TRUE(Tap("IntroUI/Window/Play"));
    Run(3);
    ASSERT_TRUE(InMatch3());
    EXPECT_EQ(MakerResources(*e), makerBefore);
    EXPECT_EQ(PublishedEconomy(*e), std::vector<std::string>{});
    // The choices must survive the scene change, with the stock still unspent, for the level to
    // act on them.
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(1)), 1);
    EXPECT_EQ(Pref(PrefKeys::UsePreGameBooster(3)), 1);
    EXPECT_EQ(Pref(PrefKeys::PreGameBooster(1)), 2);
    EXPECT_EQ(Pref(PrefKeys::PreGameBooster(3)), 1);
}

// Content places the window with its looks and its buttons' calls, by the names it registers.
TEST(PreLevelWindowContent, ASceneFileReachesTheLooksAndTheCalls) {
    app::RegisterClasses();
    engine::Engine::Settings settings = testing_support::Quiet();
    settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    engine::Engine e(settings);
    engine::SceneContent& content = engine::SceneContent::Of(e);
    // Supplies the scene as text under the path that BuildScene looks up by name. The window
    // starts inactive so that a preference can be set before it opens, and one booster is wired
    // while references such as the curtain and the goals are left unset, so opening must cope
    // without them.
    ASSERT_TRUE(content.SetDocument("scenes/PreLevelFixture.json", R"({
      "objects": [
        {"name": "Window", "active": false, "components": [
          {"type": "IntroToMatch3Window", "lastLevelNumber": 40, "enableBoosters": true,
           "booster2": "Window/Booster2", "booster2Count": "Window/Booster2/Badge",
           "difficultyLevels": [
             {"name": "normal", "IntroWindow": "booster_1", "CloseButton": "booster_2",
              "ColorR": 255, "ColorG": 255, "ColorB": 255},
             {"name": "hard", "IntroWindow": "booster_2", "CloseButton": "booster_3",
              "ColorR": 255, "ColorG": 128, "ColorB": 0}]}],
         "children": [
           {"name": "Booster2", "components": [
             {"type": "Button",
              "onClick": [{"target": "Window", "method": "IntroToMatch3Window.UseBooster", "argument": 2}]}],
            "children": [{"name": "Badge", "components": [{"type": "Text"}]}, {"name": "Chosen"}]}]}
      ]})"));
    e.RegisterScene("PreLevelFixture",
                    [&content](engine::Scene& s) { content.BuildScene(s, "PreLevelFixture"); });
    e.LoadSceneNow("PreLevelFixture");
    // Reports every content error by its text, so a misspelt field or method name is seen before
    // the checks that depend on it.
    for (const auto& error : content.errors()) ADD_FAILURE() << error.Text();

    engine::GameObject* root = e.activeScene()->Find("Window", true);
    ASSERT_NE(root, nullptr);
    auto* w = root->GetComponent<IntroToMatch3Window>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lastLevelNumber, 40);
    ASSERT_EQ(w->difficultyLevels.size(), 2u);
    EXPECT_EQ(w->difficultyLevels[1].IntroWindow, "booster_2");
    EXPECT_EQ(w->difficultyLevels[1].ColorG, 128);

    e.prefs.SetInt(PrefKeys::PreGameBooster(2), 4);
    // Activating the object is enough to run the opening work: the count is filled in without
    // going through the main play button.
    root->SetActive(true);
    EXPECT_EQ(w->booster2Count->text, "4");
    ASSERT_TRUE(e.activeScene()->Find("Window/Booster2")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(e.prefs.GetInt(PrefKeys::UsePreGameBooster(2), -9), 1);
}

}  // namespace
