#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct MidiFile;
}

namespace engine::sdl {

// The game's sound, mixed into stereo float blocks: effect voices from synthesised samples,
// and music played from MIDI scores through a SoundFont synthesiser (FluidSynth), with the
// music under the effects. Music ducks a little while effects sound, a piece that is stopped
// fades out (so a scene change crossfades into the next scene's music), and a piece that
// does not loop (a win or lose stinger) takes the music over from the looping one, which
// comes back when the stinger is done.
//
// Not thread-safe: the desktop calls it from its game thread with the audio device locked,
// and Render from the device's thread. Render never allocates; everything it touches is
// made beforehand, and the samples and scores it plays are kept alive by the caller (the
// mixer keeps the scores' owners until the game thread lets them go).
class Mixer {
  public:
    static constexpr int kMaxBlock = 4096;  // frames per Render call, at most
    static constexpr int kVoices = 48;      // effects sounding at once
    static constexpr int kMusicSlots = 3;   // a looping piece, the next one fading in, a stinger

    struct Settings {
        int sampleRate = 48000;
        double fadeSeconds = 0.8;   // a stopped piece fades out over this, the next fades in
        double duckDb = -4.5;       // how far the music dips under a burst of effects
        double duckAttack = 0.04;   // seconds to dip
        double duckRelease = 0.45;  // seconds to come back
        double stingerDuckSeconds = 0.3;
        double stingerReturnSeconds = 1.2;
    };

    // The synthesisers of the music, with the SoundFont loaded: slow (tens of ms), so it is
    // made away from both the game and audio threads and handed over whole.
    class MusicBank;
    struct MusicBankDeleter {
        void operator()(MusicBank* bank) const;
    };
    using MusicBankPtr = std::unique_ptr<MusicBank, MusicBankDeleter>;
    static MusicBankPtr LoadMusic(const std::filesystem::path& soundFont, int sampleRate, std::string& error);
    // The SoundFont the game plays with: the General MIDI one the system has.
    static std::filesystem::path DefaultSoundFont();

    explicit Mixer(Settings settings);
    Mixer() : Mixer(Settings{}) {}
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void InstallMusic(MusicBankPtr bank);
    bool HasMusic() const;
    int sampleRate() const { return settings_.sampleRate; }

    // `mono` holds `frames` samples at the mixer's rate, kept alive by the caller while the
    // voice plays. The source's own sound (one per source: a new one replaces it) when
    // `owned`, a one-shot over it otherwise.
    void PlayEffect(std::uintptr_t source, const float* mono, std::size_t frames, float gain, bool loop,
                    bool owned);
    void PlayMusic(std::uintptr_t source, std::shared_ptr<const MidiFile> piece, float gain, bool loop);
    // Everything the source plays: effects end at once (without a click), music fades out.
    void Stop(std::uintptr_t source);
    void Pause(std::uintptr_t source, bool paused);

    // Interleaved stereo; `frames` up to kMaxBlock.
    void Render(float* out, int frames);
    // Lets go of the scores of pieces that have ended (Render only marks them): on the game
    // thread, with the device locked.
    void Collect();

    // What sounds, for tests and the render tool (an effect on its way out no longer counts).
    int EffectsSounding() const;
    int MusicSounding() const;
    float MusicDuck() const { return static_cast<float>(duck_); }

  private:
    struct Voice {
        std::uintptr_t source = 0;
        const float* data = nullptr;
        std::size_t frames = 0, pos = 0;
        float gain = 1;
        float fade = 1;  // 1 while playing; falls to 0 when stopped
        bool active = false, loop = false, owned = false, paused = false, stopping = false;
    };
    struct Slot;

    void RenderSlot(Slot& slot, int frames, bool& stingerSounding);

    Settings settings_;
    Voice voices_[kVoices];
    MusicBankPtr bank_;
    std::vector<Slot> slots_;
    std::vector<float> fx_, music_, sting_, slotL_, slotR_;
    double duck_ = 1.0, bed_ = 1.0;
    float dcIn_[2] = {0, 0}, dcOut_[2] = {0, 0};
};

}  // namespace engine::sdl
