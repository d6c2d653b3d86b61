#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/billing/BillingService.h"
#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {

class CutsceneManagerNew;
class MyMyket;
class PanZoom;
class WindowManager;

// The coin store: a window of the main page that sells packs for real money through the
// billing adapters on the same window (MyMyket, MyCafebazaar). It keeps the pack table,
// grants a pack when an adapter reports a verified purchase, opens the success or failure
// message, reports the grant and the sale to both analytics SDKs, and keeps the console the
// adapters write their progress to.
//
// Choices where the rules leave room, or are mended:
//  - An adapter grants the pack whose id the store signed, found in the table by that id
//    (GrantPurchased): the pack button pressed last and the purchase agree for the pack
//    buttons, and a purchase started elsewhere (a control calling MyCafebazaar, a recovered
//    purchase) still grants what was paid for.
//  - Opening also makes the two store buttons of the main page not interactable, the mirror
//    of what closing does.
class Store : public engine::Component {
  public:
    // One pack, as registered in the app stores.
    struct Products {
        std::string id;     // product identifier (SKU)
        std::string title;  // the pack's name in the app store's purchase sheet
        std::string picture;  // its picture there (a sprite)
        int coin = 0;
        int paperMoney = 0;
        int preGameBooster1 = 0, preGameBooster2 = 0, preGameBooster3 = 0;
        int inGameBooster1 = 0, inGameBooster2 = 0, inGameBooster3 = 0, inGameBooster4 = 0, inGameBooster5 = 0;
        int price = 0;  // tomans; analytics get rials (price x 10)

        int PreGameBooster(int k) const;  // k = 1..3
        int InGameBooster(int k) const;   // k = 1..5

        template <class B>
        static void Describe(B& r) {
            r.Field("id", &Products::id);
            r.Field("title", &Products::title);
            r.Field("picture", &Products::picture, engine::AssetKind::Sprite);
            r.Field("coin", &Products::coin);
            r.Field("paperMoney", &Products::paperMoney);
            r.Field("preGameBooster1", &Products::preGameBooster1);
            r.Field("preGameBooster2", &Products::preGameBooster2);
            r.Field("preGameBooster3", &Products::preGameBooster3);
            r.Field("inGameBooster1", &Products::inGameBooster1);
            r.Field("inGameBooster2", &Products::inGameBooster2);
            r.Field("inGameBooster3", &Products::inGameBooster3);
            r.Field("inGameBooster4", &Products::inGameBooster4);
            r.Field("inGameBooster5", &Products::inGameBooster5);
            r.Field("price", &Products::price);
        }
    };

    // Editor fields.
    engine::Ref<engine::GameObject> Generals;
    std::shared_ptr<const engine::AudioClip> PanelOut;
    engine::Ref<PanZoom> isometricCamera;
    engine::Ref<engine::Button> levelsStore, environmentStore;
    std::vector<Products> products;
    engine::Ref<engine::Text> coinsOnStoreUI, coinsOnGeneralUI;
    engine::Ref<engine::Text> paperMoneyOnStoreUI, paperMoneyOnGeneralUI;
    engine::Ref<engine::Text> consoleText;
    engine::Ref<WindowManager> windowManager;
    // 1 purchase succeeded, 2 purchase failed, 3 an earlier paid purchase was delivered.
    std::vector<engine::Ref<engine::GameObject>> messages;
    engine::Ref<CutsceneManagerNew> cutsceneManagerNew;
    engine::Ref<engine::GameObject> selectObject;

    // State.
    int current_product_number = -1;

    template <class C>
    static void Describe(C& c) {
        c.Field("Generals", &Store::Generals);
        c.Field("PanelOut", &Store::PanelOut);
        c.Field("isometricCamera", &Store::isometricCamera);
        c.Field("levelsStore", &Store::levelsStore);
        c.Field("environmentStore", &Store::environmentStore);
        c.Field("products", &Store::products);
        c.Field("coinsOnStoreUI", &Store::coinsOnStoreUI);
        c.Field("coinsOnGeneralUI", &Store::coinsOnGeneralUI);
        c.Field("paperMoneyOnStoreUI", &Store::paperMoneyOnStoreUI);
        c.Field("paperMoneyOnGeneralUI", &Store::paperMoneyOnGeneralUI);
        c.Field("consoleText", &Store::consoleText);
        c.Field("windowManager", &Store::windowManager);
        c.Field("messages", &Store::messages);
        c.Field("cutsceneManagerNew", &Store::cutsceneManagerNew);
        c.Field("selectObject", &Store::selectObject);
        c.Call("BuyProduct", &Store::BuyProduct);
        c.Call("RetryBuyProduct", &Store::RetryBuyProduct);
        c.Call("Consume", &Store::Consume);
        c.Call("CloseMessage", &Store::CloseMessage);
        c.Call("Exit", &Store::Exit);
    }

    void OnEnable() override;

    // A pack button: remembers the pack and buys it through the Myket adapter.
    void BuyProduct(int product_number);
    // The failure message's retry button: buys the remembered pack again.
    void RetryBuyProduct();
    // Grants the remembered pack; nothing before a pack was chosen.
    void Consume();
    // Grants the pack of `productId` (it becomes the remembered pack). False when the table
    // has no such pack: nothing is granted.
    bool GrantPurchased(const std::string& productId);
    // Opens message window `messageNumber` (despite the name).
    void CloseMessage(int messageNumber);
    // Appends a line to the console.
    void Log(const std::string& message);
    // The close button: the window and its sections play out, then the main page comes back.
    void Exit();

    // The adapters' side of a purchase, in the store's terms. Accept checks a purchase the
    // service reported paid: its signature against the market's key and, when
    // `expectedProductId` is not empty, its product; a rejected one opens message 2 and the
    // console says why; one already written down is a repeat and changes nothing; a new one is
    // written down before the caller asks for its consumption.
    enum class Accepted { Rejected, Repeated, Recorded };
    Accepted Accept(const billing::BillingService& service, const std::string& publicKey,
                    const std::optional<billing::PurchaseInfo>& purchase, const std::string& expectedProductId,
                    billing::PurchaseInfo& verified);
    // Grants the pack of a written-down purchase unless it was granted: the grant and its mark
    // are committed together. False when nothing was granted.
    bool GrantOnce(const billing::BillingService& service, const std::string& purchaseToken,
                   const std::string& productId);
    // An adapter is connected: the first time, purchases paid but not delivered (the game died
    // between the payment and the grant, or the service kept one unconsumed) are delivered
    // now, with the events of a purchase and message 3.
    void OnBillingConnected(std::shared_ptr<billing::BillingService> service, const std::string& publicKey);

    // The pack of a product id; -1 when there is none.
    int ProductNumberOf(const std::string& productId) const;
    const Products* Product(int number) const;
    // A price in tomans as the stores show it: "49٬000 تومان" (the labels draw the digits in
    // Persian).
    static std::string FormatPrice(int tomans);

  private:
    MyMyket* Myket() const;
    void ShowBalances();
    engine::Routine ExitRoutine();
    bool GrantName(const billing::BillingService& service, const std::string& name, const std::string& productId);
    bool exiting_ = false;
    bool recovered_ = false;
};

}  // namespace game
