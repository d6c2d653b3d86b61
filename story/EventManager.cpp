/*
 * Activates the child whose name is the given level number; on the main page it does so only while
 * the preference store has no key for that level.
 */
#include "story/EventManager.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"

namespace game {

void EventManager::RunEvent(int levelNumber) {
    engine::GameObject& self = gameObject();
    for (int i = 0; i < self.childCount(); ++i) {
        engine::GameObject* child = self.GetChild(i);
        const std::string& name = child->name;
        int level = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
        // The whole name must be a number: "12" and "012" both match level 12, while "12b" and an
        // empty name are skipped.
        if (ec != std::errc() || end != name.data() + name.size() || level != levelNumber) continue;
        if (!forMainScene) {
            child->SetActive(true);
        } else {
            const std::string key = PrefKeys::EventForMainBasedOnLevel(levelNumber);
            if (!engine().prefs.HasKey(key)) {
                engine().prefs.SetInt(key, 1);
                child->SetActive(true);
            }
        }
        // Only the first matching child is considered, even when its key kept it hidden.
        return;
    }
}

}  // namespace game
