/*
 * Checks that buying in the game's store grants what a pack holds, shows the right message and
 * raises its analytics events in the right order, through both the Myket and the Bazaar adapter. A
 * typical test starts a headless game on a temporary directory, chooses how the desktop store will
 * answer, opens the store, starts a purchase and runs the clock until the answer is in. Results
 * are read back from the prefs, the texts on the screen and the store's console. Expectations come
 * after Run because purchases are answered over time, not at the tap. Further tests cover closing
 * the store and the billing options of the command line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "economy/PurchaseLedger.h"
#include "economy/Store.h"
#include "economy/billing/Billing.h"
#include "economy/billing/DesktopBillingService.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Files.h"
#include "story/CutsceneManagerNew.h"
#include "story/PanZoom.h"
#include "story/SelectTypeOfObject.h"
#include "tests/economy/StoreWorld.h"
#include "tests/support/TestEngine.h"

using game::PrefKeys;
using Mode = game::billing::DesktopBillingSettings::Mode;
using store_test::StoreWorld;
using store_test::kCoinsPack;
using store_test::kCoinsPackId;
using store_test::kSheet;
using store_test::kStore;

namespace {

// Both SDKs' economy events in the order they were raised: "M resource:Source:Coin:500" for
// the maker's, "P resource Coin 500" for the published one.
class EventOrder {
  public:
    // Counting starts at the queue's present length, so events raised before this object exists
    // are left out. The callback captures this, so the object must stay alive and in place while
    // published events are being raised.
    explicit EventOrder(engine::Engine& e) : e_(e) {
        seen_ = Maker().size();
        published::PublishedSink::Of(e).forward = [this](const published::PublishedEvent& ev) {
            // The maker's queue is read before the published event is added, so whatever the maker
            // queued earlier lands above it. Without this step the M lines would only be collected
            // in Lines(), below all the P lines.
            TakeMaker();
            if (ev.kind == published::PublishedEvent::Kind::Resource ||
                ev.kind == published::PublishedEvent::Kind::Business)
                lines.push_back(std::string("P ") + published::ToString(ev.kind) + " " + ev.currency + " " +
                                std::to_string(static_cast<long long>(ev.amount)) + " " + ev.itemType + " " +
                                ev.itemId + (ev.cartType.empty() ? "" : " " + ev.cartType));
        };
    }
    // Takes once more before answering, for events the maker queued after the last published one.
    std::vector<std::string> Lines() {
        TakeMaker();
        return lines;
    }

  private:
    std::deque<OrvoGameAnalytics::OGA_EventModel>& Maker() {
        return OrvoGameAnalytics::OGA_SDK_Manager::Instance(e_)->queue;
    }
    void TakeMaker() {
        auto& q = Maker();
        // seen_ moves past skipped events too, so none is looked at twice. It is an index into the
        // queue and relies on the queue only growing while this object lives.
        for (; seen_ < q.size(); ++seen_) {
            const auto& ev = q[seen_];
            // rfind from position 0 can match only at the very start, which makes this a prefix
            // test.
            if (ev.event_name.rfind("resource:", 0) != 0 && ev.event_name.rfind("business:", 0) != 0) continue;
            std::string line = "M " + ev.event_name;
            // A parameter is written only when the event carries it. That is why a resource line
            // ends in a total and an item, and a business line in an item and a store.
            if (const auto* total = ev.parameters.Find("totalAmount"))
                line += " total " + std::to_string(static_cast<long long>(*total->As<float>()));
            if (const auto* id = ev.parameters.Find("itemId")) line += " " + *id->As<std::string>();
            if (const auto* store = ev.parameters.Find("storeType")) line += " " + *store->As<std::string>();
            lines.push_back(line);
        }
    }
    engine::Engine& e_;
    std::size_t seen_ = 0;
    std::vector<std::string> lines;
};

// Compares whole lines: one that merely contains the text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class StoreTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no prefs carry over from one to the next.
    // As a member it also outlives a StoreWorld made in the test's body.
    testing_support::TempDir dir;
};

// --- Granting ---------------------------------------------------------------------------------

TEST_F(StoreTest, APackOfCoinsAndBoostersRaisesCoinEventsThenBoosterEventsThenTheSale) {
    StoreWorld w(dir.path());
    // Starting above zero shows that a grant adds to the balance and does not replace it: 100 +
    // 500 = 600 coins and 1 + 2 = 3 boosters.
    w.e().prefs.SetInt(PrefKeys::Coins, 100);
    w.e().prefs.SetInt(PrefKeys::InGameBoosterCount(3), 1);
    w.desktop().mode = Mode::Pay;
    w.OpenStore();
    game::Store::Products& pack = w.store().products[store_test::kCoinsPackNumber];
    // Clears whatever the shipped row grants, so that only the fields set below can show up in the
    // prefs and the events.
    pack = {};
    pack.id = kCoinsPackId;
    pack.title = "test";
    pack.coin = 500;
    pack.inGameBooster3 = 2;
    pack.price = 49000;
    // Made only now, so that nothing raised while the store was opening gets into the list.
    EventOrder order(w.e());
    ASSERT_TRUE(w.Tap(kCoinsPack));
    w.Run(0.3);

    EXPECT_EQ(w.Pref(PrefKeys::Coins), 600);
    EXPECT_EQ(w.Pref(PrefKeys::InGameBoosterCount(3)), 3);
    EXPECT_EQ(w.Pref(PrefKeys::PaperMoney), 0);
    // Each grant gives the maker's line first and the published one right after it. A total is the
    // balance after the grant. The sale's amount is ten times the price, 49000 * 10 = 490000, as
    // one toman is ten rials.
    const std::vector<std::string> expected = {
        "M resource:Source:Coin:500 total 600 qandan_coins_3000",
        "P resource Coin 500 Shop qandan_coins_3000",
        "M resource:Source:InGameBoosterCount3:2 total 3 qandan_coins_3000",
        "P resource InGameBoosterCount 2 Shop qandan_coins_3000",
        "M business:IRR:490000:Shop qandan_coins_3000 Myket",
        "P business USD 490000 Shop qandan_coins_3000 Myket",
    };
    EXPECT_EQ(order.Lines(), expected);
    // Both counters must follow the pref, the one in the store's panel and the one on the main
    // page, which is hidden while the store is open.
    EXPECT_EQ(w.At("Canvas/Store/Panel/Coins/Count").GetComponent<engine::Text>()->text, "600");
    EXPECT_EQ(w.At("Canvas/General/TopBar/Coins").GetComponent<engine::Text>()->text, "600");
}

TEST_F(StoreTest, TheSamePackBoughtTwiceIsGrantedTwiceAndConsumeBeforeAnyChoiceGrantsNothing) {
    StoreWorld w(dir.path());
    w.desktop().mode = Mode::Pay;
    w.OpenStore();
    // No product has been chosen yet, so there is nothing to grant and the coins must stay as they
    // are.
    w.store().Consume();
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(w.Tap(kCoinsPack));
        w.Run(0.3);
        // 3000 after the first purchase and 6000 after the second: having bought a pack before
        // does not block the next grant.
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000 * i);
    }
    // The choice is still set after the grant; consuming does not clear it.
    EXPECT_EQ(w.store().current_product_number, store_test::kCoinsPackNumber);
}

TEST_F(StoreTest, EveryPackOfTheShippedTableGrantsWhatItsRowSays) {
    StoreWorld w(dir.path());
    w.desktop().mode = Mode::Pay;
    w.OpenStore();
    // A copy, so the expected values stay put whatever the store does with its own table.
    const std::vector<game::Store::Products> table = w.store().products;
    ASSERT_GE(table.size(), 6u);
    for (std::size_t n = 0; n < table.size(); ++n) {
        SCOPED_TRACE(table[n].id);
        const game::Store::Products& p = table[n];
        // Balances are read again for each row, because they build up across the loop and only the
        // growth belongs to the row. An item the row does not grant must stay unchanged.
        const int coins = w.Pref(PrefKeys::Coins), paper = w.Pref(PrefKeys::PaperMoney);
        const int pre2 = w.Pref(PrefKeys::PreGameBooster(2)), in5 = w.Pref(PrefKeys::InGameBoosterCount(5));
        // Goes by the row's index instead of a button, so one loop covers the whole table.
        w.store().BuyProduct(static_cast<int>(n));
        w.Run(0.3);
        EXPECT_EQ(w.Pref(PrefKeys::Coins), coins + p.coin);
        EXPECT_EQ(w.Pref(PrefKeys::PaperMoney), paper + p.paperMoney);
        EXPECT_EQ(w.Pref(PrefKeys::PreGameBooster(2)), pre2 + p.preGameBooster2);
        EXPECT_EQ(w.Pref(PrefKeys::InGameBoosterCount(5)), in5 + p.inGameBooster5);
        EXPECT_GT(p.price, 0);
        EXPECT_FALSE(p.title.empty());
    }
}

TEST(StorePrice, PricesAreGroupedByThousandsAsPersianStoresShowThem) {
    // U+066C is the Arabic thousands separator. Groups of three are counted from the right, so
    // 1290000 splits into 1, 290 and 000, while 900 is too short to get a separator.
    EXPECT_EQ(game::Store::FormatPrice(49000), "49\u066C000 تومان");
    EXPECT_EQ(game::Store::FormatPrice(1290000), "1\u066C290\u066C000 تومان");
    EXPECT_EQ(game::Store::FormatPrice(900), "900 تومان");
}

// --- Myket adapter (the pack buttons) ---------------------------------------------------------

TEST_F(StoreTest, AMyketPurchasePaidOnTheSheetGrantsOnceOpensMessage1AndWritesFourLines) {
    StoreWorld w(dir.path());
    // The mode is left at its default, which asks the player on the sheet, so the purchase waits
    // there until a button is tapped.
    w.OpenStore();
    ASSERT_TRUE(w.Tap(kCoinsPack));
    w.Run(0.5);
    ASSERT_TRUE(w.Shown(kSheet));
    EXPECT_EQ(w.At("Canvas/PurchaseSheet/Sheet/Price").GetComponent<engine::Text>()->text, "49\u066C000 تومان");
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
    ASSERT_TRUE(w.Tap("Canvas/PurchaseSheet/Sheet/PayButton"));
    w.Run(0.5);
    EXPECT_FALSE(w.Shown(kSheet));
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000);
    EXPECT_TRUE(w.MessageShown(1));
    EXPECT_FALSE(w.MessageShown(2));
    const std::vector<std::string> expected = {
        "Purchasing qandan_coins_3000", "Purchase Succeeded.", "Consuming qandan_coins_3000",
        "Consumed qandan_coins_3000"};
    // Reading starts at the purchase's first line, because opening the store has already written
    // lines of its own, such as the one checked next.
    EXPECT_EQ(w.ConsoleFrom("Purchasing qandan_coins_3000"), expected);
    EXPECT_TRUE(Has(w.Console(), "Billing Supported."));
    // The fallback differs from the expected text, so a key that was never written would fail here
    // too.
    EXPECT_EQ(w.e().prefs.GetString(PrefKeys::PendingPurchases, "?"), "");
}

TEST_F(StoreTest, AFailedMyketPurchaseLogsTheErrorOpensMessage2AndTheRetryBuysTheSamePack) {
    // One row for each way to fail. In the first the player backs out on the sheet; the others
    // fail without a further tap.
    struct Case {
        const char* name;
        Mode mode;
        bool onSheet;  // the player cancels on the sheet
        const char* error;
    };
    for (const Case& c : {Case{"cancel on the sheet", Mode::Ask, true, "the player cancelled the purchase"},
                          Case{"cancel", Mode::Cancel, false, "the player cancelled the purchase (--billing cancel)"},
                          Case{"fail", Mode::Fail, false, "the bank refused the payment (--billing fail)"},
                          Case{"disconnect", Mode::Disconnect, false, "the desktop store is not connected"}}) {
        SCOPED_TRACE(c.name);
        // A fresh directory and world for each row, so that no message or pref left by one failure
        // can pass for the result of the next.
        testing_support::TempDir d;
        StoreWorld w(d.path());
        w.desktop().mode = c.mode;
        w.OpenStore();
        ASSERT_TRUE(w.Tap(kCoinsPack));
        w.Run(0.3);
        if (c.onSheet) {
            ASSERT_TRUE(w.Tap("Canvas/PurchaseSheet/Sheet/CancelButton"));
        }
        w.Run(0.3);
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
        EXPECT_TRUE(w.MessageShown(2));
        EXPECT_FALSE(w.MessageShown(1));
        const std::vector<std::string> lines = w.ConsoleFrom("Purchasing qandan_coins_3000");
        // Exactly two lines, the attempt and its error: a failed purchase must not go on to the
        // consuming step.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], std::string("Purchase Failed. Error: ") + c.error);
        if (c.mode == Mode::Disconnect) {
            EXPECT_TRUE(Has(w.Console(), "Billing Not Supported."));
        }
    }
    // The retry buys the remembered pack again.
    testing_support::TempDir d;
    StoreWorld w(d.path());
    w.desktop().mode = Mode::Cancel;
    w.OpenStore();
    ASSERT_TRUE(w.Tap(kCoinsPack));
    w.Run(0.3);
    ASSERT_TRUE(w.MessageShown(2));
    // The cast to a reference throws std::bad_cast if another kind of service is running. The mode
    // is changed on the service itself because the store is already open, and w.desktop() is meant
    // for settings made before that.
    auto& desktop = dynamic_cast<game::billing::DesktopBillingService&>(
        *game::billing::Billing::Of(w.e()).Service(w.e()));
    desktop.settings().mode = Mode::Pay;
    ASSERT_TRUE(w.Tap("Canvas/Store/Messages/Failure/Panel/RetryButton"));
    w.Run(1.5);
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000);
    EXPECT_TRUE(w.MessageShown(1));
    EXPECT_FALSE(w.MessageShown(2));
}

// --- Bazaar adapter ---------------------------------------------------------------------------

TEST_F(StoreTest, ABazaarPurchaseOpensMessage1BeforeTheGrantWhichFollowsTheConsumption) {
    StoreWorld w(dir.path());
    w.desktop().mode = Mode::Pay;
    // Half a second for each answer keeps the purchase and the consumption apart. After 0.55 s the
    // first answer is in, with the message up and no coins yet; after 1.1 s the second is in too
    // and the coins have come.
    w.desktop().delay = 0.5;
    w.OpenStore();
    w.Run(1.0);  // both connected
    EXPECT_EQ(w.Console().at(0), "desktop store 1.0");
    w.bazaar().Purchase(kCoinsPackId);
    w.Run(0.55);
    EXPECT_TRUE(w.MessageShown(1));
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
    w.Run(0.55);
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000);
    const std::vector<std::string> expected = {"Purchasing: purchase of qandan_coins_3000 succeeded",
                                               "Consuming: consumed", "==qandan_coins_3000", "Consumed."};
    EXPECT_EQ(w.ConsoleFrom(expected[0]), expected);
    const std::vector<std::string> all = w.Console();
    EXPECT_NE(std::find(all.begin(), all.end(), "Bazaar is connected."), all.end());
}

TEST_F(StoreTest, AFailedBazaarPurchaseOpensMessage2AndAConsumeWithoutAPurchaseOnlySaysSo) {
    StoreWorld w(dir.path());
    w.desktop().mode = Mode::Fail;
    w.OpenStore();
    w.bazaar().Purchase(kCoinsPackId);
    w.Run(0.3);
    EXPECT_TRUE(w.MessageShown(2));
    EXPECT_EQ(w.Console().back(), "Purchasing: the bank refused the payment (--billing fail)");
    // The purchase failed, so nothing waits to be consumed. The reply is in the console at once,
    // without running a frame.
    w.bazaar().Consume(std::nullopt);
    EXPECT_EQ(w.Console().back(), "Please purchase first.");
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
}

// --- Exit ---------------------------------------------------------------------------------------

TEST_F(StoreTest, ClosingPlaysTheSectionsOutAndGivesTheMainPageBackUnlessACutsceneWaitsForAChoice) {
    // The same closing is played twice. With choosing set, the main page stays hidden and the
    // camera off; the store itself goes away in both runs.
    for (bool choosing : {false, true}) {
        SCOPED_TRACE(choosing);
        testing_support::TempDir d;
        StoreWorld w(d.path());
        w.OpenStore();
        ASSERT_FALSE(w.Shown("Canvas/General"));
        ASSERT_TRUE(w.Tap("Canvas/Store/General/More/MoreCoins"));
        w.Run(0.1);
        ASSERT_TRUE(w.Shown("Canvas/Store/Coins Complete"));
        auto* camera = w.e().FindObjectOfType<game::PanZoom>(true);
        ASSERT_NE(camera, nullptr);
        // Opening the store switched the camera and the button off. The checks after closing mean
        // something only if that was so before.
        EXPECT_FALSE(camera->enabled());
        EXPECT_FALSE(w.At("Canvas/General/TopBar/CoinsStore").GetComponent<engine::Button>()->interactable);
        w.e().FindObjectOfType<game::CutsceneManagerNew>(true)->selectObjectInTimeline = choosing;

        ASSERT_TRUE(w.Tap("Canvas/Store/Panel/CloseButton"));
        w.Run(0.05);
        // Shortly after the tap the store and its open section play their closing animations at
        // the same time.
        EXPECT_EQ(w.At(kStore).GetComponent<engine::Animator>()->currentStateName(), "StoreOut");
        EXPECT_EQ(w.At("Canvas/Store/Coins Complete").GetComponent<engine::Animator>()->currentStateName(),
                  "CoinsPanelOut");
        w.Run(0.9);
        // By 0.95 s after the tap the main page is back while the store is still showing; by 1.35
        // s the store is hidden.
        EXPECT_EQ(w.Shown("Canvas/General"), !choosing);
        EXPECT_TRUE(w.Shown(kStore));
        w.Run(0.4);
        EXPECT_FALSE(w.Shown(kStore));
        // activeSelf reads the object's own flag, as the store around it is hidden by now. The
        // section that was open has given way to the general one again.
        EXPECT_TRUE(w.At("Canvas/Store/General").activeSelf());
        EXPECT_FALSE(w.At("Canvas/Store/Coins Complete").activeSelf());
        EXPECT_EQ(camera->enabled(), !choosing);
        // The button works again in both runs, even in the one where the camera stays off.
        EXPECT_TRUE(w.At("Canvas/General/TopBar/CoinsStore").GetComponent<engine::Button>()->interactable);
    }
}

TEST_F(StoreTest, TheVariantChooserOpensTheStoreOnItsPaperMoneyForm) {
    StoreWorld w(dir.path());
    auto* chooser = w.At("Canvas/SelectObject").GetComponent<game::SelectTypeOfObject>();
    ASSERT_NE(chooser, nullptr);
    // Compared by address: the references must lead to the very objects of this scene.
    EXPECT_EQ(chooser->store.get(), &w.At(kStore));
    EXPECT_EQ(chooser->paperMoneyInStore.get(), &w.At("Canvas/Store/Paper Money Complete"));
    EXPECT_EQ(chooser->generalInStore.get(), &w.At("Canvas/Store/General"));
}

}  // namespace

namespace {

TEST(DesktopStoreOptions, TheCommandLineTellsTheDesktopStoreHowToAnswer) {
    // Starts the game directly and not through StoreWorld, whose command line is fixed and has no
    // billing options.
    testing_support::TempDir dir;
    std::ostringstream out, err;
    app::ParseResult r = app::ParseArgs({"--headless", "--frames", "1", "--data-dir", dir.path().string(), "--billing",
                                         "disconnect", "--billing-delay", "1.5", "--billing-twice", "--billing-key",
                                         "/nowhere/key.pem"},
                                        out, err);
    ASSERT_TRUE(r.options) << err.str();
    int code = 0;
    auto game = app::Game::Start(*r.options, "", 1080, 1920, err, code,
                                 [](engine::Engine& e) { e.log.SetEcho(false); });
    ASSERT_TRUE(game) << err.str();
    const game::billing::DesktopBillingSettings& s = game::billing::Billing::Of(game->engine()).desktop;
    EXPECT_EQ(s.mode, Mode::Disconnect);
    // 1.5 has an exact binary form, so plain equality holds after parsing.
    EXPECT_EQ(s.delay, 1.5);
    EXPECT_TRUE(s.twice);
    EXPECT_EQ(s.signingKey, "/nowhere/key.pem");
}

TEST_F(StoreTest, WithoutItsSigningKeyTheDesktopStoreRefusesToSellAndSaysWhere) {
    StoreWorld w(dir.path());
    w.desktop().mode = Mode::Pay;
    // Set before the store opens. The mode says Pay, but a key file that is not there must win
    // over it.
    w.desktop().signingKey = dir.path() / "missing.pem";
    w.OpenStore();
    ASSERT_TRUE(w.Tap(kCoinsPack));
    w.Run(0.3);
    EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
    EXPECT_TRUE(w.MessageShown(2));
    // Again a prefix test. What follows is not compared, since the temporary directory can differ
    // from run to run.
    EXPECT_EQ(w.Console().back().rfind("Purchase Failed. Error: the desktop store cannot sign purchases: no signing key at ",
                                       0),
              0u);
}

}  // namespace
