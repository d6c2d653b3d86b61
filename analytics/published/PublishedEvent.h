#pragma once

#include <optional>
#include <string>

#include "analytics/published/PublishedTypes.h"

namespace published {

// One event as the game handed it to the published SDK; only the members of its kind are set.
struct PublishedEvent {
    enum class Kind { Business, Resource, Progression, Design, Error, Ad };

    Kind kind = Kind::Design;
    std::string timestamp;  // UTC "yyyy-MM-dd HH:mm:ss.fff" of the engine's clock

    // Business and resource.
    std::string currency;
    double amount = 0;  // business: whole; resource: the float given
    std::string itemType;
    std::string itemId;
    std::string cartType;  // business
    FlowType flowType = FlowType::Undefined;

    // Progression.
    ProgressionStatus progressionStatus = ProgressionStatus::Undefined;
    std::string progression01, progression02, progression03;
    std::optional<int> score;

    // Design.
    std::string eventId;
    std::optional<float> value;

    // Error.
    ErrorSeverity severity = ErrorSeverity::Undefined;
    std::string message;

    // Ad.
    AdAction adAction = AdAction::Undefined;
    AdType adType = AdType::Undefined;
    std::string adSdkName;
    std::string adPlacement;

    // One JSON object, no line break: the line the desktop appends to its event file.
    std::string ToJsonLine() const;

    bool operator==(const PublishedEvent&) const = default;
};

const char* ToString(PublishedEvent::Kind kind);

}  // namespace published
