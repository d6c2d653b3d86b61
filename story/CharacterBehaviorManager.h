#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
}  // namespace engine

namespace game {

// A character of the story (the man, the woman): walks, limps or runs to the named places of
// the house on its navigation agent, turns to whoever it talks to, and plays the animator
// states the cutscenes ask for.
//
// The character's transform is a position where its feet stand on the floor plane (x, y of
// the view) and a heading: its rotation about the floor's up axis (z). Heading 0 faces the
// viewer (down the view), 90 the right of the view, 180 the back wall, 270 the left; a place
// of the house gives a character both when it is put there. Walking turns it the way it goes.
class CharacterBehaviorManager : public engine::Component {
public:
    float speedWalking = 3.5f;
    float speedWalkingLimp = 1.5f;
    float speedRunning = 7.0f;
    engine::Ref<engine::GameObject> navigationPoints;  // its children are the places, by index
    std::vector<engine::Ref<engine::GameObject>> otherCharacters;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> finalTarget;
    glm::quat targetRotation{1, 0, 0, 0};
    bool talking = false;
    engine::Ref<engine::GameObject> lookAtTarget;

    CharacterBehaviorManager() = default;
    // A copy (a character made from a template) is going nowhere yet.
    CharacterBehaviorManager(const CharacterBehaviorManager& o);

    template <class C>
    static void Describe(C& c) {
        c.Field("speedWalking", &CharacterBehaviorManager::speedWalking);
        c.Field("speedWalkingLimp", &CharacterBehaviorManager::speedWalkingLimp);
        c.Field("speedRunning", &CharacterBehaviorManager::speedRunning);
        c.Field("navigationPoints", &CharacterBehaviorManager::navigationPoints);
        c.Field("otherCharacters", &CharacterBehaviorManager::otherCharacters);
        c.Call("WalkTo", &CharacterBehaviorManager::WalkTo);
        c.Call("WalkLimpTo", &CharacterBehaviorManager::WalkLimpTo);
        c.Call("RunTo", &CharacterBehaviorManager::RunTo);
        c.Call("SetPosition", &CharacterBehaviorManager::SetPosition);
        c.Call("Talking", &CharacterBehaviorManager::Talking);
        c.Call("SetBoolTrue", &CharacterBehaviorManager::SetBoolTrue);
        c.Call("SetBoolFalse", &CharacterBehaviorManager::SetBoolFalse);
        c.Call("SetTrigger", &CharacterBehaviorManager::SetTrigger);
        c.Call("ResetAnimatorParameters", &CharacterBehaviorManager::ResetAnimatorParameters);
        c.Call("Agent", &CharacterBehaviorManager::Agent);
        c.Call("Active", &CharacterBehaviorManager::Active);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    void WalkTo(int navPoint);
    void WalkLimpTo(int navPoint);
    void RunTo(int navPoint);
    // Jumps to the place without walking (a limp is kept: it is how the character stands).
    void SetPosition(int newPosition);
    void Talking(int characterNumber);
    void SetBoolTrue(std::string StateName);
    void SetBoolFalse(std::string StateName);
    void SetTrigger(std::string StateName);
    // Every trigger reset and every switch off.
    void ResetAnimatorParameters();
    void Agent(bool Enable);
    void Active(bool active);

    // The heading of a rotation, degrees in [0, 360): 0 faces the viewer, 90 the right.
    static float Heading(const glm::quat& rotation);
    // The rotation about the floor's up axis that faces along `direction` (its x, y).
    static glm::quat FacingAlong(glm::vec3 direction);
    float heading() const;

private:
    void GoTo(int navPoint, float speed, const char* parameter);
    engine::GameObject* Place(int index) const;
    void TakeParts();
};

}  // namespace game
