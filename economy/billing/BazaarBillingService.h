#pragma once

#include "economy/billing/BillingService.h"

namespace game::billing {

// The Bazaar store's in-app billing on Android (a build with QANDAN_MARKET=Bazaar).
//
// The Android build binds it through JNI to the Bazaar billing SDK's payment object:
//   Connect         -> the SDK's security check enabled with the public key, a payment
//                      configuration with that check, a new payment object, and its connect
//   Purchase        -> the payment's purchase of an in-app product (no dynamic price token)
//   Consume         -> the payment's consume of the purchase token
//   QueryPurchases  -> the payment's owned in-app purchases
//   Disconnect      -> the payment's disconnect, when the app quits
// Each SDK result (status: 0 success, then failure, cancel, disconnected, and a Bazaar client
// that must be logged in, updated or installed; a message; a purchase record with product id,
// token, state, signed data and signature) maps onto BillingResult as numbered there. The SDK
// resumes on a thread of its own; the binding queues each result through Deliver, so the game
// receives it on its own thread at its next pump. The translation unit with these bodies is
// part of the Android build only.
class BazaarBillingService : public BillingService {
  public:
    std::string Name() const override { return "Bazaar"; }
    std::string Version() const override;
    void Connect(const std::string& publicKey, Callback done) override;
    void Purchase(const std::string& productId, const std::string& developerPayload, Callback done) override;
    void Consume(const std::string& purchaseToken, Callback done) override;
    void QueryPurchases(Callback done) override;
    void Disconnect() override;
};

}  // namespace game::billing
