#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {

// On the buy panel of in-game boosters: the title of the kind on sale and what it does, the opening sound, the
// buy button's sound (sold or refused), and buttons that take no second press while the panel
// plays its way out.
class BoosterPanel : public engine::Component {
  public:
    engine::Ref<engine::Text> title;
    std::vector<std::string> names;  // by kind - 1
    engine::Ref<engine::Text> description;
    std::vector<std::string> descriptions;  // what each kind does, by kind - 1
    std::vector<engine::Ref<engine::GameObject>> buttons;
    std::shared_ptr<const engine::AudioClip> panelIn, buySound, refusedSound;
    std::string closingState = "Close";

    template <class C>
    static void Describe(C& c) {
        c.Field("title", &BoosterPanel::title);
        c.Field("names", &BoosterPanel::names);
        c.Field("description", &BoosterPanel::description);
        c.Field("descriptions", &BoosterPanel::descriptions);
        c.Field("buttons", &BoosterPanel::buttons);
        c.Field("panelIn", &BoosterPanel::panelIn);
        c.Field("buySound", &BoosterPanel::buySound);
        c.Field("refusedSound", &BoosterPanel::refusedSound);
        c.Field("closingState", &BoosterPanel::closingState);
        c.Call("Buy", &BoosterPanel::Buy);
    }

    // Buys three of the kind on sale (BoosterProperties.BuyBooster) with the matching sound.
    void Buy();

    void OnEnable() override;
    void Update() override;
};

}  // namespace game
