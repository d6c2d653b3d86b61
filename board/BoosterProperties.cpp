/*
 * Sells three boosters of one kind for the coins named by the price label. A sale writes coins and
 * stock to the prefs, copies both to their labels, reports the coins spent and the boosters
 * gained, and closes the window; too few coins show OutOfCoin instead. Both delayed steps, hiding
 * the message and hiding the panel, run as routines.
 */
#include "board/BoosterProperties.h"

#include <charconv>

#include "analytics/published/Paired.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

// A message left showing when the panel was last hidden must not greet the next opening.
void BoosterProperties::OnEnable() {
    if (engine::GameObject* o = OutOfCoin.get()) o->SetActive(false);
}

void BoosterProperties::BuyBooster() {
    engine::Text* priceLabel = boosterPrice.get();
    if (!priceLabel) return;
    // The price is what the player was shown; a label that holds no number sells nothing.
    const std::string& text = priceLabel->text;
    int price = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    // The whole label has to be the number: "300" sells, while "1,200" stops at the comma and
    // returns before any coins are touched.
    if (error != std::errc{} || end != text.data() + text.size()) return;

    engine::Prefs& prefs = engine().prefs;
    const int coins = prefs.GetInt(PrefKeys::Coins, 0);
    if (coins < price) {
        if (engine::GameObject* o = OutOfCoin.get()) o->SetActive(true);
    } else {
        // With 900 coins and a price of 300, 600 are left; type 0 is stored as kind 1.
        const int left = coins - price;
        prefs.SetInt(PrefKeys::Coins, left);
        if (engine::Text* t = coinsNumber.get()) t->text = std::to_string(left);
        const int kind = type + 1;
        // The stock is set to 3, not raised by 3, so the label below can be a plain "3".
        prefs.SetInt(PrefKeys::InGameBoosterCount(kind), 3);
        if (type >= 0 && static_cast<std::size_t>(type) < boosterCounts.size())
            if (engine::Text* t = boosterCounts[static_cast<std::size_t>(type)].get()) t->text = "3";
        const std::string item = "Buy 3 Booster" + std::to_string(kind);
        using OrvoGameAnalytics::ResourceFlowType;
        published::Paired::Resource(engine(), ResourceFlowType::Sink, "Coin", static_cast<float>(price),
                                    static_cast<float>(left), "BuyBooster", item);
        published::Paired::Resource(engine(), ResourceFlowType::Source, PrefKeys::InGameBoosterCount(kind), 3, 3,
                                    "BuyBooster", item, "InGameBoosterCount");
        CloseWindow();
    }
    StartRoutine(HideOutOfCoin());
}

engine::Routine BoosterProperties::HideOutOfCoin() {
    co_await engine::WaitForSeconds(4);
    if (engine::GameObject* o = OutOfCoin.get()) o->SetActive(false);
}

void BoosterProperties::CloseWindow() {
    if (engine::GameObject* parent = gameObject().parent())
        if (auto* a = parent->GetComponent<engine::Animator>()) a->Play("CloseBuyBooster");
    // A player switched off by the sound-effects switch stays silent, without a warning.
    if (auto* audio = GetComponent<engine::AudioSource>(); audio && panelOut && audio->isActiveAndEnabled())
        audio->PlayOneShot(panelOut);
    // The sound's source sits on this same object, so the object is switched off only after a
    // wait.
    StartRoutine(HidePanel());
}

engine::Routine BoosterProperties::HidePanel() {
    co_await engine::WaitForSeconds(1.2);
    gameObject().SetActive(false);
}

}  // namespace game
