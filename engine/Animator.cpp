#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/StateBehaviour.h"

namespace engine {

namespace {
const std::string kNoState;
// Zero-length states flowing into each other must not spin forever inside one frame.
constexpr int kMaxFlowsPerStep = 32;
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    ResetToDefault();
}

double Animator::Clock() const {
    const Time& t = engine().time;
    return unscaledTime ? t.realtimeSinceStartup : t.time;
}

bool Animator::CanRest() const {
    if (!controller_ || current_ < 0) return true;
    if (!controller_->transitions.empty()) return false;
    const AnimationState& s = controller_->states[static_cast<std::size_t>(current_)];
    // A state with events has to be stepped to call them on time.
    return (s.loop || s.next.empty()) && s.events.empty();
}

void Animator::Wake() {
    EndRest();
    SetUpdateWanted(true);
}

void Animator::ResetToDefault() {
    Wake();
    values_.clear();
    current_ = -1;
    time_ = 0;
    if (!controller_) return;
    for (const auto& p : controller_->parameters)
        values_.push_back(p.type == AnimatorParameter::Type::Bool && p.defaultValue);
    if (controller_->states.empty()) return;
    const int first = controller_->DefaultStateIndex();
    // Woken at the top already: nothing since has put it to rest.
    EnterAwake(first < 0 ? 0 : first);
}

void Animator::Enter(int state) {
    Wake();
    EnterAwake(state);
}

void Animator::EnterAwake(int state) {
    const int left = current_;
    if (left >= 0 && HasBehaviours(left)) TellBehaviours(left, false);
    current_ = state;
    time_ = 0;
    if (HasBehaviours(state)) TellBehaviours(state, true);
}

void Animator::TellBehaviours(int state, bool entering) {
    // Only an animator of a running scene acts: none while a scene is built or a controller set.
    if (!controller_ || state < 0 || static_cast<std::size_t>(state) >= controller_->states.size()) return;
    const auto& behaviours = controller_->states[static_cast<std::size_t>(state)].behaviours;
    if (behaviours.empty() || !HasOwner() || !gameObject().scene().isLoaded()) return;
    const std::shared_ptr<const AnimatorController> keep = controller_;  // a behaviour may swap it
    for (const auto& b : behaviours)
        engine().Guard(entering ? "StateBehaviour.OnStateEnter" : "StateBehaviour.OnStateExit", this,
                       [&] { entering ? b->OnStateEnter(*this) : b->OnStateExit(*this); });
}

void Animator::FireEvents(double from, double to) {
    if (!controller_ || current_ < 0 || to <= from) return;
    // Every animator steps here each frame: a state without events costs a look, no more.
    if (controller_->states[static_cast<std::size_t>(current_)].events.empty() || !HasOwner()) return;
    const std::shared_ptr<const AnimatorController> keep = controller_;  // an event may swap it
    const AnimationState& s = keep->states[static_cast<std::size_t>(current_)];
    const int state = current_;
    auto fire = [&](double a, double b) {
        for (const AnimationEvent& e : s.events) {
            if (e.time < a || e.time >= b || !e.resolved) continue;
            const ClassInfo* cls = ComponentRegistry::Global().Find(e.resolved->className);
            for (const auto& c : gameObject().components())
                if (cls && !c->IsDestroyRequested() && cls->isInstance(*c)) {
                    engine().Guard("AnimationEvent", this, [&] { e.resolved->invoke(*c, e.argument); });
                    break;
                }
            // An event that played another state ends this state's calls.
            if (current_ != state || controller_ != keep) return false;
        }
        return true;
    };
    if (s.loop && s.length > 0) {
        // Each pass of the loop calls its events again.
        double cycleStart = std::floor(from / s.length) * s.length;
        while (cycleStart < to) {
            const double a = std::max(from, cycleStart) - cycleStart;
            const double b = std::min(to, cycleStart + s.length) - cycleStart;
            if (!fire(a, b)) return;
            cycleStart += s.length;
        }
    } else {
        fire(from, to);
    }
}

void Animator::Awake() {
    // A state chosen while the scene was being built stands; its behaviours hear of it now.
    if (current_ < 0)
        ResetToDefault();
    else
        TellBehaviours(current_, true);
}

void Animator::OnEnable() { SetUpdateWanted(true); }

void Animator::OnDisable() {
    // Time stops while disabled: what the rest counted so far is kept.
    if (resting_) {
        time_ = Elapsed();
        resting_ = false;
    }
    // Still enabled here means the object went inactive (or away), not the component.
    if (enabled() && !keepStateOnDisable) ResetToDefault();
}

void Animator::Update() {
    // Time counts from the frame after Play, whichever component called it this frame.
    const Time& t = engine().time;
    const float dt = playFrame_ == t.frameCount ? 0.0f : (unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    // Being updated, it is listed and wants updates: of waking, only a rest carried over
    // from a copied animator is left to end.
    EndRest();
    Step(dt);
    if (CanRest()) {
        resting_ = true;
        restSince_ = unscaledTime ? t.realtimeSinceStartup : t.time;  // Clock()
        restSpeed_ = speed;
        SetUpdateWanted(false);
    }
}

void Animator::Play(std::string_view stateName) {
    const int i = StateIndex(stateName);
    if (i < 0) {
        engine().log.Warning("Animator on \"" + name() + "\": no state \"" + std::string(stateName) + "\" to play");
        return;
    }
    PlayState(i);
}

void Animator::PlayState(int index) {
    if (!controller_ || index < 0 || static_cast<std::size_t>(index) >= controller_->states.size()) {
        engine().log.Warning("Animator on \"" + name() + "\": no state " + std::to_string(index) + " to play");
        return;
    }
    if (values_.size() != controller_->parameters.size()) ResetToDefault();
    Enter(index);
    playFrame_ = engine().time.frameCount;
}

int Animator::Param(std::string_view paramName, const char* what) const {
    int i = controller_ ? controller_->ParameterIndex(paramName) : -1;
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) {
        engine().log.Warning("Animator on \"" + name() + "\": " + what + " of unknown parameter \"" +
                             std::string(paramName) + "\"");
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view param, bool value) {
    Wake();
    if (int i = Param(param, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view param) const {
    int i = Param(param, "GetBool");
    return i >= 0 && values_[static_cast<std::size_t>(i)];
}

void Animator::SetTrigger(std::string_view param) {
    Wake();
    if (int i = Param(param, "SetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view param) {
    Wake();
    if (int i = Param(param, "ResetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)] = false;
}

const AnimationState* Animator::currentState() const {
    if (!controller_ || current_ < 0) return nullptr;
    return &controller_->states[static_cast<std::size_t>(current_)];
}

const std::string& Animator::currentStateName() const {
    const AnimationState* s = currentState();
    return s ? s->name : kNoState;
}

float Animator::currentStateLength() const {
    const AnimationState* s = currentState();
    return s ? s->length : 0.0f;
}

float Animator::normalizedTime() const {
    const AnimationState* s = currentState();
    if (!s) return 0.0f;
    if (s->length <= 0) return 1.0f;
    return static_cast<float>(Elapsed() / s->length);
}

AnimationPose Animator::Sample() const {
    const AnimationState* s = currentState();
    return s ? s->Sample(Elapsed()) : AnimationPose{};
}

bool Animator::TryTransition() {
    if (controller_->transitions.empty()) return false;
    const auto& params = controller_->parameters;
    auto holds = [&](const AnimatorTransition& tr) {
        for (const auto& c : tr.conditions) {
            int i = controller_->ParameterIndex(c.parameter);
            if (i < 0 || values_[static_cast<std::size_t>(i)] != c.value) return false;
        }
        return true;
    };
    auto usesTrigger = [&](const AnimatorTransition& tr) {
        for (const auto& c : tr.conditions) {
            int i = controller_->ParameterIndex(c.parameter);
            if (i >= 0 && params[static_cast<std::size_t>(i)].type == AnimatorParameter::Type::Trigger) return true;
        }
        return false;
    };
    auto take = [&](const AnimatorTransition& tr) {
        int to = controller_->StateIndex(tr.to);
        if (to < 0) return false;
        for (const auto& c : tr.conditions) {
            int i = controller_->ParameterIndex(c.parameter);
            if (params[static_cast<std::size_t>(i)].type == AnimatorParameter::Type::Trigger)
                values_[static_cast<std::size_t>(i)] = false;
        }
        Enter(to);
        return true;
    };
    const std::string& here = currentStateName();
    for (const auto& tr : controller_->transitions)
        if (tr.from.empty() && holds(tr) && (tr.to != here || usesTrigger(tr))) return take(tr);
    for (const auto& tr : controller_->transitions)
        if (!tr.from.empty() && tr.from == here && holds(tr)) return take(tr);
    return false;
}

void Animator::Advance(float dt) {
    Wake();
    Step(dt);
}

void Animator::Step(float dt) {
    if (!controller_ || current_ < 0) return;
    if (values_.size() != controller_->parameters.size()) ResetToDefault();
    // Most controllers have no transitions and most states no events: neither is called then.
    if (!controller_->transitions.empty()) TryTransition();
    const double before = time_;
    time_ += static_cast<double>(dt) * speed;
    double from = before;
    for (int hops = 0; hops < kMaxFlowsPerStep; ++hops) {
        const AnimationState& s = controller_->states[static_cast<std::size_t>(current_)];
        if (s.loop || s.next.empty() || time_ < s.length) break;
        int next = controller_->StateIndex(s.next);
        if (next < 0) break;
        double left = time_ - s.length;
        const int was = current_;
        if (!s.events.empty()) FireEvents(from, static_cast<double>(s.length) + 1e-9);
        if (current_ != was) return;  // an event played another state
        Enter(next);
        time_ = left;
        from = 0;
    }
    if (!controller_ || current_ < 0 || !controller_->states[static_cast<std::size_t>(current_)].events.empty())
        FireEvents(from, time_);
}

}  // namespace engine
