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
        float low = 0;
        Noise noise;
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double progress = v.length > 0 ? t / v.length : 0;
            double f = v.freq * std::pow(v.freqEnd / v.freq, progress) * shift;
            if (v.vibrato > 0)
                f *= std::pow(2.0, v.vibrato / 12.0 * std::sin(2 * std::numbers::pi * v.vibratoRate * t));
            phase += f / rate;
            phase -= std::floor(phase);
            float s = 0;
            if (v.wave == "square")
                s = phase < 0.5 ? 1.0f : -1.0f;
            else if (v.wave == "triangle")
                s = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
            else if (v.wave == "saw")
                s = static_cast<float>(2.0 * phase - 1.0);
            else if (v.wave == "noise")
                s = noise.Next();
            else
                s = static_cast<float>(std::sin(2 * std::numbers::pi * phase));
            // One-pole low-pass: softens square and noise voices into something pleasant.
            low += static_cast<float>(v.lowpass) * (s - low);
            double env = 1;
            if (v.attack > 0 && t < v.attack) env = t / v.attack;
            const double left = v.length - t;
            if (v.release > 0 && left < v.release) env = std::min(env, std::max(0.0, left / v.release));
            out[first + i] += static_cast<float>(low * env * v.volume);
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace engine::sdl
