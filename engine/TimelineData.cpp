/*
 * Turns a timeline's JSON into sorted tracks and one flat list of events that can be walked with a
 * single cursor. FromJson reads the three lists first and gathers the latest time it kept in
 * `last`; duration and loop are judged against that afterwards, and the events are built at the
 * end from the kept entries alone. A malformed entry is reported with its JSON pointer and skipped
 * while its neighbours are still read, so a result comes back even when there were problems.
 */
#include "engine/TimelineData.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/JsonPointer.h"
#include "engine/Reflection.h"

namespace engine {

namespace {

using nlohmann::json;

// Ends a message with the offending value, cut so that a large object does not flood the report:
// above 60 bytes, the first 57 and three dots are kept.
std::string Got(const json& v) {
    std::string text = v.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return ", got " + text;
}

// Writes `out` only on success, so a caller's default survives a refusal. The bounds are tested on
// the double, before narrowing to float, and exclude negative and non-finite times.
bool Seconds(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d > 1e7) return false;
    out = static_cast<float>(d);
    return true;
}

// The empty string passes, since it names the root. A doubled slash is refused because it would
// leave a nameless step in the path.
bool IsPath(const json& v) { return v.is_string() && v.get<std::string>().find("//") == std::string::npos; }

}  // namespace

// With `problems` null the same entries are left out, only silently. `name` is not filled in here.
// Each marker keeps the MethodInfo pointer obtained from `registry`, so what it points to has to
// outlive the timeline.
TimelineData TimelineData::FromJson(const json& j, const ComponentRegistry& registry, std::vector<Problem>* problems) {
    auto problem = [problems](std::string pointer, std::string message) {
        if (problems) problems->push_back({std::move(pointer), std::move(message)});
    };
    // An unknown member is only reported: the entry that carries it is still read, so a misspelt
    // optional member shows up as a problem while its default applies.
    auto members = [&](const json& o, const std::string& at, std::initializer_list<const char*> known, const char* what) {
        for (auto m = o.begin(); m != o.end(); ++m)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return m.key() == k; }))
                problem(at + "/" + PointerPart(m.key()), std::string("unknown member of ") + what);
    };
    TimelineData t;
    if (!j.is_object()) {
        problem("", "expected a timeline {\"duration\", \"activation\", \"animators\", \"markers\"}");
        return t;
    }
    members(j, "", {"duration", "loop", "activation", "animators", "markers"}, "a timeline");
    // Raised only by times that are kept, so a refused key or marker cannot lengthen the timeline.
    float last = 0;
    // A missing list is allowed and gives null without a report; a member of the wrong type is
    // reported and then treated as missing, so the other lists are still read.
    auto list = [&](const char* key) -> const json* {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (it->is_array()) return &*it;
        problem(std::string("/") + key, std::string("expected a list") + Got(*it));
        return nullptr;
    };
    // An empty path is a valid answer here, which is why failure is a separate nullopt and not an
    // empty string.
    auto object = [&](const json& o, const std::string& at) -> std::optional<std::string> {
        auto p = o.find("object");
        if (p != o.end() && IsPath(*p)) return p->get<std::string>();
        problem(at + "/object", "expected the path of an object from the player's root (\"\" for the root itself)" +
                                    (p == o.end() ? std::string() : Got(*p)));
        return std::nullopt;
    };

    if (const json* tracks = list("activation"))
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            const json& tr = (*tracks)[i];
            const std::string at = "/activation/" + std::to_string(i);
            if (!tr.is_object()) {
                problem(at, "expected a track {\"object\", \"ranges\"}" + Got(tr));
                continue;
            }
            members(tr, at, {"object", "ranges"}, "an activation track");
            auto path = object(tr, at);
            if (!path) continue;
            ActivationTrack track{*path, {}};
            // A track without ranges is kept on purpose: it gets a single hide event at 0, so its
            // object stays hidden for the whole play.
            const json ranges = tr.value("ranges", json::array());
            if (!ranges.is_array()) problem(at + "/ranges", "expected a list of ranges" + Got(ranges));
            for (std::size_t k = 0; ranges.is_array() && k < ranges.size(); ++k) {
                const json& r = ranges[k];
                const std::string rat = at + "/ranges/" + std::to_string(k);
                Range range;
                // The order of the tests matters: `contains` has to come before [], because
                // reading a missing key of a const json is undefined.
                if (!r.is_object() || !r.contains("start") || !Seconds(r["start"], range.start)) {
                    problem(rat, "a range is {\"start\": seconds, \"end\": seconds}, the end left out for \"to the end\"" +
                                     Got(r));
                    continue;
                }
                members(r, rat, {"start", "end"}, "a range");
                if (auto e = r.find("end"); e != r.end()) {
                    // An end equal to the start is accepted. Such a range shows and hides its
                    // object at the same moment, which leaves it hidden.
                    if (!Seconds(*e, range.end) || range.end < range.start) {
                        problem(rat + "/end", "expected seconds no earlier than the start" + Got(*e));
                        continue;
                    }
                    last = std::max(last, range.end);
                }
                // A range without an end counts by its start alone, so `last` stays finite:
                // {"start": 9} raises it to 9, not to infinity.
                last = std::max(last, range.start);
                track.ranges.push_back(range);
            }
            // Overlapping ranges mean the object is shown through all of them.
            std::sort(track.ranges.begin(), track.ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
            // The sort by start lets one pass compare each range with the last merged one only.
            // Ranges that merely touch are joined too: 1 to 4 and 4 to 6 become 1 to 6, so the
            // object is not switched off and on again at 4. A range with an infinite end swallows
            // all that follow it.
            std::vector<Range> merged;
            for (const Range& r : track.ranges)
                if (!merged.empty() && r.start <= merged.back().end)
                    merged.back().end = std::max(merged.back().end, r.end);
                else
                    merged.push_back(r);
            track.ranges = std::move(merged);
            t.activation.push_back(std::move(track));
        }

    if (const json* tracks = list("animators"))
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            const json& tr = (*tracks)[i];
            const std::string at = "/animators/" + std::to_string(i);
            if (!tr.is_object()) {
                problem(at, "expected a track {\"object\", \"keys\"}" + Got(tr));
                continue;
            }
            members(tr, at, {"object", "keys"}, "an animator track");
            auto path = object(tr, at);
            if (!path) continue;
            AnimatorTrack track{*path, {}};
            const json keys = tr.value("keys", json::array());
            if (!keys.is_array()) problem(at + "/keys", "expected a list of keys" + Got(keys));
            for (std::size_t k = 0; keys.is_array() && k < keys.size(); ++k) {
                const json& key = keys[k];
                const std::string kat = at + "/keys/" + std::to_string(k);
                StateKey sk;
                if (!key.is_object() || !key.contains("time") || !Seconds(key["time"], sk.time) || !key.contains("state") ||
                    !key["state"].is_string() || key["state"].get<std::string>().empty()) {
                    problem(kat, "a key is {\"time\": seconds, \"state\": name}" + Got(key));
                    continue;
                }
                members(key, kat, {"time", "state"}, "a key");
                sk.state = key["state"].get<std::string>();
                last = std::max(last, sk.time);
                track.keys.push_back(std::move(sk));
            }
            // Stable, so keys with the same time keep their order in the file and the later one is
            // played last. A search for the last key at or before a time finds that same key.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const StateKey& a, const StateKey& b) { return a.time < b.time; });
            t.animators.push_back(std::move(track));
        }

    if (const json* list_ = list("markers"))
        for (std::size_t i = 0; i < list_->size(); ++i) {
            const json& m = (*list_)[i];
            const std::string at = "/markers/" + std::to_string(i);
            if (!m.is_object() || !m.contains("method") || !m["method"].is_string()) {
                problem(at, "expected a marker {\"time\", \"target\", \"method\": \"Class.Operation\", \"argument\"}" + Got(m));
                continue;
            }
            members(m, at, {"time", "target", "method", "argument"}, "a marker");
            Marker marker;
            if (!m.contains("time") || !Seconds(m["time"], marker.time)) {
                problem(at + "/time", "expected seconds from the start" + (m.contains("time") ? Got(m["time"]) : ""));
                continue;
            }
            marker.method = m["method"].get<std::string>();
            // Resolved once here, so playing needs no lookup by method name. The argument kind
            // found with it decides below how the argument is read.
            marker.resolved = registry.FindMethod(marker.method);
            const ClassInfo* cls = marker.resolved ? registry.Find(marker.resolved->className) : nullptr;
            if (!marker.resolved || !cls) {
                problem(at + "/method", "unknown operation \"" + marker.method + "\"");
                continue;
            }
            if (cls->kind == ClassKind::StateBehaviour) {
                problem(at + "/method", "a marker calls an object or a component, not a state behaviour");
                continue;
            }
            // Unlike the argument, the target has no default: a marker for the root itself must
            // say so with an empty string.
            auto target = m.find("target");
            if (target == m.end() || !IsPath(*target)) {
                problem(at + "/target", "a marker needs a \"target\": the path of an object from the player's root" +
                                            (target == m.end() ? std::string() : Got(*target)));
                continue;
            }
            marker.target = target->get<std::string>();
            // An explicit null counts as no argument. The plain kinds then fall back to 0, 0.0,
            // false or an empty text instead of refusing the marker.
            const bool has = m.contains("argument") && !m["argument"].is_null();
            const json arg = m.value("argument", json());
            std::string wrong;  // what the argument should have been
            // Inside this switch `continue` acts on the loop over the markers and so drops the
            // marker, while `break` only leaves the switch and goes on to the check of `wrong`.
            switch (marker.resolved->argument) {
                case ArgumentKind::None:
                    if (has) {
                        problem(at + "/argument", marker.method + " takes no argument");
                        continue;
                    }
                    break;
                case ArgumentKind::Int:
                    // A whole number written as 3.0 is taken as 3, while 2.5 is refused. The limit
                    // is tested on the double first, because casting a value outside the range of
                    // int is undefined.
                    if (!has)
                        marker.argument = 0;
                    else if (arg.is_number() && std::isfinite(arg.get<double>()) && std::floor(arg.get<double>()) == arg.get<double>() &&
                             std::fabs(arg.get<double>()) <= 2147483647.0)
                        marker.argument = static_cast<int>(arg.get<double>());
                    else
                        wrong = "a whole number";
                    break;
                case ArgumentKind::Float:
                    // The limit lies just under the largest float, so the narrowing cannot
                    // overflow.
                    if (!has)
                        marker.argument = 0.0f;
                    else if (arg.is_number() && std::isfinite(arg.get<double>()) && std::fabs(arg.get<double>()) < 3e38)
                        marker.argument = arg.get<float>();
                    else
                        wrong = "a number";
                    break;
                case ArgumentKind::Bool:
                    if (!has)
                        marker.argument = false;
                    else if (arg.is_boolean())
                        marker.argument = arg.get<bool>();
                    else
                        wrong = "true or false";
                    break;
                case ArgumentKind::String:
                    if (!has)
                        marker.argument = std::string();
                    else if (arg.is_string())
                        marker.argument = arg.get<std::string>();
                    else
                        wrong = "a text";
                    break;
                case ArgumentKind::Object:
                    // The empty Ref only fixes the type of the argument. The path is kept as text,
                    // because one timeline serves many players and each has to look it up from its
                    // own root.
                    marker.argument = Ref<GameObject>();
                    if (has && IsPath(arg))
                        marker.argumentObject = arg.get<std::string>();
                    else if (has)
                        wrong = "the path of an object from the player's root";
                    break;
                case ArgumentKind::Component: {
                    marker.argument = Ref<Component>();
                    if (!has) break;
                    if (IsPath(arg)) {
                        marker.argumentObject = arg.get<std::string>();
                        break;
                    }
                    // The size test refuses extra members: with "component" there must be exactly
                    // two, without it exactly one. So {"object": "Man", "component": "Animator"}
                    // passes, and {"object": "Man", "class": "Animator"} does not.
                    const bool shaped = arg.is_object() && arg.contains("object") && IsPath(arg["object"]) &&
                                        arg.size() == (arg.contains("component") ? 2u : 1u) &&
                                        (!arg.contains("component") || arg["component"].is_string());
                    if (!shaped) {
                        wrong = "a component: the path of its object, or {\"object\": path, \"component\": class}";
                        break;
                    }
                    marker.argumentObject = arg["object"].get<std::string>();
                    if (arg.contains("component")) {
                        marker.argumentComponent = arg["component"].get<std::string>();
                        // The class is checked now, so a misspelt name is reported when the file
                        // is read and not when the marker is due.
                        const ClassInfo* c = registry.Find(marker.argumentComponent);
                        if (!c || c->kind != ClassKind::Component) {
                            problem(at + "/argument/component", "unknown component \"" + marker.argumentComponent + "\"");
                            continue;
                        }
                    }
                    break;
                }
            }
            if (!wrong.empty()) {
                problem(at + "/argument", "expected " + wrong + " for " + marker.method + Got(arg));
                continue;
            }
            // Reached only by a marker that passed every check.
            last = std::max(last, marker.time);
            t.markers.push_back(std::move(marker));
        }

    // The given duration may lengthen the timeline but not cut it. With times up to 9, a duration
    // of 12 gives 12, while 6 is reported and the timeline stays at 9, so no event lies past the
    // end.
    t.duration = last;
    if (auto d = j.find("duration"); d != j.end()) {
        float given = 0;
        if (!Seconds(*d, given))
            problem("/duration", "expected seconds" + Got(*d));
        else if (given < last)
            problem("/duration", "the timeline has times up to " + json(last).dump() + " s, past its duration");
        else
            t.duration = given;
    }
    // Read after the duration because it depends on the final value. A loop of length 0 would
    // never use up any of the frame's time, and the remainder taken by its length would not be a
    // number.
    if (auto l = j.find("loop"); l != j.end()) {
        if (!l->is_boolean())
            problem("/loop", "expected true or false" + Got(*l));
        else if (l->get<bool>() && t.duration <= 0)
            problem("/loop", "a looping timeline needs a duration above 0");
        else
            t.loop = l->get<bool>();
    }

    // Each activation track sets its object at the start, then at the edges of its ranges.
    for (std::size_t i = 0; i < t.activation.size(); ++i) {
        // The indices stored in events count the kept tracks in `t`, not the entries of the file,
        // so the track lists must not be reordered or shortened once the events exist.
        const auto& ranges = t.activation[i].ranges;
        const int track = static_cast<int>(i);
        // Ranges 1 to 4 and 9 onwards give: hide at 0, show at 1, hide at 4, show at 9. A range
        // from 0 gives its show as the starting event, so the loop below adds only its end.
        const bool shownAtStart = !ranges.empty() && ranges.front().start <= 0;
        t.events.push_back({0, Event::Kind::Activation, track, 0, shownAtStart});
        for (const Range& r : ranges) {
            if (r.start > 0) t.events.push_back({r.start, Event::Kind::Activation, track, 0, true});
            if (std::isfinite(r.end)) t.events.push_back({r.end, Event::Kind::Activation, track, 0, false});
        }
    }
    // The pushing order of the three groups is part of the result: at equal times an object is
    // switched on before its animator is given a state, and markers are called after both.
    for (std::size_t i = 0; i < t.animators.size(); ++i)
        for (std::size_t k = 0; k < t.animators[i].keys.size(); ++k)
            t.events.push_back({t.animators[i].keys[k].time, Event::Kind::State, static_cast<int>(i), static_cast<int>(k), false});
    for (std::size_t i = 0; i < t.markers.size(); ++i)
        t.events.push_back({t.markers[i].time, Event::Kind::Marker, static_cast<int>(i), 0, false});
    // Stable: at one time, the kinds in the order pushed, each in authored order.
    std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return t;
}

}  // namespace engine
