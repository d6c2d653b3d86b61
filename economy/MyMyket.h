#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"

namespace game {

namespace billing {
class BillingService;
struct BillingResult;
}  // namespace billing

class Store;

// The store window's adapter to the Myket billing plugin (through the build's billing
// service): the pack buttons buy through it. It initialises the service once when created,
// hears its events only while enabled (the store enables it when it opens), and grants the
// pack at once after asking for its consumption.
//
// Mended: a success is granted only when the purchase record's signature checks out against
// the market's key and it is the product asked for, and only once per purchase token; the
// purchase is written down before its consumption is asked (Store::Accept, Store::GrantOnce).
class MyMyket : public engine::Component {
  public:
    // The market's public key (Base64 DER), from the build's configuration.
    std::string key;
    std::string current_product_id;

    template <class C>
    static void Describe(C& c) {
        c.template Call<std::string>("Purchase", [](MyMyket& m, std::string id) { m.Purchase(id); });
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationQuit() override;

    void Purchase(const std::string& productID);

  private:
    Store* store() const;
    void OnConnected(const billing::BillingResult& r);
    void OnPurchase(const billing::BillingResult& r);
    std::shared_ptr<billing::BillingService> service_;
    bool listening_ = false;
};

}  // namespace game
