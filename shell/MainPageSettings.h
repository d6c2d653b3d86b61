#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class EventManager;

// The main page's settings: the player's counters and the version, the music and
// sound-effect switches kept in step with the preference store, the store pages of the
// maker's other games, the exit window on the back key, quitting, and paper money.
//
// The back key opens and closes `exit` through the WindowManager on this object; without one
// the key does nothing.
//
// Choices where the rules leave room:
//  - A cross-promotion key that names no game logs one warning per key, not one per press.
//  - Exit quits through the engine, so every component hears the app's quit (the analytics
//    queue is drained, the preferences saved) before the platform ends the app.
class MainPageSettings : public engine::Component {
  public:
    enum class MarketType { CafeBazaar = 0, Myket = 1 };
    friend constexpr auto EnumNames(MarketType) {
        return std::array{
            std::pair{MarketType::CafeBazaar, "CafeBazaar"},
            std::pair{MarketType::Myket, "Myket"},
        };
    }

    // One of the maker's other games: the key the buttons pass and its Android package.
    struct CrossPromotion {
        std::string key;
        std::string package;

        template <class B>
        static void Describe(B& r) {
            r.Field("key", &CrossPromotion::key);
            r.Field("package", &CrossPromotion::package);
        }
    };

    // Settings: the sibling games' packages and the stores' app-page addresses (a page is the
    // address followed by the package).
    std::vector<CrossPromotion> games{{"StormquarryMobile", "com.orvogames.stormquarry"},
                                      {"Lanternway2", "com.orvogames.lanternway2"},
                                      {"Velmora", "com.orvogames.velmora"},
                                      {"Hollowbeck", "com.orvogames.hollowbeck"}};
    std::string bazaarAppPage = "https://cafebazaar.ir/app/";
    std::string myketAppPage = "https://myket.ir/app/";

    // Editor fields, in declared order.
    engine::Ref<engine::Text> LevelNumberShower;
    engine::Ref<engine::Text> Coins;
    engine::Ref<engine::Text> PaperMoney;
    engine::Ref<engine::Text> Stars;
    engine::Ref<engine::Text> VersionCode;
    std::string versionCode;  // empty: the build's own version
    engine::Ref<engine::GameObject> exit;
    engine::Ref<EventManager> eventManager;
    engine::Ref<engine::AudioSource> MusicPlayer;
    engine::Ref<engine::Image> MusicImage;
    std::string MusicOn, MusicOff;
    engine::Ref<engine::AudioSource> SFXPlayer;
    // Other players of sound effects on the page (the curtains, the windows' own sounds): the
    // switch mutes them with the shared player, so "effects off" means every effect.
    std::vector<engine::Ref<engine::AudioSource>> otherEffectPlayers;
    engine::Ref<engine::Image> AudioEffectsImage;
    std::string AudioEffectsOn, AudioEffectsOff;
    MarketType marketType = MarketType::CafeBazaar;
    bool MusicState = true;
    bool AudioEffectsState = true;

    template <class C>
    static void Describe(C& c) {
        c.Field("LevelNumberShower", &MainPageSettings::LevelNumberShower);
        c.Field("Coins", &MainPageSettings::Coins);
        c.Field("PaperMoney", &MainPageSettings::PaperMoney);
        c.Field("Stars", &MainPageSettings::Stars);
        c.Field("VersionCode", &MainPageSettings::VersionCode);
        c.Field("versionCode", &MainPageSettings::versionCode);
        c.Field("exit", &MainPageSettings::exit);
        c.Field("eventManager", &MainPageSettings::eventManager);
        c.Field("MusicPlayer", &MainPageSettings::MusicPlayer);
        c.Field("MusicImage", &MainPageSettings::MusicImage);
        c.Field("MusicOn", &MainPageSettings::MusicOn, engine::AssetKind::Sprite);
        c.Field("MusicOff", &MainPageSettings::MusicOff, engine::AssetKind::Sprite);
        c.Field("SFXPlayer", &MainPageSettings::SFXPlayer);
        c.Field("otherEffectPlayers", &MainPageSettings::otherEffectPlayers);
        c.Field("AudioEffectsImage", &MainPageSettings::AudioEffectsImage);
        c.Field("AudioEffectsOn", &MainPageSettings::AudioEffectsOn, engine::AssetKind::Sprite);
        c.Field("AudioEffectsOff", &MainPageSettings::AudioEffectsOff, engine::AssetKind::Sprite);
        c.Field("marketType", &MainPageSettings::marketType);
        c.Field("games", &MainPageSettings::games);
        c.Field("bazaarAppPage", &MainPageSettings::bazaarAppPage);
        c.Field("myketAppPage", &MainPageSettings::myketAppPage);
        c.Field("MusicState", &MainPageSettings::MusicState);
        c.Field("AudioEffectsState", &MainPageSettings::AudioEffectsState);
        c.Call("SwitchMusic", &MainPageSettings::SwitchMusic);
        c.Call("SwitchAudioEffects", &MainPageSettings::SwitchAudioEffects);
        c.Call("OpenURL", &MainPageSettings::OpenURL);
        c.Call("Exit", &MainPageSettings::Exit);
        c.Call("AddPaperMoney", &MainPageSettings::AddPaperMoney);
    }

    // The counters, the version and the level's main-page tutorial.
    void OnEnable() override;
    // The switches follow the stored choices.
    void Start() override;
    // The back key.
    void Update() override;

    void SwitchMusic();
    void SwitchAudioEffects();
    void OpenURL(const std::string& gameName);
    void Exit();
    void AddPaperMoney(int value);

    // The app page of `gameName` on `market`; empty for an unknown game or market.
    std::string AppPage(const std::string& gameName, MarketType market) const;

  private:
    std::set<std::string> unknownGamesLogged_;
};

}  // namespace game
