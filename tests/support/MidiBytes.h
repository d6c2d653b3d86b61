/*
 * Each track collects events as bytes, every one prefixed by its delta time, and MidiFileBytes
 * puts a header chunk and length-prefixed track chunks around them. Events must be added in
 * playing order, since a delta counts from the event before, and End called last, as the builder
 * adds no end marker.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Builds standard MIDI files byte by byte, for tests of the reader and the music player.
struct MidiTrack {
    std::string bytes;
    void Delta(std::uint32_t ticks) {
        // Seven bits per byte, highest group first, with the top bit set on all but the last: 480
        // becomes 0x83 0x60, and 0 still gives one byte.
        std::string v(1, static_cast<char>(ticks & 0x7f));
        while (ticks >>= 7) v.insert(v.begin(), static_cast<char>(0x80 | (ticks & 0x7f)));
        bytes += v;
    }
    void Event(std::uint32_t delta, std::vector<int> data) {
        Delta(delta);
        for (int b : data) bytes += static_cast<char>(b);
    }
    void Tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
        Event(delta, {0xff, 0x51, 3, static_cast<int>(usPerQuarter >> 16),
                      static_cast<int>((usPerQuarter >> 8) & 0xff), static_cast<int>(usPerQuarter & 0xff)});
    }
    void End(std::uint32_t delta) { Event(delta, {0xff, 0x2f, 0}); }
};

inline std::string MidiFileBytes(const std::vector<MidiTrack>& tracks, int ticksPerQuarter = 480,
                                 int format = 1) {
    auto be = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    std::string out = "MThd" + be(6, 4) + be(static_cast<std::uint32_t>(format), 2) +
                      be(static_cast<std::uint32_t>(tracks.size()), 2) +
                      be(static_cast<std::uint32_t>(ticksPerQuarter), 2);
    for (const auto& t : tracks) out += "MTrk" + be(static_cast<std::uint32_t>(t.bytes.size()), 4) + t.bytes;
    return out;
}

}  // namespace testing_support
