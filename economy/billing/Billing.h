#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "economy/billing/BillingService.h"

namespace engine {
class Engine;
}

namespace game::billing {

// The market a build is made for (the CMake option QANDAN_MARKET). Its billing service backs
// both adapters of the store window; the desktop build's is the desktop store.
enum class Market { Desktop, Myket, Bazaar };
const char* NameOf(Market market);

// What the build was configured with: the market and each market's public key for the game
// (QANDAN_MYKET_PUBLIC_KEY, QANDAN_BAZAAR_PUBLIC_KEY, QANDAN_DESKTOP_PUBLIC_KEY), and the
// desktop store's signing key file (QANDAN_DESKTOP_SIGNING_KEY, a test key kept with the
// tools, never in content).
Market BuildMarket();
std::string BuildPublicKey(Market market);
std::filesystem::path BuildDesktopSigningKey();

// How the desktop store behaves (qandan --billing ..., see --help).
struct DesktopBillingSettings {
    enum class Mode {
        Ask,         // the purchase sheet waits for the player to pay or cancel
        Pay,         // every purchase is paid at once, without the sheet
        Cancel,      // every purchase is cancelled, as a player closing the sheet
        Fail,        // every payment fails
        Disconnect,  // the store cannot be reached: connecting and buying fail
    };
    Mode mode = Mode::Ask;
    double delay = 0;    // seconds of real time before every answer arrives
    bool twice = false;  // every purchase and consume answer arrives twice
    std::filesystem::path signingKey;  // empty: the build's test key
};
// "ask", "pay", "cancel", "fail", "disconnect".
std::optional<DesktopBillingSettings::Mode> ModeNamed(const std::string& name);

// The billing of one game (per engine): the build's market's service, made on first use.
class Billing {
  public:
    static Billing& Of(engine::Engine& engine);

    Market market() const { return market_; }
    std::shared_ptr<BillingService> Service(engine::Engine& engine);
    // The key purchases are checked with: the backing market's.
    std::string PublicKey() const;

    // Before the first use: how the desktop store behaves.
    DesktopBillingSettings desktop;
    // Tests and tools: another service and key in place of the build's.
    void Use(std::shared_ptr<BillingService> service, std::string publicKey);

  private:
    Market market_ = BuildMarket();
    std::shared_ptr<BillingService> service_;
    std::optional<std::string> publicKey_;
};

}  // namespace game::billing
