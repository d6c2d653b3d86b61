#pragma once

#include <optional>
#include <string>

#include "analytics/OGA_Parameters.h"

namespace OrvoGameAnalytics {

// One analytics event as it is queued, stored and sent.
struct OGA_EventModel {
    std::string event_id;    // 32 lower-case hex digits
    std::string event_name;  // composed, e.g. "progression:Start:Level12"
    std::string player_id;   // "" when none is set
    std::string session_id;  // "" before the first session
    // UTC "yyyy-MM-dd HH:mm:ss.fff"; unset only for an event read from a document without one
    // (it is then written as "").
    std::optional<std::string> timestamp;
    OGA_Parameters parameters;

    bool operator==(const OGA_EventModel&) const = default;
};

}  // namespace OrvoGameAnalytics
