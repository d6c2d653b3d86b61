#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine

namespace game {

// Draws a story character as a 2D figure: the sprite for the animator's state, its frame and
// the character's heading. The character's object turns with its heading (CharacterBehaviorManager);
// the figure (a child with the sprite) always faces the viewer and shows the side the
// character turns to instead.
//
// Sprite names: `spriteName` + "_" + side + "_" + frame for a pose drawn from every side
// (side: "front", "right", "back", "left"), `spriteName` + "_" + frame for one drawn once.
class CharacterFigure : public engine::Component {
public:
    struct pose {
        std::string state;                // the animator's state
        std::vector<std::string> frames;  // in turn, `frameTime` seconds each
        float frameTime = 0.2f;
        bool sides = true;  // drawn from the four sides; false: one drawing
        template <class B>
        static void Describe(B& r) {
            r.Field("state", &pose::state);
            r.Field("frames", &pose::frames);
            r.Field("frameTime", &pose::frameTime);
            r.Field("sides", &pose::sides);
        }
    };

    std::string spriteName;  // "man", "woman"
    engine::Ref<engine::SpriteRenderer> figure;
    engine::Ref<engine::Animator> anim;
    std::vector<pose> poses;  // the first is used for a state without its own
    // Characters nearer the viewer (lower on the floor) draw over those behind them:
    // sortingOrder = baseOrder - y * orderPerUnit.
    int baseOrder = 40;
    float orderPerUnit = 10.0f;

    template <class C>
    static void Describe(C& c) {
        c.Field("spriteName", &CharacterFigure::spriteName);
        c.Field("figure", &CharacterFigure::figure);
        c.Field("anim", &CharacterFigure::anim);
        c.Field("poses", &CharacterFigure::poses);
        c.Field("baseOrder", &CharacterFigure::baseOrder);
        c.Field("orderPerUnit", &CharacterFigure::orderPerUnit);
    }

    void Awake() override;
    void Update() override;

    // The side shown for a heading: "front", "right", "back" or "left".
    static const char* Side(float heading);
    // The sprite drawn now.
    const std::string& sprite() const { return current_; }

private:
    const pose* PoseFor(const std::string& state) const;
    std::string current_;
    glm::vec3 offset_{0.0f};
};

}  // namespace game
