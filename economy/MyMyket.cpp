/*
 * Buys packs through the billing service and grants them without waiting for their consumption.
 * Awake connects once, and Update pumps the service. The answer to a purchase goes to OnPurchase,
 * which has the Store write the purchase down, asks for consumption, grants the pack and opens a
 * message, in that order. Both answer handlers ignore what arrives while the component is
 * disabled.
 */
#include "economy/MyMyket.h"

#include "economy/Store.h"
#include "economy/billing/Billing.h"
#include "engine/Engine.h"

namespace game {

Store* MyMyket::store() const { return GetComponent<Store>(); }

void MyMyket::Awake() {
    billing::Billing& b = billing::Billing::Of(engine());
    key = b.PublicKey();
    service_ = b.Service(engine());
    engine::Ref<MyMyket> self(this);
    service_->Connect(key, [self](const billing::BillingResult& r) {
        if (MyMyket* m = self.get()) m->OnConnected(r);
    });
}

void MyMyket::OnEnable() { listening_ = true; }

void MyMyket::OnDisable() { listening_ = false; }

void MyMyket::Update() {
    if (service_) service_->Pump(engine().time.realtimeSinceStartup);
}

void MyMyket::OnApplicationQuit() {
    if (service_) service_->Disconnect();
}

void MyMyket::OnConnected(const billing::BillingResult& r) {
    if (!listening_) return;
    Store* s = store();
    if (!s) return;
    if (r.ok()) {
        s->Log("Billing Supported.");
        s->OnBillingConnected(service_, key);
    } else {
        s->Log("Billing Not Supported.");
    }
}

void MyMyket::Purchase(const std::string& productID) {
    // Kept for OnPurchase, which has the signed product checked against it, because the callback
    // carries no product id of its own.
    current_product_id = productID;
    if (Store* s = store()) s->Log("Purchasing " + productID);
    if (!service_) return;
    engine::Ref<MyMyket> self(this);
    service_->Purchase(productID, "", [self](const billing::BillingResult& r) {
        if (MyMyket* m = self.get()) m->OnPurchase(r);
    });
}

void MyMyket::OnPurchase(const billing::BillingResult& r) {
    if (!listening_) return;
    Store* s = store();
    if (!s) return;
    if (!r.ok()) {
        s->Log("Purchase Failed. Error: " + r.message);
        s->CloseMessage(2);
        return;
    }
    s->Log("Purchase Succeeded.");
    billing::PurchaseInfo purchase;
    // GrantOnce refuses a purchase that is not in the ledger, so the record must come first. A
    // repeat ends here without a message.
    if (s->Accept(*service_, key, r.purchase, current_product_id, purchase) != Store::Accepted::Recorded) return;
    s->Log("Consuming " + current_product_id);
    // The consumption's answer is not waited for: the pack is granted now.
    service_->Consume(purchase.purchaseToken, [](const billing::BillingResult&) {});
    // If the consumption fails, the granted mark remains, so the Store's recovery can consume the
    // purchase again without a second grant.
    if (!s->GrantOnce(*service_, purchase.purchaseToken, purchase.productId)) {
        // Paid and written down, but the table has no such pack: it waits for the next start.
        s->CloseMessage(2);
        return;
    }
    s->Log("Consumed " + current_product_id);
    s->CloseMessage(1);
}

}  // namespace game
