/*
 * Runs one level's score side: it shows moves, goals and wallet, decides win or loss, sells extra
 * moves and stores the reward. OnEnable fills the labels from the level's properties;
 * DecreaseMoveNumber and GoalIsComplete then lead to PlayAnimation, the first by way of
 * LoseAfterDelay. After a loss ConvertCoinToMove can resume play, and after a win SaveProgress
 * pays out and moves the stored level on. These steps share CurrentMoveNumber, the two goal flags
 * and requiredCoins, which PlayAnimation sets before ConvertCoinToMove charges it. Coins, stars
 * and the level number live in the preferences, from which the labels are refreshed.
 */
#include "board/LevelManager.h"

#include "analytics/OGA_Enums.h"
#include "analytics/published/Paired.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/PaperPlane.h"
#include "board/PieceTypeNames.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "shell/Settings.h"
#include "story/NumberCounter.h"

namespace game {

using OrvoGameAnalytics::ProgressionStatus;
using OrvoGameAnalytics::ResourceFlowType;
using published::Paired;

namespace {
// Like the helpers below, does nothing when the reference gives no object, so a scene may leave a
// label or an image out.
void Show(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->text = std::to_string(value);
}

// Switches the image's whole game object, so its children disappear and return with it.
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (engine::Image* i = image.get()) i->gameObject().SetActive(shown);
}

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (engine::GameObject* o = obj.get()) o->SetActive(shown);
}

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

// The names of the goal kinds, by Types value; Rocket goals are shown by the column piece.
const char* const kGoalPieceNames[] = {"",        "",          "",         "",       "",        "Clear_Column",
                                       "Bomb",    "PaperPlane", "Lighting", "Bubble", "Stone",   "RiceBread",
                                       "Walnut",  "Khamehi",    "Firuzeh",  "Zulbia", "Cookie",  "Zaban",
                                       "Gaz",     "Tea",        "Karehi"};
}  // namespace

// Null when this object carries no MyGrid; callers test for it.
MyGrid* LevelManager::grid() const {
    return GetComponent<MyGrid>();
}

void LevelManager::LoadLevelProperties(int LevelNumber) {
    if (MyGrid* g = grid()) g->LoadLevelProperties(LevelNumber);
}

// Kinds 0 to 4 take their sprite straight from GoalsTypes. Higher ones go by name to a piece kind
// and then to the grid's template of that kind: 6 is "Bomb", so the goal shows the picture of the
// bomb piece. An unknown kind, a missing grid or a missing template gives an empty name.
std::string LevelManager::GoalIcon(int type) const {
    if (type < 0) return {};
    if (type < 5) return static_cast<std::size_t>(type) < GoalsTypes.size() ? GoalsTypes[type] : std::string();
    if (type >= static_cast<int>(std::size(kGoalPieceNames))) return {};
    MyGrid* g = grid();
    auto kind = PieceTypeNames::FromName(kGoalPieceNames[type]);
    if (!g || !kind) return {};
    for (const MyGrid::PieceTemplate& t : g->PieceTemplates) {
        if (t.Type != *kind || !t.Template) continue;
        // A piece with steps is shown by its first step; others by the sprite of their "Sprite"
        // child.
        if (auto* piece = t.Template->GetComponent<MyGamePiece>(); piece && !piece->steps.empty())
            return piece->steps.front();
        if (engine::GameObject* child = t.Template->Find("Sprite"))
            if (auto* sr = child->GetComponent<engine::SpriteRenderer>()) return sr->sprite;
        // The first template of the kind that has an object decides, even if no picture is found
        // in it.
        return {};
    }
    return {};
}

// Reads the preferences afresh each time, so it shows the stored balance and not a copy kept here.
void LevelManager::ShowWallet() {
    const engine::Prefs& prefs = engine().prefs;
    Show(CoinsTotal, prefs.GetInt(PrefKeys::Coins, 0));
    Show(StarTotal, prefs.GetInt(PrefKeys::Stars, 0));
}

void LevelManager::OnEnable() {
    // With usePreferenceStore off, the levelNumber already set on this object is played.
    if (usePreferenceStore) levelNumber = engine().prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
    if (MyGrid* g = grid()) g->SetEnabled(true);
    Show(LevelNumberShower, levelNumber);
    // moveNumber is the allowance and CurrentMoveNumber what is left of it; the latter also sets
    // the coins for unused moves.
    CurrentMoveNumber = moveNumber;
    Show(MoveCounter, CurrentMoveNumber);

    SetSprite(Goal1Sprite, GoalIcon(Goal1Type));
    Show(Goal1Counter, Goal1Number);
    if (TwoGoals) {
        SetShown(Goal2Sprite, true);
        SetSprite(Goal2Sprite, GoalIcon(Goal2Type));
        Show(Goal2Counter, Goal2Number);
    } else {
        SetShown(Goal2Sprite, false);
    }
    // The reward is worked out from these totals, not from Goal1Number and Goal2Number.
    Goal1NumberTotal = Goal1Number;
    Goal2NumberTotal = Goal2Number;
    ShowWallet();

    Paired::Progression(engine(), ProgressionStatus::Start, "Level" + std::to_string(levelNumber), 0);
    StartRoutine(EnableAudios());
}

void LevelManager::DecreaseMoveNumber() {
    // Going from 2 to 1 is an ordinary move. The last one, from 1, sets the count to 0 and starts
    // the delayed loss check rather than losing at once, as goals may still be completed.
    if (CurrentMoveNumber > 1) {
        CurrentMoveNumber -= 1;
        Show(MoveCounter, CurrentMoveNumber);
    } else {
        CurrentMoveNumber = 0;
        Show(MoveCounter, CurrentMoveNumber);
        StartRoutine(LoseAfterDelay());
    }
    // Plays the warning on each move that leaves 5 or fewer, the last one included.
    if (CurrentMoveNumber < 6)
        if (engine::Text* counter = MoveCounter.get())
            if (auto* animator = counter->GetComponent<engine::Animator>()) animator->Play(kMoveCounterWarning);
}

void LevelManager::GoalIsComplete(int GoalNumber) {
    if (GoalNumber != 1 && GoalNumber != 2) return;
    if (engine::Image* icon = (GoalNumber == 1 ? Goal1Sprite : Goal2Sprite).get())
        if (engine::GameObject* tick = icon->gameObject().Find("Tick")) tick->SetActive(true);
    if (engine::Text* counter = (GoalNumber == 1 ? Goal1Counter : Goal2Counter).get())
        counter->gameObject().SetActive(false);
    (GoalNumber == 1 ? IsGoal1Complete : IsGoal2Complete) = true;
    // The first of two goals ends here with its tick shown; only the call that completes the level
    // goes on to the coins.
    if (!AllGoalsComplete()) return;

    if (MyGrid* g = grid()) g->GamePlayEnable = false;
    ShowWallet();
    // Three coins for each goal piece and two for each unused move: goals of 10 and 15 with 4
    // moves left give 75 + 8 = 83. SaveProgress repeats the formula, so change both together.
    const int goalCoins = (Goal1NumberTotal + Goal2NumberTotal) * 3;
    const int moveCoins = CurrentMoveNumber * 2;
    if (NumberCounter* c = Counter1.get()) c->num = goalCoins;
    if (NumberCounter* c = Counter2.get()) c->num = moveCoins;
    if (NumberCounter* c = Counter3.get()) c->num = goalCoins + moveCoins;
    // The counters are filled before this test, so SaveProgress finds its reward in Counter3 even
    // when no animation is started.
    if (gameObject().activeInHierarchy()) StartRoutine(PlayAnimation(kCompleteLevel));
}

// `times` is the number of purchases already made. With prices 10, 20, 30 the first costs 10 and
// the third 30, and each later one stays at 30; a negative count is taken as 0.
int LevelManager::PriceOfPurchase(int times) const {
    if (requiredCoinsList.empty()) return kPriceWithoutList;
    if (times < 0) times = 0;
    if (static_cast<std::size_t>(times) >= requiredCoinsList.size()) return requiredCoinsList.back();
    return requiredCoinsList[static_cast<std::size_t>(times)];
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine LevelManager::PlayAnimation(std::string AnimationName) {
    if (MyGrid* g = grid()) g->GamePlayEnable = false;
    SetShown(quickButtonsClose, false);
    co_await engine::WaitForSeconds(0.9);

    const bool outOfMove = AnimationName == kOutOfMove;
    if (outOfMove) {
        // The price is fixed here and shown; ConvertCoinToMove charges this same requiredCoins, so
        // the player pays what the screen says.
        requiredCoins = PriceOfPurchase(coinConvertTimes);
        Show(RequiredCoinsForThisPurchase, requiredCoins);
        co_await engine::WaitForSeconds(0.55);
    }

    if (engine::GameObject* canvas = engine().Find("Canvas"))
        if (auto* animator = canvas->GetComponent<engine::Animator>()) {
            // The canvas animator may be switched off, so it is enabled before Play.
            animator->SetEnabled(true);
            animator->Play(AnimationName);
        }

    if (outOfMove) {
        if (auto* audio = GetComponent<engine::AudioSource>()) {
            // The clip is set even with effects off; only enabling the source and playing depend
            // on the setting.
            audio->clip = loseSound;
            if (EffectsOn()) {
                audio->SetEnabled(true);
                audio->Play();
            }
        }
        // LoseAfterDelay has set these icons, but a goal may have been completed during the 1.45
        // seconds of waiting above. This only hides icons and shows none.
        if (IsGoal1Complete) SetShown(Goal1InOutOfMove, false);
        if (!TwoGoals || IsGoal2Complete) SetShown(Goal2InOutOfMove, false);
    }
    // The board goes with the win; this routine ends with it.
    if (AnimationName == kCompleteLevel) gameObject().SetActive(false);
}

engine::Routine LevelManager::LoseAfterDelay() {
    co_await engine::WaitForSeconds(0.5);
    // A plane still in the air may yet finish the goals.
    if (!engine().FindObjectsOfType<PaperPlane>(true).empty()) {
        co_await engine::WaitForSeconds(2.5);
    }
    // Checked after the waits, which last 0.5 seconds, or 3 with a plane in the air, so goals
    // finished in that time prevent the loss.
    if (AllGoalsComplete()) co_return;

    lose = true;
    SetSprite(Goal1InOutOfMove, GoalIcon(Goal1Type));
    SetSprite(Goal2InOutOfMove, GoalIcon(Goal2Type));
    SetShown(Goal1InOutOfMove, !IsGoal1Complete);
    // A level with one goal never shows the second icon, whatever its flag says.
    SetShown(Goal2InOutOfMove, TwoGoals && !IsGoal2Complete);
    ShowWallet();
    StartRoutine(PlayAnimation(kOutOfMove));
}

void LevelManager::ConvertCoinToMove() {
    engine::Engine& e = engine();
    const int coins = e.prefs.GetInt(PrefKeys::Coins, 0);
    // Having exactly the price is enough. With less, only the out-of-coin display starts; wallet,
    // moves and the lose flag stay as they are.
    if (coins < requiredCoins) {
        SetShown(OutOfCoin, true);
        if (engine::GameObject* canvas = e.Find("Canvas"))
            if (auto* animator = canvas->GetComponent<engine::Animator>()) {
                animator->SetEnabled(true);
                animator->Play(kOutOfCoin);
            }
        return;
    }
    const int left = coins - requiredCoins;
    e.prefs.SetInt(PrefKeys::Coins, left);
    Show(CoinsTotal, left);
    // Alpha 0 makes the coin invisible but leaves its object active, whereas the total's object is
    // switched off.
    if (engine::Image* coin = Coin.get()) coin->color = engine::Color(1, 1, 1, 0);
    if (engine::Text* total = CoinsTotal.get()) total->gameObject().SetActive(false);

    const std::string n = std::to_string(levelNumber);
    Paired::Resource(e, ResourceFlowType::Sink, "Coin", static_cast<float>(requiredCoins), static_cast<float>(left),
                     "ConvertCoinToMove", "Convert Coin To Move For Level" + n);

    // The bought moves replace the count instead of adding to it. Those left at a win earn coins
    // like any others.
    moveNumber = kMovesBought;
    CurrentMoveNumber = kMovesBought;
    if (engine::Text* counter = MoveCounter.get()) counter->text = std::to_string(kMovesBought);

    StartRoutine(PlayAnimation(kOutOfMoveBack));
    SetShown(BlackPage, false);
    SetShown(OutOfMove, false);
    lose = false;
    // PlayAnimation starts by turning off play and this close button, so both are turned back on
    // after it has been started.
    if (MyGrid* g = grid()) g->GamePlayEnable = true;
    SetShown(quickButtonsClose, true);
    // Raised only after a paid purchase, so the next offer takes the next price in the list.
    coinConvertTimes += 1;
}

void LevelManager::SaveProgress() {
    // The flag is set before anything is paid, so a second call adds no coins or stars, reports
    // nothing and loads nothing.
    if (progressSaved_) return;
    progressSaved_ = true;
    engine::Engine& e = engine();
    const int goalCoins = (Goal1NumberTotal + Goal2NumberTotal) * 3;
    const int moveCoins = CurrentMoveNumber * 2;
    // Uses the sum GoalIsComplete put into Counter3, or works it out again when the scene has no
    // such counter.
    const int reward = Counter3 ? Counter3->num : goalCoins + moveCoins;

    const int coins = e.prefs.GetInt(PrefKeys::Coins, 0) + reward;
    const int stars = e.prefs.GetInt(PrefKeys::Stars, 0) + 1;
    e.prefs.SetInt(PrefKeys::Coins, coins);
    e.prefs.SetInt(PrefKeys::Stars, stars);
    Show(CoinsTotal, coins);
    Show(StarTotal, stars);

    const std::string win = "Win Level" + std::to_string(levelNumber);
    // Coins and star go out as one pair of changes, each with the amount gained and the balance
    // after it.
    Paired::Resources(e, {Paired::Change(ResourceFlowType::Source, "Coin", static_cast<float>(reward),
                                         static_cast<float>(coins), "Win", win),
                          Paired::Change(ResourceFlowType::Source, "Star", 1, static_cast<float>(stars), "Win", win)});

    const int lines[] = {goalCoins, moveCoins, goalCoins + moveCoins};
    const engine::Ref<NumberCounter>* counters[] = {&Counter1, &Counter2, &Counter3};
    // Brings the three counters to their final values, in the order of `lines`: goal coins, move
    // coins, sum. A missing counter is skipped without shifting the others.
    for (int i = 0; i < 3; ++i) {
        NumberCounter* c = counters[i]->get();
        if (!c) continue;
        c->gameObject().SetActive(true);
        if (auto* label = c->GetComponent<engine::Text>()) label->text = std::to_string(lines[i]);
        c->num = lines[i];
        c->number = lines[i];  // no count-up remains
    }

    Paired::Progression(e, ProgressionStatus::Complete, "Level" + std::to_string(levelNumber), 0);
    // Must be stored before the scene is loaded below: OnEnable reads this number to choose the
    // level when usePreferenceStore is on.
    e.prefs.SetInt(PrefKeys::FinalLevel, levelNumber + 1);

    if (!playNextLevel) {
        if (Settings* s = settings.get()) s->LoadMainPageWithDelay(false);
    } else {
        // Loads the current scene again; the next level comes from the number just stored, not
        // from another scene.
        e.LoadScene(scene().buildIndex());
    }
}

void LevelManager::SendLoseLevelEvent() {
    // Once leaving has begun the loss is reported already: the give-up button pressed twice,
    // or after the exit window's leave, reports it once.
    if (Settings* s = settings.get(); s && s->loadingMainPage) return;
    Paired::Progression(engine(), ProgressionStatus::Fail, "Level" + std::to_string(levelNumber), 0);
}

void LevelManager::LoadLevelComplete(int LevelNumber) {
    MyGrid* g = grid();
    if (!g) return;
    // The grid stays off while the old pieces are removed and the new properties loaded, and is
    // enabled only once both are done.
    g->SetEnabled(false);
    engine::GameObject& self = gameObject();
    // Counting down keeps the remaining indexes valid even if a destroyed child leaves the list at
    // once.
    for (int i = self.childCount() - 1; i >= 0; --i) engine().Destroy(*self.GetChild(i));
    g->LoadLevelProperties(LevelNumber);
    g->SetEnabled(true);
}

// Sound comes in 3 seconds after the start. MatchAudios is activated whatever the setting; only
// this object's own source depends on EffectsOn.
engine::Routine LevelManager::EnableAudios() {
    co_await engine::WaitForSeconds(3);
    if (engine::GameObject* m = MatchAudios.get()) m->SetActive(true);
    if (EffectsOn())
        if (auto* a = GetComponent<engine::AudioSource>()) a->SetEnabled(true);
}

// The Settings object, when there is one, has the current state; otherwise the stored preference
// decides, where any value but 0 means on.
bool LevelManager::EffectsOn() const {
    if (const Settings* s = settings.get()) return s->AudioEffectsState;
    return engine().prefs.GetInt(PrefKeys::AudioEffects, PrefKeys::kDefaultSwitch) != 0;
}

}  // namespace game
