#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/MidiFile.h"

namespace engine {

// A sound: its name, its length, and how the desktop makes it: synthesised from a
// description (effects), or played from a MIDI score through a SoundFont (music). Content
// describes sounds rather than shipping recordings; headless, the engine only keeps their
// time. Clips are shared between the sources that play them.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds at pitch 1
    nlohmann::json synthesis;
    std::shared_ptr<const MidiFile> music;  // set for a piece of music
    float gain = 1.0f;                      // the piece's level (linear), so pieces sit alike

    static std::shared_ptr<const AudioClip> Make(std::string name, float length, nlohmann::json synthesis = {}) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = length;
        c->synthesis = std::move(synthesis);
        return c;
    }
};

}  // namespace engine
