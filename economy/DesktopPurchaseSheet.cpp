/*
 * Fills and opens the purchase window, then passes the player's choice to the desktop billing
 * service. Pay and Cancel both end in Answer, which uses the object's active state to accept one
 * answer for each opening.
 */
#include "economy/DesktopPurchaseSheet.h"

#include "economy/Store.h"
#include "economy/billing/Billing.h"
#include "economy/billing/DesktopBillingService.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

namespace game {

void DesktopPurchaseSheet::Show(const std::string& title, int price, const std::string& picture) {
    if (engine::Text* t = productTitle.get()) t->text = title;
    if (engine::Text* t = productPrice.get()) t->text = Store::FormatPrice(price);
    if (engine::Image* i = productPicture.get(); i && !picture.empty()) i->sprite = picture;
    gameObject().SetActive(true);
}

bool DesktopPurchaseSheet::Showing() const { return gameObject().activeInHierarchy(); }

void DesktopPurchaseSheet::Pay() { Answer(true); }

void DesktopPurchaseSheet::Cancel() { Answer(false); }

void DesktopPurchaseSheet::Answer(bool pay) {
    if (!gameObject().activeSelf()) return;
    // Closed before the service hears the answer, so a sheet reopened during that call stays open.
    gameObject().SetActive(false);
    // With another kind of billing service the cast gives null, and the sheet just closes.
    auto* desktop = dynamic_cast<billing::DesktopBillingService*>(billing::Billing::Of(engine()).Service(engine()).get());
    if (desktop) desktop->Answer(pay);
}

}  // namespace game
