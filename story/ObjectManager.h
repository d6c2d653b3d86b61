#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class GameObject;
class SkeletonAnimation;
struct AudioClip;
}  // namespace engine

namespace game {

// A renovatable object of the house: a list of states it goes through (shown, hidden,
// appearing or leaving with an animation on its first child, a skeletal animation, a sound, a
// swap for another object). Its state number is stored under its name, so the house looks the
// same the next time the main page opens; names of renovatable objects are therefore unique.
class ObjectManager : public engine::Component {
public:
    enum class animationTypes {
        Hide = 0,
        Create = 1,
        FadeInLeft = 2,
        FadeInRight = 3,
        Show = 4,
        Destroy = 5,
        FadeOutLeft = 6,
        FadeOutRight = 7,
        Skeletal = 8,
    };
    friend constexpr auto EnumNames(animationTypes) {
        return std::array{
            std::pair{animationTypes::Hide, "Hide"},
            std::pair{animationTypes::Create, "Create"},
            std::pair{animationTypes::FadeInLeft, "FadeInLeft"},
            std::pair{animationTypes::FadeInRight, "FadeInRight"},
            std::pair{animationTypes::Show, "Show"},
            std::pair{animationTypes::Destroy, "Destroy"},
            std::pair{animationTypes::FadeOutLeft, "FadeOutLeft"},
            std::pair{animationTypes::FadeOutRight, "FadeOutRight"},
            std::pair{animationTypes::Skeletal, "Skeletal"},
        };
    }

    struct state {
        animationTypes animationType = animationTypes::Hide;
        std::string animationName;  // skeletal animation of this state; empty for none
        std::shared_ptr<const engine::AudioClip> audio;
        bool loop = false;  // DoState plays `audio` looping from a player of its own
        engine::Ref<engine::GameObject> replaceOtherObject;
        bool goNextState = false;  // after the skeletal animation has played once

        template <class B>
        static void Describe(B& r) {
            r.Field("animationType", &state::animationType);
            r.Field("animationName", &state::animationName);
            r.Field("audio", &state::audio);
            r.Field("loop", &state::loop);
            r.Field("replaceOtherObject", &state::replaceOtherObject);
            r.Field("goNextState", &state::goNextState);
        }
    };

    std::vector<state> states;
    int CurrentStateNumber = 0;
    float animationLength = 0;  // of the state NextState played last
    engine::Ref<engine::SkeletonAnimation> skeletonAnim;  // the "SkeletalRig" child's, if any

    template <class C>
    static void Describe(C& c) {
        c.Field("states", &ObjectManager::states);
        c.Field("CurrentStateNumber", &ObjectManager::CurrentStateNumber);
        c.Call("DoState", &ObjectManager::DoState);
        c.Call("NextState", &ObjectManager::NextState);
        c.Call("ResetStateNumber", &ObjectManager::ResetStateNumber);
        c.Call("ShowPreview", &ObjectManager::ShowPreview);
    }

    void OnEnable() override;

    void DoState(int stateNumber);
    void NextState();
    void ResetStateNumber();
    // Shows a state for the variant chooser's preview; stores nothing.
    void ShowPreview(int stateNumber);
    engine::Routine RunSkeletalAnimation();
    engine::Routine ReplaceObject(int stateNumber);

    int StoredStateNumber() const;
    bool HasSkeletalRig() const;
    // The state's replacement object, for a stored state number (null when out of range or none).
    engine::GameObject* ReplacementAt(int stateNumber) const;
    // Puts the object as its stored state shows it, without animations or sounds.
    void Restore();

private:
    engine::Animator* FirstChildAnimator() const;
    void PlayOnFirstChild(animationTypes type);
    void PlayAtCamera(const std::shared_ptr<const engine::AudioClip>& clip);
    void TakeSkeleton();
};

}  // namespace game
