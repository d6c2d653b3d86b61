#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// A sound: its name, its length, and how the desktop synthesises it (content describes
// sounds rather than shipping recordings; the engine itself never looks inside). Clips
// are shared between the sources that play them.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds at pitch 1
    nlohmann::json synthesis;

    static std::shared_ptr<const AudioClip> Make(std::string name, float length, nlohmann::json synthesis = {}) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = length;
        c->synthesis = std::move(synthesis);
        return c;
    }
};

}  // namespace engine
