#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: the Quran is moved to its new spot.
class CS079ScriptBefore : public engine::Component {
public:
    engine::Ref<engine::GameObject> quran;
    engine::Ref<engine::GameObject> quranNewPosition;

    template <class C>
    static void Describe(C& c) {
        c.Field("quran", &CS079ScriptBefore::quran);
        c.Field("quranNewPosition", &CS079ScriptBefore::quranNewPosition);
    }
    void Start() override;
};

}  // namespace game
