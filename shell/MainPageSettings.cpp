/*
 * Keeps the main page's labels, icons and audio players in step with the preference store.
 * OnEnable fills the labels from stored values, and Start applies switches stored as off; after
 * that each Switch method flips its flag and updates icon, players and stored value together. The
 * flags MusicState and AudioEffectsState, not the preferences, decide which way a switch goes, so
 * they must match what is stored. Unassigned audio players and icons are skipped, while the
 * preferences are still written.
 */
#include "shell/MainPageSettings.h"

#include "analytics/OGA_Enums.h"
#include "analytics/published/Paired.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "story/WindowManager.h"

namespace game {

namespace {
void ShowSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

void ShowNumber(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->text = std::to_string(value);
}
}  // namespace

void MainPageSettings::OnEnable() {
    engine::Engine& e = engine();
    engine::Prefs& prefs = e.prefs;
    const int level = prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
    ShowNumber(LevelNumberShower, level);
    ShowNumber(Coins, prefs.GetInt(PrefKeys::Coins, 0));
    ShowNumber(PaperMoney, prefs.GetInt(PrefKeys::PaperMoney, 0));
    ShowNumber(Stars, prefs.GetInt(PrefKeys::Stars, 0));

    const std::string version = versionCode.empty() ? engine().settings().version : versionCode;
    // Stored before the label is set, so the label shows the value now in the store even when an
    // earlier version had been saved.
    prefs.SetString(PrefKeys::VersionCode, version);
    if (engine::Text* t = VersionCode.get()) t->text = prefs.GetString(PrefKeys::VersionCode, version);

    if (EventManager* events = eventManager.get()) events->RunEvent(level);
}

void MainPageSettings::Start() {
    engine::Prefs& prefs = engine().prefs;
    // Only a stored 0 needs work: with 1 or no value, the music, icon and flag stay as authored.
    if (prefs.GetInt(PrefKeys::Music, PrefKeys::kDefaultSwitch) == 0) {
        if (engine::AudioSource* music = MusicPlayer.get()) music->Stop();
        ShowSprite(MusicImage, MusicOff);
        MusicState = false;
    }
    if (prefs.GetInt(PrefKeys::AudioEffects, PrefKeys::kDefaultSwitch) == 0) {
        if (engine::AudioSource* sfx = SFXPlayer.get()) sfx->mute = true;
        for (const auto& p : otherEffectPlayers)
            if (engine::AudioSource* s = p.get()) s->mute = true;
        ShowSprite(AudioEffectsImage, AudioEffectsOff);
        AudioEffectsState = false;
    }
}

void MainPageSettings::Update() {
    if (!engine().input.GetKeyDown(engine::Back)) return;
    engine::GameObject* window = exit.get();
    WindowManager* windows = GetComponent<WindowManager>();
    if (!window || !windows) return;
    if (window->activeSelf())
        windows->CloseWindow(*window);
    else
        windows->OpenWindow(*window);
}

void MainPageSettings::SwitchMusic() {
    // The old state picks the branch; the flag is flipped at once, so the next press takes the
    // other one.
    const bool wasOn = MusicState;
    MusicState = !MusicState;
    engine::AudioSource* music = MusicPlayer.get();
    if (wasOn) {
        ShowSprite(MusicImage, MusicOff);
        if (music) music->Pause();
        engine().prefs.SetInt(PrefKeys::Music, 0);
    } else {
        ShowSprite(MusicImage, MusicOn);
        if (music) music->Play();
        engine().prefs.SetInt(PrefKeys::Music, 1);
    }
}

void MainPageSettings::SwitchAudioEffects() {
    const bool wasOn = AudioEffectsState;
    AudioEffectsState = !AudioEffectsState;
    ShowSprite(AudioEffectsImage, wasOn ? AudioEffectsOff : AudioEffectsOn);
    // Muting follows the old state: if effects were on, wasOn is true, the players are muted and 0
    // is stored.
    if (engine::AudioSource* sfx = SFXPlayer.get()) sfx->mute = wasOn;
    for (const auto& p : otherEffectPlayers)
        if (engine::AudioSource* s = p.get()) s->mute = wasOn;
    engine().prefs.SetInt(PrefKeys::AudioEffects, wasOn ? 0 : 1);
}

// The first game with a matching key decides. The package is appended with no separator, so the
// store address must already end in one.
std::string MainPageSettings::AppPage(const std::string& gameName, MarketType market) const {
    for (const CrossPromotion& game : games) {
        if (gameName != game.key) continue;
        switch (market) {
            case MarketType::CafeBazaar:
                return bazaarAppPage + game.package;
            case MarketType::Myket:
                return myketAppPage + game.package;
        }
        // Reached when market is neither enumerator; the empty page makes OpenURL warn instead of
        // opening anything.
        return {};
    }
    return {};
}

void MainPageSettings::OpenURL(const std::string& gameName) {
    const std::string page = AppPage(gameName, marketType);
    if (!page.empty()) {
        engine().app.OpenURL(page);
        return;
    }
    // The key comes from a button's authored argument: say once what is wrong with it.
    if (unknownGamesLogged_.insert(gameName).second)
        engine().log.Warning("MainPageSettings.OpenURL: no store page for \"" + gameName + "\"");
}

void MainPageSettings::Exit() {
    engine::Engine& e = engine();
    // A press after quitting was requested does not call Quit again.
    if (!e.app.quitRequested) e.Quit();
}

void MainPageSettings::AddPaperMoney(int value) {
    engine::Engine& e = engine();
    // With 30 stored and a value of 20, 50 is stored and shown, and the report carries the amount
    // 20 with the balance 50.
    const int balance = e.prefs.GetInt(PrefKeys::PaperMoney, 0) + value;
    e.prefs.SetInt(PrefKeys::PaperMoney, balance);
    ShowNumber(PaperMoney, balance);
    published::Paired::Resource(e, OrvoGameAnalytics::ResourceFlowType::Source, "PaperMoney",
                                static_cast<float>(value), static_cast<float>(balance), "AddPaperMoney", "Unknown");
}

}  // namespace game
