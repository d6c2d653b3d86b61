#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "analytics/OGA_EventModel.h"
#include "analytics/OGA_Parameters.h"
#include "analytics/OGA_StringArg.h"

namespace engine {
class Engine;
}

namespace OrvoGameAnalytics {

// Builds events stamped with an id, the player, the session and the UTC time of the engine's
// clock. The player and session ids are per engine (the manager sets them), so two games in
// one process never share them.
class OGA_EventFactory {
public:
    struct Statics {
        std::string PlayerId;          // set once by the manager at initialisation
        std::string CurrentSessionId;  // set at every session start; kept after the session ends
    };
    static Statics& StaticsOf(engine::Engine& engine);

    // Thrown for a null or empty name; every OGA_Analytics call validates the name first, so
    // only a direct call of the factory sees it.
    class ArgumentError : public std::invalid_argument {
    public:
        ArgumentError(const std::string& message, std::string paramName)
            : std::invalid_argument(message), paramName_(std::move(paramName)) {}
        const std::string& paramName() const { return paramName_; }

    private:
        std::string paramName_;
    };

    static OGA_EventModel Create(engine::Engine& engine, OGA_StringArg name, OGA_Parameters param = {});
    // An event back-dated to a stored time and session: the timestamp is kept as given.
    static OGA_EventModel CreateFull(engine::Engine& engine, OGA_StringArg name, OGA_StringArg timestamp,
                                     OGA_StringArg sessionId, OGA_Parameters param = {});
    static std::string GenerateEventId(engine::Engine& engine);
    static std::string EnsureEventId(engine::Engine& engine, std::string_view existingEventId);
};

}  // namespace OrvoGameAnalytics
