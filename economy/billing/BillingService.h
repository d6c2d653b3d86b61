#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace game::billing {

// What a store's billing service answers. Success is 0, as the stores number it.
enum class BillingStatus {
    Success = 0,
    Failed = 1,
    Cancelled = 2,
    Disconnected = 3,
    ClientNotLoggedIn = 4,   // the store's app wants the player to log in
    ClientUpdateNeeded = 5,  // the store's app is too old
    ClientNotInstalled = 6,
};

enum class PurchaseState { Purchased = 0, Refunded = 1, Consumed = 2 };

// One purchase as the store reports it. `originalJson` is the purchase data exactly as the
// store signed it and `signature` its Base64 RSA signature (SHA-1, PKCS #1 v1.5); the other
// fields are read from the data, so a verified record cannot say anything the store did not
// sign.
struct PurchaseInfo {
    std::string productId;
    std::string purchaseToken;
    PurchaseState purchaseState = PurchaseState::Purchased;
    std::string developerPayload;
    std::string originalJson;
    std::string signature;
};

struct BillingResult {
    BillingStatus status = BillingStatus::Failed;
    std::string message;                  // the service's own text, for the console
    std::optional<PurchaseInfo> purchase;  // a purchase's record
    std::vector<PurchaseInfo> owned;       // owned purchases not yet consumed (QueryPurchases)
    bool ok() const { return status == BillingStatus::Success; }
};

// A store's in-app billing service, as the game talks to it. Every operation is asynchronous:
// its answer is queued, from whatever thread the store answers on, and handed to `done` on
// the game thread the next time the game pumps the service. An answer never arrives inside
// the call that asked for it.
class BillingService {
  public:
    using Callback = std::function<void(const BillingResult&)>;

    virtual ~BillingService() = default;

    // "Myket", "Bazaar", "Desktop".
    virtual std::string Name() const = 0;
    // The client library's version, for the console.
    virtual std::string Version() const = 0;
    // Binds to the store; `publicKey` is the market's key for the game (Base64 DER), which
    // the stores' own libraries check purchases with. The game checks them again itself.
    virtual void Connect(const std::string& publicKey, Callback done) = 0;
    // An in-app product, with a developer payload (the game passes none).
    virtual void Purchase(const std::string& productId, const std::string& developerPayload, Callback done) = 0;
    virtual void Consume(const std::string& purchaseToken, Callback done) = 0;
    // The owned in-app purchases that are not consumed yet.
    virtual void QueryPurchases(Callback done) = 0;
    virtual void Disconnect() = 0;

    // Called by the game on its thread: hands over the answers due by `now` (seconds of real
    // time since start), in the order they arrived.
    void Pump(double now);
    bool HasPending() const;

  protected:
    // Thread-safe: queues `result` for `done`, due `delay` seconds of real time after the
    // last pump's clock.
    void Deliver(Callback done, BillingResult result, double delay = 0);

  private:
    struct Pending {
        double due = 0;
        Callback done;
        BillingResult result;
    };
    mutable std::mutex mutex_;
    std::vector<Pending> pending_;
    double now_ = 0;
};

}  // namespace game::billing
