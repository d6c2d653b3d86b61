#pragma once

#include <string_view>

#include "analytics/published/PublishedTypes.h"

namespace engine {
class Engine;
}

namespace published {

// The calls the game makes on the published analytics SDK, with the arguments the game
// passes. Per engine, like the maker's SDK: every call takes the engine first. Events go to
// the engine's PublishedSink. The game initialises the SDK once, from the intro scene; events
// are recorded whether or not that has happened, as the game raises some from scenes that
// tests build on their own.
class PublishedSdk {
public:
    static void Initialize(engine::Engine& engine);

    static void Business(engine::Engine& engine, std::string_view currency, int amount, std::string_view itemType,
                         std::string_view itemId, std::string_view cartType);
    static void Resource(engine::Engine& engine, FlowType flowType, std::string_view currency, float amount,
                         std::string_view itemType, std::string_view itemId);

    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01);
    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01,
                            int score);
    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01,
                            std::string_view progression02);
    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01,
                            std::string_view progression02, int score);
    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01,
                            std::string_view progression02, std::string_view progression03);
    static void Progression(engine::Engine& engine, ProgressionStatus status, std::string_view progression01,
                            std::string_view progression02, std::string_view progression03, int score);

    static void Design(engine::Engine& engine, std::string_view eventId);
    static void Design(engine::Engine& engine, std::string_view eventId, float value);

    static void Error(engine::Engine& engine, ErrorSeverity severity, std::string_view message);

    static void Ad(engine::Engine& engine, AdAction action, AdType type, std::string_view adSdkName,
                   std::string_view adPlacement);
};

}  // namespace published
