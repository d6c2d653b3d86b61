#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"

namespace engine {

// Plays the states of a shared controller on its object. Headless it only keeps time and
// follows transitions; the desktop draws Sample() onto the object's sprite or image.
//
// Each Update: the first transition whose conditions hold is taken (any-state transitions
// before those of the current state, each in authored order; at most one per frame), then
// the state's time advances; a non-looping state with a next state flows into it at its end,
// carrying the time left over. Time counts from the frame after a Play, whichever component
// called it. An any-state transition into the current state is taken only when a trigger
// asks for it, so a held bool does not restart the state every frame.
//
// Disabling the component holds everything. Deactivating its object rewinds it to the default
// state with default parameters, ready to play from the start when shown again, unless
// keepStateOnDisable.
class Animator : public Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = Animator;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> c) { SetController(std::move(c)); }
    Animator(const Animator&) = default;

    float speed = 1.0f;
    bool unscaledTime = false;  // follow real time, for windows animating while the game is paused
    bool keepStateOnDisable = false;

    // The controller is set through SetController (which enters the default state), and the
    // operations take string views, so both go through small functions.
    template <class C>
    static void Describe(C& c) {
        c.template Property<std::shared_ptr<const AnimatorController>>(
            "controller", [](const Animator& a) { return a.controller(); },
            [](Animator& a, std::shared_ptr<const AnimatorController> controller) { a.SetController(std::move(controller)); });
        c.Field("speed", &Animator::speed);
        c.Field("unscaledTime", &Animator::unscaledTime);
        c.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
        c.template Call<std::string>("Play", [](Animator& a, std::string state) { a.Play(state); });
        c.template Call<std::string>("SetTrigger", [](Animator& a, std::string param) { a.SetTrigger(param); });
        c.template Call<std::string>("ResetTrigger", [](Animator& a, std::string param) { a.ResetTrigger(param); });
    }

    // Enters the default state with default parameters.
    void SetController(std::shared_ptr<const AnimatorController> c);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Plays the state from its start, also when it is already playing. Unknown names are
    // logged and change nothing.
    void Play(std::string_view stateName);
    bool HasState(std::string_view stateName) const { return StateIndex(stateName) >= 0; }
    // The index of a state of the controller, -1 when there is none (or no controller). A
    // caller that plays a state and asks about it looks its name up once this way.
    int StateIndex(std::string_view stateName) const {
        return controller_ ? controller_->StateIndex(stateName) : -1;
    }
    // Play of the state at `index` of the controller (as StateIndex gave it; the controller
    // unchanged since). Out of range it is an unknown state: logged, nothing changes.
    void PlayState(int index);

    // Unknown parameters are logged and change nothing; GetBool then answers false. GetBool
    // of a trigger tells whether it is set.
    void SetBool(std::string_view param, bool value);
    bool GetBool(std::string_view param) const;
    void SetTrigger(std::string_view param);
    void ResetTrigger(std::string_view param);

    // Empty while there is no controller.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view stateName) const { return current_ >= 0 && currentStateName() == stateName; }
    float currentStateLength() const;
    double stateTime() const { return Elapsed(); }
    // Time over length; the whole part counts the loops done (a finished non-looping state reads >= 1).
    float normalizedTime() const;
    const AnimationState* currentState() const;

    // The current state's tracks at its current time.
    AnimationPose Sample() const;

    // One step of `dt` seconds; Update calls it with the frame's delta.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    // A state that can neither flow on nor be left by a transition only keeps time: the
    // animator then rests out of the frame loop and its time is read off the clock.
    bool CanRest() const;
    void Wake();
    double Clock() const;
    double Elapsed() const { return resting_ ? time_ + (Clock() - restSince_) * restSpeed_ : time_; }
    // Its time taken up from the clock where a rest left it.
    void EndRest() {
        if (resting_) {
            time_ = Elapsed();
            resting_ = false;
        }
    }

    // Advance without the wake-up: the frame loop steps only a listed, awake animator.
    void Step(float dt);
    void Enter(int state);
    // Enter for an animator already woken.
    void EnterAwake(int state);
    // The events of the current state from `from` to `to` seconds of it (from included).
    void FireEvents(double from, double to);
    void TellBehaviours(int state, bool entering);
    // Whether the state has behaviours to tell (most states have none).
    bool HasBehaviours(int state) const {
        return controller_ && state >= 0 && static_cast<std::size_t>(state) < controller_->states.size() &&
               !controller_->states[static_cast<std::size_t>(state)].behaviours.empty();
    }
    void ResetToDefault();
    bool TryTransition();
    int Param(std::string_view name, const char* what) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<bool> values_;  // by parameter index: bool value, or trigger set
    int current_ = -1;
    double time_ = 0;
    std::int64_t playFrame_ = -1;
    bool resting_ = false;
    double restSince_ = 0;  // clock at the start of the rest
    double restSpeed_ = 1;
};

}  // namespace engine
