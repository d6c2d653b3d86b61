#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <memory>

#include "engine/AudioClip.h"

namespace engine {

// What the sources of one engine were asked to do, in order. Headless this is the sound of
// the game: tests read it, and the desktop turns new entries into sound (by `seq`).
// Reached as engine.Shared<AudioLog>().
struct AudioEvent {
    enum class Kind { Play, OneShot, Stop, Pause, UnPause };

    std::uint64_t seq = 0;  // 1, 2, ... over the engine's life, never reused
    Kind kind = Kind::Play;
    std::string source;     // name of the source's object
    std::string clip;       // empty when the source had none
    double time = 0;        // game time
    float volume = 1;       // the source's volume (times the one-shot's scale)
    bool muted = false;     // the source or the listener was muted
    // What the desktop needs to sound it: the clip itself, the source it belongs to (one
    // sound per source, one-shots aside), its looping and its pitch.
    std::shared_ptr<const AudioClip> sound;
    std::uintptr_t sourceId = 0;
    bool loop = false;
    float pitch = 1.0f;
};

class AudioLog {
public:
    // Long bot runs would grow the log without end: past this many entries the older half
    // is dropped.
    std::size_t capacity = 8192;

    const AudioEvent& Add(AudioEvent e) {
        AudioEvent& at = Next();
        e.seq = at.seq;
        at = std::move(e);
        return at;
    }
    // A new entry, numbered, for the caller to fill in where it stays (a source records every
    // sound this way, without building it aside and moving it in).
    AudioEvent& Next() {
        if (events_.size() >= capacity && capacity > 0)
            events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() / 2 + 1));
        // A game sounds a few dozen times at least: room for them at once, not by doubling.
        if (events_.capacity() == 0) events_.reserve(std::min<std::size_t>(capacity > 0 ? capacity : 64, 64));
        AudioEvent& e = events_.emplace_back();
        e.seq = ++lastSeq_;
        return e;
    }
    const std::vector<AudioEvent>& events() const { return events_; }
    std::uint64_t lastSeq() const { return lastSeq_; }
    void Clear() { events_.clear(); }

    // How many kept entries are of `kind` (and of `clip`, unless empty).
    int Count(AudioEvent::Kind kind, std::string_view clip = {}) const {
        int n = 0;
        for (const auto& e : events_)
            if (e.kind == kind && (clip.empty() || e.clip == clip)) ++n;
        return n;
    }

    static const char* KindName(AudioEvent::Kind kind) {
        switch (kind) {
            case AudioEvent::Kind::Play: return "play";
            case AudioEvent::Kind::OneShot: return "one-shot";
            case AudioEvent::Kind::Stop: return "stop";
            case AudioEvent::Kind::Pause: return "pause";
            case AudioEvent::Kind::UnPause: return "unpause";
        }
        return "?";
    }

private:
    std::vector<AudioEvent> events_;
    std::uint64_t lastSeq_ = 0;
};

}  // namespace engine
