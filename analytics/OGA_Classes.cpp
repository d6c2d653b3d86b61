#include "analytics/OGA_Classes.h"

#include "analytics/OGA_SDK_Manager.h"
#include "engine/Reflection.h"

namespace OrvoGameAnalytics {

void RegisterClasses(engine::ComponentRegistry& r) { r.Add<OGA_SDK_Manager>("OGA_SDK_Manager"); }

}  // namespace OrvoGameAnalytics
