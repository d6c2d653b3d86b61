#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Log;
struct AudioClip;
}  // namespace engine

namespace app {

// Sounds described for synthesis, as every content file writes them:
//   "clips": [ {"name": "tick", "synthesis": {"voices": [...]}, "length": 0.3}, ... ]
// A clip lasts to the end of its last voice unless "length" says otherwise.
using Clips = std::map<std::string, std::shared_ptr<const engine::AudioClip>>;

// Seconds a synthesis description lasts: the end of its last voice (0 without voices).
float SynthesisLength(const nlohmann::json& synthesis);

// The "clips" member of `owner`; a missing member is no sound, anything wrong is an error line
// naming `where`, and the rest is read.
Clips ReadClips(const nlohmann::json& owner, const std::string& where, engine::Log& log);

}  // namespace app
