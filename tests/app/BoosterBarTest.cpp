/*
 * Drives the in-game boosters of the Match3 scene from the player's side: it taps buttons and
 * pieces, then checks the prefs, labels, sprites, animator states and sounds that result. Each
 * test starts a Level, which launches an engine on its own data folder, loads the scene with a
 * one-line level and runs frames until the board takes input. Expected prices, names, pictures and
 * clips are not written into the tests but read from the loaded scene through Authored, so a
 * change of content does not break them as long as the components agree. Game time moves on only
 * when a helper runs frames, so every tap and wait counts towards the timings checked. The last
 * two tests leave the bar aside for the board's sprite mask and for errors in the shipped content.
 */
#include <gtest/gtest.h>

#include "app/Match3Scene.h"
#include "board/BoosterBar.h"
#include "board/BoosterManager.h"
#include "board/BoosterOverlay.h"
#include "board/BoosterPanel.h"
#include "board/BoosterProperties.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/SpriteMask.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "tests/support/TestEngine.h"

namespace {

using game::PrefKeys;

constexpr std::size_t kKinds = 5;

// What the level scene authors for the in-game boosters, gathered from the components that
// carry it: the bar, the overlay and the buy panel. Kind k is at k - 1.
struct Authored {
    struct Kind {
        // Kinds run from 1 to 5 while this list starts at 0, so kind 3 is kinds[2]. The tests
        // index it both through OpeningLevel and by hand.
        int openingLevel = 0;
        int price = 0;
        std::string icon, picture, name, description;
        std::shared_ptr<const engine::AudioClip> useSound;
    };
    // Sized up front, so the setters can write by index and a missing component leaves default
    // entries instead of a shorter list.
    std::vector<Kind> kinds = std::vector<Kind>(kKinds);
    std::shared_ptr<const engine::AudioClip> armSound, panelIn, panelOut, buySound, refusedSound;

    static Authored Of(engine::Scene& scene);
};

// Finds a component by object path. A missing object or component is reported as a failure that
// does not stop the test, and null comes back, so callers must check the pointer before use. The
// type text serves only the message and has to be kept in step with T by hand.
template <class T>
const T* On(engine::Scene& scene, const char* path, const char* type) {
    engine::GameObject* o = scene.Find(path, true);
    const T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) ADD_FAILURE() << "no " << type << " on " << path;
    return c;
}

// Gathers what it can: each component is looked up on its own, so one that is missing costs only
// its own fields and the rest are still filled in.
Authored Authored::Of(engine::Scene& scene) {
    Authored a;
    // Every list names each kind once, in kind order.
    auto each = [&a](const char* what, const auto& list, auto set) {
        // A list of the wrong length is reported, then read as far as both sides reach: with four
        // entries kind 5 keeps its defaults, with six the last one is ignored.
        if (list.size() != kKinds) ADD_FAILURE() << what << " lists " << list.size() << " kinds";
        for (std::size_t i = 0; i < kKinds && i < list.size(); ++i) set(a.kinds[i], list[i]);
    };
    using Clip = std::shared_ptr<const engine::AudioClip>;
    if (auto* m = On<game::BoosterManager>(scene, "BoosterManager", "BoosterManager"))
        each("boostersOpeningLevel", m->boostersOpeningLevel, [](Kind& k, int v) { k.openingLevel = v; });
    if (auto* p = On<game::BoosterProperties>(scene, "Canvas/BuyBooster", "BoosterProperties")) {
        each("boosterPrices", p->boosterPrices, [](Kind& k, int v) { k.price = v; });
        each("boosterIcons", p->boosterIcons, [](Kind& k, const std::string& v) { k.icon = v; });
        // The panel's title picture, which the overlay shows too.
        each("boosterTexts", p->boosterTexts, [](Kind& k, const std::string& v) { k.picture = v; });
        a.panelOut = p->panelOut;
    }
    // This component sits on the same object as BoosterProperties, and the two share out the
    // panel's content: prices, pictures and the closing sound there, names and the other sounds
    // here.
    if (auto* p = On<game::BoosterPanel>(scene, "Canvas/BuyBooster", "BoosterPanel")) {
        each("names", p->names, [](Kind& k, const std::string& v) { k.name = v; });
        a.panelIn = p->panelIn;
        a.buySound = p->buySound;
        a.refusedSound = p->refusedSound;
    }
    if (auto* o = On<game::BoosterOverlay>(scene, "Canvas/BlackPageForBoosters", "BoosterOverlay")) {
        each("descriptions", o->descriptions, [](Kind& k, const std::string& v) { k.description = v; });
        each("useSounds", o->useSounds, [](Kind& k, const Clip& v) { k.useSound = v; });
    }
    if (auto* b = On<game::BoosterBar>(scene, "Canvas/BoosterBar", "BoosterBar")) a.armSound = b->armSound;
    return a;
}

// The real "Match3" scene on a level line of its own (a 7 x 7 board of five colours and a goal
// far away), played until input opens. Taps go through the engine's pointer, so whatever lies
// on top of a button or a piece is what the tap reaches.
class Level {
  public:
    // Launches the scene and returns once input is open. The prefs callback runs before the scene
    // is loaded, so the components start up with the stock and settings it wrote; anything that
    // depends on authored content, such as coins worth one price, has to be set after construction
    // instead.
    explicit Level(int level, std::function<void(engine::Prefs&)> prefs = {}, std::string line = {}) {
        engine::Engine::Settings s = testing_support::Quiet(5);
        s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
        s.dataDir = data_.path();
        e_ = std::make_unique<engine::Engine>(s);
        // Written before the callback runs, so a test can still override the level there.
        e_->prefs.SetInt(PrefKeys::FinalLevel, level);
        if (prefs) prefs(e_->prefs);
        // The eighth and ninth fields are the board's width and height, here 7 and 7. The first
        // field repeats the level held in the pref, and a caller passing its own line should keep
        // the two equal.
        if (line.empty()) line = std::to_string(level) + ",30,False,0,90,0,0,7,7,0,0,0";
        // The line is captured by value because the builder is stored in the engine and runs
        // later, at load. Build has to come first, since it creates the Board whose text file is
        // then replaced.
        e_->RegisterScene(app::Match3Scene::kName, [line](engine::Scene& scene) {
            app::Match3Scene::Build(scene);
            auto asset = std::make_shared<engine::TextAsset>();
            asset->name = "fixture";
            asset->text = line;
            scene.Find("Board", true)->GetComponent<game::MyGrid>()->textFile = asset;
        });
        e_->LoadSceneNow(app::Match3Scene::kName);
        // Read before the first Run, so the values are those of the freshly loaded scene rather
        // than of one that has been played.
        authored_ = Authored::Of(*e_->activeScene());
        Run(2.1);
    }

    engine::Engine& e() { return *e_; }
    game::MyGrid& grid() { return *e_->Find("Board")->GetComponent<game::MyGrid>(); }
    const Authored& content() const { return authored_; }
    // Also finds inactive objects, which the tests need for closed panels and hidden messages. A
    // wrong path is reported as a failure and answered with a new empty object, because a
    // reference has to be returned.
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* o = e_->activeScene()->Find(path, true);
        if (!o) ADD_FAILURE() << "no " << path;
        return o ? *o : e_->activeScene()->Create("missing");
    }
    engine::GameObject& Button(int kind) { return At("Canvas/BoosterBar/Booster" + std::to_string(kind)); }
    // The text on the button, not the stored stock: an empty stock can read "+", so compare
    // strings here and use Pref for the number.
    std::string Count(int kind) {
        return Button(kind).Find("Count/Count Label")->GetComponent<engine::Text>()->text;
    }
    engine::GameObject& Overlay() { return At("Canvas/BlackPageForBoosters"); }
    engine::GameObject& Panel() { return At("Canvas/BuyBooster"); }
    std::string Label(const std::string& path) { return At(path).GetComponent<engine::Text>()->text; }
    int Pref(const std::string& key, int otherwise = 0) { return e_->prefs.GetInt(key, otherwise); }
    // Without an animator the result is a text that matches no state, so the comparison fails with
    // a readable message.
    std::string State(engine::GameObject& o) {
        auto* a = o.GetComponent<engine::Animator>();
        return a ? a->currentStateName() : "no animator";
    }

    // Runs whole frames of a sixtieth of a second, so 0.5 seconds is 30 frames. The small amount
    // taken off the end keeps rounding in the summed time from adding one frame too many.
    void Run(double seconds) {
        const double until = e_->time.time + seconds - 1e-9;
        while (e_->time.time < until) e_->Frame(1.0 / 60);
    }
    // A press and a release in the middle of a UI element, a frame each.
    void Tap(engine::GameObject& o) {
        // The assertion leaves only this helper, not the calling test: after a failure here
        // nothing has been pressed and the test's later checks run on an untouched scene.
        auto* ui = o.GetComponent<engine::UIElement>();
        ASSERT_NE(ui, nullptr) << o.name;
        const glm::vec2 p = e_->screen.CanvasToScreen(ui->rect().center());
        Press(p);
    }
    void TapCell(int x, int y) { Press(Cell(x, y)); }
    // Goes from grid cell to world to screen through the main camera, giving the pointer position
    // that Press expects.
    glm::vec2 Cell(int x, int y) {
        auto* camera = engine::Camera::Main(*e_);
        return glm::vec2(camera->WorldToScreenPoint(glm::vec3(grid().GetWorldPositionForParticels(x, y), 0.0f)));
    }
    // Press and release each get a frame of their own so that the game sees both. A tap therefore
    // costs two frames, about 0.033 seconds of game time, which counts towards any timing measured
    // around it.
    void Press(glm::vec2 p) {
        e_->input.PressPointer(p);
        e_->Frame(1.0 / 60);
        e_->input.ReleasePointer(p);
        e_->Frame(1.0 / 60);
    }
    // Counts one-shot plays by clip name over the whole log, so two sounds sharing a clip are
    // counted together. A clip that was never authored gives -1, which fails a check for 1 as well
    // as one for 0.
    int Sounded(const std::shared_ptr<const engine::AudioClip>& clip) {
        return clip ? e_->Shared<engine::AudioLog>().Count(engine::AudioEvent::Kind::OneShot, clip->name) : -1;
    }

  private:
    // Declared before the engine and so destroyed after it: the engine's data folder must outlive
    // the engine that uses it.
    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> e_;
    Authored authored_;
};

// Takes the kind counted from 1; at() throws for a kind outside 1 to 5 instead of reading past the
// list.
int OpeningLevel(Level& l, int kind) { return l.content().kinds.at(static_cast<std::size_t>(kind - 1)).openingLevel; }

TEST(BoosterBar, EachButtonShowsFromItsUnlockLevelWithItsStockOrAPlus) {
    // The second unlock level of the content: some kinds are open there and some are not.
    int level = 0;
    {
        // A throwaway launch just to read the unlock levels. Its block ends before the real Level
        // is built, so the two engines never exist together.
        Level probe(1);
        std::vector<int> opening;
        for (const auto& k : probe.content().kinds) opening.push_back(k.openingLevel);
        ASSERT_EQ(opening.size(), 5u);
        std::sort(opening.begin(), opening.end());
        // The second smallest level: with unlocks at, say, 3, 6, 9, 12 and 15 this is 6, where two
        // kinds are open and three locked. The check below stops the test if the content leaves
        // nothing locked, since the hidden case would then go untested.
        level = opening[1];
        ASSERT_GT(opening.back(), level) << "the content should keep a kind locked at level " << level;
    }
    Level l(level, [](engine::Prefs& p) {
        p.SetInt(PrefKeys::InGameBoosterCount(1), 2);
        p.SetInt(PrefKeys::InGameBoosterCount(2), 0);
        p.SetInt(PrefKeys::InGameBoosterCount(3), -1);
        p.SetInt(PrefKeys::InGameBoosterCount(4), 7);
        p.SetInt(PrefKeys::InGameBoosterCount(5), 1);
    });
    auto* manager = l.e().Find("BoosterManager")->GetComponent<game::BoosterManager>();
    ASSERT_EQ(manager->boosters.size(), 5u);
    // Matches the stock set above kind by kind: 0 and -1 both show as a plus, while positive
    // counts are shown as they are.
    const char* stock[] = {"2", "+", "+", "7", "1"};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        EXPECT_EQ(manager->boosters[static_cast<std::size_t>(k - 1)].get(), &l.Button(k));
        const bool open = level >= OpeningLevel(l, k);
        EXPECT_EQ(l.Button(k).activeInHierarchy(), open);
        // The padlock under a locked button shows through.
        EXPECT_TRUE(l.At("Canvas/BoosterBar/Booster" + std::to_string(k) + " Locked").activeInHierarchy());
        // The label is compared only for open kinds; for a locked one, being hidden is all that is
        // checked.
        if (open) {
            EXPECT_EQ(l.Count(k), stock[k - 1]);
        }
    }
}

TEST(BoosterBar, ATappedButtonWithStockArmsWithItsPictureAndTheNextTapOnAPieceUsesIt) {
    // Every kind but the free swap, which is below.
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Two in stock, so that one use leaves "1" on the label, which neither a button that spent
        // nothing nor one that ran out would show. Level 40 has to be at or above every kind's
        // unlock level, or the button would be inactive.
        Level l(40, [kind](engine::Prefs& p) { p.SetInt(PrefKeys::InGameBoosterCount(kind), 2); });
        const Authored::Kind& authored = l.content().kinds[static_cast<std::size_t>(kind - 1)];
        l.Tap(l.Button(kind));
        EXPECT_EQ(l.grid().InGameBoosterType, kind);
        ASSERT_TRUE(l.Overlay().activeSelf());
        EXPECT_EQ(l.Overlay().GetChild(0)->GetComponent<engine::Image>()->sprite, authored.picture);
        EXPECT_EQ(l.Label("Canvas/BlackPageForBoosters/DescriptionText"), authored.description);
        EXPECT_EQ(l.Sounded(l.content().armSound), 1);
        EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(kind)), 2);  // nothing spent yet
        // The animator states are checked one frame after the tap has ended, to give the buttons
        // time to change state.
        l.e().Frame(1.0 / 60);
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(l.State(l.Button(k)), k == kind ? "Armed" : "Idle") << "button " << k;

        l.Run(0.5);
        EXPECT_TRUE(l.Overlay().activeSelf());  // it waits for the piece
        // The stock goes down with this tap on the piece and not with the arming tap, as the count
        // of 2 checked earlier shows.
        l.TapCell(3, 3);
        l.e().Frame(1.0 / 60);
        EXPECT_EQ(l.grid().InGameBoosterType, 0);
        EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(kind)), 1);
        EXPECT_EQ(l.Count(kind), "1");
        EXPECT_FALSE(l.Overlay().activeSelf());
        EXPECT_EQ(l.Sounded(authored.useSound), 1);
        EXPECT_EQ(l.State(l.Button(kind)), "Idle");
    }
}

TEST(BoosterBar, TheFreeSwapKeepsTheOverlayUntilThePieceIsSwapped) {
    Level l(40, [](engine::Prefs& p) { p.SetInt(PrefKeys::InGameBoosterCount(5), 1); });
    l.Tap(l.Button(5));
    // Press, move and release are sent by hand because the swap is a drag from (3, 3) to its right
    // neighbour (4, 3), which Press cannot do as it releases where it pressed.
    l.e().input.PressPointer(l.Cell(3, 3));
    l.e().Frame(1.0 / 60);
    EXPECT_TRUE(l.grid().glove);
    l.e().Frame(1.0 / 60);
    EXPECT_TRUE(l.Overlay().activeSelf());
    // The swap is paid for when the piece is picked up, before it has moved. The label then reads
    // "0" and not "+", although the stock is used up.
    EXPECT_EQ(l.Count(5), "0");
    l.e().input.MovePointer(l.Cell(4, 3));
    l.e().Frame(1.0 / 60);
    l.e().input.ReleasePointer(l.Cell(4, 3));
    // Six frames for the swap to end, after which the glove flag, the overlay and the button must
    // all be back at rest.
    l.Run(0.1);
    EXPECT_FALSE(l.grid().glove);
    EXPECT_FALSE(l.Overlay().activeSelf());
    EXPECT_EQ(l.State(l.Button(5)), "Idle");
}

TEST(BoosterBar, ArmingAnotherKindSwitchesThePictureAndThePulsingButtonAndSpendsNothing) {
    Level l(40, [](engine::Prefs& p) {
        p.SetInt(PrefKeys::InGameBoosterCount(2), 1);
        p.SetInt(PrefKeys::InGameBoosterCount(3), 1);
    });
    l.Tap(l.Button(2));
    l.Tap(l.Button(3));  // the overlay lets the bar be reached
    l.e().Frame(1.0 / 60);
    EXPECT_EQ(l.grid().InGameBoosterType, 3);
    EXPECT_EQ(l.Overlay().GetChild(0)->GetComponent<engine::Image>()->sprite, l.content().kinds[2].picture);
    EXPECT_EQ(l.Label("Canvas/BlackPageForBoosters/DescriptionText"), l.content().kinds[2].description);
    EXPECT_EQ(l.State(l.Button(2)), "Idle");
    EXPECT_EQ(l.State(l.Button(3)), "Armed");
    EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(2)), 1);
    EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(3)), 1);

    // The picture lies over the quick buttons: a tap on it switches nothing and keeps the booster.
    l.Tap(l.At("Canvas/BlackPageForBoosters/Description"));
    // Both prefs are read with a default of 1, so a setting that was never written counts as on; a
    // switch reached through the picture would show up as another value.
    EXPECT_EQ(l.Pref(PrefKeys::Music, 1), 1);
    EXPECT_EQ(l.Pref(PrefKeys::AudioEffects, 1), 1);
    EXPECT_EQ(l.grid().InGameBoosterType, 3);
    EXPECT_TRUE(l.Overlay().activeSelf());
}

TEST(BoosterBar, AButtonWithoutStockOpensTheBuyPanelForItsKindOverABackdropThatHoldsTheBar) {
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Only kind 1 is given an explicit zero. The others get no stock from the test and must
        // open the panel just the same.
        Level l(40, [](engine::Prefs& p) { p.SetInt(PrefKeys::InGameBoosterCount(1), 0); });
        const Authored::Kind& authored = l.content().kinds[static_cast<std::size_t>(kind - 1)];
        l.Tap(l.Button(kind));
        l.e().Frame(1.0 / 60);
        EXPECT_EQ(l.grid().InGameBoosterType, 0);
        EXPECT_FALSE(l.Overlay().activeSelf());
        ASSERT_TRUE(l.Panel().activeSelf());
        EXPECT_TRUE(l.At("Canvas/BlackPage").activeSelf());
        EXPECT_EQ(l.Label("Canvas/BuyBooster/BuyButton/Price"), std::to_string(authored.price));
        EXPECT_EQ(l.Label("Canvas/BuyBooster/BuyBooster Title"), authored.name);
        EXPECT_EQ(l.At("Canvas/BuyBooster/IconGlow/Icon").GetComponent<engine::Image>()->sprite, authored.icon);
        EXPECT_EQ(l.At("Canvas/BuyBooster/Picture").GetComponent<engine::Image>()->sprite, authored.picture);
        EXPECT_EQ(l.Sounded(l.content().panelIn), 1);

        // The backdrop takes a tap on another booster button: the panel goes on selling this kind.
        l.Tap(l.Button(kind == 1 ? 2 : 1));
        // The panel's type counts from 0, unlike InGameBoosterType on the grid, where 0 means that
        // nothing is armed.
        EXPECT_EQ(l.Panel().GetComponent<game::BoosterProperties>()->type, kind - 1);
        EXPECT_EQ(l.Label("Canvas/BuyBooster/BuyBooster Title"), authored.name);

        l.Tap(l.At("Canvas/BuyBooster/CloseButton"));
        EXPECT_EQ(l.e().Find("Canvas")->GetComponent<engine::Animator>()->currentStateName(), "CloseBuyBooster");
        EXPECT_EQ(l.Panel().GetComponent<engine::Animator>()->currentStateName(), "Close");
        EXPECT_FALSE(l.At("Canvas/BlackPage").activeSelf());
        EXPECT_EQ(l.Sounded(l.content().panelOut), 1);
        // The backdrop goes at once but the panel stays active while it closes: still there after
        // 60 more frames, gone after another 15. A change to the length of the closing has to stay
        // inside that window.
        l.Run(1.0);
        EXPECT_TRUE(l.Panel().activeSelf());
        l.Run(0.25);
        EXPECT_FALSE(l.Panel().activeSelf());
    }
}

TEST(BoosterBar, BuyingSpendsThePriceOnceAndPutsThreeInTheBar) {
    struct Case {
        const char* what;
        int coinsInPrices;  // the player's coins, in prices of the kind
        int taps;           // taps on buy while the panel closes
    };
    const std::vector<Case> cases = {
        {"exactly the price", 1, 1},
        {"a second tap while the panel closes", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int price = 0;
        Level l(40, [&](engine::Prefs& p) {
            p.SetInt(PrefKeys::InGameBoosterCount(2), 0);
        });
        price = l.content().kinds[1].price;
        ASSERT_GT(price, 0);
        // Set after the launch because the price is known only once the content is loaded, so the
        // panel has to work with the current pref and not with a value from start-up.
        l.e().prefs.SetInt(PrefKeys::Coins, c.coinsInPrices * price);
        l.Tap(l.Button(2));
        for (int i = 0; i < c.taps; ++i) l.Tap(l.At("Canvas/BuyBooster/BuyButton"));
        EXPECT_EQ(l.Pref(PrefKeys::Coins), (c.coinsInPrices - 1) * price);
        EXPECT_EQ(l.Label("Canvas/CoinsTotal"), std::to_string((c.coinsInPrices - 1) * price));
        EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(2)), 3);
        EXPECT_EQ(l.Count(2), "3");
        EXPECT_EQ(l.Sounded(l.content().buySound), 1);
        l.Run(1.3);
        EXPECT_FALSE(l.Panel().activeSelf());
        // Now in stock: the button arms.
        l.Tap(l.Button(2));
        EXPECT_EQ(l.grid().InGameBoosterType, 2);
    }
}

TEST(BoosterBar, TooFewCoinsShowOutOfCoinForFourSecondsAndSpendNothing) {
    Level l(40);
    const int price = l.content().kinds[3].price;
    // One coin short, the closest case that must still be refused.
    l.e().prefs.SetInt(PrefKeys::Coins, price - 1);
    l.Tap(l.Button(4));
    engine::GameObject& message = l.At("Canvas/BuyBooster/OutOfCoin");
    EXPECT_FALSE(message.activeSelf());
    l.Tap(l.At("Canvas/BuyBooster/BuyButton"));
    EXPECT_TRUE(message.activeInHierarchy());
    EXPECT_EQ(l.Pref(PrefKeys::Coins), price - 1);
    EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(4)), 0);
    EXPECT_EQ(l.Count(4), "+");
    EXPECT_EQ(l.Sounded(l.content().refusedSound), 1);
    EXPECT_TRUE(l.Panel().activeSelf());
    // Together with the 0.3 seconds below this brackets the four seconds: the message is still up
    // at about 3.8 and gone by about 4.1.
    l.Run(3.8);
    EXPECT_TRUE(message.activeSelf());
    l.Run(0.3);
    EXPECT_FALSE(message.activeSelf());
}

TEST(BoosterBar, WithSoundEffectsOffTheBarAndThePanelStaySilentAndLogNothing) {
    Level l(40, [](engine::Prefs& p) {
        p.SetInt(PrefKeys::AudioEffects, 0);
        p.SetInt(PrefKeys::InGameBoosterCount(1), 1);
    });
    l.e().prefs.SetInt(PrefKeys::Coins, l.content().kinds[1].price);
    // Marks the end of the log so far, so that sounds from loading and opening the level are not
    // held against the taps that follow.
    const std::uint64_t before = l.e().Shared<engine::AudioLog>().lastSeq();
    // The taps walk through the actions that normally make a sound: arm and use kind 1, buy kind 2
    // with exactly its price, then open the panel for kind 3 and close it.
    l.Tap(l.Button(1));
    l.TapCell(2, 2);
    l.Tap(l.Button(2));
    l.Tap(l.At("Canvas/BuyBooster/BuyButton"));
    l.Tap(l.Button(3));
    l.Tap(l.At("Canvas/BuyBooster/CloseButton"));
    l.Run(1.5);
    // Shows that the purchase really took place; without it, taps that reached nothing would pass
    // as silence.
    EXPECT_EQ(l.Pref(PrefKeys::InGameBoosterCount(2)), 3);
    for (const auto& event : l.e().Shared<engine::AudioLog>().events()) {
        if (event.seq > before && event.kind == engine::AudioEvent::Kind::OneShot)
            ADD_FAILURE() << event.source << " played " << event.clip;
    }
    // The board's own player is not the bar's to answer for.
    std::vector<std::string> problems;
    for (const auto& line : l.e().log.Recent())
        if (line.kind != engine::Log::Kind::Log && line.message.find("on \"Board\"") == std::string::npos)
            problems.push_back(line.message);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

TEST(BoosterBar, TheBoardsPiecesAreMaskedToItsCellsWithoutTheDeletedOnesAndCutAtTheTop) {
    // 5 x 4 with the top-left and bottom-right cells deleted.
    Level l(40, {}, "40,30,False,0,90,0,0,5,4,2,0,0,0,4,3,0");
    auto* mask = l.grid().GetComponent<engine::SpriteMask>();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->sortingLayerName, "Pieces");
    const glm::vec3 board = l.grid().transform().position();
    // Counts the mask rectangles over a world point, after moving it into the board's own space,
    // in which the rectangles are given. Returning a count and not a yes or no also catches
    // overlaps, which would give 2. A point exactly on an edge is in no rectangle, so the points
    // tested keep clear of edges.
    auto covered = [&](glm::vec2 world) {
        int n = 0;
        for (const auto& r : mask->rects) {
            const glm::vec2 p = world - glm::vec2(board);
            n += p.x > r.min.x && p.x < r.max.x && p.y > r.min.y && p.y < r.max.y;
        }
        return n;
    };
    // Starts at -1 and ends one past the last column and row, so a ring of cells outside the board
    // is checked as well.
    for (int x = -1; x <= 5; ++x)
        for (int y = -1; y <= 4; ++y) {
            const bool present = x >= 0 && y >= 0 && x < 5 && y < 4 && !(x == 0 && y == 0) && !(x == 4 && y == 3);
            EXPECT_EQ(covered(l.grid().GetWorldPositionForParticels(x, y)), present ? 1 : 0) << x << ", " << y;
        }
    // Just past the board's edge: over the frame at the sides and the bottom, where a piece's
    // pop may reach, but not at the top, where new pieces come in, nor beside a deleted cell.
    const float near = 0.05f;
    // Rows grow downwards while world y grows upwards, so subtracting 0.5 from y goes half a cell
    // down from the corner. The corner of column 5 or row 4, just outside the 5 x 4 board, stands
    // for the right or bottom edge of the last one.
    auto corner = [&](int x, int y) { return l.grid().GetWorldPosition(x, y); };  // top-left of the cell
    EXPECT_EQ(covered(corner(0, 1) + glm::vec2(-near, -0.5f)), 1);  // left of (0, 1)
    EXPECT_EQ(covered(corner(5, 1) + glm::vec2(near, -0.5f)), 1);   // right of (4, 1)
    EXPECT_EQ(covered(corner(1, 4) + glm::vec2(0.5f, -near)), 1);   // below (1, 3)
    EXPECT_EQ(covered(corner(2, 0) + glm::vec2(0.5f, near)), 0);    // above (2, 0)
    EXPECT_EQ(covered(corner(0, 0) + glm::vec2(-near, -0.5f)), 0);  // left of the deleted (0, 0)
    EXPECT_EQ(covered(corner(4, 4) + glm::vec2(0.5f, -near)), 0);   // below the deleted (4, 3)
}

TEST(Match3Content, TheShippedLevelBuildsWithoutAContentErrorAndLogsNothingOnceStarted) {
    Level l(40);
    std::vector<std::string> errors;
    // Content errors are collected apart from the log, so both are checked, and each list is
    // printed whole so that one run shows every problem.
    for (const auto& error : engine::SceneContent::Of(l.e()).errors()) errors.push_back(error.Text());
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    std::vector<std::string> problems;
    for (const auto& line : l.e().log.Recent())
        if (line.kind != engine::Log::Kind::Log) problems.push_back(line.message);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
