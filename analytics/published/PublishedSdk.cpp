/*
 * Builds a PublishedEvent from the arguments of each game call and hands it to the engine's
 * PublishedSink. The event calls share one path: Guarded runs a lambda, Make stamps the kind and
 * time, the lambda fills in the members of that kind, and Record takes the event over. The
 * Progression overloads first meet in Progress. Nothing is stored here; events and the
 * initialisation count live in the sink.
 */
#include "analytics/published/PublishedSdk.h"

#include <optional>
#include <string>

#include "analytics/OGA_Timestamp.h"
#include "analytics/published/PublishedSink.h"
#include "engine/Engine.h"

namespace published {

namespace {

// The kind given here must match the members the caller fills in, since ToJsonLine writes only
// those belonging to the kind. The time is read when the event is built, before the sink sees it.
PublishedEvent Make(engine::Engine& engine, PublishedEvent::Kind kind) {
    PublishedEvent e;
    e.kind = kind;
    e.timestamp = OrvoGameAnalytics::OGA_Timestamp::Format(engine.clock.UtcNow());
    return e;
}

// Like the maker's SDK, this layer never throws to the game.
template <class F>
void Guarded(engine::Engine& engine, F&& f) {
    // The callable runs before Guarded returns, which is why the lambdas can capture the caller's
    // views and arguments by reference.
    try {
        f();
    } catch (...) {
        // Logging can throw as well, for instance when memory is short, so it has a guard of its
        // own; in that case the event is lost without a message.
        try {
            engine.log.Error("Published analytics: an event was dropped");
        } catch (...) {
        }
    }
}

// Common end of the six Progression overloads. A level that was not given arrives as an empty view
// and a missing score as nullopt, and ToJsonLine leaves both out of the line.
void Progress(engine::Engine& engine, ProgressionStatus status, std::string_view p1, std::string_view p2,
              std::string_view p3, std::optional<int> score) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Progression);
        e.progressionStatus = status;
        // Assigning a view to a string member copies the text, so the event does not depend on the
        // caller's buffer after the call.
        e.progression01 = p1;
        e.progression02 = p2;
        e.progression03 = p3;
        e.score = score;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

}  // namespace

// Adds to a count and records no event, so a repeated initialisation can be seen in
// initializeCount().
void PublishedSdk::Initialize(engine::Engine& engine) { PublishedSink::Of(engine).RecordInitialize(); }

void PublishedSdk::Business(engine::Engine& engine, std::string_view currency, int amount, std::string_view itemType,
                            std::string_view itemId, std::string_view cartType) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Business);
        e.currency = currency;
        // The int becomes a double without loss, so the cast back to a whole number in ToJsonLine
        // gives the same amount.
        e.amount = amount;
        e.itemType = itemType;
        e.itemId = itemId;
        e.cartType = cartType;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

void PublishedSdk::Resource(engine::Engine& engine, FlowType flowType, std::string_view currency, float amount,
                            std::string_view itemType, std::string_view itemId) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Resource);
        e.flowType = flowType;
        e.currency = currency;
        // Widening keeps the float's exact value, which can show more digits in the file: 0.1f is
        // written as 0.10000000149011612.
        e.amount = amount;
        e.itemType = itemType;
        e.itemId = itemId;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1) {
    Progress(engine, status, p1, {}, {}, std::nullopt);
}
// An int after the level is a score, while text in that place selects the overload with a second
// level. A score of 0 still counts as given.
void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1, int score) {
    Progress(engine, status, p1, {}, {}, score);
}
void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1,
                               std::string_view p2) {
    Progress(engine, status, p1, p2, {}, std::nullopt);
}
void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1,
                               std::string_view p2, int score) {
    Progress(engine, status, p1, p2, {}, score);
}
void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1,
                               std::string_view p2, std::string_view p3) {
    Progress(engine, status, p1, p2, p3, std::nullopt);
}
void PublishedSdk::Progression(engine::Engine& engine, ProgressionStatus status, std::string_view p1,
                               std::string_view p2, std::string_view p3, int score) {
    Progress(engine, status, p1, p2, p3, score);
}

// The value stays unset, so the line has no "value" key; the overload below writes the key even
// for 0.
void PublishedSdk::Design(engine::Engine& engine, std::string_view eventId) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Design);
        e.eventId = eventId;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

void PublishedSdk::Design(engine::Engine& engine, std::string_view eventId, float value) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Design);
        e.eventId = eventId;
        e.value = value;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

void PublishedSdk::Error(engine::Engine& engine, ErrorSeverity severity, std::string_view message) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Error);
        e.severity = severity;
        e.message = message;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

void PublishedSdk::Ad(engine::Engine& engine, AdAction action, AdType type, std::string_view adSdkName,
                      std::string_view adPlacement) {
    Guarded(engine, [&] {
        PublishedEvent e = Make(engine, PublishedEvent::Kind::Ad);
        e.adAction = action;
        e.adType = type;
        e.adSdkName = adSdkName;
        e.adPlacement = adPlacement;
        PublishedSink::Of(engine).Record(engine, std::move(e));
    });
}

}  // namespace published
