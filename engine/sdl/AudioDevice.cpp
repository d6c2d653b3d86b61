/*
 * Carries the engine's audio log to an SDL output device. Open starts the device, whose callback
 * pulls stereo blocks from the mixer, and a loader thread that reads the SoundFont. Each Pump
 * takes the log entries newer than lastSeq and turns them into mixer calls, holding the device
 * lock so that the callback cannot run in between. Effects go through a cache of synthesised
 * samples; music asked for too early waits in a pending list until the SoundFont is installed.
 */
#include "engine/sdl/AudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioLog.h"
#include "engine/Engine.h"
#include "engine/sdl/Mixer.h"
#include "engine/sdl/Synth.h"

namespace engine::sdl {

namespace {
constexpr int kRate = 48000;

extern "C" void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

void Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    // SDL's request may be longer than the mixer renders at once, so it is cut into blocks of at
    // most kMaxBlock frames. A request of 4096 bytes is 512 frames of two floats.
    while (frames > 0) {
        const int n = std::min(frames, Mixer::kMaxBlock);
        mixer->Render(out, n);
        out += 2 * n;
        frames -= n;
    }
}
}  // namespace

void QuietAudioLibraries() {
    // Loaded here only to reach its error handler; SDL loads the same library itself.
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&SilentAlsa);
}

struct AudioDevice::Impl {
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<Mixer> mixer;
    std::uint64_t lastSeq = 0;
    bool devicePaused = false;
    // Samples of every effect played so far (clip name, pitch in cents); the voices point
    // into them, so they stay until the device closes.
    std::map<std::pair<std::string, int>, std::vector<float>> sounds;
    // Pieces handed to the mixer, kept alive for it.
    std::vector<std::shared_ptr<const AudioClip>> pieces;
    // Music asked for before the SoundFont was loaded; played once it is.
    struct Pending {
        std::uintptr_t source;
        std::shared_ptr<const AudioClip> clip;
        float gain;
        bool loop;
    };
    std::vector<Pending> pending;
    std::thread loader;
    std::atomic<bool> loaded{false};
    Mixer::MusicBankPtr bank;
    std::string musicError;

    // The order matters: the loader writes into this object, so it is joined first, and the
    // callback reads the mixer and the samples, so the device is closed before the members are
    // destroyed.
    ~Impl() {
        if (loader.joinable()) loader.join();
        if (device) SDL_CloseAudioDevice(device);
        if (device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const std::vector<float>& Samples(const AudioClip& clip, float pitch) {
        // Rounding to whole cents lets nearly equal pitches share one entry: 1.0 gives 0, 2.0
        // gives 1200, 0.5 gives -1200. The floor of 0.05 keeps the logarithm defined for a zero or
        // negative pitch.
        const int cents = static_cast<int>(std::lround(1200.0 * std::log2(std::max(0.05f, pitch))));
        auto key = std::make_pair(clip.name, cents);
        auto it = sounds.find(key);
        if (it != sounds.end()) return it->second;
        // A map's entries do not move when others are added, so the reference, and the mixer's
        // pointers into the samples, stay good.
        return sounds
            .emplace(key, Synthesize(clip.synthesis, SynthOptions{kRate, static_cast<float>(cents) / 100.0f}))
            .first->second;
    }

    void Keep(const std::shared_ptr<const AudioClip>& clip) {
        // A piece played again is held once; nothing is dropped from the list before the device
        // closes.
        if (std::find(pieces.begin(), pieces.end(), clip) == pieces.end()) pieces.push_back(clip);
    }

    // With the device locked.
    void StartMusic(std::uintptr_t source, const std::shared_ptr<const AudioClip>& clip, float gain,
                    bool loop) {
        Keep(clip);
        mixer->PlayMusic(source, clip->music, gain, loop);
    }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}
AudioDevice::~AudioDevice() = default;

bool AudioDevice::Open() {
    QuietAudioLibraries();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // Made before the device is opened, since the callback receives the mixer as its user data.
    impl_->mixer = std::make_unique<Mixer>(Mixer::Settings{});
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // 10.7 ms: effects follow the game's frame closely
    want.callback = Callback;
    want.userdata = impl_->mixer.get();
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the hardware's format itself and the callback can
    // count on stereo floats at kRate.
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (impl_->device == 0) {
        error_ = SDL_GetError();
        impl_->mixer.reset();
        // The destructor leaves the subsystem only when a device is open, so a failed open has to
        // do it here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The thread may hold a plain pointer: the destructor of Impl joins it before anything it uses
    // goes away.
    Impl* impl = impl_.get();
    impl->loader = std::thread([impl] {
        impl->bank = Mixer::LoadMusic(Mixer::DefaultSoundFont(), kRate, impl->musicError);
        // Set last, so whoever reads true also sees the finished bank and musicError.
        impl->loaded = true;
    });
    // SDL opens a device paused; from here on the callback runs.
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

bool AudioDevice::WaitForMusic() {
    if (impl_->loader.joinable()) impl_->loader.join();
    // Pump moves the bank into the mixer, so after that the mixer has to be asked instead. Before
    // Open there is neither, and the answer is false.
    return impl_->bank != nullptr || (impl_->mixer && impl_->mixer->HasMusic());
}

int AudioDevice::EffectsSounding() const {
    if (!impl_->device) return 0;
    SDL_LockAudioDevice(impl_->device);
    const int n = impl_->mixer->EffectsSounding();
    SDL_UnlockAudioDevice(impl_->device);
    return n;
}

int AudioDevice::MusicSounding() const {
    if (!impl_->device) return 0;
    SDL_LockAudioDevice(impl_->device);
    const int n = impl_->mixer->MusicSounding();
    SDL_UnlockAudioDevice(impl_->device);
    return n;
}

void AudioDevice::Pump(Engine& engine) {
    const AudioLog& log = engine.Shared<AudioLog>();
    const AudioListener& listener = engine.Shared<AudioListener>();
    Impl& m = *impl_;
    if (!m.device) {
        // The log is passed over, not saved up.
        m.lastSeq = log.lastSeq();
        return;
    }
    // A game sent to the background goes quiet, and picks up where it was when it returns.
    if (engine.app.paused != m.devicePaused) {
        m.devicePaused = engine.app.paused;
        SDL_PauseAudioDevice(m.device, m.devicePaused ? 1 : 0);
    }
    // One look at the loader per call: music asked for before it was done waits for it.
    const bool loaded = m.loaded;
    if (loaded && m.loader.joinable()) {
        // After the join the thread is no longer joinable, so this block runs once and a missing
        // SoundFont is reported once.
        m.loader.join();
        if (!m.bank) engine.log.Info("music is silent: " + m.musicError);
    }
    const bool install = m.bank != nullptr;
    // A bank to install must get past this check even when the log has nothing new, because
    // pending music waits for it.
    if (log.lastSeq() == m.lastSeq && !install) return;
    // Effects are synthesised before the lock, so the sound never waits for them.
    for (const AudioEvent& ev : log.events())
        if (ev.seq > m.lastSeq && ev.sound && !ev.sound->music &&
            (ev.kind == AudioEvent::Kind::Play || ev.kind == AudioEvent::Kind::OneShot) && !ev.muted)
            m.Samples(*ev.sound, ev.pitch);

    SDL_LockAudioDevice(m.device);
    Mixer& mixer = *m.mixer;
    if (install) {
        mixer.InstallMusic(std::move(m.bank));
        // Started ahead of the new log entries, so a Stop or Pause among those reaches music that
        // had been waiting.
        for (const auto& p : m.pending) m.StartMusic(p.source, p.clip, p.gain, p.loop);
        m.pending.clear();
    }
    mixer.Collect();
    for (const AudioEvent& ev : log.events()) {
        if (ev.seq <= m.lastSeq) continue;
        m.lastSeq = ev.seq;
        const float volume = std::clamp(ev.volume * listener.volume, 0.0f, 1.0f);
        switch (ev.kind) {
            case AudioEvent::Kind::Play:
            case AudioEvent::Kind::OneShot: {
                if (ev.muted || !ev.sound) break;
                const bool owned = ev.kind == AudioEvent::Kind::Play;
                if (ev.sound->music) {
                    const float gain = volume * ev.sound->gain;
                    // If the loader finishes after `loaded` was read above, the piece still goes
                    // to the pending list and the next call starts it. Once loading has failed,
                    // music is dropped here.
                    if (mixer.HasMusic())
                        m.StartMusic(ev.sourceId, ev.sound, gain, ev.loop);
                    else if (!loaded)  // the SoundFont is still loading
                        m.pending.push_back({ev.sourceId, ev.sound, gain, ev.loop});
                    break;
                }
                // The loop before the lock chose its events by the same conditions, so this only
                // looks up samples that are already made.
                const std::vector<float>& pcm = m.Samples(*ev.sound, ev.pitch);
                mixer.PlayEffect(ev.sourceId, pcm.data(), pcm.size(), volume, ev.loop, owned);
                break;
            }
            case AudioEvent::Kind::Stop:
                // Music stopped while still waiting must not start when the SoundFont arrives.
                std::erase_if(m.pending, [&](const Impl::Pending& p) { return p.source == ev.sourceId; });
                mixer.Stop(ev.sourceId);
                break;
            case AudioEvent::Kind::Pause:
                mixer.Pause(ev.sourceId, true);
                break;
            case AudioEvent::Kind::UnPause:
                mixer.Pause(ev.sourceId, false);
                break;
        }
    }
    SDL_UnlockAudioDevice(m.device);
}

}  // namespace engine::sdl
