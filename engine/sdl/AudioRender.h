#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
struct AudioClip;
}

namespace engine::sdl {

// A stretch of sound rendered offline, exactly as the mixer would play it: interleaved
// stereo float at `sampleRate`.
struct RenderedSound {
    int sampleRate = 48000;
    std::vector<float> samples;
    std::string error;  // why nothing was rendered (no SoundFont for a piece of music)
    double seconds() const { return static_cast<double>(samples.size()) / 2.0 / sampleRate; }
};

// An effect (its length), or a piece of music: once with its ringing tail when `seconds`
// is negative, else that many seconds of it looping.
RenderedSound RenderClip(const AudioClip& clip, double seconds = -1, int sampleRate = 48000);

// What a designer and the content checks need to know of a sound.
struct Loudness {
    double integratedLufs = -70;  // EBU R128; -70 for silence
    double truePeakDbfs = -120;   // the loudest point between samples, 4x oversampled
    double dcOffset = 0;          // the larger channel mean, in full scale
    double maxStep = 0;           // the largest change from one sample to the next
};
Loudness Measure(const RenderedSound& sound);
// The largest change from one sample to the next within [from, to) frames.
double MaxStep(const RenderedSound& sound, std::size_t fromFrame, std::size_t toFrame);

// 16-bit PCM WAV. False with the reason in `error`.
bool WriteWav(const RenderedSound& sound, const std::filesystem::path& file, std::string& error);

}  // namespace engine::sdl
