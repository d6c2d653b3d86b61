/*
 * Picks the sprite, placement and drawing order of a character's figure each frame. Awake finds
 * the renderer and animator and remembers the figure's authored offset; Update cancels the
 * character's turn on the figure, then builds the sprite name from the animator's state, the
 * heading and the time spent in the state. The heading changes which drawing is shown, not how it
 * is rotated.
 */
#include "story/CharacterFigure.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "story/CharacterBehaviorManager.h"

namespace game {

// Each side covers a quarter turn centred on its heading. For example, -30 becomes 330 and gives
// "front", while exactly 45 gives "right".
const char* CharacterFigure::Side(float heading) {
    float h = std::fmod(heading, 360.0f);
    if (h < 0) h += 360.0f;
    if (h < 45.0f || h >= 315.0f) return "front";
    if (h < 135.0f) return "right";
    if (h < 225.0f) return "back";
    return "left";
}

void CharacterFigure::Awake() {
    if (!figure) figure = GetComponentInChildren<engine::SpriteRenderer>(true);
    if (!anim) anim = GetComponentInChildren<engine::Animator>(true);
    // Authored with the character unturned: where the drawing sits above the feet.
    if (engine::SpriteRenderer* r = figure.get()) offset_ = r->gameObject().transform.localPosition;
}

// Null only when there are no poses at all.
const CharacterFigure::pose* CharacterFigure::PoseFor(const std::string& state) const {
    for (const pose& p : poses)
        if (p.state == state) return &p;
    return poses.empty() ? nullptr : &poses.front();
}

void CharacterFigure::Update() {
    engine::SpriteRenderer* r = figure.get();
    if (!r) return;
    // The drawing faces the viewer whatever the heading: undo the character's turn.
    engine::GameObject& fig = r->gameObject();
    // The inverse cancels the turn only when the character is the figure's direct parent.
    if (fig.parent() == &gameObject()) {
        const glm::quat undo = glm::inverse(transform().rotation());
        fig.transform.localRotation = undo;
        // The offset is turned back as well, or the drawing would swing round the feet.
        fig.transform.localPosition = undo * offset_;
    }

    const engine::Animator* a = anim.get();
    const pose* p = PoseFor(a ? a->currentStateName() : std::string());
    if (!p || p->frames.empty()) return;
    std::size_t frame = 0;
    if (a && p->frames.size() > 1 && p->frameTime > 0)
        frame = static_cast<std::size_t>(a->stateTime() / p->frameTime) % p->frames.size();
    std::string name = spriteName;
    name += '_';
    if (p->sides) {
        name += Side(CharacterBehaviorManager::Heading(transform().rotation()));
        name += '_';
    }
    name += p->frames[frame];
    if (name != current_) current_ = name;
    if (r->sprite != current_) r->sprite = current_;
    // At y 1.5 with the defaults the order is 40 - 15 = 25; at y -1 it is 50, drawn in front.
    r->sortingOrder = baseOrder - static_cast<int>(std::lround(transform().position().y * orderPerUnit));
}

}  // namespace game
