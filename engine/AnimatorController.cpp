/*
 * Builds animator controllers from JSON and computes the pose of a state at a given time. FromJson
 * reads parameters, then states, then the links between states, and transitions last, because each
 * step checks names against what was read before it. Faulty entries are reported and dropped or
 * repaired, so the rest of the controller still loads. Tracks come out of reading sorted by time,
 * which the binary searches behind AnimationState::Sample depend on. An Animator then works with
 * the finished controller by index, through StateIndex and ParameterIndex.
 */
#include "engine/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

template <class T>
T Mix(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

// Needs keys sorted by time. Before the first key its value holds, after the last key that one's
// does, and between two keys the value is blended. An empty track gives nullopt, which tells the
// pose that the track sets nothing.
template <class T>
std::optional<T> SampleLinear(const std::vector<Keyframe<T>>& keys, float t) {
    if (keys.empty()) return std::nullopt;
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe<T>& k) { return v < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const auto& a = *(it - 1);
    const auto& b = *it;
    // upper_bound found the first key later than `t`, so a.time <= t < b.time and the divisor is
    // above zero even when several keys share a time. With keys 0 at 0 s and 10 at 2 s, t = 0.5
    // gives 0 + 10 * 0.25 = 2.5.
    return Mix(a.value, b.value, (t - a.time) / (b.time - a.time));
}

// Strings cannot be blended, so the latest key at or before `t` holds until the next one. Unlike
// SampleLinear, a time before the first key gives nullopt rather than that key's value.
std::optional<std::string> SampleStep(const std::vector<Keyframe<std::string>>& keys, float t) {
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe<std::string>& k) { return v < k.time; });
    if (it == keys.begin()) return std::nullopt;
    return (it - 1)->value;
}

// --- reading -------------------------------------------------------------------------------

struct Reader {
    // May be null, in which case problems are dropped silently and reading goes on just the same.
    std::vector<std::string>* problems;
    void Problem(std::string text) const {
        if (problems) problems->push_back(std::move(text));
    }
};

// Accepts [x, y] or [x, y, z], with `defaultZ` filling a missing z, and, where `allowScalar` is
// set, one number for all three components.
std::optional<glm::vec3> ReadVec(const nlohmann::json& v, float defaultZ, bool allowScalar) {
    if (allowScalar && v.is_number()) return glm::vec3(v.get<float>());
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return std::nullopt;
    for (const auto& c : v)
        if (!c.is_number()) return std::nullopt;
    return glm::vec3(v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : defaultZ);
}

using Problem = std::function<void(const std::string&, const std::string&)>;

// Reads one track of `state`. An absent track is empty and no problem, while a bad key is reported
// and skipped so that the other keys survive. Problems carry a JSON path relative to `state`, such
// as "/offset/2" for the third offset key.
template <class T, class Parse>
std::vector<Keyframe<T>> ReadTrack(const Problem& problem, const nlohmann::json& state, const char* key, Parse parse) {
    std::vector<Keyframe<T>> out;
    auto it = state.find(key);
    if (it == state.end()) return out;
    if (!it->is_array()) {
        problem("/" + std::string(key), std::string("track \"") + key + "\" is not a list of keys");
        return out;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& k = (*it)[i];
        // For a key that is not an object both iterators are its end, so the checks below refuse
        // it without looking up a field.
        auto t = k.is_object() ? k.find("time") : k.end();
        auto v = k.is_object() ? k.find("value") : k.end();
        std::optional<T> value;
        if (t != k.end() && t->is_number() && v != k.end()) value = parse(*v);
        // `value` is set only when "time" was found and is a number, so reading the time here
        // cannot fail.
        if (!value || t->get<float>() < 0) {
            problem("/" + std::string(key) + "/" + std::to_string(i),
                    std::string("a key of \"") + key + "\" is not {\"time\": seconds, \"value\": ...}");
            continue;
        }
        out.push_back({t->get<float>(), std::move(*value)});
    }
    // Keys may be authored in any order. The stable sort keeps those of equal time in authored
    // order, so from that time on the last one written applies, which allows a sudden jump.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return out;
}

std::string StringOr(const nlohmann::json& obj, const char* key, std::string fallback = {}) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::optional<AnimationState> ReadState(const Reader& r, const nlohmann::json& s, std::size_t index) {
    // Problems name the state by its position until its name is known, and by its name afterwards.
    std::string where = "state " + std::to_string(index);
    if (!s.is_object() || StringOr(s, "name").empty()) {
        r.Problem(where + " has no name");
        return std::nullopt;
    }
    AnimationState st;
    st.name = StringOr(s, "name");
    where = "state \"" + st.name + "\"";
    if (auto it = s.find("loop"); it != s.end() && it->is_boolean()) st.loop = it->get<bool>();
    st.next = StringOr(s, "next");
    // The JSON path is dropped here; the state's name in front of the message says where the
    // problem is.
    const float lastKey = ReadAnimationTracks(
        s, st, [&r, &where](const std::string&, const std::string& message) { r.Problem(where + ": " + message); });
    // The last key sets the length unless a valid "length" replaces it. With the last key at 0.8 s
    // and "length": 1.0, the final values hold for 0.2 s before a loop restarts or the next state
    // begins.
    st.length = lastKey;
    if (auto it = s.find("length"); it != s.end()) {
        if (it->is_number() && it->get<float>() >= 0)
            st.length = it->get<float>();
        else
            r.Problem(where + ": length is not a number of seconds; it lasts until its last key");
    }
    return st;
}

}  // namespace

// Replaces the six tracks of `into` and returns the time of the latest key among them, 0 when
// there are none. The length of `into` is left alone, so the caller decides what to do with that
// time.
float ReadAnimationTracks(const nlohmann::json& j, AnimationState& into, const Problem& problem) {
    // The z given here fits how the track is used: a two-number offset does not move in depth (0),
    // while scale and tint stay neutral (1). Scale and tint also take a single number, so "value":
    // 2 means (2, 2, 2).
    auto vec = [](float z, bool scalar) {
        return [z, scalar](const nlohmann::json& v) { return ReadVec(v, z, scalar); };
    };
    auto number = [](const nlohmann::json& v) -> std::optional<float> {
        if (!v.is_number()) return std::nullopt;
        return v.get<float>();
    };
    auto text = [](const nlohmann::json& v) -> std::optional<std::string> {
        if (!v.is_string()) return std::nullopt;
        return v.get<std::string>();
    };
    into.offset = ReadTrack<glm::vec3>(problem, j, "offset", vec(0.0f, false));
    into.scale = ReadTrack<glm::vec3>(problem, j, "scale", vec(1.0f, true));
    into.alpha = ReadTrack<float>(problem, j, "alpha", number);
    into.rotation = ReadTrack<float>(problem, j, "rotation", number);
    into.sprite = ReadTrack<std::string>(problem, j, "sprite", text);
    into.tint = ReadTrack<glm::vec3>(problem, j, "tint", vec(1.0f, true));

    float lastKey = 0;
    auto last = [&lastKey](const auto& track) {
        // The tracks are sorted, so the back key is the latest of its track.
        if (!track.empty()) lastKey = std::max(lastKey, track.back().time);
    };
    last(into.offset);
    last(into.scale);
    last(into.alpha);
    last(into.rotation);
    last(into.sprite);
    last(into.tint);
    return lastKey;
}

// A looping state wraps: with length 2, time 5 samples at 1 and time 2 samples at 0 again. Other
// states stop at their length and keep that pose, and a state of length 0 is sampled at 0.
// Negative times count as 0.
AnimationPose AnimationState::Sample(double time) const {
    double t = std::max(time, 0.0);
    if (loop && length > 0)
        t = std::fmod(t, static_cast<double>(length));
    else
        t = std::min(t, static_cast<double>(length));
    // The wrap is done in double and narrowed only now, so a loop that has run for hours does not
    // lose precision.
    const float ft = static_cast<float>(t);
    AnimationPose pose;
    pose.offset = SampleLinear(offset, ft);
    pose.scale = SampleLinear(scale, ft);
    pose.alpha = SampleLinear(alpha, ft);
    pose.rotation = SampleLinear(rotation, ft);
    pose.sprite = SampleStep(sprite, ft);
    pose.tint = SampleLinear(tint, ft);
    return pose;
}

// The pointer refers into `states`, so it is valid only while that vector is unchanged.
const AnimationState* AnimatorController::FindState(std::string_view stateName) const {
    int i = StateIndex(stateName);
    return i < 0 ? nullptr : &states[static_cast<std::size_t>(i)];
}

// A linear search for the first match, -1 when there is none. FromJson also uses it while `states`
// is still filling up, to catch a repeated name.
int AnimatorController::StateIndex(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(std::string_view paramName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return static_cast<int>(i);
    return -1;
}

// Does not give up on a bad entry: whatever is valid is kept and the rest is described in
// `problems`. If `j` itself is not an object, the result is a controller without states.
AnimatorController AnimatorController::FromJson(const nlohmann::json& j, std::vector<std::string>* problems) {
    Reader r{problems};
    AnimatorController c;
    if (!j.is_object()) {
        r.Problem("an animator controller is a JSON object");
        return c;
    }
    c.name = StringOr(j, "name");
    // A value of the wrong kind is reported once here; the sections below then skip it as if it
    // were absent.
    for (const char* list : {"parameters", "states", "transitions"})
        if (auto it = j.find(list); it != j.end() && !it->is_array())
            r.Problem(std::string("\"") + list + "\" is not a list");

    if (auto it = j.find("parameters"); it != j.end() && it->is_array()) {
        for (const auto& p : *it) {
            std::string name = p.is_object() ? StringOr(p, "name") : std::string();
            std::string type = p.is_object() ? StringOr(p, "type", "bool") : std::string();
            if (name.empty() || (type != "bool" && type != "trigger")) {
                r.Problem("a parameter needs a name and the type \"bool\" or \"trigger\"");
                continue;
            }
            // Lookups stop at the first match, so a second parameter of the same name could never
            // be reached.
            if (c.ParameterIndex(name) >= 0) {
                r.Problem("parameter \"" + name + "\" is declared twice; the first is kept");
                continue;
            }
            AnimatorParameter param{name, type == "bool" ? AnimatorParameter::Type::Bool : AnimatorParameter::Type::Trigger,
                                    false};
            // A default is stored for triggers as well, but Animator::ResetToDefault applies it to
            // bools alone, so triggers start unset.
            if (auto d = p.find("default"); d != p.end() && d->is_boolean()) param.defaultValue = d->get<bool>();
            c.parameters.push_back(std::move(param));
        }
    }

    if (auto it = j.find("states"); it != j.end() && it->is_array()) {
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto st = ReadState(r, (*it)[i], i);
            if (!st) continue;
            if (c.StateIndex(st->name) >= 0) {
                r.Problem("state \"" + st->name + "\" is declared twice; the first is kept");
                continue;
            }
            c.states.push_back(std::move(*st));
        }
    }
    // Runs after the last state is read, so a state may flow into one declared further down.
    for (auto& st : c.states)
        if (!st.next.empty() && c.StateIndex(st.next) < 0) {
            r.Problem("state \"" + st.name + "\" flows into unknown state \"" + st.next + "\"");
            // Without a next state, the state simply ends on its last pose, or goes on looping.
            st.next.clear();
        }

    c.defaultState = StringOr(j, "defaultState");
    if (!c.defaultState.empty() && c.StateIndex(c.defaultState) < 0) {
        r.Problem("the default state \"" + c.defaultState + "\" is not a state; the first is used");
        c.defaultState.clear();
    }
    // Taken once `states` is complete; nothing below adds or moves a state, so the index stays
    // right.
    if (!c.defaultState.empty()) c.defaultStateHint = c.StateIndex(c.defaultState);

    if (auto it = j.find("transitions"); it != j.end() && it->is_array()) {
        for (const auto& t : *it) {
            if (!t.is_object()) {
                r.Problem("a transition is a JSON object");
                continue;
            }
            AnimatorTransition tr;
            tr.from = StringOr(t, "from");
            // "*" and a missing "from" both end up empty, which Animator::TryTransition takes as a
            // transition from any state.
            if (tr.from == "*") tr.from.clear();
            tr.to = StringOr(t, "to");
            std::string label = "transition \"" + (tr.from.empty() ? "*" : tr.from) + "\" -> \"" + tr.to + "\"";
            if (c.StateIndex(tr.to) < 0 || (!tr.from.empty() && c.StateIndex(tr.from) < 0)) {
                r.Problem(label + " names an unknown state");
                continue;
            }
            bool ok = true;
            // A malformed list must not leave a transition that fires unconditionally.
            auto conds = t.find("conditions");
            // No "conditions" at all is allowed and gives a transition that always holds; a value
            // that is not a list rejects the transition.
            if (conds != t.end() && !conds->is_array()) ok = false;
            for (std::size_t i = 0; ok && conds != t.end() && i < conds->size(); ++i) {
                const auto& cond = (*conds)[i];
                std::string param = cond.is_object() ? StringOr(cond, "parameter") : std::string();
                // A condition without a parameter name fails here too, since an empty name is
                // never declared.
                if (c.ParameterIndex(param) < 0) {
                    ok = false;
                    break;
                }
                // Without a "value" the condition asks for true, which for a trigger means that it
                // is set.
                AnimatorCondition ac{param, true};
                if (auto v = cond.find("value"); v != cond.end() && v->is_boolean()) ac.value = v->get<bool>();
                tr.conditions.push_back(std::move(ac));
            }
            if (!ok) {
                r.Problem(label + " has a condition that is not on a declared parameter");
                continue;
            }
            // Authored order is kept because it decides priority: TryTransition takes the first
            // one that holds, looking at any-state transitions before those of the current state.
            c.transitions.push_back(std::move(tr));
        }
    }
    return c;
}

}  // namespace engine
