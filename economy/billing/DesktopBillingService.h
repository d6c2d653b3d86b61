#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "economy/billing/Billing.h"
#include "economy/billing/BillingService.h"

namespace engine {
class Engine;
}

namespace game::billing {

// The store a desktop build buys from. It plays the app store's purchase sheet as a window of
// the game (DesktopPurchaseSheet: the pack, its price, pay or cancel), signs each paid
// purchase's data with the test signing key as the stores sign theirs, and keeps the
// account's purchases (owned until consumed) in "desktop_store.json" in the data directory, so
// a purchase paid before the game died is still owned when it starts again.
//
// Settings (DesktopBillingSettings) make it fail, cancel, refuse to connect, answer late or
// answer twice, for trying the game's handling of each. It writes each step of a purchase to
// the log ("Desktop store: paid ...", "consuming ...", "consumed ..."), without tokens.
class DesktopBillingService : public BillingService {
  public:
    DesktopBillingService(engine::Engine& engine, DesktopBillingSettings settings);

    static constexpr const char* kAccountFile = "desktop_store.json";
    static constexpr const char* kPackageName = "ir.orvogames.qandan";

    std::string Name() const override { return "Desktop"; }
    std::string Version() const override { return "desktop store 1.0"; }
    void Connect(const std::string& publicKey, Callback done) override;
    void Purchase(const std::string& productId, const std::string& developerPayload, Callback done) override;
    void Consume(const std::string& purchaseToken, Callback done) override;
    void QueryPurchases(Callback done) override;
    void Disconnect() override;

    // The sheet's answer to the purchase it shows.
    void Answer(bool pay);
    bool SheetWaiting() const { return waiting_.active; }
    // Told again while it runs (a test, a developer switching the answer).
    DesktopBillingSettings& settings() { return settings_; }

  private:
    struct Owned {
        PurchaseInfo purchase;
        bool consumed = false;
    };
    struct Waiting {
        bool active = false;
        std::string productId, payload;
        Callback done;
    };
    void Send(const Callback& done, const BillingResult& result, bool mayRepeat);
    void Pay(const std::string& productId, const std::string& payload, const Callback& done);
    void LoadAccount();
    bool SaveAccount();
    std::string NewId() const;

    engine::Engine& engine_;
    DesktopBillingSettings settings_;
    bool connected_ = false;
    Waiting waiting_;
    std::vector<Owned> account_;
};

}  // namespace game::billing
