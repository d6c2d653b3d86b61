#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/MyGrid.h"
#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class SpriteRenderer;
struct AudioClip;
}  // namespace engine

namespace game {

class LevelManager;

// One piece of the board: its cell, kind and colour. It slides from cell to cell, plays its
// clearing animation and removes itself; its destruction is what counts it toward the goals.
//
// Template structure: child 0 carries the piece's sprite (a SpriteRenderer), a child named
// "Background For Help" the sprite the hints tint. The animations are states of the
// piece's Animator; their lengths are the states' lengths.
class MyGamePiece : public engine::Component {
  public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = MyGamePiece;
    MyGamePiece() = default;
    MyGamePiece(const MyGamePiece&) = default;
    // Every member as the copy constructor copies it; the template's strings and lists, which
    // a kept copy mostly still holds, are only written when they differ.
    MyGamePiece& operator=(const MyGamePiece& other);

    // --- Template values -----------------------------------------------------------------
    int color = -1;                          // the goal kind the piece counts toward
    std::vector<std::string> NormalSprites;  // normal pieces: the sprite of each colour
    std::string ClearAnimation;
    std::string HelpAnimation, HelpAnimationRight, HelpAnimationLeft, HelpAnimationTop, HelpAnimationBottom;
    bool StopAfterEnd = false;
    std::vector<std::string> steps;  // one sprite per damage stage; index 0 is the last stage
    std::shared_ptr<const engine::AudioClip> stepAudio;
    int currentStep = 0;
    bool clearByMatch = false;
    bool clearByResetBoard = false;
    bool moveByFillBoard = false;
    std::vector<engine::Ref<MyGamePiece>> myFamily;  // templates whose colours also count as this piece's
    std::vector<int> myFamilyColors;

    template <class C>
    static void Describe(C& c) {
        c.Field("color", &MyGamePiece::color);
        c.Field("NormalSprites", &MyGamePiece::NormalSprites, engine::AssetKind::Sprite);
        c.Field("ClearAnimation", &MyGamePiece::ClearAnimation);
        c.Field("HelpAnimation", &MyGamePiece::HelpAnimation);
        c.Field("HelpAnimationRight", &MyGamePiece::HelpAnimationRight);
        c.Field("HelpAnimationLeft", &MyGamePiece::HelpAnimationLeft);
        c.Field("HelpAnimationTop", &MyGamePiece::HelpAnimationTop);
        c.Field("HelpAnimationBottom", &MyGamePiece::HelpAnimationBottom);
        c.Field("StopAfterEnd", &MyGamePiece::StopAfterEnd);
        c.Field("steps", &MyGamePiece::steps, engine::AssetKind::Sprite);
        c.Field("stepAudio", &MyGamePiece::stepAudio);
        c.Field("currentStep", &MyGamePiece::currentStep);
        c.Field("clearByMatch", &MyGamePiece::clearByMatch);
        c.Field("clearByResetBoard", &MyGamePiece::clearByResetBoard);
        c.Field("moveByFillBoard", &MyGamePiece::moveByFillBoard);
        c.Field("myFamily", &MyGamePiece::myFamily);
        c.Field("myFamilyColors", &MyGamePiece::myFamilyColors);
        c.Call("StopPlayingAfterStateEnding", &MyGamePiece::StopPlayingAfterStateEnding);
    }

    // --- State -------------------------------------------------------------------------------
    int x = 0;
    int y = 0;
    MyGrid::PieceType type = MyGrid::PieceType::Empty;
    engine::Ref<MyGrid> grid;
    engine::Ref<LevelManager> levelManager;

    int X() const { return x; }
    int Y() const { return y; }
    MyGrid::PieceType Type() const { return type; }
    int Color() const { return color; }
    void SetColor(int c) { color = c; }
    MyGrid* GridRef() const { return grid.get(); }

    // The pointer handlers forward to the board. The release handler comes first among the
    // overridable operations, then Clear, then ShowBackgroundForHelp.
    void OnPointerUp() override;
    void OnPointerDown() override;
    void OnPointerEnter() override;

    // Binds a new piece to its cell.
    void SubmitProperties(int _x, int _y, MyGrid* _grid, MyGrid::PieceType _type);
    // Recolours a normal piece; -1 draws a colour of the level. A colour without a sprite
    // keeps the sprite shown.
    void SetColor2(int color2);
    // Slides the piece to a cell in `time` seconds; the piece belongs to that cell at once.
    void Move(int newX, int newY, float time);
    engine::Routine MoveRoutine(int newX, int newY, float time);
    // Clears the piece with its animation: a placeholder takes its cell at once. A controller
    // that a hint switched off is switched on again for it.
    virtual void Clear(bool isNessesory);
    engine::Routine ClearPiece(int _x, int _y);
    engine::Routine ClearPieceWithoutSpawnEmpty();
    // One damage stage.
    void DecreaseStep();
    // A colour of the level other than the piece's own.
    int RandomExcept();
    // The end of a hint animation's cycle: switches the animation controller off when asked to.
    void StopPlayingAfterStateEnding();
    // Starts the hint animation of `Kind`: 0 highlight, 1 right, 2 left, 3 down, 4 up.
    virtual void ShowBackgroundForHelp(int Kind);

    // The child that shows the piece (child 0), or null.
    engine::SpriteRenderer* MainSprite() const;
    engine::Animator* animator() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Goal counting: a piece counts when its object goes.
    void OnDestroy() override;

    int boardBuild = -1;  // the board build that made the piece

  private:
    void ShowSprite(const std::string& sprite) const;
    void ShowColour() const;
    // Plays the clear animation when the piece has one; its length in seconds, else 0.
    float PlayClearAnimation();
    const std::string& HelpClip(int kind) const;

    engine::Ref<engine::Animator> animator_;

    // The hint cycle watched for its end (the animation event of the hint clips).
    bool hintPlayed_ = false;
    std::string watchedState_;
    long long watchedCycle_ = 0;
};

}  // namespace game
