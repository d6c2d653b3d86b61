#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace engine::sdl {

// Sounds the engine's audio log through SDL2_mixer: every new entry since the last call is
// played, stopped, paused or resumed on the source's own channel (one-shots get channels of
// their own). Clips are synthesised from their content description once per pitch.
// Without an audio device the game runs silent.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool Open();  // false (see Error) when there is no device; Pump is then a no-op
    void Pump(Engine& engine);
    const std::string& Error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace engine::sdl
