#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {

// The level's buy panel: three of one in-game booster for coins. The board sets `type` and
// the pictures and price when a booster button without stock is pressed.
class BoosterProperties : public engine::Component {
  public:
    int type = 0;  // in-game booster kind - 1
    engine::Ref<engine::Image> boosterIcon, boosterText;
    std::vector<std::string> boosterIcons, boosterTexts;
    engine::Ref<engine::Text> boosterPrice;
    std::vector<int> boosterPrices;
    std::vector<engine::Ref<engine::Text>> boosterCounts;
    engine::Ref<engine::GameObject> OutOfCoin;
    std::shared_ptr<const engine::AudioClip> panelOut;
    engine::Ref<engine::Text> coinsNumber;

    template <class C>
    static void Describe(C& c) {
        c.Field("boosterIcon", &BoosterProperties::boosterIcon);
        c.Field("boosterText", &BoosterProperties::boosterText);
        c.Field("boosterIcons", &BoosterProperties::boosterIcons, engine::AssetKind::Sprite);
        c.Field("boosterTexts", &BoosterProperties::boosterTexts, engine::AssetKind::Sprite);
        c.Field("boosterPrice", &BoosterProperties::boosterPrice);
        c.Field("boosterPrices", &BoosterProperties::boosterPrices);
        c.Field("boosterCounts", &BoosterProperties::boosterCounts);
        c.Field("OutOfCoin", &BoosterProperties::OutOfCoin);
        c.Field("panelOut", &BoosterProperties::panelOut);
        c.Field("coinsNumber", &BoosterProperties::coinsNumber);
        c.Call("BuyBooster", &BoosterProperties::BuyBooster);
        c.Call("CloseWindow", &BoosterProperties::CloseWindow);
    }

    // Buys at the price the panel shows; without enough coins the OutOfCoin message shows for 4 s.
    void BuyBooster();
    // Plays the closing animation and sound, and hides the panel after 1.2 s.
    void CloseWindow();

    void OnEnable() override;

  private:
    engine::Routine HideOutOfCoin();
    engine::Routine HidePanel();
};

}  // namespace game
