#pragma once

#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/PersistentCall.h"

namespace engine {

class ComponentRegistry;
struct MethodInfo;

// One timeline file, content/timelines/NAME.json, shared by every player that plays it:
//
//   {"duration": 12, "loop": false,
//    "activation": [{"object": "House/Lamp", "ranges": [{"start": 1, "end": 4}, {"start": 9}]}],
//    "animators":  [{"object": "Man", "keys": [{"time": 0, "state": "Walk"}, {"time": 3, "state": "Idle"}]}],
//    "markers":    [{"time": 2.5, "target": "Driver", "method": "CutsceneManagerNew.ShowDialogue", "argument": 0}]}
//
// Objects are named by their path from the player's binding root ("" is the root itself; a
// path starting with "/" counts from the roots of the scene), so one file serves any player;
// they are found when the player plays it. An activation track
// shows its object inside its ranges (start included, end excluded; a range without "end"
// lasts past the end) and hides it outside them while the timeline plays. An animator key
// plays a state on the first Animator of its object. A marker calls an operation, as a
// button's click does, on the object or the first component of the operation's class at
// "target"; an object or component argument is a path from the root too. Without
// "duration" a timeline lasts until its last time.
struct TimelineData {
    struct Range {
        float start = 0;
        float end = std::numeric_limits<float>::infinity();
    };
    struct ActivationTrack {
        std::string object;
        std::vector<Range> ranges;  // sorted, not overlapping
    };
    struct StateKey {
        float time = 0;
        std::string state;
    };
    struct AnimatorTrack {
        std::string object;
        std::vector<StateKey> keys;  // sorted by time
    };
    struct Marker {
        float time = 0;
        std::string target;  // path from the binding root
        std::string method;  // "Class.Operation"
        const MethodInfo* resolved = nullptr;
        CallArgument argument;  // a plain argument (none, number, switch, text)
        // An object or component argument: its path from the root, and the class asked for
        // ({"object": path, "component": class}); unused for plain arguments.
        std::string argumentObject;
        std::string argumentComponent;
    };
    // What happens at one moment, in the order the player meets them: by time, and at the
    // same time activation first, then animator states, then markers, each in authored order.
    struct Event {
        enum class Kind { Activation, State, Marker };
        float time = 0;
        Kind kind = Kind::Marker;
        int track = 0;  // index into activation, animators or markers
        int key = 0;    // State: the key of the track
        bool show = false;  // Activation: shown from here on
    };

    std::string name;
    float duration = 0;
    bool loop = false;
    std::vector<ActivationTrack> activation;
    std::vector<AnimatorTrack> animators;
    std::vector<Marker> markers;
    std::vector<Event> events;

    struct Problem {
        std::string pointer;  // JSON pointer in the file
        std::string message;
    };
    // Reads as much as is well formed; what is left out is described in `problems`. Markers'
    // operations are resolved through `registry`: an unknown operation, or an argument of the
    // wrong kind, leaves the marker out.
    static TimelineData FromJson(const nlohmann::json& j, const ComponentRegistry& registry,
                             std::vector<Problem>* problems = nullptr);
};

}  // namespace engine
