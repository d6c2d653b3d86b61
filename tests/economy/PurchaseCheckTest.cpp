/*
 * Checks that a pack is granted only for a purchase signed by the market, and then exactly once.
 * The first test calls VerifyPurchase directly on signed records. The later ones play whole
 * purchases in a StoreWorld, through the Bazaar call or a tap for Myket, with either a scripted
 * store or the desktop store behind them. The last kills a child process in the middle of a
 * purchase and opens new worlds on the folder it left, so what was saved on disk must be enough to
 * finish the delivery.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "economy/PurchaseLedger.h"
#include "economy/billing/Billing.h"
#include "economy/billing/DesktopBillingService.h"
#include "economy/billing/PurchaseVerifier.h"
#include "engine/Files.h"
#include "tests/economy/StoreWorld.h"
#include "tests/support/TestEngine.h"

using game::PrefKeys;
using Mode = game::billing::DesktopBillingSettings::Mode;
using game::billing::BillingResult;
using game::billing::BillingStatus;
using game::billing::PurchaseInfo;
using store_test::StoreWorld;
using store_test::kCoinsPack;
using store_test::kCoinsPackId;

namespace {

// Signs the test purchases; DesktopKey below is the public key that their signatures are checked
// against.
std::string TestKeyPem() { return *engine::files::ReadText(game::billing::BuildDesktopSigningKey()); }
std::string DesktopKey() { return game::billing::BuildPublicKey(game::billing::Market::Desktop); }
const std::filesystem::path kForgerKey = std::filesystem::path(QANDAN_ECONOMY_TEST_KEYS) / "forger_key.pem";

PurchaseInfo Signed(const nlohmann::json& data, const std::string& pem) {
    PurchaseInfo p;
    // The signature covers this exact text, so it is dumped once and the same string is signed and
    // passed on. Dumping again with other spacing would break the match.
    p.originalJson = data.dump();
    std::string why;
    // If signing fails the signature stays empty and `why` is dropped; the purchase is then
    // refused for having no signature.
    p.signature = game::billing::SignPurchaseData(pem, p.originalJson, why).value_or("");
    p.productId = data.value("productId", "");
    p.purchaseToken = data.value("purchaseToken", "");
    return p;
}
// State 0 is the one accepted as purchased; the "refunded" case below passes 1.
nlohmann::json Data(const std::string& product, const std::string& token, int state = 0) {
    return {{"orderId", "o1"}, {"packageName", "ir.orvogames.qandan"}, {"productId", product},
            {"purchaseTime", 1}, {"purchaseState", state}, {"developerPayload", ""}, {"purchaseToken", token}};
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- The signature check ---------------------------------------------------------------------

TEST(PurchaseVerifier, OnlyAPurchaseSignedWithTheMarketsKeyForTheProductAskedForPasses) {
    const std::string pem = TestKeyPem();
    const std::string forger = *engine::files::ReadText(kForgerKey);
    PurchaseInfo good = Signed(Data("p1", "t1"), pem);
    PurchaseInfo tampered = good;
    // The replacement has the same length and its case asks for p9, so the product matches and
    // only the signature can refuse it.
    tampered.originalJson.replace(tampered.originalJson.find("p1"), 2, "p9");
    PurchaseInfo unsignedOne = good;
    unsignedOne.signature.clear();
    PurchaseInfo notBase64 = good;
    notBase64.signature = "%%%";
    // The record's own fields are not trusted: only what the store signed is read.
    PurchaseInfo relabelled = good;
    relabelled.productId = "p9";
    struct Case {
        const char* name;
        PurchaseInfo purchase;
        std::string key, expected;
        bool passes;
        const char* why;
    };
    // The refunded, no-token and line-break records are properly signed, so they get past the
    // signature and reach the later checks. An empty expected product accepts whichever product
    // was signed. "AAAA" is well-formed Base64, so it gets past the decoding and fails as a key.
    const Case cases[] = {
        {"good", good, DesktopKey(), "p1", true, ""},
        {"any product", good, DesktopKey(), "", true, ""},
        {"relabelled record", relabelled, DesktopKey(), "p1", true, ""},
        {"forged", Signed(Data("p1", "t1"), forger), DesktopKey(), "p1", false,
         "the purchase's signature does not match the market's key"},
        {"tampered data", tampered, DesktopKey(), "p9", false, "the purchase's signature does not match the market's key"},
        {"no signature", unsignedOne, DesktopKey(), "p1", false, "the purchase has no signature"},
        {"signature not base64", notBase64, DesktopKey(), "p1", false, "the purchase's signature is not Base64"},
        {"wrong product", good, DesktopKey(), "p2", false, "the purchase is for p1, not p2"},
        {"refunded", Signed(Data("p1", "t1", 1), pem), DesktopKey(), "p1", false,
         "the purchase is not in the purchased state"},
        {"no token", Signed(Data("p1", ""), pem), DesktopKey(), "p1", false,
         "the signed purchase data has no product id or purchase token"},
        {"token with a line break", Signed(Data("p1", "t\n2"), pem), DesktopKey(), "p1", false,
         "the purchase token has control characters"},
        {"no key configured", good, "", "p1", false, "the market's public key is not Base64"},
        {"key not RSA", good, "AAAA", "p1", false, "the market's public key is not an RSA public key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto v = game::billing::VerifyPurchase(c.key, c.purchase, c.expected, why);
        EXPECT_EQ(v.has_value(), c.passes);
        if (v) {
            // Both values must come from the signed text: the relabelled record says p9 in its own
            // field and still has to give p1 here.
            EXPECT_EQ(v->productId, "p1");
            EXPECT_EQ(v->purchaseToken, "t1");
        } else {
            EXPECT_EQ(why, c.why);
        }
    }
}

// A store that answers a purchase with whatever the test gives it.
class ScriptedService : public game::billing::BillingService {
  public:
    // Must be set before a purchase is made, since Purchase calls it at once; calling an empty
    // std::function throws. The result it returns still waits in the queue for Deliver's callback.
    std::function<BillingResult(const std::string&)> answer;
    // Counts the requests to consume, so a test can show that a refused purchase was not used up
    // at the store.
    int consumed = 0;
    std::string Name() const override { return "Scripted"; }
    std::string Version() const override { return "scripted 1"; }
    void Connect(const std::string&, Callback done) override { Deliver(done, {BillingStatus::Success, "ok", {}, {}}); }
    void Purchase(const std::string& id, const std::string&, Callback done) override { Deliver(done, answer(id)); }
    void Consume(const std::string&, Callback done) override {
        ++consumed;
        Deliver(done, {BillingStatus::Success, "consumed", {}, {}});
    }
    // Reports success with no purchases, so opening the store finds nothing to restore and the
    // purchase under test is the only one.
    void QueryPurchases(Callback done) override { Deliver(done, {BillingStatus::Success, "none", {}, {}}); }
    void Disconnect() override {}
};

class PurchaseCheckTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

TEST_F(PurchaseCheckTest, AForgedOrMislabelledPurchaseGrantsNothingOpensMessage2AndTheConsoleSaysWhy) {
    struct Case {
        const char* name;
        bool bazaar;
        bool forged;  // signed with another key; otherwise a purchase of another pack
        const char* why;
    };
    for (const Case& c : {Case{"forged, Myket", false, true, "the purchase's signature does not match the market's key"},
                          Case{"forged, Bazaar", true, true, "the purchase's signature does not match the market's key"},
                          Case{"other pack, Myket", false, false,
                               "the purchase is for qandan_coins_20000, not qandan_coins_3000"},
                          Case{"other pack, Bazaar", true, false,
                               "the purchase is for qandan_coins_20000, not qandan_coins_3000"}}) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir d;
        StoreWorld w(d.path());
        auto scripted = std::make_shared<ScriptedService>();
        const std::string pem = *engine::files::ReadText(c.forged ? kForgerKey : game::billing::BuildDesktopSigningKey());
        // Keeps one fault to a case: the forged purchase names the pack that was asked for, and
        // the other is properly signed but for a different pack.
        const std::string paid = c.forged ? kCoinsPackId : "qandan_coins_20000";
        scripted->answer = [pem, paid](const std::string&) {
            return BillingResult{BillingStatus::Success, "paid", Signed(Data(paid, "tok-1"), pem), {}};
        };
        // Put in place before the store opens, so the connection and the purchase both go to the
        // scripted service and are checked with the desktop key.
        game::billing::Billing::Of(w.e()).Use(scripted, DesktopKey());
        w.OpenStore();
        if (c.bazaar) {
            w.bazaar().Purchase(kCoinsPackId);
        } else {
            ASSERT_TRUE(w.Tap(kCoinsPack));
        }
        w.Run(0.5);
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 0);
        EXPECT_TRUE(w.MessageShown(2));
        EXPECT_FALSE(w.MessageShown(1));
        EXPECT_TRUE(Has(w.Console(), std::string("Purchase not verified: ") + c.why));
        // A refused purchase is neither consumed nor written down as pending, so a later run has
        // nothing to restore from it.
        EXPECT_EQ(scripted->consumed, 0);
        EXPECT_EQ(w.e().prefs.GetString(PrefKeys::PendingPurchases, ""), "");
    }
}

TEST_F(PurchaseCheckTest, ASuccessOrConsumptionDeliveredTwiceGrantsThePackOnce) {
    for (bool bazaar : {false, true}) {
        SCOPED_TRACE(bazaar ? "Bazaar" : "Myket");
        testing_support::TempDir d;
        StoreWorld w(d.path());
        w.desktop().mode = Mode::Pay;
        // Makes the desktop store deliver its answers twice; a grant for each answer would give
        // 6000 coins here instead of 3000.
        w.desktop().twice = true;
        w.OpenStore();
        if (bazaar) {
            w.bazaar().Purchase(kCoinsPackId);
        } else {
            ASSERT_TRUE(w.Tap(kCoinsPack));
        }
        w.Run(1.0);
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000);
        EXPECT_TRUE(Has(w.Console(), "Purchase already delivered: qandan_coins_3000"));
        // Bought again, it is a new purchase and is granted again.
        if (bazaar) {
            w.bazaar().Purchase(kCoinsPackId);
        } else {
            ASSERT_TRUE(w.Tap(kCoinsPack));
        }
        w.Run(1.0);
        // The guard against repeats must tell purchases apart, not packs: the same pack bought
        // again adds 3000 once more, even with its answers doubled.
        EXPECT_EQ(w.Pref(PrefKeys::Coins), 6000);
    }
}

// --- Killed between the payment and the grant ------------------------------------------------

struct KillPoint {
    const char* name;
    const char* logLine;  // the desktop store's step at which the game dies
};

// Plays a purchase in a child process that SIGKILLs itself when the desktop store writes
// `point.logLine`; false when it was not killed there.
bool BuyAndDie(const std::filesystem::path& dir, bool bazaar, const KillPoint& point) {
    // The child plays the purchase in a copy of this process and shares only the folder with the
    // parent. It must leave through a signal or _exit, because returning would run the remaining
    // tests a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            StoreWorld w(dir);
            w.desktop().mode = Mode::Pay;
            const std::string line = point.logLine;
            // SIGKILL cannot be caught, so the game dies right at this log line: no destructor
            // runs and nothing more is saved, as in a real kill.
            w.e().log.Subscribe([line](const engine::Log::Line& l) {
                if (l.message == line) ::raise(SIGKILL);
            });
            w.OpenStore();
            if (bazaar) {
                w.bazaar().Purchase(kCoinsPackId);
            } else {
                w.Tap(kCoinsPack);
            }
            w.Run(2.0);
        } catch (...) {
        }
        ::_exit(0);  // not killed: the step never came
    }
    int status = 0;
    // Polls for about 12 seconds, 600 waits of 20 ms, so a child that hangs cannot block the test
    // run.
    for (int i = 0; i < 600; ++i) {
        // Only death by SIGKILL counts; a child that reached _exit or crashed in another way gives
        // false.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // This child was killed from here for taking too long, not at the chosen step, so it does not
    // count.
    return false;
}

TEST_F(PurchaseCheckTest, AGameKilledAtAnyPointBetweenPaymentAndGrantDeliversThePackOnceWhenTheStoreOpensAgain) {
    // These texts are compared as whole lines with the store's log. If one no longer matches, the
    // child is not killed, BuyAndDie gives false and the test stops there.
    const KillPoint points[] = {
        {"paid, the success not delivered", "Desktop store: paid qandan_coins_3000"},
        {"written down, consumption asked", "Desktop store: consuming a purchase"},
        {"consumed, not granted", "Desktop store: consumed qandan_coins_3000"},
    };
    for (bool bazaar : {false, true}) {
        for (const KillPoint& p : points) {
            SCOPED_TRACE(std::string(bazaar ? "Bazaar: " : "Myket: ") + p.name);
            testing_support::TempDir d;
            ASSERT_TRUE(BuyAndDie(d.path(), bazaar, p));
            // The first run has to finish the delivery that was cut short; the second shows that
            // it is not made again.
            for (int run = 0; run < 2; ++run) {
                StoreWorld w(d.path(), false);

                // No coins may appear at launch: the first run still has 0 here, so the grant
                // comes from opening the store. The second finds the 3000 saved by the first.
                EXPECT_EQ(w.Pref(PrefKeys::Coins), run == 0 ? 0 : 3000) << "before the store opens, run " << run;
                w.OpenStore();
                w.Run(0.5);
                EXPECT_EQ(w.Pref(PrefKeys::Coins), 3000) << "run " << run;
                EXPECT_EQ(w.MessageShown(3), run == 0);
                // Read with "?" as the fallback, so the key has to exist and be empty; a missing
                // key would fail.
                EXPECT_EQ(w.e().prefs.GetString(PrefKeys::PendingPurchases, "?"), "");
                if (run == 0) {
                    EXPECT_TRUE(Has(w.Console(), "Restoring qandan_coins_3000"));
                }
            }
            // Nothing is left owned at the store: the pack can be bought again.
            const auto account = engine::files::ReadJson(d.path() / game::billing::DesktopBillingService::kAccountFile);
            // Fatal on failure, because the next line reads through the optional.
            ASSERT_TRUE(account.has_value());
            EXPECT_TRUE((*account)["purchases"].empty());
        }
    }
}

}  // namespace
