/*
 * Runs the in-game boosters on small boards written as text, from arming to the refilled board,
 * and the shop that sells them. A stock count in the preferences lets UseInGameBooster arm a kind;
 * RunInGameBooster, or a press on a piece, then spends one and changes the board, and frames must
 * run before the result is read. With no stock the same call opens the buy panel, whose purchase
 * turns coins into stock. Spending and buying also report to two analytics outputs, which helpers
 * flatten into strings so that a whole event compares in one line.
 */
#include <gtest/gtest.h>

#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "board/BoosterManager.h"
#include "board/BoosterProperties.h"
#include "engine/Animator.h"
#include "engine/AudioLog.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;
using game::PrefKeys;

// Arms in-game booster `kind` with a stock of `stock`.
void Arm(TextWorld& t, int kind, int stock = 1) {
    // The stock has to be written before arming: with 0 in the preferences UseInGameBooster opens
    // the buy panel and leaves InGameBoosterType at 0. The assertion ends only this helper, so a
    // test goes on after a failed arming.
    t.world.engine().prefs.SetInt(PrefKeys::InGameBoosterCount(kind), stock);
    t.grid().UseInGameBooster(kind);
    ASSERT_EQ(t.grid().InGameBoosterType, kind);
}

// Flattens the queued resource events, in queue order, to "name|itemType|itemId|total". The name
// already holds the flow, the currency and the amount, so spending one of four boosters of kind 3
// ends in "|UseInGameBoosterCount|Unknow|3", the 3 being the stock left.
std::vector<std::string> MakerResources(BoardWorld& w) {
    std::vector<std::string> out;
    for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(w.engine())->queue)
        if (ev.event_name.rfind("resource:", 0) == 0) {
            // A total that is absent or not stored as a float comes out as "?", which makes the
            // comparison fail with a readable text instead of reading through a null pointer.
            const auto* total = ev.parameters.Find("totalAmount");
            const auto* f = total ? total->As<float>() : nullptr;
            out.push_back(ev.event_name + "|" + *ev.parameters.Find("itemType")->As<std::string>() + "|" +
                          *ev.parameters.Find("itemId")->As<std::string>() + "|" +
                          (f ? std::to_string(static_cast<int>(*f)) : "?"));
        }
    return out;
}

// The same idea for the second output, written as "flow:currency:amount:itemType:itemId". Amounts
// are cut to whole numbers, so 150 coins read "Sink:Coin:150:...".
std::vector<std::string> PublishedResources(BoardWorld& w) {
    std::vector<std::string> out;
    for (const auto& ev : published::PublishedSink::Of(w.engine()).events())
        if (ev.kind == published::PublishedEvent::Kind::Resource)
            out.push_back(std::string(ev.flowType == published::FlowType::Sink ? "Sink" : "Source") + ":" +
                          ev.currency + ":" + std::to_string(static_cast<int>(ev.amount)) + ":" + ev.itemType + ":" +
                          ev.itemId);
    return out;
}

// The event name carries its amount as formatted text. Taking that text from the analytics' own
// formatter keeps the expectations free of its number of decimals.
std::string One() {
    return OrvoGameAnalytics::OGA_Invariant::FixedText(1);
}

// The touched cell (1, 0) lies in the top row, so no piece stands above it to fall into the gap.
// Only that cell, marked '+', may differ afterwards; the bomb case would lose neighbours as well
// if the bomb went off.
TEST(Booster, KindOneRemovesTheTouchedPieceWholeAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<std::string> rows, after;
    };
    const std::vector<Case> cases = {
        {"a bomb, without its explosion", {"Y * B", "G P R", "B Y G"}, {"Y + B", "G P R", "B Y G"}},
        {"an obstacle with stages left, all of them", {"Y 3 B", "G P R", "B Y G"}, {"Y + B", "G P R", "B Y G"}},
        {"a normal piece", {"Y R B", "G P R", "B Y G"}, {"Y + B", "G P R", "B Y G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        Arm(t, 1);
        // The reference reads null once the piece is destroyed. Looking at the cell alone would
        // not prove the removal, since a refill puts another piece there.
        engine::Ref<game::MyGamePiece> touched = t.At(1, 0);
        t.grid().RunInGameBooster(t.At(1, 0));
        t.world.Run(1.5);
        EXPECT_EQ(touched.get(), nullptr);
        EXPECT_TRUE(Fits(t.Text(), c.after)) << t.Text();
        EXPECT_EQ(t.grid().InGameBoosterType, 0);
        // The fallback -9 keeps a missing key apart from a stock that was really written as 0.
        EXPECT_EQ(t.world.engine().prefs.GetInt(PrefKeys::InGameBoosterCount(1), -9), 0);
    }
}

// Both rounds arm the booster successfully, so enableIngameBoosters decides what the press does,
// not whether a kind can be armed. When it is off, the piece and the stock of 1 both stay.
TEST(Booster, APressOnAPieceUsesTheArmedBoosterOnlyWhileBoostersAreAllowed) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        TextWorld t({.rows = {"Y R B", "G P R", "B Y G"}});
        t.grid().enableIngameBoosters = allowed;
        Arm(t, 1);
        engine::Ref<game::MyGamePiece> touched = t.At(1, 0);
        t.grid().PressPiece(t.At(1, 0));
        t.world.Run(1.5);
        EXPECT_EQ(touched.get() == nullptr, allowed);
        EXPECT_EQ(t.grid().pressedPiece.get(), nullptr);  // an armed press never starts a swap
        EXPECT_EQ(t.world.engine().prefs.GetInt(PrefKeys::InGameBoosterCount(1), -9), allowed ? 0 : 1);
    }
}

// The touched piece is (2, 1), in the row "R 3 G P". The pieces at both ends must go, while the
// obstacle between them takes a single hit and keeps its cell.
TEST(Booster, KindTwoTakesOneStageOffAnObstacleAndClearsTheRestOfItsRow) {
    TextWorld t({.rows = {"Y G B Y", "R 3 G P", "B Y P G"}});
    game::MyGamePiece* walnut = t.At(1, 1);
    const int stage = walnut->currentStep;
    // The obstacle needs a stage to lose and still stand, because the checks below expect the same
    // piece at stage - 1.
    ASSERT_GT(stage, 0);
    // References: a new piece may take the memory of a removed one.
    engine::Ref<game::MyGamePiece> left = t.At(0, 1), right = t.At(3, 1);
    Arm(t, 2);
    t.grid().RunInGameBooster(t.At(2, 1));
    t.world.Run(3.0);
    EXPECT_EQ(t.At(1, 1), walnut);
    EXPECT_EQ(walnut->currentStep, stage - 1);
    EXPECT_EQ(left.get(), nullptr);
    EXPECT_EQ(right.get(), nullptr);
}

TEST(Booster, KindThreeClearsTheColumnAndKindFourTheBoard) {
    {
        TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}});
        // One piece above and one below the touched cell (2, 1) show that the whole column goes;
        // the piece at (0, 1), in the touched row but another column, must remain the same object.
        engine::Ref<game::MyGamePiece> top = t.At(2, 0), bottom = t.At(2, 2), aside = t.At(0, 1);
        Arm(t, 3);
        t.grid().RunInGameBooster(t.At(2, 1));
        t.world.Run(3.0);
        EXPECT_EQ(top.get(), nullptr);
        EXPECT_EQ(bottom.get(), nullptr);
        EXPECT_EQ(t.At(0, 1), aside.get());
    }
    {
        // The board clear counts toward the goals (unlike a reshuffle).
        TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}, .goal1Type = 0, .goal1Count = 10});
        Arm(t, 4);
        t.grid().RunInGameBooster(t.At(0, 0));
        t.world.Run(1.0);
        // Three of the nine pieces are yellow, which is goal kind 0, so the goal of 10 falls to 7.
        // It may fall further when the new pieces happen to match, hence "at most".
        EXPECT_LE(t.world.level().Goal1Number, 7);
    }
}

// The free swap takes two steps: RunInGameBooster on the first piece only raises glove, and the
// pointer entering a neighbour carries out the swap. Afterwards column 0 reads G, G and no line
// holds three equal pieces, so nothing clears and the text shows the bare swap.
TEST(Booster, TheFreeSwapWithoutAMatchStaysAndCostsNoMove) {
    TextWorld t({.rows = {"R G B Y", "G B Y R"}});
    const int moves = t.world.level().CurrentMoveNumber;
    Arm(t, 5);
    t.grid().RunInGameBooster(t.At(0, 0));
    EXPECT_TRUE(t.grid().glove);
    t.At(1, 0)->OnPointerEnter();
    t.world.Run(1.0);
    EXPECT_EQ(t.Text(), Rows({"G R B Y", "G B Y R"}));
    EXPECT_EQ(t.world.level().CurrentMoveNumber, moves);
    // The swap uses up the glove and still sets PlayerPlayed, although the move counter does not
    // change.
    EXPECT_FALSE(t.grid().glove);
    EXPECT_TRUE(t.grid().PlayerPlayed);
}

TEST(Booster, ArmingShowsTheOverlayWithItsPictureAndUseSpendsOneWithTheLabelAndBothEvents) {
    TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}});
    engine::Scene& scene = t.grid().gameObject().scene();
    engine::GameObject& overlay = scene.Create("BlackPageForBoosters");
    auto& picture = scene.Create("Description", &overlay).AddComponent<engine::Image>();
    // Hidden first, so that only arming can be what shows it.
    overlay.SetActive(false);
    t.grid().BlackPageForBoosters = &overlay;
    // The pictures are stored from index 0 while kinds count from 1: kind 3 takes index 2, "d3".
    t.grid().BoostersProperties = {"d1", "d2", "d3", "d4", "d5"};
    // Button 2 (kind 3) holds its count label in its first child's first child.
    auto& buttons = scene.Create("Boosters").AddComponent<game::BoosterManager>();
    engine::Text* label = nullptr;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& button = scene.Create("Booster" + std::to_string(i + 1));
        engine::GameObject& badge = scene.Create("Badge", &button);
        auto& text = scene.Create("Count", &badge).AddComponent<engine::Text>();
        if (i == 2) label = &text;
        buttons.boosters.emplace_back(&button);
    }
    t.grid().boosterManager = &buttons;

    // A stock of 4 tells the two steps apart: it still reads 4 after arming and 3 after use. No
    // frame runs between the use and the checks, so stock, label and events must all change within
    // that call.
    Arm(t, 3, 4);
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_EQ(picture.sprite, "d3");
    EXPECT_EQ(t.world.engine().prefs.GetInt(PrefKeys::InGameBoosterCount(3), -9), 4) << "nothing spent on arming";
    t.grid().RunInGameBooster(t.At(1, 1));
    EXPECT_EQ(t.world.engine().prefs.GetInt(PrefKeys::InGameBoosterCount(3), -9), 3);
    EXPECT_EQ(label->text, "3");
    EXPECT_EQ(MakerResources(t.world),
              (std::vector<std::string>{"resource:Sink:InGameBoosterCount3:" + One() +
                                        "|UseInGameBoosterCount|Unknow|3"}));
    // This output names the currency without the kind and gives the amount spent, where the other
    // one appends the kind to the currency and adds the remaining stock.
    EXPECT_EQ(PublishedResources(t.world),
              (std::vector<std::string>{"Sink:InGameBoosterCount:1:UseInGameBoosterCount:Unknow"}));
}

// The panel's type counts from 0 and the booster kind from 1, so kind 4 gives type 3, the price at
// index 3 (40) and the icon "i4". Nothing gets armed on this path.
TEST(Booster, WithoutStockTheButtonOpensTheBuyPanelForItsKind) {
    TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}});
    engine::Scene& scene = t.grid().gameObject().scene();
    engine::GameObject& panelObject = scene.Create("BuyBooster");
    auto& panel = panelObject.AddComponent<game::BoosterProperties>();
    auto& price = scene.Create("Price", &panelObject).AddComponent<engine::Text>();
    auto& icon = scene.Create("Icon", &panelObject).AddComponent<engine::Image>();
    panel.boosterPrice = &price;
    panel.boosterIcon = &icon;
    panel.boosterIcons = {"i1", "i2", "i3", "i4", "i5"};
    panel.boosterPrices = {10, 20, 30, 40, 50};
    panelObject.SetActive(false);
    t.grid().buybooster = &panelObject;
    t.world.engine().prefs.SetInt(PrefKeys::InGameBoosterCount(4), 0);
    t.grid().UseInGameBooster(4);
    EXPECT_EQ(t.grid().InGameBoosterType, 0);
    EXPECT_TRUE(panelObject.activeSelf());
    EXPECT_EQ(panel.type, 3);
    EXPECT_EQ(price.text, "40");
    EXPECT_EQ(icon.sprite, "i4");
}

// Plain pointers into a test scene. The scene owns the objects, so a Shop must not be used after
// its TextWorld is gone.
struct Shop {
    engine::GameObject* panelObject = nullptr;
    game::BoosterProperties* panel = nullptr;
    engine::Text* price = nullptr;
    engine::Text* coins = nullptr;
    engine::Text* count = nullptr;
    engine::GameObject* outOfCoin = nullptr;
};

// Builds a buy panel by hand, wired to the labels a purchase touches. kindIndex counts from 0, so
// 1 sells booster kind 2, and the price is given only as the text of the price label.
Shop MakeShop(TextWorld& t, int kindIndex, const std::string& priceText) {
    Shop s;
    engine::Scene& scene = t.grid().gameObject().scene();
    engine::GameObject& parent = scene.Create("Canvas");
    s.panelObject = &scene.Create("BuyBooster", &parent);
    s.panel = &s.panelObject->AddComponent<game::BoosterProperties>();
    s.price = &scene.Create("Price", s.panelObject).AddComponent<engine::Text>();
    s.coins = &scene.Create("Coins").AddComponent<engine::Text>();
    s.count = &scene.Create("Count").AddComponent<engine::Text>();
    s.outOfCoin = &scene.Create("OutOfCoin", s.panelObject);
    s.outOfCoin->SetActive(false);
    s.panel->type = kindIndex;
    s.panel->boosterPrice = s.price;
    s.panel->coinsNumber = s.coins;
    s.panel->OutOfCoin = s.outOfCoin;
    // One slot for each of the five kinds, so that kindIndex is a valid index; only the sold kind
    // gets a label.
    s.panel->boosterCounts.resize(5);
    s.panel->boosterCounts[static_cast<std::size_t>(kindIndex)] = s.count;
    s.price->text = priceText;
    return s;
}

TEST(Booster, BuyingWithExactlyThePriceLeavesNoCoinsAndAStockOfThreeAndClosesThePanel) {
    TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}});
    engine::Prefs& prefs = t.world.engine().prefs;
    prefs.SetInt(PrefKeys::Coins, 150);
    // Starting at -1 separates setting from adding: adding 3 would give 2, setting gives 3.
    prefs.SetInt(PrefKeys::InGameBoosterCount(2), -1);
    Shop s = MakeShop(t, 1, "150");
    s.panel->BuyBooster();
    EXPECT_EQ(prefs.GetInt(PrefKeys::Coins, -9), 0);
    EXPECT_EQ(prefs.GetInt(PrefKeys::InGameBoosterCount(2), -9), 3) << "set to 3, not raised by 3";
    EXPECT_EQ(s.coins->text, "0");
    EXPECT_EQ(s.count->text, "3");
    EXPECT_FALSE(s.outOfCoin->activeSelf());
    // The coins leave first, with 0 left over, and the boosters come in second with a total of 3.
    // Both outputs keep this order.
    EXPECT_EQ(MakerResources(t.world),
              (std::vector<std::string>{"resource:Sink:Coin:" + OrvoGameAnalytics::OGA_Invariant::FixedText(150) +
                                            "|BuyBooster|Buy 3 Booster2|0",
                                        "resource:Source:InGameBoosterCount2:" +
                                            OrvoGameAnalytics::OGA_Invariant::FixedText(3) +
                                            "|BuyBooster|Buy 3 Booster2|3"}));
    EXPECT_EQ(PublishedResources(t.world),
              (std::vector<std::string>{"Sink:Coin:150:BuyBooster:Buy 3 Booster2",
                                        "Source:InGameBoosterCount:3:BuyBooster:Buy 3 Booster2"}));
    // The two runs bracket the delay of 1.2 s: still shown after 1.1 s, gone by 1.3 s.
    t.world.Run(1.1);
    EXPECT_TRUE(s.panelObject->activeSelf());
    t.world.Run(0.2);
    EXPECT_FALSE(s.panelObject->activeSelf()) << "hidden 1.2 s after closing";
}

// 149 coins are one short of the price, the closest failing case to the exact 150 above. The
// notice must still show at 3.9 s and be gone by 4.1 s, while the panel stays open for another
// try.
TEST(Booster, TooFewCoinsShowOutOfCoinForFourSecondsAndSpendNothing) {
    TextWorld t({.rows = {"Y G B", "R P Y", "B Y G"}});
    engine::Prefs& prefs = t.world.engine().prefs;
    prefs.SetInt(PrefKeys::Coins, 149);
    Shop s = MakeShop(t, 0, "150");
    s.panel->BuyBooster();
    EXPECT_TRUE(s.outOfCoin->activeSelf());
    EXPECT_EQ(prefs.GetInt(PrefKeys::Coins, -9), 149);
    // This key is never written by the test, so the fallback 0 stands for "no stock given"; a
    // purchase would have left 3.
    EXPECT_EQ(prefs.GetInt(PrefKeys::InGameBoosterCount(1), 0), 0);
    EXPECT_TRUE(MakerResources(t.world).empty());
    t.world.Run(3.9);
    EXPECT_TRUE(s.outOfCoin->activeSelf());
    t.world.Run(0.2);
    EXPECT_FALSE(s.outOfCoin->activeSelf());
    EXPECT_TRUE(s.panelObject->activeSelf());
}

}  // namespace
}  // namespace board_test
