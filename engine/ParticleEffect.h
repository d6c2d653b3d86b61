#pragma once

#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// An authored particle effect, named for the desktop to draw. Headless it keeps time only:
// it plays for `duration` seconds of game time (or on, when looping), counted from the frame
// after Play, and is then over. Only an active, enabled effect plays; deactivating its object
// stops it, and enabling it again plays it when playOnAwake.
class ParticleEffect : public Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = ParticleEffect;

    std::string effect;  // the authored effect's name
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    // Seconds of its own path the effect keeps while it plays (its world position once a
    // frame), so the desktop can leave a trail behind an effect that moves; 0 keeps none.
    float trail = 0;
    struct PathPoint {
        double time = 0;  // game time
        glm::vec3 position{0.0f};
    };

    // From the start. With children (as without an argument, the form authored calls use),
    // the effects on the objects below play (or stop) too.
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true); }
    void Stop(bool withChildren);

    template <class C>
    static void Describe(C& c) {
        c.Field("effect", &ParticleEffect::effect);
        c.Field("duration", &ParticleEffect::duration);
        c.Field("loop", &ParticleEffect::loop);
        c.Field("playOnAwake", &ParticleEffect::playOnAwake);
        c.Field("trail", &ParticleEffect::trail);
        c.Call("Play", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::Play));
        c.Call("Stop", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::Stop));
    }

    bool isPlaying() const { return playing_; }
    float time() const { return static_cast<float>(time_); }
    // Still playing; with children, also while any effect below is.
    bool IsAlive(bool withChildren = true) const;
    // Oldest first; only with `trail`.
    const std::deque<PathPoint>& path() const { return path_; }

    void OnEnable() override;
    void OnDisable() override { playing_ = false; }
    void Update() override;

private:
    bool playing_ = false;
    double time_ = 0;
    std::int64_t startFrame_ = -1;
    std::deque<PathPoint> path_;
};

}  // namespace engine
