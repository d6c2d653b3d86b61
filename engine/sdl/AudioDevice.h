#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace engine::sdl {

// Sounds the engine's audio log on the system's audio device: every new entry since the last
// call is played, stopped, paused or resumed by the mixer (engine/sdl/Mixer.h), effects
// synthesised from their content description once per pitch, music streamed from its score
// through the SoundFont, which is loaded on a thread of its own so the first frame does not
// wait for it. Without an audio device the game runs silent.
class AudioDevice {
  public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool Open();  // false (see Error) when there is no device; Pump is then a no-op
    void Pump(Engine& engine);
    const std::string& Error() const { return error_; }

    // What sounds now, for tests.
    int EffectsSounding() const;
    int MusicSounding() const;
    // Waits for the SoundFont (tests); false when there is none.
    bool WaitForMusic();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

// The ALSA library prints its own complaints to the terminal when there is no sound card;
// the desktop says it in one line instead.
void QuietAudioLibraries();

}  // namespace engine::sdl
