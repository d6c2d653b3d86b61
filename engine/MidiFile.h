#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A standard MIDI file (format 0 or 1) read into one list of channel messages in time
// order, with the tempo map already applied. Music is authored this way so a composer can
// replace a piece with any sequencer's export; the engine only needs its length, and the
// desktop plays the messages through a SoundFont synthesiser.
struct MidiFile {
    struct Event {
        double time = 0;          // seconds from the start
        std::uint8_t status = 0;  // channel message status byte (0x80..0xEF)
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
    };
    std::vector<Event> events;  // sorted by time; equal times keep the file's order
    // Where the piece ends: the last end-of-track (a loop restarts here), never before the
    // last message.
    double length = 0;
    // What was wrong with the file; the messages read before a fault are kept.
    std::string error;

    static MidiFile Parse(std::string_view bytes);
    static MidiFile Read(const std::filesystem::path& file);
};

}  // namespace engine
