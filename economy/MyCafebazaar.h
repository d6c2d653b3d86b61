#pragma once

#include <memory>
#include <optional>
#include <string>

#include "economy/billing/BillingService.h"
#include "engine/Component.h"

namespace game {

class Store;

// The store window's adapter to the Bazaar billing SDK (through the build's billing service):
// it connects by itself on its first frame and offers Purchase to the window's controls.
// A success opens message 1 at once and grants the pack when its consumption succeeds.
//
// Mended as MyMyket: only a purchase whose signature checks out against the market's key and
// whose product is the one asked for is granted, once per purchase token, and it is written
// down before its consumption is asked.
class MyCafebazaar : public engine::Component {
  public:
    // The market's public key (Base64 DER), from the build's configuration.
    std::string key;
    // The SDK's payment object: the build's billing service, taken on the first frame.
    std::shared_ptr<billing::BillingService> payment;

    template <class C>
    static void Describe(C& c) {
        c.Call("Connect", &MyCafebazaar::Connect);
        c.template Call<std::string>("Purchase", [](MyCafebazaar& m, std::string id) { m.Purchase(id); });
    }

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    void Connect();
    void Purchase(const std::string& productID);
    void Consume(const std::optional<billing::PurchaseInfo>& purchaseInfo);

  private:
    Store* store() const;
    void Log(const std::string& line) const;
};

}  // namespace game
