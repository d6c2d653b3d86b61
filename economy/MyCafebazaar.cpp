/*
 * Turns the billing service's answers into recorded purchases, pack grants and messages for the
 * store window. Start takes the key and the service, and a successful Connect passes both to the
 * Store so that it can deliver earlier purchases. Purchase has the Store accept the paid record,
 * then Consume asks for its consumption and grants the pack in that answer. Update pumps the
 * service with the real time since startup.
 */
#include "economy/MyCafebazaar.h"

#include "economy/Store.h"
#include "economy/billing/Billing.h"
#include "engine/Engine.h"

namespace game {

Store* MyCafebazaar::store() const { return GetComponent<Store>(); }

void MyCafebazaar::Log(const std::string& line) const {
    if (Store* s = store()) s->Log(line);
}

void MyCafebazaar::Start() {
    billing::Billing& b = billing::Billing::Of(engine());
    key = b.PublicKey();
    payment = b.Service(engine());
    Log(payment->Version());
    Connect();
}

void MyCafebazaar::Update() {
    if (payment) payment->Pump(engine().time.realtimeSinceStartup);
}

void MyCafebazaar::OnApplicationQuit() {
    if (payment) payment->Disconnect();
}

void MyCafebazaar::Connect() {
    if (!payment) return;
    // The callback holds a Ref instead of this, so an answer that finds the component gone is
    // dropped.
    engine::Ref<MyCafebazaar> self(this);
    payment->Connect(key, [self](const billing::BillingResult& r) {
        MyCafebazaar* m = self.get();
        if (!m) return;
        m->Log("Connecting: " + r.message);
        if (!r.ok()) return;
        m->Log("Bazaar is connected.");
        if (Store* s = m->store()) s->OnBillingConnected(m->payment, m->key);
    });
}

void MyCafebazaar::Purchase(const std::string& productID) {
    if (!payment) return;
    engine::Ref<MyCafebazaar> self(this);
    payment->Purchase(productID, "", [self, productID](const billing::BillingResult& r) {
        MyCafebazaar* m = self.get();
        if (!m) return;
        m->Log("Purchasing: " + r.message);
        Store* s = m->store();
        if (!s) return;
        if (!r.ok()) {
            s->CloseMessage(2);
            return;
        }
        billing::PurchaseInfo purchase;
        // Only a newly recorded purchase goes on: Accept has already reported a rejected one, and
        // a repeat must not be granted twice.
        if (s->Accept(*m->payment, m->key, r.purchase, productID, purchase) != Store::Accepted::Recorded) return;
        m->Consume(purchase);
        s->CloseMessage(1);
    });
}

void MyCafebazaar::Consume(const std::optional<billing::PurchaseInfo>& purchaseInfo) {
    if (!purchaseInfo) {
        Log("Please purchase first.");
        return;
    }
    if (!payment) return;
    engine::Ref<MyCafebazaar> self(this);
    // Copied because the answer may come after the caller's record, a local in Purchase, is gone.
    const billing::PurchaseInfo record = *purchaseInfo;
    payment->Consume(record.purchaseToken, [self, record](const billing::BillingResult& r) {
        MyCafebazaar* m = self.get();
        if (!m) return;
        m->Log("Consuming: " + r.message);
        if (!r.ok()) return;
        Store* s = m->store();
        if (!s) return;
        m->Log("==" + record.productId);
        // Reached only after a successful consumption; until then the purchase stays recorded, and
        // the Store can deliver it at a later connection.
        if (!s->GrantOnce(*m->payment, record.purchaseToken, record.productId)) return;
        m->Log("Consumed.");
    });
}

}  // namespace game
