/*
 * Keeps one source's playback time in game seconds and logs the calls that change its sound. Play,
 * PlayOneShot and UnPause switch Update on; Update moves the clip and the one-shots forward, and
 * switches itself off when it finds nothing to advance. A clip that runs out there gets no log
 * entry.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

// The playback state is copied with the settings, so the copy has the same position and one-shots,
// without a log entry.
AudioSource& AudioSource::operator=(const AudioSource& other) {
    if (this == &other) return *this;
    Component::operator=(other);
    AssignIfChanged(clip, other.clip);
    volume = other.volume;
    pitch = other.pitch;
    loop = other.loop;
    mute = other.mute;
    playOnAwake = other.playOnAwake;
    playing_ = other.playing_;
    paused_ = other.paused_;
    time_ = other.time_;
    startFrame_ = other.startFrame_;
    oneShots_ = other.oneShots_;
    return *this;
}
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(AudioSource) == sizeof(Component) + 72, "a member was added or removed: assign it in operator= too");
#endif

std::int64_t AudioSource::Frame() const { return engine().time.frameCount; }

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    engine().log.Warning(std::string(what) + " on \"" + name() + "\": a disabled audio source cannot play");
    return false;
}

void AudioSource::Record(AudioEvent::Kind kind, const std::shared_ptr<const AudioClip>& what, float vol) {
    Engine& e = engine();
    const bool muted = mute || e.Shared<AudioListener>().muted;
    // This refers into the log's vector, which the next entry may move: fill it here and don't
    // keep it.
    AudioEvent& ev = e.Shared<AudioLog>().Next();
    ev.kind = kind;
    ev.source = name();
    if (what) ev.clip = what->name;
    ev.time = e.time.time;
    ev.volume = vol;
    ev.muted = muted;
    ev.sourceId = reinterpret_cast<std::uintptr_t>(this);
    ev.loop = loop && kind == AudioEvent::Kind::Play;
    ev.pitch = pitch;
    ev.sound = what;
}

void AudioSource::Play() {
    if (!clip || !CanPlay("Play")) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    startFrame_ = Frame();
    SetUpdateWanted(true);
    Record(AudioEvent::Kind::Play, clip, volume);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !CanPlay("PlayOneShot")) return;
    oneShots_.push_back({static_cast<double>(oneShot->length), Frame()});
    SetUpdateWanted(true);
    Record(AudioEvent::Kind::OneShot, oneShot, volume * volumeScale);
}

void AudioSource::Pause() {
    // A source with only one-shots can be paused too, though isPaused() then stays false.
    if ((!playing_ && oneShots_.empty()) || paused_) return;
    paused_ = true;
    Record(AudioEvent::Kind::Pause, clip, volume);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    SetUpdateWanted(true);
    Record(AudioEvent::Kind::UnPause, clip, volume);
}

void AudioSource::Stop() {
    // Read before the state is cleared, so that stopping or disabling a silent source logs
    // nothing.
    bool sounding = playing_ || !oneShots_.empty();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
    if (sounding) Record(AudioEvent::Kind::Stop, clip, volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    // Silent or paused, there is no time to keep until a play or unpause.
    if (paused_ || (!playing_ && oneShots_.empty())) {
        SetUpdateWanted(false);
        return;
    }
    const double step = static_cast<double>(engine().time.deltaTime) * std::max(pitch, 0.0f);
    const std::int64_t frame = Frame();
    // Without the frame test, a Play made earlier in this frame would be charged a deltaTime that
    // passed before it.
    if (playing_ && startFrame_ != frame) {
        time_ += step;
        const double length = clip ? clip->length : 0.0;
        if (time_ >= length) {
            // The overshoot is kept so loops don't drift: at length 2, 1.9 + 0.3 = 2.2 goes on
            // from 0.2. A zero length ends the clip instead, as fmod by 0 gives NaN.
            if (loop && length > 0) {
                time_ = std::fmod(time_, length);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    // At pitch 2 and deltaTime 0.1 the step is 0.2, so 0.5 s left goes to 0.3, 0.1, -0.1 and is
    // dropped.
    for (auto& s : oneShots_)
        if (s.startFrame != frame) s.left -= step;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.left <= 0; });
}

}  // namespace engine
