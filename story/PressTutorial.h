/*
 * Holds the scene references of tutorials that start with a press and lets a derived class
 * describe them all in one call. The pages, dialogue boxes and arrow are only stored here; the two
 * cursors are handed out through Pointers and the control to press through PressControl.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "story/TutorialEvent.h"

namespace game {

// The field list of the tutorials that first wait for a press (a UI control over the whole
// screen, `buttonPage1`, shown at the end of the opening): levels 5 and 8.
class PressTutorial : public TutorialEvent {
  public:
    engine::Ref<engine::GameObject> buttonPage1;
    engine::Ref<engine::GameObject> blackPage1, DialougBox1;
    engine::Ref<engine::GameObject> arrow;
    std::string arrowAnimation = "DownToTop";
    std::vector<Piece> useablePieces1;
    engine::Ref<engine::GameObject> blackPage2, cursor1;
    std::string cursor1Animation = "RightToLeft";
    engine::Ref<engine::GameObject> DialougBox2;
    engine::Ref<engine::GameObject> blackPage3, cursor2;
    std::string cursor2Animation = "DownToTop";
    engine::Ref<engine::GameObject> DialougBox3;

    // An entry is null when its cursor is unset, and the arrow is not among them.
    std::vector<const engine::GameObject*> Pointers() const override {
        return {cursor1.get(), cursor2.get()};
    }
    engine::GameObject* PressControl() const override;

  protected:
    // T is the derived class being described, so inherited members such as grid are reached
    // through it. The strings are separate from the member names: renaming a member leaves its key
    // unchanged.
    template <class T, class C>
    static void DescribeFields(C& c) {
        c.Field("grid", &T::grid);
        c.Field("buttonPage1", &T::buttonPage1);
        c.Field("blackPage1", &T::blackPage1);
        c.Field("DialougBox1", &T::DialougBox1);
        c.Field("arrow", &T::arrow);
        c.Field("arrowAnimation", &T::arrowAnimation);
        c.Field("useablePieces1", &T::useablePieces1);
        c.Field("blackPage2", &T::blackPage2);
        c.Field("cursor1", &T::cursor1);
        c.Field("cursor1Animation", &T::cursor1Animation);
        c.Field("DialougBox2", &T::DialougBox2);
        c.Field("blackPage3", &T::blackPage3);
        c.Field("cursor2", &T::cursor2);
        c.Field("cursor2Animation", &T::cursor2Animation);
        c.Field("DialougBox3", &T::DialougBox3);
    }
};

}  // namespace game
