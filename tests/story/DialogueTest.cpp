#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/TimelineData.h"
#include "engine/TimelinePlayer.h"
#include "story/CutsceneManagerNew.h"
#include "story/DialogueCreator.h"
#include "story/CharacterBehaviorManager.h"
#include "story/DialogueLook.h"
#include "story/DialogueManager.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using game::characterType;
using game::DialogueCreator;
using game::DialogueManager;
using Mode = DialogueCreator::characterMode;

namespace {

// The box's controller: one state per trigger, entered from any state, so the state shows
// the last trigger the box was given.
std::shared_ptr<const AnimatorController> BoxController() {
    nlohmann::json j = {{"defaultState", "Hidden"}, {"states", nlohmann::json::array()},
                        {"parameters", nlohmann::json::array()}, {"transitions", nlohmann::json::array()}};
    j["states"].push_back({{"name", "Hidden"}, {"length", 1}, {"loop", true}});
    for (const char* t : {"OnlyMan", "OnlyWoman", "FirstMan", "FirstWoman", "SwitchMan", "SwitchWoman", "ExitMan",
                          "ExitWoman", "Exit"}) {
        j["states"].push_back({{"name", t}, {"length", 1}, {"loop", true}});
        j["parameters"].push_back({{"name", t}, {"type", "trigger"}});
        j["transitions"].push_back({{"to", t}, {"conditions", {{{"parameter", t}}}}});
    }
    return std::make_shared<AnimatorController>(AnimatorController::FromJson(j));
}

// The main page's dialogue box with what it drives: the cutscene driver's timeline player
// (paused, as a dialogue leaves it), two portraits, the text, the more-lines mark.
struct Box {
    std::unique_ptr<Engine> e;
    DialogueManager* manager = nullptr;
    DialogueCreator* lines = nullptr;
    TimelinePlayer* timeline = nullptr;
    Animator* anim = nullptr;
    Button* button = nullptr;
    Image* man = nullptr;
    Image* woman = nullptr;
    Text* text = nullptr;
    GameObject* next = nullptr;

    explicit Box(std::vector<DialogueCreator::dialogue> said) {
        e = testing_support::MakeEngine([&](Scene& s) {
            auto& driver = s.Create("Story");
            timeline = &driver.AddComponent<TimelinePlayer>();
            auto& cutscenes = driver.AddComponent<game::CutsceneManagerNew>();
            lines = &s.Create("Lines").AddComponent<DialogueCreator>();
            lines->dialogues = std::move(said);
            auto& root = s.Create("Dialogue");
            auto& box = s.Create("Box");
            box.SetParent(&root);
            anim = &box.AddComponent<Animator>(BoxController());
            button = &box.AddComponent<Button>();
            button->interactable = false;
            auto& m = s.Create("Man");
            m.SetParent(&box);
            man = &m.AddComponent<Image>();
            auto& w = s.Create("Woman");
            w.SetParent(&box);
            woman = &w.AddComponent<Image>();
            auto& t = s.Create("Text");
            t.SetParent(&box);
            text = &t.AddComponent<Text>();
            next = &s.Create("Next");
            next->SetParent(&box);
            manager = &root.AddComponent<DialogueManager>();
            manager->dialoguesInUI = &box;
            manager->dialogueNextInUI = next;
            manager->manInUI = man;
            manager->womanInUI = woman;
            manager->dialoguesTextInUI = text;
            manager->cutsceneManagerNew = &cutscenes;
            for (const char* mood : {"smile", "sad", "happy"}) {
                manager->manModes.push_back({mood, std::string("man_") + mood});
                manager->womanModes.push_back({mood, std::string("woman_") + mood});
            }
            // As the page's content binds it.
            button->AddListener([m = manager] { m->NextText(); });
            box.SetActive(false);
            root.SetActive(false);
        });
        auto t = std::make_shared<TimelineData>();
        t->duration = 60;
        timeline->Play(t);
        e->Frame(0.02);
        timeline->Pause();
    }
    // Shows the box as the driver's ShowDialogue does.
    void Open() {
        manager->dialogue = lines;
        manager->gameObject().SetActive(true);
        e->Frame(0.02);
    }
    void Run(double seconds) { e->RunFor(seconds, 0.02); }
    bool Tap() {
        const bool done = button->Click();
        e->Frame(0.02);
        return done;
    }
    std::string State() const { return anim->currentStateName(); }
};

DialogueCreator::dialogue Line(characterType who, Mode mode, std::string text) {
    DialogueCreator::dialogue d;
    d.character = who;
    d.mode = mode;
    d.text = std::move(text);
    return d;
}

// One line: no more-lines mark; the first tap closes with the presentation's exit, and the
// timeline goes on 1.5 s after it.
TEST(Dialogue, OneLineShowsAfterTwoSecondsAndOneTapClosesItAndResumesTheTimelineLater) {
    for (characterType who : {characterType::man, characterType::woman}) {
        const bool man = who == characterType::man;
        Box b({Line(who, Mode::happy, "سلام")});
        b.Open();
        EXPECT_EQ(b.State(), man ? "OnlyMan" : "OnlyWoman");
        EXPECT_EQ((man ? b.man : b.woman)->sprite, man ? "man_happy" : "woman_happy");
        EXPECT_FALSE(b.button->interactable);
        EXPECT_FALSE(b.Tap());  // a tap while the box opens does nothing
        b.Run(1.9);
        EXPECT_EQ(b.text->text, "");
        b.Run(0.1);
        EXPECT_EQ(b.text->text, "سلام");
        EXPECT_TRUE(b.button->interactable);
        EXPECT_FALSE(b.next->activeSelf());
        ASSERT_TRUE(b.Tap());
        EXPECT_EQ(b.State(), man ? "ExitMan" : "ExitWoman");
        EXPECT_FALSE(b.text->gameObject().activeSelf());
        EXPECT_FALSE(b.Tap());  // nor during the exit
        b.Run(1.4);
        EXPECT_EQ(b.timeline->state(), TimelinePlayer::State::Paused);
        EXPECT_TRUE(b.manager->gameObject().activeSelf());
        b.Run(0.12);
        EXPECT_EQ(b.timeline->state(), TimelinePlayer::State::Playing);
        EXPECT_FALSE(b.manager->gameObject().activeSelf());
        EXPECT_FALSE(b.manager->dialoguesInUI->activeSelf());
    }
}

// Two lines by one speaker: no switch, and the mark goes with the last line.
TEST(Dialogue, TwoLinesOfOneSpeakerShowTheMarkUntilTheLastAndNeverSwitch) {
    Box b({Line(characterType::woman, Mode::sad, "یک"), Line(characterType::woman, Mode::smile, "دو")});
    b.Open();
    b.Run(2.0);
    EXPECT_EQ(b.State(), "OnlyWoman");
    EXPECT_EQ(b.woman->sprite, "woman_sad");
    EXPECT_TRUE(b.next->activeSelf());
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.text->text, "دو");
    EXPECT_EQ(b.State(), "OnlyWoman");
    EXPECT_FALSE(b.next->activeSelf());
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "ExitWoman");
}

// Man, woman, man: both portraits from the start (the woman's with line 1's expression), a
// switch at each change of speaker, and the shared exit.
TEST(Dialogue, ManWomanManSwitchesAtEachChangeAndClosesWithTheSharedExit) {
    Box b({Line(characterType::man, Mode::smile, "۱"), Line(characterType::woman, Mode::sad, "۲"),
           Line(characterType::man, Mode::happy, "۳")});
    b.Open();
    EXPECT_EQ(b.State(), "FirstMan");
    EXPECT_EQ(b.man->sprite, "man_smile");
    EXPECT_EQ(b.woman->sprite, "woman_sad");
    b.Run(2.0);
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "SwitchWoman");
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "SwitchMan");
    EXPECT_EQ(b.man->sprite, "man_happy");
    EXPECT_EQ(b.text->text, "۳");
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "Exit");
}

// The girl and the father's friend speak through the woman's portrait; a dialogue they open
// keeps the presentation of the one before.
TEST(Dialogue, OtherSpeakersUseTheWomansPortraitAndKeepThePresentationTheyFind) {
    Box b({Line(characterType::man, Mode::smile, "۱"), Line(characterType::girl, Mode::happy, "۲"),
           Line(characterType::fatherFriend, Mode::sad, "۳")});
    b.Open();
    EXPECT_EQ(b.State(), "FirstMan");
    EXPECT_EQ(b.woman->sprite, "woman_happy");
    b.Run(2.0);
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "SwitchWoman");
    b.woman->sprite.clear();
    ASSERT_TRUE(b.Tap());  // another speaker than the girl: a switch again
    EXPECT_EQ(b.State(), "SwitchWoman");
    EXPECT_EQ(b.woman->sprite, "woman_sad");
    ASSERT_TRUE(b.Tap());
    b.Run(1.6);

    b.lines->dialogues = {Line(characterType::girl, Mode::smile, "۴")};
    b.timeline->Pause();
    b.Open();
    EXPECT_EQ(b.manager->animType, "FirstMan");
    EXPECT_EQ(b.State(), "FirstMan");
    b.Run(2.0);
    ASSERT_TRUE(b.Tap());
    EXPECT_EQ(b.State(), "Exit");
}

}  // namespace

namespace {

// The box's look: the speaker's portrait bright and the listener's shaded; in the house the
// speaker talks and the listener does not.
TEST(Dialogue, TheSpeakersPortraitIsBrightAndTheSpeakerTalksInTheHouse) {
    auto talker = std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "defaultState": "Idle", "parameters": [{"name": "Talking", "type": "bool"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}]})")));
    game::DialogueLook* look = nullptr;
    game::CharacterBehaviorManager *man = nullptr, *woman = nullptr;
    Image *manPicture = nullptr, *womanPicture = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        for (auto [name, who] : {std::pair{"Man", &man}, std::pair{"Woman", &woman}}) {
            auto& o = s.Create(name);
            o.AddComponent<Animator>(talker);
            *who = &o.AddComponent<game::CharacterBehaviorManager>();
        }
        manPicture = &s.Create("ManPortrait").AddComponent<Image>();
        womanPicture = &s.Create("WomanPortrait").AddComponent<Image>();
        look = &s.Create("Box").AddComponent<game::DialogueLook>();
        look->manPortrait = manPicture;
        look->womanPortrait = womanPicture;
        look->man = man;
        look->woman = woman;
    });
    e->Frame(0.02);
    look->Only("woman");
    EXPECT_FALSE(manPicture->gameObject().activeSelf());
    EXPECT_TRUE(womanPicture->gameObject().activeSelf());
    EXPECT_TRUE(woman->anim->GetBool("Talking"));
    EXPECT_FALSE(man->anim->GetBool("Talking"));
    look->Only("both");
    EXPECT_TRUE(manPicture->gameObject().activeSelf());
    EXPECT_TRUE(man->anim->GetBool("Talking"));
    EXPECT_FALSE(woman->anim->GetBool("Talking"));
    EXPECT_EQ(womanPicture->color.r, look->listening.r);
    look->Speaker("woman");
    EXPECT_EQ(womanPicture->color.r, 1.0f);
    EXPECT_EQ(manPicture->color.r, look->listening.r);
    EXPECT_FALSE(man->anim->GetBool("Talking"));
    EXPECT_TRUE(woman->anim->GetBool("Talking"));
    look->Quiet();  // the box leaves
    EXPECT_FALSE(woman->anim->GetBool("Talking"));
}

}  // namespace
