#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Image;
}

namespace game {

class CharacterBehaviorManager;

// The dialogue box's portraits as its animator states want them: which portraits are there
// ("Only") and who speaks ("Speaker": that portrait bright, the other one shaded, and in the
// house the speaker talks while the other listens). The box's states call these at their start.
class DialogueLook : public engine::Component {
public:
    engine::Ref<engine::Image> manPortrait;
    engine::Ref<engine::Image> womanPortrait;
    engine::Color listening{0.62f, 0.6f, 0.66f, 1.0f};
    // The characters in the house, whose "Talking" follows the speaker; none: left alone.
    engine::Ref<CharacterBehaviorManager> man;
    engine::Ref<CharacterBehaviorManager> woman;

    template <class C>
    static void Describe(C& c) {
        c.Field("manPortrait", &DialogueLook::manPortrait);
        c.Field("womanPortrait", &DialogueLook::womanPortrait);
        c.Field("listening", &DialogueLook::listening);
        c.Field("man", &DialogueLook::man);
        c.Field("woman", &DialogueLook::woman);
        c.Call("Only", &DialogueLook::Only);
        c.Call("Speaker", &DialogueLook::Speaker);
        c.Call("Quiet", &DialogueLook::Quiet);
    }

    // "man", "woman" or "both".
    void Only(std::string who);
    // "man" or "woman".
    void Speaker(std::string who);
    // The box is leaving: nobody talks any more.
    void Quiet();
};

}  // namespace game
