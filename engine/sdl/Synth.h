#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine::sdl {

// Turns a sound described in content into samples. A description is one voice or a list of
// them ("voices"), each played from its start time:
//
//   { "voices": [
//       { "wave": "sine", "start": 0, "length": 0.25, "freq": 660, "freqEnd": 990,
//         "attack": 0.005, "release": 0.12, "volume": 0.6, "vibrato": 0, "vibratoRate": 6 },
//       { "wave": "noise", "start": 0.05, "length": 0.1, "volume": 0.2, "lowpass": 0.3 } ] }
//
// Waves: sine, square, triangle, saw, noise. The frequency glides from freq to freqEnd
// (exponentially, as the ear hears pitch). "fmRatio" and "fmIndex" (to "fmIndexEnd") add a
// modulator for bell and metal tones, "decay" lets a voice die away like a struck thing,
// "lowpass" and "highpass" shape its colour. A description's "peak" (dBFS) levels the whole
// sound to that peak, without offset. "semitones" shifts a whole description, which is
// how the rising chain of match sounds is made from one description. Unknown fields are
// ignored and bad values fall back to defaults: content never stops the sound.
struct SynthOptions {
    int sampleRate = 44100;
    float semitones = 0;
};

// Mono samples in -1..1.
std::vector<float> Synthesize(const nlohmann::json& description, const SynthOptions& options = {});

// The length in seconds the description lasts (the end of its last voice).
float SynthLength(const nlohmann::json& description);

}  // namespace engine::sdl
