/*
 * Turns a name and parameters into a complete event: the name is checked first, then an id is
 * drawn and the player id is read from the engine's shared Statics. Create also takes the session
 * from there and the time from the clock, while CreateFull takes both from its caller. The ids are
 * copied in at that moment, so a later change of Statics does not reach events already built.
 */
#include "analytics/OGA_EventFactory.h"

#include "analytics/OGA_Guid.h"
#include "analytics/OGA_Timestamp.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {
void CheckName(const OGA_StringArg& name) {
    if (name.IsNullOrEmpty()) throw OGA_EventFactory::ArgumentError("Event name cannot be null or empty.", "name");
}
}  // namespace

OGA_EventFactory::Statics& OGA_EventFactory::StaticsOf(engine::Engine& engine) { return engine.Shared<Statics>(); }

OGA_EventModel OGA_EventFactory::Create(engine::Engine& engine, OGA_StringArg name, OGA_Parameters param) {
    CheckName(name);
    const Statics& s = StaticsOf(engine);
    OGA_EventModel ev;
    ev.event_id = GenerateEventId(engine);
    ev.event_name = name.str();
    ev.player_id = s.PlayerId;
    ev.session_id = s.CurrentSessionId;
    ev.timestamp = OGA_Timestamp::Format(engine.clock.UtcNow());
    ev.parameters = std::move(param);
    return ev;
}

OGA_EventModel OGA_EventFactory::CreateFull(engine::Engine& engine, OGA_StringArg name, OGA_StringArg timestamp,
                                            OGA_StringArg sessionId, OGA_Parameters param) {
    CheckName(name);
    OGA_EventModel ev;
    ev.event_id = GenerateEventId(engine);
    ev.event_name = name.str();
    ev.player_id = StaticsOf(engine).PlayerId;
    ev.session_id = sessionId.str();
    // A null timestamp leaves the field unset; other text is stored without a format check.
    if (!timestamp.IsNull()) ev.timestamp = timestamp.str();
    ev.parameters = std::move(param);
    return ev;
}

std::string OGA_EventFactory::GenerateEventId(engine::Engine& engine) { return OGA_Guid::NewGuid(engine).ToHex(); }

// An empty id counts as missing and gets a new one, while a present id is returned unchanged and
// unchecked.
std::string OGA_EventFactory::EnsureEventId(engine::Engine& engine, std::string_view existingEventId) {
    if (!existingEventId.empty()) return std::string(existingEventId);
    return GenerateEventId(engine);
}

}  // namespace OrvoGameAnalytics
