/*
 * Turns a PublishedEvent into one line of JSON text. The kind decides which members are written,
 * and members of other kinds are left out even if they are set. PublishedSink::Record asks for the
 * line when the engine has a data directory.
 */
#include "analytics/published/PublishedEvent.h"

#include <nlohmann/json.hpp>

namespace published {

const char* ToString(PublishedEvent::Kind kind) {
    switch (kind) {
        case PublishedEvent::Kind::Business: return "business";
        case PublishedEvent::Kind::Resource: return "resource";
        case PublishedEvent::Kind::Progression: return "progression";
        case PublishedEvent::Kind::Design: return "design";
        case PublishedEvent::Kind::Error: return "error";
        case PublishedEvent::Kind::Ad: return "ad";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "unknown";
}

std::string PublishedEvent::ToJsonLine() const {
    // ordered_json keeps the keys in the order they are assigned below; the plain json type would
    // sort them by name.
    nlohmann::ordered_json j;
    j["kind"] = ToString(kind);
    j["timestamp"] = timestamp;
    switch (kind) {
        case Kind::Business:
            j["currency"] = currency;
            // The cast drops the decimal point: 499 is written as 499, where the double would give
            // 499.0.
            j["amount"] = static_cast<long long>(amount);
            j["itemType"] = itemType;
            j["itemId"] = itemId;
            j["cartType"] = cartType;
            break;
        case Kind::Resource:
            // Enumerations are written as their numbers, so renumbering one changes what lines
            // already on disk mean.
            j["flowType"] = static_cast<int>(flowType);
            j["currency"] = currency;
            j["amount"] = amount;
            j["itemType"] = itemType;
            j["itemId"] = itemId;
            break;
        case Kind::Progression:
            j["progressionStatus"] = static_cast<int>(progressionStatus);
            j["progression01"] = progression01;
            if (!progression02.empty()) j["progression02"] = progression02;
            if (!progression03.empty()) j["progression03"] = progression03;
            // Tests presence, not value: a score of 0 is written, an unset one is not.
            if (score) j["score"] = *score;
            break;
        case Kind::Design:
            j["eventId"] = eventId;
            if (value) j["value"] = *value;
            break;
        case Kind::Error:
            j["severity"] = static_cast<int>(severity);
            j["message"] = message;
            break;
        case Kind::Ad:
            j["adAction"] = static_cast<int>(adAction);
            j["adType"] = static_cast<int>(adType);
            j["adSdkName"] = adSdkName;
            j["adPlacement"] = adPlacement;
            break;
    }
    // Text the game did not make valid UTF-8 is replaced rather than lost with the line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace published
