/*
 * Sells packs and delivers each recorded purchase once. A pack button goes through BuyProduct to
 * the Myket adapter, whose answer comes back through Accept, which verifies and records it, and
 * GrantOnce, which adds the pack to the stored balances and marks the purchase granted. When
 * billing connects, OnBillingConnected finishes purchases that were paid but not delivered,
 * through the same GrantName step. The preference store is the shared state: balances and ledger
 * marks live there, and the labels only show them. Exit plays the window out in timed stages and
 * hands control back to the main page.
 */
#include "economy/Store.h"

#include <algorithm>
#include <climits>

#include "analytics/published/Paired.h"
#include "economy/MyMyket.h"
#include "economy/PurchaseLedger.h"
#include "economy/billing/PurchaseVerifier.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneManagerNew.h"
#include "story/PanZoom.h"
#include "story/SFXManager.h"
#include "story/WindowManager.h"

namespace game {

namespace {

using OrvoGameAnalytics::ResourceFlowType;

constexpr const char* kShop = "Shop";

// A panel of the store window: the child object's name and the animator state that plays it out.
struct Section {
    const char* name;
    const char* outState;
};
// The first entry is the section left active after closing, so its place matters.
constexpr Section kSections[] = {
    {"General", "GeneralPanelOut"},
    {"Coins Complete", "CoinsPanelOut"},
    {"Paper Money Complete", "PaperMoneyPanelOut"},
};

// Adds to a stored count without running past the top of an int.
int AddTo(engine::Prefs& prefs, const std::string& key, int amount) {
    // Summed in 64 bits because an int sum could overflow before the clamp: 2147483600 + 100 gives
    // 2147483700, which is stored as 2147483647.
    const long long sum = static_cast<long long>(prefs.GetInt(key, 0)) + amount;
    const int value = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    prefs.SetInt(key, value);
    return value;
}

void Show(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->text = std::to_string(value);
}

}  // namespace

int Store::Products::PreGameBooster(int k) const {
    switch (k) {
        case 1: return preGameBooster1;
        case 2: return preGameBooster2;
        case 3: return preGameBooster3;
        default: return 0;
    }
}

int Store::Products::InGameBooster(int k) const {
    switch (k) {
        case 1: return inGameBooster1;
        case 2: return inGameBooster2;
        case 3: return inGameBooster3;
        case 4: return inGameBooster4;
        case 5: return inGameBooster5;
        default: return 0;
    }
}

MyMyket* Store::Myket() const { return GetComponent<MyMyket>(); }

void Store::OnEnable() {
    ShowBalances();
    // The adapter ignores billing answers while disabled, so it is switched on as the window
    // opens.
    if (MyMyket* myket = Myket()) myket->SetEnabled(true);
    for (const engine::Ref<engine::Button>& b : {levelsStore, environmentStore})
        if (engine::Button* button = b.get()) button->interactable = false;
}

void Store::ShowBalances() {
    const engine::Prefs& prefs = engine().prefs;
    Show(coinsOnStoreUI, prefs.GetInt(PrefKeys::Coins, 0));
    Show(paperMoneyOnStoreUI, prefs.GetInt(PrefKeys::PaperMoney, 0));
}

void Store::BuyProduct(int product_number) {
    const Products* p = Product(product_number);
    if (!p) return;
    // Set only after the lookup succeeds, so a bad number leaves the earlier choice in place for
    // the retry button.
    current_product_number = product_number;
    if (MyMyket* myket = Myket()) myket->Purchase(p->id);
}

void Store::RetryBuyProduct() {
    const Products* p = Product(current_product_number);
    if (!p) return;
    if (MyMyket* myket = Myket()) myket->Purchase(p->id);
}

const Store::Products* Store::Product(int number) const {
    if (number < 0 || number >= static_cast<int>(products.size())) return nullptr;
    return &products[static_cast<std::size_t>(number)];
}

int Store::ProductNumberOf(const std::string& productId) const {
    // The first match wins if two packs share an id.
    for (std::size_t i = 0; i < products.size(); ++i)
        if (products[i].id == productId) return static_cast<int>(i);
    return -1;
}

bool Store::GrantPurchased(const std::string& productId) {
    const int number = ProductNumberOf(productId);
    if (number < 0) return false;
    // Consume grants by the remembered number, so this comes first; an unknown id has already
    // returned and leaves the number untouched.
    current_product_number = number;
    Consume();
    return true;
}

void Store::Consume() {
    const Products* found = Product(current_product_number);
    if (!found) return;
    // A copy, so the grants and events below do not depend on the table staying as it is.
    const Products p = *found;
    engine::Prefs& prefs = engine().prefs;

    // Every grant first, then their events in the same order.
    std::vector<published::Paired::ResourceChange> events;
    // Adds one item of the pack and returns the new balance for the labels. An amount of 0 still
    // yields the balance but queues no event, so analytics hear only of what the pack contains.
    auto grant = [&](const std::string& key, int amount, const std::string& currency,
                     const std::string& publishedCurrency) {
        const int balance = AddTo(prefs, key, amount);
        if (amount > 0)
            events.push_back(published::Paired::Change(ResourceFlowType::Source, currency, static_cast<float>(amount),
                                                       static_cast<float>(balance), kShop, p.id, publishedCurrency));
        return balance;
    };
    const int coins = grant(PrefKeys::Coins, p.coin, "Coin", "Coin");
    Show(coinsOnStoreUI, coins);
    Show(coinsOnGeneralUI, coins);
    const int paper = grant(PrefKeys::PaperMoney, p.paperMoney, "PaperMoney", "PaperMoney");
    Show(paperMoneyOnStoreUI, paper);
    Show(paperMoneyOnGeneralUI, paper);
    for (int k = 1; k <= 3; ++k)
        grant(PrefKeys::PreGameBooster(k), p.PreGameBooster(k), PrefKeys::PreGameBooster(k), "PreGameBooster");
    for (int k = 1; k <= 5; ++k)
        grant(PrefKeys::InGameBoosterCount(k), p.InGameBooster(k), PrefKeys::InGameBoosterCount(k),
              "InGameBoosterCount");

    for (const published::Paired::ResourceChange& change : events) published::Paired::Resource(engine(), change);
    // The price is in tomans and the currency sent is the rial, ten to a toman: a pack of 49000 is
    // reported as 490000.
    published::Paired::Business(engine(), OrvoGameAnalytics::Currency::IRR, p.price * 10, kShop, p.id, "Myket", "USD");
}

void Store::CloseMessage(int messageNumber) {
    // A number outside the list, like an empty slot below, opens nothing, so callers need not
    // check which messages are set up.
    if (messageNumber < 0 || messageNumber >= static_cast<int>(messages.size())) return;
    engine::GameObject* window = messages[static_cast<std::size_t>(messageNumber)].get();
    if (!window) return;
    // The window manager opens the message when there is one; otherwise the window is simply
    // activated.
    if (WindowManager* wm = windowManager.get()) wm->OpenWindow(*window);
    else window->SetActive(true);
}

void Store::Log(const std::string& message) {
    if (engine::Text* t = consoleText.get()) t->text += message + "\n";
}

void Store::Exit() {
    // A second press during the closing animation is ignored, since exiting_ stays set until the
    // routine's last stage.
    if (exiting_ || !gameObject().activeInHierarchy()) return;
    exiting_ = true;
    StartRoutine(ExitRoutine());
}

// Closing takes 1.2 s in three waits: the sound plays at 0.35 s, the main page returns at 0.85 s,
// and the window is reset and hidden at 1.2 s.
engine::Routine Store::ExitRoutine() {
    engine::GameObject& window = gameObject();
    if (auto* a = window.GetComponent<engine::Animator>()) a->Play("StoreOut");
    for (const Section& s : kSections) {
        engine::GameObject* section = window.Find(s.name);
        if (!section || !section->activeSelf()) continue;
        if (auto* a = section->GetComponent<engine::Animator>()) a->Play(s.outState);
    }
    co_await engine::WaitForSeconds(0.35);
    SFXManager::PlaySFX(engine(), PanelOut);
    co_await engine::WaitForSeconds(0.5);

    const CutsceneManagerNew* cutscene = cutsceneManagerNew.get();
    // While the player is choosing an object, either by the cutscene's flag or with the chooser on
    // screen, the main page's general controls stay hidden.
    const bool choosing = cutscene && cutscene->selectObjectInTimeline;
    const engine::GameObject* chooser = selectObject.get();
    if (!choosing && !(chooser && chooser->activeInHierarchy()))
        if (engine::GameObject* g = Generals.get()) g->SetActive(true);
    co_await engine::WaitForSeconds(0.35);

    // Must be cleared before the window is hidden, because that ends the routine; left set, it
    // would make Exit return at once after the next opening.
    exiting_ = false;
    // Read again after the waits: the window may have been changed meanwhile.
    const bool stillChoosing = cutsceneManagerNew.get() && cutsceneManagerNew.get()->selectObjectInTimeline;
    // Leaves only the first section active for the next opening. Comparing pointers is enough, as
    // both names come from the same array.
    for (const Section& s : kSections)
        if (engine::GameObject* section = window.Find(s.name)) section->SetActive(s.name == kSections[0].name);
    for (const engine::Ref<engine::Button>& b : {levelsStore, environmentStore})
        if (engine::Button* button = b.get()) button->interactable = true;
    // The camera stays as it is during object selection; otherwise the player gets it back.
    if (!stillChoosing)
        if (PanZoom* camera = isometricCamera.get()) camera->SetEnabled(true);
    // Last: hiding the window ends this routine.
    window.SetActive(false);
}

std::string Store::FormatPrice(int tomans) {
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in an
    // int.
    std::string digits = std::to_string(tomans < 0 ? -static_cast<long long>(tomans) : tomans);
    std::string grouped;
    const std::size_t n = digits.size();
    // A separator follows a digit when the number of digits still to come is a nonzero multiple of
    // 3. For 49000 that holds after the 9, with 3 digits left, giving 49 and 000.
    for (std::size_t i = 0; i < n; ++i) {
        grouped += digits[i];
        // U+066C ARABIC THOUSANDS SEPARATOR, as Persian stores group prices.
        if (i + 1 < n && (n - i - 1) % 3 == 0) grouped += "\u066C";
    }
    return (tomans < 0 ? "-" : "") + grouped + " تومان";
}

}  // namespace game

namespace game {

Store::Accepted Store::Accept(const billing::BillingService& service, const std::string& publicKey,
                              const std::optional<billing::PurchaseInfo>& purchase,
                              const std::string& expectedProductId, billing::PurchaseInfo& verified) {
    // The reason logged when there is no record at all; otherwise VerifyPurchase is given the
    // string to fill in.
    std::string why = "the store sent no purchase record";
    std::optional<billing::PurchaseInfo> ok;
    if (purchase) ok = billing::VerifyPurchase(publicKey, *purchase, expectedProductId, why);
    if (!ok) {
        Log("Purchase not verified: " + why);
        CloseMessage(2);
        return Accepted::Rejected;
    }
    verified = *ok;
    PurchaseLedger ledger(engine().prefs, service.Name());
    // Recorded and granted both count as a repeat. The state is read before Record, which ignores
    // a known token silently and could not tell the caller.
    if (ledger.StateOf(verified.purchaseToken) != PurchaseLedger::State::Unknown) {
        Log("Purchase already delivered: " + verified.productId);
        return Accepted::Repeated;
    }
    ledger.Record(verified.purchaseToken, verified.productId);
    return Accepted::Recorded;
}

bool Store::GrantOnce(const billing::BillingService& service, const std::string& purchaseToken,
                      const std::string& productId) {
    PurchaseLedger ledger(engine().prefs, service.Name());
    return GrantName(service, ledger.NameOf(purchaseToken), productId);
}

// The one step through which live and recovered purchases are granted. It goes on only from the
// recorded state, so a second call for the same name changes no balance.
bool Store::GrantName(const billing::BillingService& service, const std::string& name, const std::string& productId) {
    engine::Prefs& prefs = engine().prefs;
    PurchaseLedger ledger(prefs, service.Name());
    switch (ledger.StateOfName(name)) {
        case PurchaseLedger::State::Granted:
            Log("Purchase already delivered: " + productId);
            return false;
        case PurchaseLedger::State::Unknown:
            // Only what was written down when it was paid is granted.
            Log("Purchase not recorded: " + productId);
            return false;
        case PurchaseLedger::State::Recorded:
            break;
    }
    // A pack missing from the table leaves the purchase recorded and pending, so a later recovery
    // tries it again.
    if (!GrantPurchased(productId)) {
        Log("The store has no pack " + productId);
        return false;
    }
    ledger.MarkGranted(name);
    // Saves once after both the balances and the mark are written. Saving between them could leave
    // a pack granted but still pending, and recovery would grant it again.
    prefs.Save();
    return true;
}

void Store::OnBillingConnected(std::shared_ptr<billing::BillingService> service, const std::string& publicKey) {
    if (recovered_ || !service) return;
    // Set before the query is sent, so another connection cannot start a second recovery while the
    // first is waiting for its answer.
    recovered_ = true;
    engine::Ref<Store> self(this);
    // The callback is handed to the service itself, so it holds a weak pointer: a shared one kept
    // there would stop the service from ever being freed.
    std::weak_ptr<billing::BillingService> weak = service;
    service->QueryPurchases([self, weak, publicKey](const billing::BillingResult& r) {
        Store* store = self.get();
        std::shared_ptr<billing::BillingService> s = weak.lock();
        if (!store || !s) return;
        if (!r.ok()) {
            store->Log("Restoring purchases: " + r.message);
            return;
        }
        PurchaseLedger ledger(store->engine().prefs, s->Name());
        std::vector<std::string> owned;
        for (const billing::PurchaseInfo& p : r.owned) {
            std::string why;
            const std::optional<billing::PurchaseInfo> v = billing::VerifyPurchase(publicKey, p, "", why);
            if (!v) {
                store->Log("Restoring purchases: not verified: " + why);
                continue;
            }
            const std::string name = ledger.NameOf(v->purchaseToken);
            // Remembered for the pending loop below, which must leave these purchases to their
            // consumption answers.
            owned.push_back(name);
            // Writes down a purchase the ledger has not seen, for example one paid just before the
            // game stopped; a known one keeps its state.
            ledger.Record(v->purchaseToken, v->productId);
            store->Log("Restoring " + v->productId);
            // Consumed first, so the store can sell the pack again; granted when it is.
            const std::string productId = v->productId;
            // The name and product id are captured by value, as the loop's variables are gone when
            // a later answer arrives. If consumption fails, the purchase keeps its state for
            // another recovery.
            s->Consume(v->purchaseToken, [self, weak, name, productId](const billing::BillingResult& c) {
                Store* st = self.get();
                std::shared_ptr<billing::BillingService> sv = weak.lock();
                if (!st || !sv) return;
                if (!c.ok()) {
                    st->Log("Restoring " + productId + ": " + c.message);
                    return;
                }
                if (PurchaseLedger(st->engine().prefs, sv->Name()).StateOfName(name) ==
                    PurchaseLedger::State::Granted)
                    return;  // granted before the game died; only its consumption was left
                if (st->GrantName(*sv, name, productId)) st->CloseMessage(3);
            });
        }
        // Written down and no longer owned: consumed before the game died, not granted yet.
        for (const PurchaseLedger::Pending& p : ledger.PendingPurchases()) {
            // A purchase the service still lists is granted when its consumption succeeds;
            // granting it here as well would run ahead of that answer.
            if (std::find(owned.begin(), owned.end(), p.name) != owned.end()) continue;
            store->Log("Restoring " + p.productId);
            if (store->GrantName(*s, p.name, p.productId)) store->CloseMessage(3);
        }
    });
}

}  // namespace game
