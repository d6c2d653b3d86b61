/*
 * Renders a clip into memory through a mixer of its own, with no audio device, then measures the
 * result or saves it as a WAV file. RenderClip produces interleaved stereo, and the other
 * functions take the frame count as half the number of samples. Measure combines libebur128's
 * loudness and peak with its own passes for offset and steps.
 */
#include "engine/sdl/AudioRender.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/AudioClip.h"
#include "engine/sdl/Mixer.h"
#include "engine/sdl/Synth.h"

namespace engine::sdl {

RenderedSound RenderClip(const AudioClip& clip, double seconds, int sampleRate) {
    RenderedSound out;
    out.sampleRate = sampleRate;
    Mixer::Settings settings;
    settings.sampleRate = sampleRate;
    Mixer mixer(settings);
    // Declared outside the branch because the mixer is given a pointer to these samples and the
    // render loop below still needs them.
    std::vector<float> mono;
    double length = clip.length;
    constexpr std::uintptr_t kSource = 1;
    if (clip.music) {
        std::string why;
        auto bank = Mixer::LoadMusic(Mixer::DefaultSoundFont(), sampleRate, why);
        if (!bank) {
            out.error = why;
            return out;
        }
        mixer.InstallMusic(std::move(bank));
        // Zero counts as looping too, and renders no frames.
        const bool loop = seconds >= 0;
        mixer.PlayMusic(kSource, clip.music, clip.gain, loop);
        // Once through, the releases and the reverb are heard out.
        length = loop ? seconds : clip.music->length + 2.5;
    } else {
        mono = Synthesize(clip.synthesis, SynthOptions{sampleRate, 0});
        mixer.PlayEffect(kSource, mono.data(), mono.size(), 1.0f, false, true);
        length = seconds >= 0 ? seconds : static_cast<double>(mono.size()) / sampleRate;
    }
    // Half a second at 48000 Hz is 24000 frames, or 48000 floats; the loop renders them as 23
    // blocks of 1024 and one of 448.
    const auto frames = static_cast<std::size_t>(std::llround(std::max(0.0, length) * sampleRate));
    out.samples.assign(frames * 2, 0.0f);
    for (std::size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::size_t>(1024, frames - done));
        mixer.Render(out.samples.data() + done * 2, n);
        done += static_cast<std::size_t>(n);
    }
    return out;
}

Loudness Measure(const RenderedSound& sound) {
    Loudness l;
    const std::size_t frames = sound.samples.size() / 2;
    // An empty sound keeps the defaults, and the channel means below never divide by zero.
    if (frames == 0) return l;
    ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(sound.sampleRate),
                                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (st) {
        ebur128_add_frames_float(st, sound.samples.data(), frames);
        double lufs = -HUGE_VAL;
        // Silence measures as minus infinity, so the default of -70 stays.
        if (ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
            l.integratedLufs = lufs;
        double peak = 0;
        for (unsigned c = 0; c < 2; ++c) {
            double p = 0;
            if (ebur128_true_peak(st, c, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
        }
        // Zero has no logarithm, so silence keeps -120; a peak of 0.5 gives about -6.02.
        if (peak > 0) l.truePeakDbfs = 20 * std::log10(peak);
        ebur128_destroy(&st);
    }
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (std::size_t i = 0; i < frames; ++i) sum += sound.samples[2 * i + static_cast<std::size_t>(c)];
        // The sign is dropped: channel means of -0.02 and 0.01 give 0.02.
        l.dcOffset = std::max(l.dcOffset, std::abs(sum / static_cast<double>(frames)));
    }
    l.maxStep = MaxStep(sound, 0, frames);
    return l;
}

double MaxStep(const RenderedSound& sound, std::size_t fromFrame, std::size_t toFrame) {
    const std::size_t frames = sound.samples.size() / 2;
    toFrame = std::min(toFrame, frames);
    double step = 0;
    // Each frame is compared with the one before it in the same channel. The step into fromFrame
    // is not counted, and a range of fewer than two frames gives 0.
    for (std::size_t i = fromFrame + 1; i < toFrame; ++i)
        for (std::size_t c = 0; c < 2; ++c)
            step = std::max(step, static_cast<double>(
                                      std::abs(sound.samples[2 * i + c] - sound.samples[2 * (i - 1) + c])));
    return step;
}

bool WriteWav(const RenderedSound& sound, const std::filesystem::path& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sound.sampleRate);
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float v : sound.samples) {
        // Clamping comes first because a louder sample would not fit 16 bits: 1.2 becomes 32767,
        // and -1 becomes -32767.
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(s));
    }
    // A stream stays failed after an error, so one check here catches a failure in the writes
    // above.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine::sdl
