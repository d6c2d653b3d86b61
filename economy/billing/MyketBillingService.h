#pragma once

#include "economy/billing/BillingService.h"

namespace game::billing {

// The Myket store's in-app billing on Android (a build with QANDAN_MARKET=Myket).
//
// The Android build binds it through JNI to the Myket billing plugin, which binds in turn to
// the Myket app's billing service (its in-app billing API version 3):
//   Connect         -> the plugin's init with the public key; its "billing supported" and
//                      "billing not supported (error text)" events answer it
//   Purchase        -> the plugin's purchase of an in-app product; its "purchase succeeded
//                      (purchase record: signed data and signature)" and "purchase failed
//                      (error text)" events answer it
//   Consume         -> the plugin's consume of the product's purchase token
//   QueryPurchases  -> the owned, unconsumed in-app purchases with their signed data
//   Disconnect      -> the plugin's unbind of the billing service, when the app quits
// The plugin raises its events on the Java main thread; the binding queues each through
// Deliver, so the game receives them on its own thread at its next pump. The translation
// unit with these bodies is part of the Android build only.
class MyketBillingService : public BillingService {
  public:
    std::string Name() const override { return "Myket"; }
    std::string Version() const override;
    void Connect(const std::string& publicKey, Callback done) override;
    void Purchase(const std::string& productId, const std::string& developerPayload, Callback done) override;
    void Consume(const std::string& purchaseToken, Callback done) override;
    void QueryPurchases(Callback done) override;
    void Disconnect() override;
};

}  // namespace game::billing
