#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/TimelineData.h"
#include "engine/TimelinePlayer.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneCreator.h"
#include "story/CutsceneManagerNew.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"
#include "story/TaskManager.h"
#include "tests/app/PlayStory.h"
#include "tests/support/PlayLevel.h"
#include "tests/support/StartedGame.h"
#include "tests/support/TestEngine.h"

namespace {

using game::PrefKeys;

// The game started as the command line starts it, on a store set up by `store` first.
class Game : public testing_support::StartedGame {
  public:
    explicit Game(std::vector<std::string> extra = {}, const std::function<void(engine::Prefs&)>& store = {},
                  bool fromIntro = false)
        : StartedGame(Later{}) {
        if (store) {
            engine::Engine::Settings s = testing_support::Quiet();
            s.dataDir = dataDir();
            engine::Engine before(s);
            store(before.prefs);
            before.prefs.Save();
        }
        if (!fromIntro) extra.insert(extra.begin(), {"--scene", "MainPage"});
        Start(extra);
        e().log.Subscribe([this](const engine::Log::Line& l) {
            if (l.kind != engine::Log::Kind::Log && l.kind != engine::Log::Kind::Warning) errors_.push_back(l.message);
        });
    }
    game::CutsceneManagerNew& Driver() { return *At("Story")->GetComponent<game::CutsceneManagerNew>(); }
    int Pref(const char* key, int otherwise = -1) { return e().prefs.GetInt(key, otherwise); }
    std::vector<std::string> Design(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(e())->queue)
            if (ev.event_name.rfind("design:" + prefix, 0) == 0) out.push_back(ev.event_name.substr(7));
        return out;
    }
    std::vector<std::string> PublishedDesign() {
        std::vector<std::string> out;
        for (const auto& ev : published::PublishedSink::Of(e()).events())
            if (ev.kind == published::PublishedEvent::Kind::Design) out.push_back(ev.eventId);
        return out;
    }
    const std::vector<std::string>& Errors() const { return errors_; }

    // A level played by the swaps the idle hint shows (the autoplay checker's hint player),
    // through the board's input, to its end; then back to the main page.
    bool WinLevel() {
        if (!RunUntil([&] { return Scene() == "Match3"; }, 10)) return false;
        Step();
        if (!testing_support::PlayLevelToAWin(e(), [&] { Step(); })) return false;
        if (!RunUntil([&] { return Shown("Canvas/CompleteLevel/CollectButton") && Tap("Canvas/CompleteLevel/CollectButton"); }, 15))
            return false;
        return RunUntil([&] { return Scene() == "MainPage"; }, 10) && (e().Frame(1.0 / 60), true);
    }
    bool PlayLevelFromTheMainPage() {
        if (!Tap("Canvas/General/LevelButton")) return false;
        if (!RunUntil([&] { return Shown("Canvas/IntroUI/IntroWindow"); }, 3)) return false;
        Run(1);
        return Tap("Canvas/IntroUI/IntroWindow/PlayButton") && WinLevel();
    }

  private:
    std::vector<std::string> errors_;
};

// A first launch plays the opening cutscene with the tasks off; its after-script closes the
// curtain and level 1 loads 2.1 s after the script starts.
TEST(Story, AFirstLaunchPlaysTheOpeningAndLoadsLevelOneTwoSecondsAfterItsLastScriptStarts) {
    Game g;
    g.e().Frame(1.0 / 60);
    EXPECT_FALSE(g.At("Canvas/General/TasksButton")->GetComponent<engine::Button>()->interactable);
    EXPECT_FALSE(g.Shown("Canvas/General"));
    EXPECT_TRUE(g.Driver().TimelinePlaying());
    EXPECT_EQ(g.Design("MainPage:Cutscenes"), std::vector<std::string>{"MainPage:Cutscenes:Cutscene0:Open"});
    EXPECT_EQ(g.PublishedDesign(), std::vector<std::string>{"MainPage:Cutscenes:Cutscene0:Open"});
    // The man and the woman are there, and the dialogue box opens.
    EXPECT_TRUE(g.Shown("House/Characters/Man"));
    EXPECT_TRUE(g.Shown("House/Characters/Woman"));
    ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
    // The cutscene's last call shows its after-script, which starts on the next frame.
    ASSERT_TRUE(g.Shown("Story/Cutscene 0/Script After"));
    const double scriptStart = g.e().time.time + 1.0 / 60;
    g.e().Frame(1.0 / 60);
    EXPECT_TRUE(g.Shown("Canvas/Curtain"));
    EXPECT_EQ(g.Pref(PrefKeys::NextCutsceneNumber), 1);
    EXPECT_FALSE(g.e().prefs.HasKey(PrefKeys::TaskNumber));
    EXPECT_EQ(g.Design("MainPage:Cutscenes").back(), "MainPage:Cutscenes:Cutscene0:Close");
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "Match3"; }, 3));
    EXPECT_NEAR(g.e().time.time - scriptStart, 2.1, 2.5 / 60);
    EXPECT_TRUE(g.Errors().empty()) << g.Errors().front();
}

// A development start: the task button is on, "TaskNumber" is taken from the cutscene, the
// analytics ids still use the stored story position, and the end moves nothing on.
TEST(Story, ADevelopmentStartPlaysItsCutsceneReportsTheStoredNumberAndDoesNotMoveTheStory) {
    struct Case {
        std::vector<std::string> args;
        int next;  // stored before; -1: a fresh store
        int task;  // "TaskNumber" while it plays
        int played;
    };
    for (const Case& c : {Case{{"--run-cutscene", "7"}, -1, 4, 7}, Case{{"--run-cutscene", "9"}, 5, 6, 9},
                          Case{{"--run-last-cutscene"}, 3, 1, 15}}) {
        SCOPED_TRACE(c.args.front());
        Game g(c.args, [&c](engine::Prefs& s) {
            if (c.next >= 0) s.SetInt(PrefKeys::NextCutsceneNumber, c.next);
            s.SetInt(PrefKeys::TaskNumber, 1);
            s.SetInt(PrefKeys::FinalLevel, 30);
            s.SetInt(PrefKeys::PaperMoney, 0);
        });
        g.e().Frame(1.0 / 60);
        EXPECT_TRUE(g.At("Canvas/General/TasksButton")->GetComponent<engine::Button>()->interactable);
        EXPECT_EQ(g.Pref(PrefKeys::TaskNumber), c.task);
        EXPECT_EQ(g.Driver().CS.get(), g.At("Story")->GetChild(c.played)->GetComponent<game::CutsceneCreator>());
        const std::string id = "MainPage:Cutscenes:Cutscene" + std::to_string(std::max(c.next, 0));
        EXPECT_EQ(g.Design("MainPage:Cutscenes"), std::vector<std::string>{id + ":Open"});
        ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
        EXPECT_EQ(g.Design("MainPage:Cutscenes").back(), id + ":Close");
        EXPECT_EQ(g.Pref(PrefKeys::NextCutsceneNumber), c.next);
        EXPECT_EQ(g.Pref(PrefKeys::TaskNumber), c.task);
        EXPECT_TRUE(g.Shown("Canvas/General"));
        EXPECT_TRUE(g.Errors().empty()) << g.Errors().front();
    }
}

// In a development start the arrow keys step through the cutscenes, closing what is open.
TEST(Story, InADevelopmentStartTheArrowKeysGoToTheNextAndThePreviousCutscene) {
    Game g({"--run-cutscene", "3"}, [](engine::Prefs& s) { s.SetInt(PrefKeys::FinalLevel, 30); });
    g.e().Frame(1.0 / 60);
    auto cutscene = [&](int n) { return g.At("Story")->GetChild(n)->GetComponent<game::CutsceneCreator>(); };
    ASSERT_TRUE(testing_support::PlayCutscene(g.e(), [&] { return g.Shown("Canvas/Dialogue"); }));
    auto press = [&](engine::KeyCode key) {
        g.e().input.PressKey(key);
        g.e().Frame(1.0 / 60);
        g.e().input.ReleaseKey(key);
        g.e().Frame(1.0 / 60);
    };
    press(engine::KeyCode::RightArrow);
    EXPECT_EQ(g.Driver().CS.get(), cutscene(4));
    EXPECT_FALSE(g.Shown("Canvas/Dialogue"));
    press(engine::KeyCode::LeftArrow);
    press(engine::KeyCode::LeftArrow);
    EXPECT_EQ(g.Driver().CS.get(), cutscene(2));
    ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
    EXPECT_FALSE(g.e().prefs.HasKey(PrefKeys::NextCutsceneNumber));
    EXPECT_TRUE(g.Errors().empty()) << g.Errors().front();
}

// The third cutscene (the stored number 2 before it) is the first that moves the task on.
TEST(Story, TheEndOfTheThirdCutsceneAddsOneToTheTaskNumberAndTheSecondDoesNot) {
    for (int cutscene : {1, 2}) {
        Game g({}, [cutscene](engine::Prefs& s) {
            s.SetInt(PrefKeys::NextCutsceneNumber, cutscene);
            s.SetInt(PrefKeys::FinalLevel, cutscene + 1);
            s.SetInt(PrefKeys::TaskNumber, 5);
        });
        g.e().Frame(1.0 / 60);
        if (cutscene == 2) g.Driver().StartCutscene(2);  // bought; cutscene 1 plays by itself
        ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
        EXPECT_EQ(g.Pref(PrefKeys::NextCutsceneNumber), cutscene + 1);
        EXPECT_EQ(g.Pref(PrefKeys::TaskNumber), cutscene == 2 ? 6 : 5) << cutscene;
    }
}

// What the shipped cutscenes ask of their data: a camera target, a timeline whose last call
// ends the cutscene, dialogues and places that exist for the numbers its calls give, and a
// choice point in every task's cutscene.
TEST(Story, EveryShippedCutsceneHasATargetEndsByItsTimelineAndNamesWhatExists) {
    Game g({}, [](engine::Prefs& s) {
        s.SetInt(PrefKeys::NextCutsceneNumber, 16);
        s.SetInt(PrefKeys::FinalLevel, 30);
    });
    g.e().Frame(1.0 / 60);
    engine::GameObject* story = g.At("Story");
    const int places = g.At("House/Points")->childCount();
    ASSERT_EQ(g.Driver().CutsceneCount(), 16);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const auto* cs = story->GetChild(n)->GetComponent<game::CutsceneCreator>();
        ASSERT_NE(cs, nullptr);
        ASSERT_FALSE(cs->cameraTargets.empty());
        EXPECT_TRUE(cs->cameraTargets.front());
        ASSERT_TRUE(cs->timeline);
        const auto& markers = cs->timeline->markers;
        ASSERT_FALSE(markers.empty());
        EXPECT_EQ(markers.back().method, "CutsceneManagerNew.EndCutscene");
        float last = 0;
        bool chooses = false;
        for (const auto& m : markers) {
            last = std::max(last, m.time);
            const int arg = std::holds_alternative<int>(m.argument) ? std::get<int>(m.argument) : -1;
            if (m.method == "CutsceneManagerNew.ShowDialogue") {
                ASSERT_LT(arg, static_cast<int>(cs->dialogues.size())) << m.time;
                EXPECT_TRUE(cs->dialogues[static_cast<std::size_t>(arg)]) << m.time;
            }
            if (m.method.rfind("CharacterBehaviorManager.", 0) == 0 && m.method.find("To") != std::string::npos) {
                EXPECT_LT(arg, places) << m.method << " @" << m.time;
            }
            chooses = chooses || m.method == "CutsceneManagerNew.DoObjectsManager";
        }
        EXPECT_EQ(markers.back().time, last);  // nothing after the end
        EXPECT_EQ(chooses, n >= 2);
        EXPECT_EQ(static_cast<bool>(cs->objectsManager), n >= 2);
    }
}

// A number past the last cutscene only stops the camera's animator.
TEST(Story, ACutsceneNumberWithoutACutsceneChangesNothing) {
    Game g({}, [](engine::Prefs& s) {
        s.SetInt(PrefKeys::NextCutsceneNumber, 16);
        s.SetInt(PrefKeys::FinalLevel, 30);
    });
    g.e().Frame(1.0 / 60);
    g.Driver().ActiveCameraAnimator();
    g.Driver().StartCutscene(16);
    g.e().Frame(1.0 / 60);
    EXPECT_FALSE(g.Driver().TimelinePlaying());
    EXPECT_TRUE(g.Shown("Canvas/General"));
    EXPECT_FALSE(g.e().activeScene()->FindWithTag("MainCamera")->GetComponent<engine::Animator>()->enabled());
    EXPECT_TRUE(g.Design("MainPage:Cutscenes").empty());
}

// The whole story from a fresh store, as a player plays it: the opening, level 1 won, the
// second cutscene, level 2 won, then every task bought in turn and its cutscene played with
// the chooser's first offer; the house ends renovated, the boxes gone, no task left.
TEST(Story, TheWholeStoryPlaysFromAFreshStoreToItsLastCutscene) {
    Game g({}, {}, /*fromIntro*/ true);
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "MainPage"; }, 5));
    g.e().Frame(1.0 / 60);
    ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
    ASSERT_TRUE(g.WinLevel());
    EXPECT_EQ(g.Pref(PrefKeys::FinalLevel), 2);
    ASSERT_TRUE(g.Driver().TimelinePlaying());  // the second cutscene plays by itself
    ASSERT_TRUE(testing_support::PlayCutscene(g.e()));
    EXPECT_EQ(g.Pref(PrefKeys::NextCutsceneNumber), 2);
    ASSERT_TRUE(g.PlayLevelFromTheMainPage());
    EXPECT_TRUE(g.Shown("Canvas/General/TasksButton/Help1"));
    EXPECT_TRUE(g.Shown("Canvas/General/TasksButton/Help2"));

    auto* tasks = g.At("MainPage")->GetComponent<game::TaskManager>();
    const int count = static_cast<int>(tasks->taskProperties.size());
    ASSERT_EQ(count, 14);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        // Stars beyond the two levels' are what more won levels would have paid.
        g.e().prefs.SetInt(PrefKeys::Stars, tasks->taskProperties[static_cast<std::size_t>(k)].star);
        ASSERT_TRUE(g.Tap("Canvas/General/TasksButton"));
        g.Run(0.5);
        ASSERT_TRUE(g.Tap("Canvas/Tasks/Panel/Task1/Button"));
        ASSERT_TRUE(g.RunUntil([&] { return g.Driver().TimelinePlaying(); }, 3));
        EXPECT_EQ(g.Driver().CS.get(), g.At("Story")->GetChild(k + 2)->GetComponent<game::CutsceneCreator>());
        bool chose = false;
        ASSERT_TRUE(testing_support::PlayCutscene(g.e(), [&] {
            chose = chose || g.Shown("Canvas/SelectObject");
            return false;
        }) || !g.Driver().TimelinePlaying());
        EXPECT_FALSE(g.Driver().TimelinePlaying());
        EXPECT_TRUE(chose);
        EXPECT_TRUE(g.Shown("Canvas/General"));
        EXPECT_EQ(g.Pref(PrefKeys::NextCutsceneNumber), k + 3);
        EXPECT_EQ(g.Pref(PrefKeys::TaskNumber), k + 1);
    }
    // Every cutscene opened and closed once, in order.
    const auto events = g.Design("MainPage:Cutscenes");
    ASSERT_EQ(events.size(), 32u);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(events[2 * n], "MainPage:Cutscenes:Cutscene" + std::to_string(n) + ":Open");
        EXPECT_EQ(events[2 * n + 1], "MainPage:Cutscenes:Cutscene" + std::to_string(n) + ":Close");
    }
    // Each place of the house has exactly one variant, shown and stored at its last state.
    for (const auto* place : g.e().activeScene()->FindObjectsOfType<game::ObjectsManager>(true)) {
        SCOPED_TRACE(place->gameObject().name);
        int applied = 0;
        for (const auto& variant : place->groupOfObjects) {
            const game::ObjectManager* first = variant.objects.empty() ? nullptr : variant.objects.front().get();
            if (!first || !g.e().prefs.HasKey(PrefKeys::StateNumber(first->gameObject().name))) continue;
            ++applied;
            EXPECT_GE(g.Pref(PrefKeys::StateNumber(first->gameObject().name).c_str()), 1);
            EXPECT_TRUE(first->gameObject().activeSelf());
        }
        EXPECT_EQ(applied, 1);
    }
    EXPECT_EQ(g.Pref(PrefKeys::StateNumber("HallBoxes").c_str()), 2);
    ASSERT_TRUE(g.Tap("Canvas/General/TasksButton"));
    g.Run(0.5);
    EXPECT_TRUE(g.Shown("Canvas/Tasks/Panel/NoTask"));
    EXPECT_TRUE(g.Errors().empty()) << g.Errors().front();
}

}  // namespace
