#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AudioLog.h"
#include "engine/Component.h"

namespace engine {

struct AudioClip;

// Plays a clip on its object, and one-shots over it. Playback follows game time (scaled),
// at `pitch` times the normal rate, counted from the frame after the call. Every request
// that makes or stops sound goes to the engine's AudioLog; headless that record is all
// there is.
//
// A source that is disabled or whose object is inactive cannot play (a warning is logged);
// disabling it stops everything, and enabling it again plays the clip when playOnAwake.
class AudioSource : public Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = AudioSource;
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;
    AudioSource& operator=(const AudioSource& other);

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;  // <= 0 holds the playback where it is
    bool loop = false;
    bool mute = false;   // still plays (and keeps time), unheard
    bool playOnAwake = true;

    template <class C>
    static void Describe(C& c) {
        c.Field("clip", &AudioSource::clip);
        c.Field("volume", &AudioSource::volume);
        c.Field("pitch", &AudioSource::pitch);
        c.Field("loop", &AudioSource::loop);
        c.Field("mute", &AudioSource::mute);
        c.Field("playOnAwake", &AudioSource::playOnAwake);
        c.Call("Play", &AudioSource::Play);
        c.Call("Pause", &AudioSource::Pause);
        c.Call("UnPause", &AudioSource::UnPause);
        c.Call("Stop", &AudioSource::Stop);
    }

    // From the start, also when playing or paused. Does nothing without a clip.
    void Play();
    // Pause holds the clip and the one-shots; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Ends the clip and every one-shot.
    void Stop();
    // Plays `oneShot` once over whatever plays; one-shots overlap and leave isPlaying alone.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);

    // The clip is playing and not paused (false once a non-looping clip has run its length).
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    // One-shots still sounding.
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct OneShot {
        double left;  // seconds of playback
        std::int64_t startFrame;
    };
    bool CanPlay(const char* what) const;
    void Record(AudioEvent::Kind kind, const std::shared_ptr<const AudioClip>& what, float vol);
    std::int64_t Frame() const;

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    std::int64_t startFrame_ = -1;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
