#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PersistentCall.h"

namespace engine {

class StateBehaviour;
struct MethodInfo;

template <class T>
struct Keyframe {
    float time = 0;  // seconds from the start of the state
    T value{};
};

// What a state's tracks say at one moment. A track the state does not have stays empty,
// so the renderer leaves that property as the object has it.
struct AnimationPose {
    std::optional<glm::vec3> offset;    // added to the object's position
    std::optional<glm::vec3> scale;     // multiplies the object's scale
    std::optional<float> alpha;         // multiplies the sprite's or image's alpha
    std::optional<float> rotation;      // degrees about z
    std::optional<std::string> sprite;  // sprite shown instead of the authored one
    std::optional<glm::vec3> tint;      // multiplies the sprite's, image's or label's colour
};

// One state: a length, what happens at its end, and the tracks the desktop draws. Numeric
// tracks are linear between keys and hold their first and last values outside them; a
// sprite swap takes effect at its key and holds until the next (before the first key the
// authored sprite shows).
// A call at a moment of a state: the first component of the operation's class on the
// animated object is called (read from content by the scene loader).
struct AnimationEvent {
    float time = 0;  // seconds from the state's start
    std::string method;  // "Class.Operation"
    CallArgument argument;
    const MethodInfo* resolved = nullptr;
};

struct AnimationState {
    std::string name;
    float length = 0;   // seconds
    bool loop = false;
    std::string next;   // state to flow into at the end (not looping); empty: hold the end
    std::vector<Keyframe<glm::vec3>> offset;
    std::vector<Keyframe<glm::vec3>> scale;
    std::vector<Keyframe<float>> alpha;
    std::vector<Keyframe<float>> rotation;
    std::vector<Keyframe<std::string>> sprite;
    std::vector<Keyframe<glm::vec3>> tint;
    // Calls at moments of the state, in time order; behaviours told of entering and leaving.
    std::vector<AnimationEvent> events;
    std::vector<std::shared_ptr<StateBehaviour>> behaviours;

    // `time` in seconds from the state's start; looping states wrap, others clamp to the end.
    AnimationPose Sample(double time) const;
};

// Reads the tracks "offset", "scale", "alpha", "rotation", "sprite" and "tint" of `j` (a state, or a
// bone of a skeleton) into `into`, keys sorted by time. A malformed track or key is left out
// and told to `problem` with its JSON pointer under `j` ("/offset/2") and what is wrong.
// Returns the time of the last key (0 without keys).
float ReadAnimationTracks(const nlohmann::json& j, AnimationState& into,
                          const std::function<void(const std::string& pointer, const std::string& message)>& problem);

struct AnimatorParameter {
    enum class Type { Bool, Trigger };
    std::string name;
    Type type = Type::Bool;
    bool defaultValue = false;  // bools only
};

// Holds when the parameter has `value`; a trigger condition holds while the trigger is set.
struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

// Taken when every condition holds (a transition without conditions is taken at once).
// From a state, or from any state when `from` is empty. The triggers it tests are consumed.
struct AnimatorTransition {
    std::string from;  // empty: any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
};

// The authored part of an animator, shared by every object that uses it.
//
// JSON form:
//   { "defaultState": "Idle",
//     "parameters": [ {"name": "Open", "type": "trigger"},
//                     {"name": "Visible", "type": "bool", "default": true} ],
//     "states": [ {"name": "Close", "length": 0.5, "loop": false, "next": "Idle",
//                  "offset":   [ {"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [0, -40, 0]} ],
//                  "scale":    [ {"time": 0, "value": 1}, {"time": 0.5, "value": [0.8, 0.8]} ],
//                  "alpha":    [ {"time": 0, "value": 1}, {"time": 0.5, "value": 0} ],
//                  "rotation": [ {"time": 0, "value": 0}, {"time": 0.5, "value": 90} ],
//                  "sprite":   [ {"time": 0, "value": "door_closed"} ] } ],
//     "transitions": [ {"from": "Idle", "to": "Open", "conditions": [ {"parameter": "Open"} ]},
//                      {"from": "*", "to": "Hidden",
//                       "conditions": [ {"parameter": "Visible", "value": false} ]} ] }
// A state without "length" lasts until its last key. "from" "*" (or missing) is any state.
struct AnimatorController {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationState> states;
    std::vector<AnimatorTransition> transitions;

    // Where FromJson found the default state (-1: not read so); a controller changed or made
    // by hand may not match it, which DefaultStateIndex sees by the name.
    int defaultStateHint = -1;

    const AnimationState* FindState(std::string_view stateName) const;
    int StateIndex(std::string_view stateName) const;      // -1 when there is none
    // The state an animator enters first: the default state, the first state when none is
    // named; -1 when the named one is not a state.
    int DefaultStateIndex() const {
        if (defaultState.empty()) return 0;
        const int hint = defaultStateHint;
        if (hint >= 0 && static_cast<std::size_t>(hint) < states.size() &&
            states[static_cast<std::size_t>(hint)].name == defaultState)
            return hint;
        return StateIndex(defaultState);
    }
    int ParameterIndex(std::string_view paramName) const;  // -1 when there is none

    // Reads as much as is well formed; whatever is skipped is described in `problems`
    // (bad data never throws). Keys are sorted by time; transitions and "next" naming
    // unknown states are dropped.
    static AnimatorController FromJson(const nlohmann::json& j, std::vector<std::string>* problems = nullptr);
};

}  // namespace engine
