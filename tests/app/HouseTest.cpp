/*
 * Plays the main page through taps, long presses and stepped time, then compares what is shown
 * with what the store holds. Most tests fill the store first and let the page start from it. The
 * variants of a place are separate objects, and the applied one is recorded under a key made from
 * its name; the chooser previews a variant in the scene and records it on submit. A task is paid
 * in stars, plays a cutscene that may stop for a choice, and counts as done when the cutscene
 * ends. The last test goes through the command line instead, where the option it needs is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneManagerNew.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"
#include "story/TaskManager.h"
#include "tests/app/MainPageWorld.h"

namespace {

using game::PrefKeys;
using testing_support::MainPage;

// Paths follow the names of the objects in the scene, so renaming one of those objects means
// changing it here too.
const std::string kChooser = "Canvas/SelectObject";
const std::string kEntries = "Canvas/SelectObject/Bar/Entries";
const std::string kCarpet = "House/Places/Carpet";
const std::string kTasks = "Canvas/Tasks/Panel";

// A store past the opening of the story: levels 1 and 2 won, their cutscenes seen, so the
// main page plays nothing by itself and the tasks are open.
void Story(engine::Prefs& s, int level = 5) {
    s.SetInt(PrefKeys::NextCutsceneNumber, 3);
    // The default of 5 lies below the level 10 that the third carpet asks for. Tests that want to
    // buy it pass a higher level.
    s.SetInt(PrefKeys::FinalLevel, level);
    // Task 0 counts as done here. Tests about another task set this key again after calling Story,
    // and the later value wins.
    s.SetInt(PrefKeys::TaskNumber, 1);
}

// The key depends on the object's name alone, not on its path, so names have to be unique across
// the house.
std::string Key(const std::string& object) { return PrefKeys::StateNumber(object); }

// The main page with shorthands for what these tests ask of it. TextOf and SpriteOf use the
// component directly, so the path must lead to an object that has one.
struct Page : MainPage {
    using MainPage::MainPage;
    std::string TextOf(const std::string& path) { return At(path).GetComponent<engine::Text>()->text; }
    std::string SpriteOf(const std::string& path) { return At(path).GetComponent<engine::Image>()->sprite; }
    // Tells whether the chooser has an entry at this position, counted from 0. When it has none,
    // the background string is left as it was, so callers assert the result before reading it.
    bool Entry(int i, std::string* background = nullptr) {
        engine::GameObject& entries = At(kEntries);
        if (i >= entries.childCount()) return false;
        // The frame of an entry is its first child, and its sprite is what marks the selected one:
        // ui_entry_selected against ui_entry.
        if (background) *background = entries.GetChild(i)->GetChild(0)->GetComponent<engine::Image>()->sprite;
        return true;
    }
    // Entries count from 0 while the variants' names count from 1: entry 2 is the object Per
    // Object 2 and stands for TalarCarpet3.
    bool TapEntry(int i) { return Tap(kEntries + "/" + (i == 0 ? std::string("Per Object 0") : "Per Object " + std::to_string(i))); }
    // The fallback of -1 tells a missing key from a stored 0.
    int StateOf(const std::string& object, int otherwise = -1) { return e().prefs.GetInt(Key(object), otherwise); }
    bool Has(const std::string& object) { return e().prefs.HasKey(Key(object)); }
    // Opens the chooser on a renovated object with a long press.
    void Choose(const std::string& object) {
        LookAt(object);
        // 1.5 seconds is long enough to open the chooser; the press-and-hold test shows that 0.9
        // is not.
        Hold(object, 1.5);
        Run(0.1);
    }
    std::vector<std::string> MakerEvents(const std::string& prefix) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a test for the prefix.
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(e())->queue)
            if (ev.event_name.rfind(prefix, 0) == 0) out.push_back(ev.event_name);
        return out;
    }
};

TEST(House, APressAndHoldShowsTheHourglassAndThenOpensTheChooserOnce) {
    struct Case {
        double held;
        bool hourglass, chooser;
    };
    // Together the three durations place the hourglass between 0.3 and 0.9 seconds and the chooser
    // between 0.9 and 1.5, without fixing the exact moments. The hourglass is gone again once the
    // chooser is open.
    for (const Case& c : {Case{0.3, false, false}, Case{0.9, true, false}, Case{1.5, false, true}}) {
        SCOPED_TRACE(c.held);
        Page p([](engine::Prefs& s) {
            Story(s);
            // A stored state of 1 is what makes the carpet a renovated object that is shown and
            // can be pressed.
            s.SetInt(Key("TalarCarpet1"), 1);
        });
        const std::string carpet = kCarpet + "/TalarCarpet1";
        ASSERT_TRUE(p.Shown(carpet));
        p.LookAt(carpet);
        // The last argument keeps the press down, so the first checks see the page during the
        // hold. The call with 0.0 further down ends it.
        p.Hold(carpet, c.held, true);
        EXPECT_EQ(p.Shown("House/Hourglass"), c.hourglass);
        EXPECT_EQ(p.Shown(kChooser), c.chooser);
        EXPECT_EQ(p.Shown("Canvas/General"), !c.chooser);
        p.Hold(carpet, 0.0);  // let go
        // Letting go removes the hourglass but decides nothing else: a chooser that has opened
        // stays, and one that hasn't does not open late.
        EXPECT_FALSE(p.Shown("House/Hourglass"));
        EXPECT_EQ(p.Shown(kChooser), c.chooser);
        EXPECT_EQ(p.Shown("Canvas/General"), !c.chooser);
    }
}

TEST(House, APressWhileAWindowIsOpenDoesNothing) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(Key("TalarCarpet1"), 1);
    });
    const std::string carpet = kCarpet + "/TalarCarpet1";
    p.LookAt(carpet);
    p.Hold(carpet, 0.2, true);
    // The tasks window opens over the house while the press goes on.
    ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
    // With the 0.2 seconds before, the press has now lasted 2.2, well past the 1.5 that would have
    // opened the chooser had no window been in the way.
    p.Run(2);
    EXPECT_TRUE(p.Shown("Canvas/Tasks"));
    EXPECT_FALSE(p.Shown(kChooser));
    EXPECT_FALSE(p.Shown("House/Hourglass"));
}

// Follows a task from payment to end. The star goes at the tap, the variant is stored at the
// submit, and the task and cutscene numbers move when the cutscene is over. Checks between the
// steps make sure that none of this happens early.
TEST(Chooser, AChoiceInATaskStartsOnTheFirstVariantCannotBeCancelledAndEndsTheCutscene) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(PrefKeys::TaskNumber, 0);
        s.SetInt(PrefKeys::Stars, 1);
    });
    EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet1"));
    ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
    p.Run(0.5);
    ASSERT_EQ(p.TextOf(kTasks + "/Task1/Task Number"), "0");
    ASSERT_TRUE(p.Tap(kTasks + "/Task1/Button"));
    EXPECT_EQ(p.Pref(PrefKeys::Stars), 0);  // the balance was exactly the cost
    // Paying does not finish the task: the number stays at 0 until the cutscene has ended.
    EXPECT_EQ(p.Pref(PrefKeys::TaskNumber), 0);
    // The cutscene of task 0 reaches its choice point after its first dialogue.
    p.Run(1.2);  // the window closes first
    // With a condition, PlayCutscene stops as soon as it holds, here when the chooser appears.
    // Called without one further down, it plays to the end.
    ASSERT_TRUE(p.PlayCutscene([&] { return p.Shown(kChooser); }));
    // Within a task there is no cancel button. The chooser opened by a long press does have one.
    EXPECT_FALSE(p.Shown(kChooser + "/Bar/CancelButton"));
    EXPECT_FALSE(p.Shown("Canvas/General"));
    std::string bg;
    ASSERT_TRUE(p.Entry(0, &bg));
    EXPECT_EQ(bg, "ui_entry_selected");
    ASSERT_TRUE(p.Entry(2, &bg));
    EXPECT_EQ(bg, "ui_entry");
    // Entry 2 exists and entry 3 does not, so the carpet has three variants.
    EXPECT_FALSE(p.Entry(3));
    EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet1"));  // previewed
    EXPECT_FALSE(p.Has("TalarCarpet1"));              // not yet stored
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    p.Run(0.2);
    EXPECT_FALSE(p.Shown(kChooser));
    EXPECT_EQ(p.StateOf("TalarCarpet1"), 1);
    EXPECT_FALSE(p.Has("TalarCarpet2"));
    // The cutscene goes on after the choice, to its last dialogue and its end.
    EXPECT_FALSE(p.Shown("Canvas/General"));
    EXPECT_EQ(p.Pref(PrefKeys::TaskNumber), 0);
    ASSERT_TRUE(p.PlayCutscene());
    EXPECT_TRUE(p.Shown("Canvas/General"));
    EXPECT_EQ(p.Pref(PrefKeys::TaskNumber), 1);
    EXPECT_EQ(p.Pref(PrefKeys::NextCutsceneNumber), 4);
    // The pause for the choice must not raise further events: the cutscene accounts for two in
    // all.
    EXPECT_EQ(p.MakerEvents("design:MainPage:Cutscenes").size(), 2u);
}

TEST(Chooser, ReopeningOnAnAppliedBoughtVariantPreviewsItAndAppliesItFree) {
    Page p([](engine::Prefs& s) {
        Story(s, 12);
        s.SetInt(Key("TalarCarpet3"), 1);
        // Two separate records: the state key says which variant is applied, this one says that it
        // has been paid for.
        s.SetInt(PrefKeys::IsBought("TalarCarpet3"), 1);
        // Far below the carpet's price of 60, so going through without the store opening shows
        // that nothing was charged.
        s.SetInt(PrefKeys::PaperMoney, 5);
    });
    p.Choose(kCarpet + "/TalarCarpet3");
    ASSERT_TRUE(p.Shown(kChooser));
    EXPECT_TRUE(p.Shown(kChooser + "/Bar/CancelButton"));
    std::string bg;
    // The preview starts on the applied variant, TalarCarpet3, which is entry 2. In a task, with
    // nothing applied yet, it starts on entry 0.
    ASSERT_TRUE(p.Entry(2, &bg));
    EXPECT_EQ(bg, "ui_entry_selected");
    ASSERT_TRUE(p.Entry(0, &bg));
    EXPECT_EQ(bg, "ui_entry");
    EXPECT_FALSE(p.Shown(kEntries + "/Per Object 2/Background/Lock"));  // bought: no lock
    EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet3"));
    EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet1"));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    p.Run(0.2);
    EXPECT_EQ(p.Pref(PrefKeys::PaperMoney), 5);
    EXPECT_EQ(p.StateOf("TalarCarpet3"), 1);
    EXPECT_TRUE(p.Shown("Canvas/General"));
}

TEST(Chooser, APaidVariantIsBoughtOnceWithExactlyItsPriceAndOtherwiseTheStoreOpens) {
    struct Case {
        int paper;
        bool bought;
    };
    // The price is 60, so the two cases lie right at the border: 60 buys and leaves 0, 59 is one
    // short and stays untouched.
    for (const Case& c : {Case{60, true}, Case{59, false}}) {
        SCOPED_TRACE(c.paper);
        Page p([&c](engine::Prefs& s) {
            // Level 12 is above the 10 that this variant asks for, which leaves the money as the
            // one thing that can stop the purchase.
            Story(s, 12);
            s.SetInt(Key("TalarCarpet1"), 1);
            s.SetInt(PrefKeys::PaperMoney, c.paper);
        });
        p.Choose(kCarpet + "/TalarCarpet1");
        ASSERT_TRUE(p.Shown(kChooser));
        EXPECT_TRUE(p.Shown(kEntries + "/Per Object 2/Background/Lock"));
        ASSERT_TRUE(p.TapEntry(2));
        const std::string bubble = kEntries + "/Per Object 2/Background/Special Mode Dialoug";
        EXPECT_TRUE(p.Shown(bubble));
        EXPECT_EQ(p.TextOf(bubble + "/Price"), "60");
        EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet3"));
        EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet1"));
        ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
        p.Run(0.2);
        EXPECT_EQ(p.Pref(PrefKeys::PaperMoney), c.bought ? 0 : c.paper);
        EXPECT_EQ(p.e().prefs.HasKey(PrefKeys::IsBought("TalarCarpet3")), c.bought);
        // Buying moves the state from the old carpet to the new one, and -1 stands for a missing
        // key. A failed purchase leaves the old key in place, even though the preview showed the
        // new carpet.
        EXPECT_EQ(p.StateOf("TalarCarpet3"), c.bought ? 1 : -1);
        EXPECT_EQ(p.StateOf("TalarCarpet1"), c.bought ? -1 : 1);
        EXPECT_EQ(p.Shown("Canvas/Store"), !c.bought);
        if (!c.bought) {
            // The store opens on its paper money page, the currency that was short, and not on the
            // general one.
            EXPECT_TRUE(p.Shown("Canvas/Store/Paper Money Complete"));
            EXPECT_FALSE(p.Shown("Canvas/Store/General"));
        }
        EXPECT_EQ(p.MakerEvents("resource:Sink:PaperMoney:").size(), c.bought ? 1u : 0u);
        if (c.bought) {
            EXPECT_EQ(p.TextOf("Canvas/General/TopBar/PaperMoney"), "0");
        }
    }
}

TEST(Chooser, AVariantAboveThePlayersLevelOpensOnlyTheLevelWindow) {
    Page p([](engine::Prefs& s) {
        // One level below the required 10.
        Story(s, 9);
        s.SetInt(Key("TalarCarpet2"), 1);
        // Much more than the price of 60, so the level alone can be what refuses the variant.
        s.SetInt(PrefKeys::PaperMoney, 500);
    });
    p.Choose(kCarpet + "/TalarCarpet2");
    ASSERT_TRUE(p.TapEntry(2));
    // Below its level the price is not offered yet.
    EXPECT_FALSE(p.Shown(kEntries + "/Per Object 2/Background/Special Mode Dialoug"));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    p.Run(0.2);
    EXPECT_TRUE(p.Shown("Canvas/NotEnoughLevel"));
    EXPECT_EQ(p.TextOf("Canvas/NotEnoughLevel/Window/Level Number 1"), "10");
    EXPECT_EQ(p.TextOf("Canvas/NotEnoughLevel/Window/Level Number 2"), "10");
    EXPECT_TRUE(p.Shown(kChooser));  // the preview stays
    EXPECT_EQ(p.Pref(PrefKeys::PaperMoney), 500);
    EXPECT_EQ(p.StateOf("TalarCarpet2"), 1);
    EXPECT_FALSE(p.Has("TalarCarpet3"));
}

// Both usual hurdles would stop a purchase here, with 3 in hand against a price of 25. The submit
// still goes through, so the price bubble alone does not mean that a variant has to be paid for.
TEST(Chooser, APricedVariantThatIsNotLockedShowsItsPriceButIsFree) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(Key("KitchenFan1"), 1);
        s.SetInt(PrefKeys::PaperMoney, 3);
    });
    p.Choose("House/Places/Fan/KitchenFan1");
    ASSERT_TRUE(p.TapEntry(1));
    EXPECT_EQ(p.TextOf(kEntries + "/Per Object 1/Background/Special Mode Dialoug/Price"), "25");
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    // Longer than the 0.2 seconds after other submits, as the fan needs time to get from the state
    // it is applied in to the one checked below.
    p.Run(2.5);
    EXPECT_EQ(p.Pref(PrefKeys::PaperMoney), 3);
    // A fan ends in a turning loop: it is applied one state before, which starts the loop.
    EXPECT_EQ(p.StateOf("KitchenFan2"), 1);
    EXPECT_FALSE(p.Has("KitchenFan1"));
}

TEST(Chooser, CancelBringsBackTheStoredLookAndClosesHalfASecondLater) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(Key("TalarCarpet2"), 1);
    });
    p.Choose(kCarpet + "/TalarCarpet2");
    ASSERT_TRUE(p.TapEntry(0));
    EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet1"));
    EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet2"));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/CancelButton"));
    // No time passes between the tap and this check: the old look returns at once, and just the
    // closing of the chooser is delayed.
    EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet1"));
    EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet2"));
    p.Run(0.4);
    EXPECT_TRUE(p.Shown(kChooser));
    // Open at 0.4 seconds and closed at 0.6, which puts the half second between the two checks.
    p.Run(0.2);
    EXPECT_FALSE(p.Shown(kChooser));
    EXPECT_TRUE(p.Shown("Canvas/General"));
    EXPECT_EQ(p.StateOf("TalarCarpet2"), 1);
    EXPECT_FALSE(p.Has("TalarCarpet1"));
}

TEST(Chooser, APlaceWithOneVariantShowsOnlyTheTemplateEntryAndReopeningLeavesNoOldEntries) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(Key("TalarCarpet1"), 1);
    });
    p.Choose(kCarpet + "/TalarCarpet1");
    EXPECT_TRUE(p.Entry(2));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/CancelButton"));
    // The chooser closes half a second after a cancel, so it has to be fully shut before it is
    // opened again.
    p.Run(0.7);
    // Cuts the list of the running page down to one variant. The first opening built three
    // entries, and the second must not leave two of them behind.
    p.At(kCarpet).GetComponent<game::ObjectsManager>()->groupOfObjects.resize(1);
    p.Choose(kCarpet + "/TalarCarpet1");
    ASSERT_TRUE(p.Shown(kChooser));
    EXPECT_TRUE(p.Entry(0));
    EXPECT_FALSE(p.Entry(1));
}

TEST(Tasks, AFreshStoryShowsDayOneAndTheFirstTaskAndTooFewStarsOpenOnlyTheirWindow) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(PrefKeys::TaskNumber, 0);
        // The key is removed rather than set to 0: a missing balance must count as no stars, and
        // the refused purchase must not write one.
        s.DeleteKey(PrefKeys::Stars);
    });
    ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
    p.Run(0.5);
    // The label is Persian for "Day 1", with a Western digit.
    EXPECT_EQ(p.TextOf(kTasks + "/Day/Label"), "روز 1");
    EXPECT_EQ(p.TextOf(kTasks + "/Day/Percent"), "0%");
    EXPECT_TRUE(p.Shown(kTasks + "/Task1"));
    EXPECT_FALSE(p.Shown(kTasks + "/Task2"));
    EXPECT_FALSE(p.Shown(kTasks + "/NoTask"));
    EXPECT_EQ(p.TextOf(kTasks + "/Task1/Text"), "فرش تالار را پهن کنیم");
    EXPECT_EQ(p.TextOf(kTasks + "/Task1/Button/Star Number"), "1");
    ASSERT_TRUE(p.Tap(kTasks + "/Task1/Button"));
    // Longer than the 1.2 seconds in which the window closes after a purchase, so finding it still
    // open below shows that nothing was bought.
    p.Run(1.5);
    EXPECT_TRUE(p.Shown("Canvas/NotEnoughStar"));
    EXPECT_TRUE(p.Shown("Canvas/Tasks"));
    EXPECT_EQ(p.Pref(PrefKeys::Stars), -1);
    EXPECT_TRUE(p.MakerEvents("design:MainPage:Tasks").empty());
}

TEST(Tasks, TheFollowingTasksAreOfferedAsTheCurrentOneSays) {
    struct Case {
        int task;
        // Overrides how many tasks after the current one are offered. The last task is given 2
        // here and must still offer none.
        int mobile;  // -1: as authored
        bool second, third;
    };
    // Task 2 offers one more, task 8 two more; the last task has none after it.
    for (const Case& c : {Case{2, -1, true, false}, Case{8, -1, true, true}, Case{13, 2, false, false},
                          Case{1, 1, true, false}}) {
        SCOPED_TRACE(c.task);
        Page p([&c](engine::Prefs& s) {
            Story(s);
            s.SetInt(PrefKeys::TaskNumber, c.task);
        });
        auto* tasks = p.At("MainPage").GetComponent<game::TaskManager>();
        // The tasks are numbered 0 to 13, which makes 13 the last one and the 14 stored further
        // down the value of a finished story.
        ASSERT_EQ(tasks->taskProperties.size(), 14u);
        // Has to happen before the tap, since the window is filled from these properties when it
        // opens.
        if (c.mobile >= 0) tasks->taskProperties[static_cast<std::size_t>(c.task)].mobileItems = c.mobile;
        ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
        p.Run(0.5);
        EXPECT_TRUE(p.Shown(kTasks + "/Task1"));
        EXPECT_EQ(p.Shown(kTasks + "/Task2"), c.second);
        EXPECT_EQ(p.Shown(kTasks + "/Task3"), c.third);
        if (c.third) {
            // The slots hold consecutive tasks: with task 8 current, the third one shows 10.
            EXPECT_EQ(p.TextOf(kTasks + "/Task3/Task Number"), std::to_string(c.task + 2));
        }
    }
    Page done([](engine::Prefs& s) {
        Story(s);
        s.SetInt(PrefKeys::TaskNumber, 14);
    });
    ASSERT_TRUE(done.Tap("Canvas/General/TasksButton"));
    done.Run(0.5);
    EXPECT_TRUE(done.Shown(kTasks + "/NoTask"));
    EXPECT_FALSE(done.Shown(kTasks + "/Task1"));
}

TEST(Tasks, BuyingWithTheExactBalanceChargesOnceEvenWhenTappedAgainWhileTheWindowCloses) {
    Page p([](engine::Prefs& s) {
        Story(s);
        s.SetInt(PrefKeys::TaskNumber, 4);
        s.SetInt(PrefKeys::Stars, 4);  // task 4 costs 2: a second charge would leave 0
    });
    ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
    p.Run(0.5);
    ASSERT_TRUE(p.Tap(kTasks + "/Task1/Button"));
    // The window takes about 1.2 seconds to go, so after 0.3 the button is still there to be
    // tapped a second time.
    p.Run(0.3);
    // The result is left unchecked on purpose: whether the tap lands doesn't matter, as long as
    // the balance goes from 4 to 2 and no further.
    p.Tap(kTasks + "/Task1/Button");
    EXPECT_EQ(p.Pref(PrefKeys::Stars), 2);
    EXPECT_EQ(p.TextOf("Canvas/General/TopBar/Stars"), "2");
    p.Run(1.0);
    ASSERT_TRUE(p.PlayCutscene([&] { return p.Shown(kChooser); }));
    // The camera flew to the kitchen, where the stove is.
    EXPECT_LT(p.e().activeScene()->FindWithTag("MainCamera")->transform.position().x, -5.0f);
    // One event each for the task, the star and the opening of the cutscene: a second tap that got
    // through would show up as a second event even if the balance were right.
    EXPECT_EQ(p.MakerEvents("design:MainPage:Tasks:Task4").size(), 1u);
    EXPECT_EQ(p.MakerEvents("resource:Sink:Star:").size(), 1u);
    EXPECT_EQ(p.MakerEvents("design:MainPage:Cutscenes:Cutscene3:Open").size(), 1u);
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    ASSERT_TRUE(p.PlayCutscene());
    EXPECT_EQ(p.Pref(PrefKeys::TaskNumber), 5);
    EXPECT_EQ(p.StateOf("KitchenStove1"), 1);
}

// A game closed while a bought task's cutscene plays owes the cutscene, not a second payment:
// the next start plays it again at once, and its end moves the story on as usual.
TEST(Tasks, AGameClosedDuringABoughtTasksCutscenePlaysItAgainUnpaidAtTheNextStart) {
    Page p([](engine::Prefs& s) {
        // Sets the keys itself instead of calling Story, so that the cutscene number starts at 6
        // and its single step to 7 can be followed across the restart.
        s.SetInt(PrefKeys::NextCutsceneNumber, 6);
        s.SetInt(PrefKeys::FinalLevel, 9);
        s.SetInt(PrefKeys::TaskNumber, 4);
        s.SetInt(PrefKeys::Stars, 5);  // task 4 costs 2
    });
    ASSERT_TRUE(p.Tap("Canvas/General/TasksButton"));
    p.Run(0.5);
    ASSERT_TRUE(p.Tap(kTasks + "/Task1/Button"));
    p.Run(1.2);
    ASSERT_TRUE(p.PlayCutscene([&] { return p.Shown(kChooser); }));
    EXPECT_EQ(p.Pref(PrefKeys::Stars), 3);
    // The game ends at its most delicate point: the stars are already taken, 5 less 2, but neither
    // the choice nor the task's end has been stored.
    p.Restart();
    // Straight into the same cutscene: the interface waits for it, nothing is charged.
    EXPECT_FALSE(p.Shown("Canvas/General"));
    EXPECT_EQ(p.Pref(PrefKeys::Stars), 3);
    ASSERT_TRUE(p.PlayCutscene([&] { return p.Shown(kChooser); }));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    ASSERT_TRUE(p.PlayCutscene());
    // The cutscene was begun twice but ended once, so the number moves by one, from 6 to 7.
    EXPECT_EQ(p.Pref(PrefKeys::NextCutsceneNumber), 7);
    EXPECT_EQ(p.Pref(PrefKeys::TaskNumber), 5);
    EXPECT_EQ(p.Pref(PrefKeys::Stars), 3);
    EXPECT_EQ(p.StateOf("KitchenStove1"), 1);
    // Once it has ended, the next start plays nothing by itself.
    p.Restart();
    EXPECT_TRUE(p.Shown("Canvas/General"));
    // No paid task is on record any more; otherwise the next start would play the cutscene again.
    EXPECT_EQ(p.Pref(PrefKeys::PaidTask), -1);
}

// The story's opening runs through the first levels: nothing can be bought before level 3.
TEST(Tasks, TheTaskButtonOpensOnlyOnceTheFirstTwoLevelsAndTheirCutscenesAreDone) {
    struct Case {
        int next;  // -1: absent
        int level;  // -1: absent
        bool open, help;
        bool plays;  // a cutscene plays by itself (the page's interface waits for it)
    };
    // With 1 and level 2, the first level is won but its cutscene not yet seen, so it plays by
    // itself. At 2 and level 3 the button opens and its help shows, and from level 4 the help is
    // gone. A missing level behaves like level 1.
    for (const Case& c : {Case{-1, 1, false, false, true}, Case{1, -1, false, false, false}, Case{1, 1, false, false, false}, Case{1, 2, false, false, true},
                          Case{2, 3, true, true, false}, Case{2, 4, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.next << " " << c.level);
        Page p(
            [&c](engine::Prefs& s) {
                // A value of -1 writes nothing, so the page really meets a store without the key.
                if (c.next >= 0) s.SetInt(PrefKeys::NextCutsceneNumber, c.next);
                if (c.level >= 0) s.SetInt(PrefKeys::FinalLevel, c.level);
            },
            /*firstLaunch*/ c.next < 0);
        EXPECT_EQ(p.At("Canvas/General/TasksButton").GetComponent<engine::Button>()->interactable, c.open);
        // A closed button is also dimmed: its red falls below the full 1.
        EXPECT_EQ(p.At("Canvas/General/TasksButton").GetComponent<engine::Image>()->color.r < 1.0f, !c.open);
        EXPECT_EQ(p.Shown("Canvas/General/TasksButton/Help1"), c.help);
        EXPECT_EQ(p.Pref(PrefKeys::NextCutsceneNumber), c.next);  // nothing has ended yet
        EXPECT_EQ(p.Shown("Canvas/General"), !c.plays);
    }
}

TEST(House, AfterARestartTheHouseLooksAsItWasLeft) {
    Page p([](engine::Prefs& s) {
        Story(s, 20);
        s.SetInt(PrefKeys::PaperMoney, 100);
        s.SetInt(Key("TalarCarpet1"), 1);
        s.SetInt(Key("YardPool1"), 1);
    });
    p.Choose(kCarpet + "/TalarCarpet1");
    ASSERT_TRUE(p.TapEntry(2));
    ASSERT_TRUE(p.Tap(kChooser + "/Bar/SubmitButton"));
    p.Run(1);
    // Names and flags are copied out because the restart destroys the objects; pointers to them
    // would not survive it.
    std::vector<std::pair<std::string, bool>> seen;
    p.At("House/Places").ForEachDescendant([&](engine::GameObject& o) {
        if (o.GetComponent<game::ObjectManager>()) seen.emplace_back(o.name, o.activeSelf());
    });
    // Guards the loop below, which would pass without comparing anything if the list were empty.
    ASSERT_GT(seen.size(), 24u);
    p.Restart();
    for (const auto& [name, shown] : seen) {
        engine::GameObject* o = p.e().activeScene()->Find("House/Places", true);
        bool now = false;
        o->ForEachDescendant([&](engine::GameObject& d) {
            if (d.name == name) now = d.activeSelf();
        });
        EXPECT_EQ(now, shown) << name;
    }
    EXPECT_TRUE(p.Shown(kCarpet + "/TalarCarpet3"));
    EXPECT_FALSE(p.Shown(kCarpet + "/TalarCarpet1"));
    EXPECT_TRUE(p.Shown("House/Places/Pool/YardPool1/SkeletalRig"));
    // 100 less the price of 60, read after the restart, so the payment was stored along with the
    // look.
    EXPECT_EQ(p.Pref(PrefKeys::PaperMoney), 40);
}

}  // namespace

namespace {

// The development panel is there only when asked for, and its actions edit the store.
TEST(TestPanel, ShowsOnlyWithItsOptionAndAddsAStarSpeedsUpAndMovesTheStoryOn) {
    // The panel is part of the page in both runs and is merely inactive without the option, which
    // is why it is looked up first and its visibility checked afterwards.
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        testing_support::TempDir dir;
        {
            // Past the story's opening, so the page is not in its first cutscene.
            engine::Engine::Settings s = testing_support::Quiet();
            s.dataDir = dir.path();
            // This engine exists just to write the store, and its block ends before the game
            // starts on the same folder, which one running game at a time may hold.
            engine::Engine before(s);
            before.prefs.SetInt(PrefKeys::NextCutsceneNumber, 2);
            before.prefs.Save();
        }
        std::vector<std::string> args{"--headless", "--frames", "1", "--scene", "MainPage", "--data-dir", dir.path().string()};
        if (asked) args.push_back("--debug-panel");
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(args, out, err);
        ASSERT_TRUE(r.options) << err.str();
        int code = 0;
        auto game = app::Game::Start(*r.options, "", 1080, 1920, err, code);
        ASSERT_TRUE(game) << err.str();
        engine::Engine& e = game->engine();
        e.Frame(1.0 / 60);
        engine::GameObject* panel = e.activeScene()->Find("Canvas/General/TestPanel", true);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->activeInHierarchy(), asked);
        // The remaining checks press the panel's buttons, so they apply only to the run that shows
        // it.
        if (!asked) continue;
        const int next = e.prefs.GetInt(PrefKeys::NextCutsceneNumber, 0);
        for (const char* b : {"AddStar", "AddStar", "Faster", "NextCutscene"})
            ASSERT_TRUE(panel->Find(b)->GetComponent<engine::Button>()->Click()) << b;
        // Two presses from a store without stars. The label on the top bar must follow at once,
        // with no frame in between.
        EXPECT_EQ(e.prefs.GetInt(PrefKeys::Stars, 0), 2);
        EXPECT_EQ(e.activeScene()->Find("Canvas/General/TopBar/Stars", true)->GetComponent<engine::Text>()->text, "2");
        EXPECT_FLOAT_EQ(e.time.timeScale, 2.0f);
        // Measured against the number read before the presses: the store began at 2, so one press
        // leaves 3.
        EXPECT_EQ(e.prefs.GetInt(PrefKeys::NextCutsceneNumber, 0), next + 1);
    }
}

}  // namespace
