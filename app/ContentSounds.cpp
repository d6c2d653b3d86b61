/*
 * Turns the sounds a content file describes into clips by name and works out how long each lasts,
 * dropping only entries without a usable name.
 */
#include "app/ContentSounds.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/AudioClip.h"
#include "engine/Log.h"

namespace app {

using json = nlohmann::json;

float SynthesisLength(const json& d) {
    auto voiceEnd = [](const json& v) {
        if (!v.is_object()) return 0.0f;
        float start = v.contains("start") && v["start"].is_number() ? v["start"].get<float>() : 0.0f;
        // A voice that gives no length counts as 0.2 s, so one starting at 0.1 ends at 0.3.
        float length = v.contains("length") && v["length"].is_number() ? v["length"].get<float>() : 0.2f;
        return start + length;
    };
    if (d.is_object() && d.contains("voices") && d["voices"].is_array()) {
        float end = 0;
        // The latest end counts, not the last entry: voices ending at 0.3 and 0.25 give 0.3.
        for (const json& v : d["voices"]) end = std::max(end, voiceEnd(v));
        return end;
    }
    // Without a list of voices the object itself is read as one voice: a lone "start" of 0.5 gives
    // 0.7.
    return d.is_object() && !d.empty() ? voiceEnd(d) : 0.0f;
}

Clips ReadClips(const json& owner, const std::string& where, engine::Log& log) {
    Clips clips;
    auto it = owner.find("clips");
    if (it == owner.end()) return clips;
    if (!it->is_array()) {
        log.Error(where + ": \"clips\" should be a list of sounds");
        return clips;
    }
    for (const json& clip : *it) {
        if (!clip.is_object() || !clip.contains("name") || !clip["name"].is_string() ||
            clip["name"].get<std::string>().empty()) {
            log.Error(where + ": a sound without a name");
            continue;
        }
        const std::string name = clip["name"].get<std::string>();
        const json synthesis = clip.value("synthesis", json::object());
        float length = SynthesisLength(synthesis);
        if (auto l = clip.find("length"); l != clip.end()) {
            if (l->is_number())
                length = l->get<float>();
            else
                log.Error(where + ": the sound \"" + name + "\" has a \"length\" that is not a number");
        }
        // When a name occurs twice, the later entry replaces the earlier one.
        clips[name] = engine::AudioClip::Make(name, length, synthesis);
    }
    return clips;
}

}  // namespace app
