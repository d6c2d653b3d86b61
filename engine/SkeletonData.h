#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"

namespace engine {

// One animation of a skeleton: how long it lasts and the tracks of each bone it keys. A bone's
// tracks are kept as an AnimationState (its name the bone's path, its length the animation's
// duration), so a rig samples exactly as an animator state does.
struct SkeletonClip {
    std::string name;
    float duration = 0;  // seconds
    std::vector<AnimationState> bones;
};

// One skeleton file, content/skeletons/NAME.json, shared by every rig that uses it:
//   {"animations": [{"name": "Loop", "duration": 2.0,
//                    "bones": {"Water": {"offset": [keys], "scale": [keys], "alpha": [keys],
//                                        "rotation": [keys], "sprite": [keys]},
//                              "Jet/Drops": {...}}}]}
// Bones are named by their path under the rig's object (child names joined by "/"); keys are
// those of animator states ({"time": seconds, "value": ...}). Without "duration" an animation
// lasts until its last key.
struct SkeletonData {
    std::string name;
    std::vector<SkeletonClip> animations;

    const SkeletonClip* Find(std::string_view clipName) const;
    int IndexOf(std::string_view clipName) const;  // -1 when there is none

    struct Problem {
        std::string pointer;  // JSON pointer in the file
        std::string message;
    };
    // Reads as much as is well formed; whatever is left out is described in `problems`.
    static SkeletonData FromJson(const nlohmann::json& j, std::vector<Problem>* problems = nullptr);
};

}  // namespace engine
