#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Mirror.h"
#include "engine/Text.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// A HUD with a level label and a goal picture, and a banner that repeats them.
struct Banner {
    Banner() {
        e = MakeEngine([this](Scene& s) {
            auto& canvas = s.Create("Canvas");
            canvas.AddComponent<Canvas>();
            level = &s.Create("Level", &canvas).AddComponent<Text>();
            level->text = "5";
            goal = &s.Create("Goal", &canvas).AddComponent<Image>();
            goal->sprite = "goal_red";
            auto& banner = s.Create("Banner", &canvas);
            title = &s.Create("Title", &banner).AddComponent<Text>();
            shown = &s.Create("GoalCopy", &banner).AddComponent<Image>();
            auto& m = banner.AddComponent<Mirror>();
            m.copies = {{Ref<GameObject>(&level->gameObject()), Ref<GameObject>(&title->gameObject()), "مرحله {}", false},
                        {Ref<GameObject>(&goal->gameObject()), Ref<GameObject>(&shown->gameObject()), "", true}};
        });
        e->Frame(0.01);
    }
    std::unique_ptr<Engine> e;
    Text *level = nullptr, *title = nullptr;
    Image *goal = nullptr, *shown = nullptr;
};

TEST(Mirror, ACopyShowsItsSourcesTextThroughItsFormatAndItsSprite) {
    Banner b;
    EXPECT_EQ(b.title->text, "مرحله 5");
    EXPECT_EQ(b.shown->sprite, "goal_red");
    // The source changes: the copy follows on the next frame.
    b.level->text = "12";
    b.goal->sprite = "goal_blue";
    b.e->Frame(0.01);
    EXPECT_EQ(b.title->text, "مرحله 12");
    EXPECT_EQ(b.shown->sprite, "goal_blue");
}

TEST(Mirror, AFollowingCopyIsShownOnlyWhileItsSourceIsAndHiddenOnceTheSourceIsGone) {
    Banner b;
    EXPECT_TRUE(b.shown->gameObject().activeSelf());
    b.goal->gameObject().SetActive(false);
    b.e->Frame(0.01);
    EXPECT_FALSE(b.shown->gameObject().activeSelf());
    EXPECT_TRUE(b.title->gameObject().activeSelf());  // a copy that does not follow stays
    b.goal->gameObject().SetActive(true);
    b.e->Frame(0.01);
    EXPECT_TRUE(b.shown->gameObject().activeSelf());
    b.e->Destroy(b.goal->gameObject());
    b.e->Frame(0.01);
    b.e->Frame(0.01);
    EXPECT_FALSE(b.shown->gameObject().activeSelf());
}

// The mirror keeps what it found, so it must notice the objects' components changing: a label
// destroyed gives way to the next one, one added where there was none is used from then on,
// and a source replaced by another on the same object is read from the new one.
TEST(Mirror, ACopyFollowsItsObjectsComponentsAsTheyAreDestroyedAndAdded) {
    Banner b;
    GameObject& title = b.title->gameObject();
    Text& second = title.AddComponent<Text>();
    b.e->Frame(0.01);
    EXPECT_EQ(b.title->text, "مرحله 5");
    EXPECT_EQ(second.text, "");
    b.e->Destroy(*b.title);
    b.level->text = "7";
    b.e->Frame(0.01);  // asked to go this frame: the next label takes the text at once
    EXPECT_EQ(second.text, "مرحله 7");

    // The goal copy had no label: one added later shows the goal's label once it has one.
    Text& goalLabel = b.shown->gameObject().AddComponent<Text>();
    GameObject& goal = b.goal->gameObject();
    Text& goalText = goal.AddComponent<Text>();
    goalText.text = "3";
    b.e->Frame(0.01);
    EXPECT_EQ(goalLabel.text, "3");

    // The goal's picture replaced by another on the same object.
    b.e->Destroy(*b.goal);
    Image& replacement = goal.AddComponent<Image>();
    replacement.sprite = "goal_green";
    b.e->Frame(0.01);
    EXPECT_EQ(b.shown->sprite, "goal_green");
}

}  // namespace
