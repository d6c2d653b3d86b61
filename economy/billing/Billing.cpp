/*
 * Chooses the billing service that a build talks to and the public key its purchases are checked
 * with. The choice follows the market, unless Use has put another service and key in place. Code
 * reaches the shared Billing through Of, and Service then builds once and returns the same object.
 */
#include "economy/billing/Billing.h"

#include "economy/billing/DesktopBillingService.h"
#include "engine/Engine.h"
#if QANDAN_ANDROID_BILLING
#include "economy/billing/BazaarBillingService.h"
#include "economy/billing/MyketBillingService.h"
#endif

namespace game::billing {

const char* NameOf(Market market) {
    switch (market) {
        case Market::Desktop: return "Desktop";
        case Market::Myket: return "Myket";
        case Market::Bazaar: return "Bazaar";
    }
    return "Desktop";
}

std::optional<DesktopBillingSettings::Mode> ModeNamed(const std::string& name) {
    using Mode = DesktopBillingSettings::Mode;
    if (name == "ask") return Mode::Ask;
    if (name == "pay") return Mode::Pay;
    if (name == "cancel") return Mode::Cancel;
    if (name == "fail") return Mode::Fail;
    if (name == "disconnect") return Mode::Disconnect;
    return std::nullopt;
}

Billing& Billing::Of(engine::Engine& engine) { return engine.Shared<Billing>(); }

std::shared_ptr<BillingService> Billing::Service(engine::Engine& engine) {
    // Settings are handed over only at this first call, so later edits to `desktop` do not reach a
    // service already made.
    if (!service_) {
        switch (market_) {
#if QANDAN_ANDROID_BILLING
            case Market::Myket: service_ = std::make_shared<MyketBillingService>(); break;
            case Market::Bazaar: service_ = std::make_shared<BazaarBillingService>(); break;
#endif
            // Also takes Myket and Bazaar when QANDAN_ANDROID_BILLING is off, since their cases
            // are then compiled out.
            default: service_ = std::make_shared<DesktopBillingService>(engine, desktop); break;
        }
    }
    return service_;
}

// A key given to Use wins even when it is empty, because the optional is then set.
std::string Billing::PublicKey() const { return publicKey_ ? *publicKey_ : BuildPublicKey(market_); }

void Billing::Use(std::shared_ptr<BillingService> service, std::string publicKey) {
    service_ = std::move(service);
    publicKey_ = std::move(publicKey);
}

}  // namespace game::billing
