#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

class MyGrid;

// A board coordinate of a piece a tutorial step lets the player touch (MyGrid::Pieces).
struct Piece {
    int x = 0;  // column
    int y = 0;  // row

    template <class B>
    static void Describe(B& r) {
        r.Field("x", &Piece::x);
        r.Field("y", &Piece::y);
    }
};

// What the level tutorials share: the board, and showing their pages, speech boxes and
// pointers. A tutorial runs from its activation (EventManager) to the destruction of its
// own object; meanwhile the board's hints are off and only the pieces of the current step
// take the pointer.
class TutorialEvent : public engine::Component {
  public:
    engine::Ref<MyGrid> grid;

    // Enables the touch target of the board piece at each listed coordinate; a coordinate
    // without a piece is passed over.
    void ActivePieces(const std::vector<Piece>& pieces);

    // What the player sees, for bots and tests: the tutorial's pointers (each shown or not;
    // the state on its child 0 is the gesture) and the control on show that waits for a
    // press, if any.
    virtual std::vector<const engine::GameObject*> Pointers() const { return {}; }
    virtual engine::GameObject* PressControl() const { return nullptr; }

  protected:
    static bool Shown(const engine::Ref<engine::GameObject>& object);
    static void Show(const engine::Ref<engine::GameObject>& object, bool shown = true);
    // Plays `state` on the animator of the object itself.
    static void Play(const engine::Ref<engine::GameObject>& object, const std::string& state);
    // Plays `state` on the animator of the object's child 0 (black pages and pointers).
    static void PlayOnChild0(const engine::Ref<engine::GameObject>& object, const std::string& state);
    // Hints on or off, and every piece of the board touchable (true) or none (false).
    void SetHelp(bool enable);
    void SetAllPieces(bool touchable);
    void ClearPlayerPlayed();
    bool PlayerPlayed() const;
    void DestroySelf();
};

}  // namespace game
