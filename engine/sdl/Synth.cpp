#include "engine/sdl/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::sdl {

namespace {

struct Voice {
    std::string wave = "sine";
    double start = 0;
    double length = 0.2;
    double freq = 440;
    double freqEnd = -1;
    double attack = 0.005;
    double release = 0.05;
    double volume = 0.5;
    double vibrato = 0;  // depth in semitones
    double vibratoRate = 6;
    double lowpass = 1;  // 0..1, 1 leaves the sound as it is
    double highpass = 0; // 0..1, 0 leaves the sound as it is
    double decay = 0;    // seconds for the level to fall to a third; 0: held
    double fmRatio = 0;  // modulator frequency over carrier; 0: no frequency modulation
    double fmIndex = 0;
    double fmIndexEnd = -1;
};

double Number(const nlohmann::json& j, const char* key, double fallback, double lo, double hi) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

Voice ReadVoice(const nlohmann::json& j) {
    Voice v;
    if (!j.is_object()) return v;
    if (auto it = j.find("wave"); it != j.end() && it->is_string()) v.wave = it->get<std::string>();
    v.start = Number(j, "start", 0, 0, 30);
    v.length = Number(j, "length", 0.2, 0, 30);
    v.freq = Number(j, "freq", 440, 1, 20000);
    v.freqEnd = Number(j, "freqEnd", v.freq, 1, 20000);
    v.attack = Number(j, "attack", 0.005, 0, 10);
    v.release = Number(j, "release", 0.05, 0, 10);
    v.volume = Number(j, "volume", 0.5, 0, 1);
    v.vibrato = Number(j, "vibrato", 0, 0, 12);
    v.vibratoRate = Number(j, "vibratoRate", 6, 0, 50);
    v.lowpass = Number(j, "lowpass", 1, 0.001, 1);
    v.highpass = Number(j, "highpass", 0, 0, 0.999);
    v.decay = Number(j, "decay", 0, 0, 30);
    v.fmRatio = Number(j, "fmRatio", 0, 0, 32);
    v.fmIndex = Number(j, "fmIndex", 0, 0, 50);
    v.fmIndexEnd = Number(j, "fmIndexEnd", v.fmIndex, 0, 50);
    return v;
}

std::vector<Voice> Voices(const nlohmann::json& d) {
    std::vector<Voice> out;
    if (d.is_object() && d.contains("voices") && d["voices"].is_array()) {
        for (const auto& v : d["voices"]) out.push_back(ReadVoice(v));
    } else if (d.is_object() && !d.empty()) {
        out.push_back(ReadVoice(d));
    }
    return out;
}

// A small deterministic noise source, so the same description always sounds the same.
struct Noise {
    std::uint32_t s = 0x9e3779b9u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

void RemoveOffset(std::vector<float>& s) {
    // A gentle DC blocker, run forwards, keeps the start exact and the offset out.
    float x1 = 0, y1 = 0;
    for (float& v : s) {
        const float y = v - x1 + 0.9995f * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
}

}  // namespace

float SynthLength(const nlohmann::json& description) {
    double end = 0;
    for (const Voice& v : Voices(description)) end = std::max(end, v.start + v.length);
    return static_cast<float>(end);
}

std::vector<float> Synthesize(const nlohmann::json& description, const SynthOptions& options) {
    const int rate = std::max(8000, options.sampleRate);
    const double shift = std::pow(2.0, options.semitones / 12.0);
    const auto voices = Voices(description);
    const auto total = static_cast<std::size_t>(std::ceil(SynthLength(description) * rate));
    std::vector<float> out(total, 0.0f);
    for (const Voice& v : voices) {
        const auto first = static_cast<std::size_t>(v.start * rate);
        const auto count = static_cast<std::size_t>(v.length * rate);
        double phase = 0;
        double modPhase = 0;
        float low = 0;
        float highIn = 0, high = 0;
        Noise noise;
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double progress = v.length > 0 ? t / v.length : 0;
            double f = v.freq * std::pow(v.freqEnd / v.freq, progress) * shift;
            if (v.vibrato > 0)
                f *= std::pow(2.0, v.vibrato / 12.0 * std::sin(2 * std::numbers::pi * v.vibratoRate * t));
            phase += f / rate;
            phase -= std::floor(phase);
            // Two-operator FM: bells, glass and metal get their inharmonic ring from it.
            double at = phase;
            if (v.fmRatio > 0) {
                modPhase += f * v.fmRatio / rate;
                modPhase -= std::floor(modPhase);
                const double index = v.fmIndex + (v.fmIndexEnd - v.fmIndex) * progress;
                at += index / (2 * std::numbers::pi) * std::sin(2 * std::numbers::pi * modPhase);
                at -= std::floor(at);
            }
            float s = 0;
            if (v.wave == "square")
                s = at < 0.5 ? 1.0f : -1.0f;
            else if (v.wave == "triangle")
                s = static_cast<float>(4.0 * std::abs(at - 0.5) - 1.0);
            else if (v.wave == "saw")
                s = static_cast<float>(2.0 * at - 1.0);
            else if (v.wave == "noise")
                s = noise.Next();
            else
                s = static_cast<float>(std::sin(2 * std::numbers::pi * at));
            // One-pole low-pass: softens square and noise voices into something pleasant.
            low += static_cast<float>(v.lowpass) * (s - low);
            float shaped = low;
            if (v.highpass > 0) {
                // One-pole high-pass: thins noise into hiss and crackle.
                high = static_cast<float>(1.0 - v.highpass) * (high + low - highIn);
                highIn = low;
                shaped = high;
            }
            double env = 1;
            if (v.decay > 0) env = std::exp(-t / v.decay);
            if (v.attack > 0 && t < v.attack) env *= t / v.attack;
            const double left = v.length - t;
            if (v.release > 0 && left < v.release) env = std::min(env, std::max(0.0, left / v.release));
            out[first + i] += static_cast<float>(shaped * env * v.volume);
        }
    }
    // "peak" (dBFS) scales the whole sound so its loudest sample sits there: effects are
    // levelled by their peaks, so none clips however many voices a description stacks.
    if (description.is_object() && description.contains("peak")) {
        const double peakDb = Number(description, "peak", -3, -60, 0);
        // A steady offset in a description (a one-sided wave) would thump at start and end.
        RemoveOffset(out);
        float loudest = 0;
        for (float v : out) loudest = std::max(loudest, std::abs(v));
        if (loudest > 0) {
            const auto scale = static_cast<float>(std::pow(10.0, peakDb / 20.0) / loudest);
            for (float& v : out) v *= scale;
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace engine::sdl
