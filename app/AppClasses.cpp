#include "app/AppClasses.h"

#include <mutex>

#include "analytics/OGA_Classes.h"
#include "board/GameClasses.h"
#include "engine/EngineClasses.h"
#include "engine/Reflection.h"

namespace app {

void RegisterClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
        engine::RegisterEngineClasses(r);
        OrvoGameAnalytics::RegisterClasses(r);
        game::RegisterGameClasses(r);
    });
}

}  // namespace app
