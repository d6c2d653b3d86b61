#include "engine/sdl/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/AudioListener.h"
#include "engine/AudioLog.h"
#include "engine/Engine.h"
#include "engine/sdl/Synth.h"

namespace engine::sdl {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 48;
}  // namespace

struct AudioDevice::Impl {
    bool open = false;
    std::uint64_t lastSeq = 0;
    struct Sound {
        std::vector<Sint16> pcm;  // interleaved stereo
        Mix_Chunk* chunk = nullptr;
    };
    std::map<std::pair<std::string, int>, Sound> sounds;  // clip name, pitch in cents
    std::unordered_map<std::uintptr_t, int> channelOf;    // source -> its channel

    ~Impl() {
        if (!open) return;
        Mix_HaltChannel(-1);
        for (auto& [k, s] : sounds)
            if (s.chunk) Mix_FreeChunk(s.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Mix_Chunk* Chunk(const AudioClip& clip, float pitch) {
        int cents = static_cast<int>(std::lround(1200.0 * std::log2(std::max(0.05f, pitch))));
        auto key = std::make_pair(clip.name, cents);
        auto it = sounds.find(key);
        if (it != sounds.end()) return it->second.chunk;
        Sound s;
        std::vector<float> mono = Synthesize(clip.synthesis, SynthOptions{kRate, static_cast<float>(cents) / 100.0f});
        s.pcm.reserve(mono.size() * 2);
        for (float v : mono) {
            auto sample = static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000.0f));
            s.pcm.push_back(sample);
            s.pcm.push_back(sample);
        }
        if (!s.pcm.empty())
            s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.pcm.data()),
                                        static_cast<Uint32>(s.pcm.size() * sizeof(Sint16)));
        // The chunk points into pcm: keep the vector where it is from here on.
        return sounds.emplace(key, std::move(s)).first->second.chunk;
    }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}
AudioDevice::~AudioDevice() = default;

bool AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    impl_->open = true;
    return true;
}

void AudioDevice::Pump(Engine& engine) {
    const AudioLog& log = engine.Shared<AudioLog>();
    const AudioListener& listener = engine.Shared<AudioListener>();
    if (!impl_->open) {
        impl_->lastSeq = log.lastSeq();
        return;
    }
    for (const AudioEvent& ev : log.events()) {
        if (ev.seq <= impl_->lastSeq) continue;
        impl_->lastSeq = ev.seq;
        auto owned = impl_->channelOf.find(ev.sourceId);
        int channel = owned != impl_->channelOf.end() ? owned->second : -1;
        // A channel that moved on to another sound no longer belongs to the source.
        if (channel >= 0 && !Mix_Playing(channel)) channel = -1;
        switch (ev.kind) {
            case AudioEvent::Kind::Play:
            case AudioEvent::Kind::OneShot: {
                if (ev.muted || !ev.sound) break;
                Mix_Chunk* chunk = impl_->Chunk(*ev.sound, ev.pitch);
                if (!chunk) break;
                if (ev.kind == AudioEvent::Kind::Play && channel >= 0) Mix_HaltChannel(channel);
                int ch = Mix_PlayChannel(-1, chunk, ev.loop ? -1 : 0);
                if (ch < 0) break;
                float volume = std::clamp(ev.volume * listener.volume, 0.0f, 1.0f);
                Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME));
                if (ev.kind == AudioEvent::Kind::Play) impl_->channelOf[ev.sourceId] = ch;
                break;
            }
            case AudioEvent::Kind::Stop:
                if (channel >= 0) Mix_HaltChannel(channel);
                impl_->channelOf.erase(ev.sourceId);
                break;
            case AudioEvent::Kind::Pause:
                if (channel >= 0) Mix_Pause(channel);
                break;
            case AudioEvent::Kind::UnPause:
                if (channel >= 0) Mix_Resume(channel);
                break;
        }
    }
}

}  // namespace engine::sdl
