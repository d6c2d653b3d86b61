#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TimelineData.h"

namespace engine {

class Animator;
class GameObject;

// Plays a timeline (engine/TimelineData.h) against a binding root: `root` when set, else its
// own object. Paths of the timeline are found under the root when a timeline starts to play;
// one missing then is logged, and looked for again when its moment comes.
//
// Time is game time (scaled, so a time scale of 0 holds it), counted from the frame after
// Play or Resume. Whatever the frame's length, everything the time passes happens once, in
// time order: activation edges, animator states, then markers. A call that pauses, stops or
// replays the player ends that frame's run at its own moment, so the time reads the marker's.
// At the end the player stops (its time reads the duration), unless the timeline loops.
// Stopped or paused, it leaves the frame loop.
class TimelinePlayer : public Component {
public:
    enum class State { Stopped, Playing, Paused };

    std::shared_ptr<const TimelineData> timeline;  // authored: "timeline": name of content/timelines/NAME.json
    Ref<GameObject> root;                          // authored: where paths start; null: this object
    bool playOnAwake = false;                      // authored

    TimelinePlayer() = default;
    // A copy has the authored fields only: it has played nothing yet.
    TimelinePlayer(const TimelinePlayer& other);

    template <class C>
    static void Describe(C& c) {
        c.Field("timeline", &TimelinePlayer::timeline, AssetKind::Timeline);
        c.Field("root", &TimelinePlayer::root);
        c.Field("playOnAwake", &TimelinePlayer::playOnAwake);
        c.Call("Play", static_cast<void (TimelinePlayer::*)()>(&TimelinePlayer::Play));
        c.Call("Pause", &TimelinePlayer::Pause);
        c.Call("Resume", &TimelinePlayer::Resume);
        c.Call("Stop", &TimelinePlayer::Stop);
    }

    // Plays `timeline` from its start. Asked for the timeline it already has, playing or
    // paused, it changes nothing: a playing one keeps playing, a paused one waits for Resume
    // (a cutscene's camera arrival must not cut a dialogue's pause short).
    void Play();
    void Play(std::shared_ptr<const TimelineData> t);
    void Pause();   // only while playing; the time holds
    void Resume();  // only while paused
    void Stop();    // what the timeline has shown or hidden stays so; the time holds
    // A jump: objects and animators take the state of that moment; markers on the way are not
    // called. The state of play is unchanged.
    void SetTime(double seconds);

    State state() const { return state_; }
    bool isPlaying() const { return state_ == State::Playing; }
    double time() const { return time_; }
    double duration() const;
    // The timeline being played, or played last.
    const std::shared_ptr<const TimelineData>& current() const { return current_; }
    GameObject* bindingRoot() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Start(std::shared_ptr<const TimelineData> t);
    void Bind();
    void Advance(double dt);
    void Apply(const TimelineData::Event& e, double late);
    GameObject* Find(const std::string& path) const;
    GameObject* ActivationObject(int track);
    Animator* TrackAnimator(int track);
    Object* MarkerTarget(int marker);
    CallArgument MarkerArgument(int marker);

    std::shared_ptr<const TimelineData> current_;
    State state_ = State::Stopped;
    double time_ = 0;
    std::size_t cursor_ = 0;          // the next event to meet
    std::int64_t startFrame_ = -1;    // frame of the last Play or Resume: no time passes in it
    std::uint64_t generation_ = 0;    // grows on Play, Stop and SetTime, so a run in progress ends

    // What the paths name, found under the root at Play.
    std::vector<Ref<GameObject>> activation_;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Object>> targets_;
};

}  // namespace engine
