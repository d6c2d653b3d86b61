#pragma once

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/ParticleEffect.h"
#include "engine/Routine.h"

namespace game {

// Removes a finished effect: every 0.5 s checks whether its particle effect (with children)
// is still alive, and when not, deactivates (OnlyDeactivate) or destroys its object.
class AutoDestructAfterParticleSystem : public engine::Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = AutoDestructAfterParticleSystem;

    bool OnlyDeactivate = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("OnlyDeactivate", &AutoDestructAfterParticleSystem::OnlyDeactivate);
    }
    void OnEnable() override {
        if (GetComponent<engine::ParticleEffect>()) StartRoutine(Watch());
    }

private:
    engine::Routine Watch() {
        for (;;) {
            co_await engine::WaitForSeconds(0.5);
            engine::ParticleEffect* effect = GetComponent<engine::ParticleEffect>();
            if (effect && effect->IsAlive(true)) continue;
            if (OnlyDeactivate)
                gameObject().SetActive(false);
            else
                engine().Destroy(gameObject());
            co_return;
        }
    }
};

}  // namespace game
