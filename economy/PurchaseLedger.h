#pragma once

#include <string>
#include <vector>

namespace engine {
class Prefs;
}

namespace game {

// The store purchases written down in the preference store (keys in PrefKeys): each verified
// purchase is recorded when its success arrives, before it is consumed, and marked granted
// when its pack is granted. A purchase is named by its market and the SHA-256 of its token.
class PurchaseLedger {
  public:
    enum class State { Unknown = 0, Recorded = 1, Granted = 2 };
    struct Pending {
        std::string name;
        std::string productId;
    };

    PurchaseLedger(engine::Prefs& prefs, std::string market);

    std::string NameOf(const std::string& purchaseToken) const;
    State StateOf(const std::string& purchaseToken) const { return StateOfName(NameOf(purchaseToken)); }
    State StateOfName(const std::string& name) const;
    // Writes the purchase down (once) and commits the store at once, so it is on disk before
    // anything else is asked of the billing service.
    void Record(const std::string& purchaseToken, const std::string& productId);
    // Marks it granted, in the same commit as the grant the caller has just written.
    void MarkGranted(const std::string& name);
    // Recorded purchases whose packs were not granted, oldest first.
    std::vector<Pending> PendingPurchases() const;

  private:
    void SetPending(const std::vector<std::string>& names);
    std::vector<std::string> PendingNames() const;
    engine::Prefs& prefs_;
    std::string market_;
};

}  // namespace game
