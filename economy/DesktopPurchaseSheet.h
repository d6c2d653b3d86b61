#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Image;
class Text;
}

namespace game {

// The desktop store's purchase sheet, a window of the game standing in for the app store's
// own: the pack's name and price, pay or cancel. The desktop billing service opens it and
// hears the answer; on Android the store's app shows its own sheet and this one never opens.
class DesktopPurchaseSheet : public engine::Component {
  public:
    engine::Ref<engine::Text> productTitle;
    engine::Ref<engine::Text> productPrice;
    engine::Ref<engine::Image> productPicture;

    template <class C>
    static void Describe(C& c) {
        c.Field("productTitle", &DesktopPurchaseSheet::productTitle);
        c.Field("productPrice", &DesktopPurchaseSheet::productPrice);
        c.Field("productPicture", &DesktopPurchaseSheet::productPicture);
        c.Call("Pay", &DesktopPurchaseSheet::Pay);
        c.Call("Cancel", &DesktopPurchaseSheet::Cancel);
    }

    // A picture left empty keeps the sheet's own.
    void Show(const std::string& title, int price, const std::string& picture);
    bool Showing() const;
    // The sheet's buttons.
    void Pay();
    void Cancel();

  private:
    void Answer(bool pay);
};

}  // namespace game
