/*
 * Registers the SDK's four component classes with the engine, each under a string name that is
 * given separately from the C++ type.
 */
#include "analytics/OGA_Classes.h"

#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_EventSender.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Reflection.h"

namespace OrvoGameAnalytics {

void RegisterClasses(engine::ComponentRegistry& r) {
    r.Add<OGA_SDK_Manager>("OGA_SDK_Manager");
    r.Add<OGA_ErrorHandler>("OGA_ErrorHandler");
    r.Add<OGA_HealthHandler>("OGA_HealthHandler");
    r.Add<OGA_EventSender>("OGA_EventSender");
}

}  // namespace OrvoGameAnalytics
