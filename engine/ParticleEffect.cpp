/*
 * Keeps an effect's clock: Play zeroes it, then Update adds each later frame's deltaTime until
 * duration ends the play or a loop wraps it. With children, Play and Stop only forward to each
 * effect found.
 */
#include "engine/ParticleEffect.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

void ParticleEffect::Play(bool withChildren) {
    if (withChildren) {
        for (ParticleEffect* p : gameObject().GetComponentsInChildren<ParticleEffect>()) p->Play(false);
        return;
    }
    if (!isActiveAndEnabled()) return;  // it would never be updated, and never end
    playing_ = true;
    time_ = 0;
    startFrame_ = engine().time.frameCount;
    path_.clear();
}

void ParticleEffect::Stop(bool withChildren) {
    if (withChildren) {
        for (ParticleEffect* p : gameObject().GetComponentsInChildren<ParticleEffect>(true)) p->Stop(false);
        return;
    }
    // time_ and path_ keep their last values until the next Play resets them.
    playing_ = false;
}

bool ParticleEffect::IsAlive(bool withChildren) const {
    if (playing_) return true;
    if (!withChildren) return false;
    for (const ParticleEffect* p : gameObject().GetComponentsInChildren<ParticleEffect>())
        if (p->playing_) return true;
    return false;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleEffect::Update() {
    if (!playing_) return;
    const Time& t = engine().time;
    if (trail > 0) {
        const double now = t.time;
        path_.push_back({now, transform().position()});
        while (!path_.empty() && now - path_.front().time > static_cast<double>(trail)) path_.pop_front();
    }
    // Play's own frame adds no time, even when Update runs after it.
    if (startFrame_ == t.frameCount) return;
    time_ += t.deltaTime;
    if (time_ < duration) return;
    // Looping with duration 0.5, a time_ of 1.2 wraps to 0.2; duration 0 ends play, as fmod by
    // zero gives NaN.
    if (loop && duration > 0)
        time_ = std::fmod(time_, static_cast<double>(duration));
    else
        playing_ = false;
}

}  // namespace engine
