/*
 * Plays a timeline by walking its sorted events with a cursor, and finds the objects they name by
 * path from a binding root. Start resets the position and binds the paths, Update feeds frame time
 * to Advance, and Advance hands each event that is due to Apply. SetTime jumps instead: it works
 * out the state at a moment directly from the tracks. Because an event can call back into this
 * player, Start, Stop and SetTime raise `generation_`, by which a running Advance notices that its
 * position is no longer its own.
 */
#include "engine/TimelinePlayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// A looping timeline far shorter than a frame must not spin: past this many passes in one
// frame the rest of the frame is dropped.
constexpr int kMaxPassesPerFrame = 64;

// How many events come at or before `time`.
std::size_t EventsUpTo(const TimelineData& t, double time) {
    // Events exactly at `time` are counted: with events at 0, 1 and 4, a time of 1 gives 2, the
    // index of the event at 4.
    return static_cast<std::size_t>(
        std::upper_bound(t.events.begin(), t.events.end(), time,
                         [](double v, const TimelineData::Event& e) { return v < e.time; }) -
        t.events.begin());
}
}  // namespace

// Only the settings are copied. Position, play state and bound objects are left out, so a copy
// made during a play does not carry on from the middle of it.
TimelinePlayer::TimelinePlayer(const TimelinePlayer& other)
    : Component(other), timeline(other.timeline), root(other.root), playOnAwake(other.playOnAwake) {}

// The timeline that was started goes before the assigned one, since Play can be given a different
// one. It still answers after Stop, which keeps `current_`.
double TimelinePlayer::duration() const {
    const auto& t = current_ ? current_ : timeline;
    return t ? t->duration : 0.0;
}

GameObject* TimelinePlayer::bindingRoot() const { return root ? root.get() : &gameObject(); }

GameObject* TimelinePlayer::Find(const std::string& path) const {
    GameObject* r = bindingRoot();
    if (!r || path.empty() || path == ".") return r;
    if (path.front() != '/') return r->Find(path);
    // "/Canvas/General": from the roots of the scene, for what lies outside the root.
    const std::string_view rest = std::string_view(path).substr(1);
    // "/Canvas/General" splits into the root name "Canvas" and the path "General" below it. The
    // first live root with that name decides: if it has no such child, a second root of the same
    // name is not tried.
    const auto slash = rest.find('/');
    const std::string_view first = rest.substr(0, slash);
    for (const auto& top : r->scene().roots())
        if (top->name == first && !top->IsDestroyRequested())
            return slash == std::string_view::npos ? top.get() : top->Find(rest.substr(slash + 1));
    return nullptr;
}

void TimelinePlayer::Awake() {
    if (playOnAwake && timeline) Play();
}

// Updates are asked for only while playing, so enabling a paused or stopped player does not wake
// it.
void TimelinePlayer::OnEnable() { SetUpdateWanted(state_ == State::Playing); }

void TimelinePlayer::Play() {
    if (!timeline) {
        engine().log.Warning("TimelinePlayer on \"" + name() + "\": Play without a timeline");
        return;
    }
    Play(timeline);
}

// Asking for the timeline that is already playing or paused changes nothing: it neither restarts
// nor resumes. A different one replaces the current play at once.
void TimelinePlayer::Play(std::shared_ptr<const TimelineData> t) {
    if (!t) return;
    if (t == current_ && state_ != State::Stopped) return;
    Start(std::move(t));
}

// `current_` is set before Bind, which reads it. Remembering the frame makes an Update later in
// this same frame advance by 0: events at time 0 are applied, but the frame's delta, which belongs
// to the time before the start, is not counted.
void TimelinePlayer::Start(std::shared_ptr<const TimelineData> t) {
    current_ = std::move(t);
    ++generation_;
    state_ = State::Playing;
    time_ = 0;
    cursor_ = 0;
    startFrame_ = engine().time.frameCount;
    Bind();
    SetUpdateWanted(true);
}

void TimelinePlayer::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    SetUpdateWanted(false);
}

void TimelinePlayer::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    // As at the start, the delta of the frame in which play resumes is not counted.
    startFrame_ = engine().time.frameCount;
    SetUpdateWanted(true);
}

// Position and bound objects are kept. The raised generation also ends an Advance that is under
// way when a marker's call leads here.
void TimelinePlayer::Stop() {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    ++generation_;
    SetUpdateWanted(false);
}

void TimelinePlayer::Bind() {
    const TimelineData& t = *current_;
    // Drops what an earlier timeline had bound and sizes the lists to this one. It has to come
    // first, because the lookups below index into them and store what they find.
    activation_.assign(t.activation.size(), {});
    animators_.assign(t.animators.size(), {});
    targets_.assign(t.markers.size(), {});
    // Told once per play, so a designer sees every wrong path of a timeline at its start.
    const std::string rootName = bindingRoot() ? bindingRoot()->name : std::string("?");
    auto missing = [&](const std::string& pointer, const std::string& path, const std::string& what) {
        engine().log.Warning("TimelinePlayer on \"" + name() + "\": the timeline \"" + t.name + "\" (" + pointer +
                             ") names \"" + path + "\", but under \"" + rootName + "\" there is no " + what + " there");
    };
    for (std::size_t i = 0; i < t.activation.size(); ++i)
        if (!ActivationObject(static_cast<int>(i)))
            missing("/activation/" + std::to_string(i), t.activation[i].object, "object");
    for (std::size_t i = 0; i < t.animators.size(); ++i) {
        const auto& track = t.animators[i];
        Animator* a = TrackAnimator(static_cast<int>(i));
        if (!a) {
            missing("/animators/" + std::to_string(i), track.object, "object with an Animator");
            continue;
        }
        for (std::size_t k = 0; k < track.keys.size(); ++k)
            if (!a->HasState(track.keys[k].state))
                engine().log.Warning("TimelinePlayer on \"" + name() + "\": the timeline \"" + t.name + "\" (/animators/" +
                                     std::to_string(i) + "/keys/" + std::to_string(k) + ") plays \"" + track.keys[k].state +
                                     "\", which the animator of \"" + track.object + "\" does not have");
    }
    for (std::size_t i = 0; i < t.markers.size(); ++i)
        if (!MarkerTarget(static_cast<int>(i)))
            missing("/markers/" + std::to_string(i), t.markers[i].target,
                    t.markers[i].resolved->className == "GameObject" ? "object"
                                                                     : "object with a " + t.markers[i].resolved->className);
}

// Looks the object up again as long as the Ref is empty, so one that did not exist at the start
// can still be found when its event comes.
GameObject* TimelinePlayer::ActivationObject(int track) {
    Ref<GameObject>& ref = activation_[static_cast<std::size_t>(track)];
    if (!ref) ref = Ref<GameObject>(Find(current_->activation[static_cast<std::size_t>(track)].object));
    return ref.get();
}

Animator* TimelinePlayer::TrackAnimator(int track) {
    Ref<Animator>& ref = animators_[static_cast<std::size_t>(track)];
    if (!ref)
        if (GameObject* o = Find(current_->animators[static_cast<std::size_t>(track)].object))
            ref = Ref<Animator>(o->GetComponent<Animator>());
    return ref.get();
}

Object* TimelinePlayer::MarkerTarget(int marker) {
    Ref<Object>& ref = targets_[static_cast<std::size_t>(marker)];
    if (ref) return ref.get();
    const TimelineData::Marker& m = current_->markers[static_cast<std::size_t>(marker)];
    GameObject* o = Find(m.target);
    const ClassInfo* cls = m.resolved ? ComponentRegistry::Global().Find(m.resolved->className) : nullptr;
    if (!o || !cls) return nullptr;
    // An operation of a CallTarget class is called on the object itself; for other classes the
    // first live component that is an instance is taken.
    if (cls->kind == ClassKind::CallTarget) {
        if (cls->isInstance(*o)) ref = Ref<Object>(o);
    } else {
        for (const auto& c : o->components())
            if (!c->IsDestroyRequested() && cls->isInstance(*c)) {
                ref = Ref<Object>(c.get());
                break;
            }
    }
    return ref.get();
}

// Object and component arguments are looked up at each call and not stored, so they follow changes
// in the scene. A component argument without a class takes the first live component of its object.
CallArgument TimelinePlayer::MarkerArgument(int marker) {
    const TimelineData::Marker& m = current_->markers[static_cast<std::size_t>(marker)];
    if (!m.resolved) return m.argument;
    if (m.resolved->argument == ArgumentKind::Object)
        return Ref<GameObject>(m.argumentObject.empty() ? nullptr : Find(m.argumentObject));
    if (m.resolved->argument == ArgumentKind::Component) {
        GameObject* o = m.argumentObject.empty() ? nullptr : Find(m.argumentObject);
        const ClassInfo* cls = m.argumentComponent.empty() ? nullptr : ComponentRegistry::Global().Find(m.argumentComponent);
        if (o)
            for (const auto& c : o->components())
                if (!c->IsDestroyRequested() && (!cls || cls->isInstance(*c))) return Ref<Component>(c.get());
        return Ref<Component>();
    }
    return m.argument;
}

void TimelinePlayer::Update() {
    if (state_ != State::Playing) {
        SetUpdateWanted(false);
        return;
    }
    const Time& t = engine().time;
    Advance(startFrame_ == t.frameCount ? 0.0 : static_cast<double>(t.deltaTime));
}

void TimelinePlayer::Advance(double dt) {
    if (!current_) {
        state_ = State::Stopped;
        return;
    }
    // A call may play another timeline; this run keeps the one it walks.
    const std::shared_ptr<const TimelineData> keep = current_;
    const std::uint64_t generation = generation_;
    const double length = keep->duration;
    const auto& events = keep->events;
    // A negative step counts as 0, so time does not run backwards here.
    double target = time_ + std::max(0.0, dt);
    for (int pass = 0;; ++pass) {
        const double until = std::min(target, length);
        while (cursor_ < events.size() && events[cursor_].time <= until) {
            // The cursor moves on before the event is applied. A call that pauses the player then
            // does not meet the same event again on resuming, and a call that restarts it does not
            // have its new cursor changed.
            const TimelineData::Event& e = events[cursor_++];
            time_ = e.time;
            Apply(e, target - e.time);
            // After a restart, jump, stop or pause the position must not be touched any more. On a
            // pause it stays at the event's time, and the rest of the frame is dropped.
            if (generation_ != generation || state_ != State::Playing) return;
        }
        if (target < length) {
            time_ = target;
            return;
        }
        if (!keep->loop) {
            time_ = length;
            state_ = State::Stopped;
            SetUpdateWanted(false);
            return;
        }
        // In a loop of 12 s at 11.5 with a step of 1, the target is 12.5: the first pass applies
        // events up to 12, and the next one starts at 0 with a target of 0.5.
        target -= length;
        time_ = 0;
        cursor_ = 0;
        if (pass + 1 >= kMaxPassesPerFrame) {
            // Lands where the dropped passes would have ended. The events skipped on the way are
            // not applied.
            time_ = std::fmod(target, length);
            cursor_ = EventsUpTo(*keep, time_);
            return;
        }
    }
}

void TimelinePlayer::Apply(const TimelineData::Event& e, double late) {
    switch (e.kind) {
        case TimelineData::Event::Kind::Activation:
            if (GameObject* o = ActivationObject(e.track)) o->SetActive(e.show);
            break;
        case TimelineData::Event::Kind::State:
            if (Animator* a = TrackAnimator(e.track)) {
                // This reference stays valid even if playing the state starts another timeline,
                // because Advance holds the one being walked.
                const std::string& state = current_->animators[static_cast<std::size_t>(e.track)].keys[static_cast<std::size_t>(e.key)].state;
                if (!a->HasState(state)) break;  // told at Play
                engine().Guard("TimelinePlayer", this, [&] {
                    a->Play(state);
                    // The state started inside this frame: it is as far on as the frame is.
                    if (late > 0) a->Advance(static_cast<float>(late));
                });
            }
            break;
        case TimelineData::Event::Kind::Marker: {
            PersistentCall call;
            call.target = Ref<Object>(MarkerTarget(e.track));
            call.resolved = current_->markers[static_cast<std::size_t>(e.track)].resolved;
            call.method = current_->markers[static_cast<std::size_t>(e.track)].method;
            call.argument = MarkerArgument(e.track);
            engine().Guard("TimelineMarker", this, [&call] { call.Invoke(); });
            break;
        }
    }
}

// Jumps without calling any marker: the cursor is simply placed behind those up to the new time.
// Whether the player is playing, paused or stopped does not change. If nothing has been played
// yet, the assigned timeline is bound first.
void TimelinePlayer::SetTime(double seconds) {
    if (!current_) {
        if (!timeline) return;
        current_ = timeline;
        Bind();
    }
    ++generation_;
    const TimelineData& t = *current_;
    time_ = std::clamp(seconds, 0.0, static_cast<double>(t.duration));
    cursor_ = EventsUpTo(t, time_);
    for (std::size_t i = 0; i < t.activation.size(); ++i) {
        bool shown = false;
        // The end is excluded, as with the hide event in normal play: for a range from 1 to 4 the
        // object is shown at 1 and hidden at 4.
        for (const TimelineData::Range& r : t.activation[i].ranges) shown = shown || (r.start <= time_ && time_ < r.end);
        if (GameObject* o = ActivationObject(static_cast<int>(i))) o->SetActive(shown);
    }
    for (std::size_t i = 0; i < t.animators.size(); ++i) {
        const auto& keys = t.animators[i].keys;
        // Finds the last key at or before the time. With Walk at 0 and Idle at 3, a jump to 5
        // plays Idle and advances it by 2 s.
        auto after = std::upper_bound(keys.begin(), keys.end(), time_,
                                      [](double v, const TimelineData::StateKey& k) { return v < k.time; });
        // Before its first key a track has no state to restore, so its animator is left as it is.
        if (after == keys.begin()) continue;
        const TimelineData::StateKey& key = *(after - 1);
        Animator* a = TrackAnimator(static_cast<int>(i));
        if (!a || !a->HasState(key.state)) continue;
        a->Play(key.state);
        if (time_ > key.time) a->Advance(static_cast<float>(time_ - key.time));
    }
}

}  // namespace engine
