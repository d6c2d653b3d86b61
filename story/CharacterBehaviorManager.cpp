/*
 * Moves a character between numbered places and keeps its heading and animator switches in step.
 * The walking and running calls go through GoTo, which sends the agent off, stores the destination
 * and turns on one gait; Update then turns the figure along its velocity and switches the gaits
 * off near the destination. Talking only stores whom to face, and Update makes the turn. Heading
 * and FacingAlong are inverse conversions and must keep the same zero and direction of turn.
 */
#include "story/CharacterBehaviorManager.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/NavMeshAgent.h"

namespace game {

// Copies the settings only. The part references, the target and the talking state keep their
// defaults, so TakeParts finds the copy's own animator and agent instead of driving the
// template's. A new setting must be added to this list, or copies lose it.
CharacterBehaviorManager::CharacterBehaviorManager(const CharacterBehaviorManager& o)
    : engine::Component(o),
      speedWalking(o.speedWalking),
      speedWalkingLimp(o.speedWalkingLimp),
      speedRunning(o.speedRunning),
      navigationPoints(o.navigationPoints),
      otherCharacters(o.otherCharacters) {}

float CharacterBehaviorManager::Heading(const glm::quat& rotation) {
    // Where the character's front (its -y before turning) points on the floor.
    const glm::vec3 f = rotation * glm::vec3(0, -1, 0);
    // Unturned, the front is (0, -1) and atan2(0, 1) gives 0. A quarter turn makes it (1, 0),
    // which gives 90; the front (-1, 0) gives -90, which becomes 270 below.
    float h = glm::degrees(std::atan2(f.x, -f.y));
    if (h < 0) h += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which has to wrap to 0 to
    // stay in range.
    if (h >= 360.0f) h -= 360.0f;
    return h;
}

// Length and z do not matter: (1, 0) and (5, 0) both give a turn of 90 degrees. A zero vector has
// no direction, which is why Update tests the velocity before calling this.
glm::quat CharacterBehaviorManager::FacingAlong(glm::vec3 direction) {
    const float h = std::atan2(direction.x, -direction.y);
    return glm::angleAxis(h, glm::vec3(0, 0, 1));
}

float CharacterBehaviorManager::heading() const { return Heading(transform().rotation()); }

// Fills only empty references, so it can run from both Awake and Start without replacing a part
// already set.
void CharacterBehaviorManager::TakeParts() {
    if (!anim) anim = GetComponentInChildren<engine::Animator>(true);
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
}

void CharacterBehaviorManager::Awake() {
    // Nowhere to go when the scene starts.
    finalTarget = nullptr;
    TakeParts();
}

void CharacterBehaviorManager::Start() { TakeParts(); }

// Null for a missing list or an index outside it; GoTo and SetPosition then leave the character as
// it was.
engine::GameObject* CharacterBehaviorManager::Place(int index) const {
    engine::GameObject* points = navigationPoints.get();
    if (!points || index < 0 || index >= points->childCount()) return nullptr;
    return points->GetChild(index);
}

void CharacterBehaviorManager::GoTo(int navPoint, float speed, const char* parameter) {
    engine::GameObject* place = Place(navPoint);
    if (!place) return;
    if (engine::NavMeshAgent* a = agent.get()) {
        a->speed = speed;
        a->SetEnabled(true);
        a->SetDestination(place->transform.position());
        a->Resume();
    }
    finalTarget = place;
    // Clears the previous gait before the new one is turned on, so a character that was walking
    // does not keep that switch while it runs. Other animator switches are cleared too.
    ResetAnimatorParameters();
    SetBoolTrue(parameter);
}

void CharacterBehaviorManager::WalkTo(int navPoint) { GoTo(navPoint, speedWalking, "Walking1"); }
void CharacterBehaviorManager::WalkLimpTo(int navPoint) { GoTo(navPoint, speedWalkingLimp, "WalkingLimp"); }
void CharacterBehaviorManager::RunTo(int navPoint) { GoTo(navPoint, speedRunning, "Running"); }

void CharacterBehaviorManager::SetPosition(int newPosition) {
    engine::GameObject* place = Place(newPosition);
    if (!place) return;
    SetBoolFalse("Walking1");
    SetBoolFalse("Walking2");
    SetBoolFalse("Running");
    // The agent goes off before the transform is written, and stays off until GoTo or Agent
    // enables it.
    if (engine::NavMeshAgent* a = agent.get()) a->SetEnabled(false);
    transform().SetPosition(place->transform.position());
    transform().SetRotation(place->transform.rotation());
}

void CharacterBehaviorManager::Talking(int characterNumber) {
    if (characterNumber < 0 || characterNumber >= static_cast<int>(otherCharacters.size())) return;
    engine::GameObject* other = otherCharacters[static_cast<std::size_t>(characterNumber)].get();
    if (!other) return;
    lookAtTarget = other;
    // The direction is taken once, from where both stand now; Update measures the turn against it.
    targetRotation = FacingAlong(other->transform.position() - transform().position());
    talking = true;
}

void CharacterBehaviorManager::SetBoolTrue(std::string StateName) {
    if (engine::Animator* a = anim.get()) a->SetBool(StateName, true);
}
void CharacterBehaviorManager::SetBoolFalse(std::string StateName) {
    if (engine::Animator* a = anim.get()) a->SetBool(StateName, false);
}
void CharacterBehaviorManager::SetTrigger(std::string StateName) {
    if (engine::Animator* a = anim.get()) a->SetTrigger(StateName);
}

void CharacterBehaviorManager::ResetAnimatorParameters() {
    engine::Animator* a = anim.get();
    if (!a || !a->controller()) return;
    for (const auto& p : a->controller()->parameters) {
        if (p.type == engine::AnimatorParameter::Type::Trigger) a->ResetTrigger(p.name);
        else a->SetBool(p.name, false);
    }
}

void CharacterBehaviorManager::Agent(bool Enable) {
    if (engine::NavMeshAgent* a = agent.get()) a->SetEnabled(Enable);
}

void CharacterBehaviorManager::Active(bool active) { gameObject().SetActive(active); }

void CharacterBehaviorManager::Update() {
    engine::NavMeshAgent* a = agent.get();
    // The figure faces the way it walks.
    if (a && a->isActiveAndEnabled()) {
        const glm::vec3 v = a->velocity();
        // Below a speed of 0.001 (1e-6 squared) the last heading is kept, as the direction of so
        // small a velocity means nothing.
        if (v.x * v.x + v.y * v.y > 1e-6f) transform().SetRotation(FacingAlong(v));
    }

    if (const engine::GameObject* target = finalTarget.get()) {
        const glm::vec3 at = transform().position();
        const glm::vec3 to = target->transform.position();
        // Arrival counts from one unit beyond the agent's stopping distance: with 0.5, the walk
        // ends 1.5 units away. The target stays set, so the gaits are switched off again in each
        // frame spent in that range.
        const float stopping = a ? a->stoppingDistance : 0.0f;
        // On the floor plane: the view's depth (z) is not a distance walked.
        if (glm::distance(glm::vec2(at), glm::vec2(to)) <= stopping + 1.0f) {
            if (a && a->isActiveAndEnabled()) a->Stop();
            SetBoolFalse("Walking1");
            SetBoolFalse("Walking2");
            SetBoolFalse("WalkingLimp");
            SetBoolFalse("Running");
        }
    }

    if (talking) {
        const engine::GameObject* other = lookAtTarget.get();
        if (!other) {
            talking = false;
            return;
        }
        float d = std::fabs(heading() - Heading(targetRotation));
        // Takes the shorter way round: headings 350 and 10 differ by 340, which becomes 20.
        if (d > 180.0f) d = 360.0f - d;
        // The turn is made in one step; a later frame that finds the heading within 3 degrees ends
        // it.
        if (d > 3.0f) {
            glm::vec3 there = other->transform.position();
            there.z = transform().position().z;
            transform().SetRotation(FacingAlong(there - transform().position()));
        } else {
            talking = false;
        }
    }
}

}  // namespace game
