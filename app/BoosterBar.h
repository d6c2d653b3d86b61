#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class AudioSource;
class Engine;
class GameObject;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {
class BoosterProperties;
class MyGrid;
class Settings;
}  // namespace game

namespace app {

class UiBuilder;

// The level's in-game boosters: the bar of five buttons at the bottom (the BoosterManager's
// buttons; button i is kind i + 1), the overlay the board shows while one is armed and the
// buy panel. Their values come from content/level/boosters.json:
//
//   boosters        one entry per kind, in kind order: "openingLevel" (first level offering
//                   it), "price" (coins for three), "icon", "picture" (the overlay's
//                   description picture, also the panel's title picture), "name" and
//                   "description" (labels), "useSound"
//   clips           sounds described for synthesis; "armSound", "panelIn", "buySound" and
//                   "refusedSound" (the app's) and "panelOut" (the panel's) name them
//
// Whatever is wrong in the file is an error line in the log; the rest is used.
class BoosterBar {
  public:
    struct Kind {
        int openingLevel = 1;
        int price = 0;
        std::string icon, picture, name, description;
        std::shared_ptr<const engine::AudioClip> useSound;
    };
    struct Content {
        std::vector<Kind> kinds;
        std::shared_ptr<const engine::AudioClip> armSound, panelIn, panelOut, buySound, refusedSound;
        bool loaded = false;
    };
    static const Content& ContentOf(engine::Engine& engine);

    // What the bar gives the panel and the sound-effects switch.
    struct Built {
        std::vector<engine::Ref<engine::Text>> counts;  // count label of kind k at k - 1
        std::vector<engine::AudioSource*> players;     // every sound player made
    };
    // Builds the bar and the overlay on the canvas and wires them to the board, the booster
    // buttons' manager ("BoosterManager") and the settings panel.
    static Built BuildBar(UiBuilder& ui, engine::GameObject& canvas, game::MyGrid& grid, game::Settings& settings);
    // Makes `panel` (a window, child of the canvas, with a title label named after it plus
    // " Title") the board's buy panel. `coins` is the wallet's coin label.
    static void BuildPanel(UiBuilder& ui, engine::GameObject& panel, game::MyGrid& grid, engine::Text& coins,
                           Built& bar);
};

// On the board's overlay: once the armed booster has been used (the board is idle again) it
// asks the settings panel to hide the overlay, which stays up while the free swap is pending;
// plays the kind's sound of use, shows the armed kind's description and has its button pulse.
class BoosterOverlay : public engine::Component {
  public:
    engine::Ref<game::MyGrid> grid;
    engine::Ref<game::Settings> settings;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::AudioSource> audio;
    std::vector<std::string> descriptions;  // by kind - 1
    std::vector<std::shared_ptr<const engine::AudioClip>> useSounds;
    std::vector<engine::Ref<engine::Animator>> buttons;  // by kind - 1
    std::string armedState = "Armed", idleState = "Idle";

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ShowArmed(int kind);
    int armed_ = 0;
};

// On the buy panel: the title of the kind on sale, the opening sound, and buttons that take
// no second press while the panel plays its way out.
class BoosterPanel : public engine::Component {
  public:
    engine::Ref<engine::Text> title;
    std::vector<std::string> names;  // by kind - 1
    std::vector<engine::Ref<engine::GameObject>> buttons;
    std::shared_ptr<const engine::AudioClip> panelIn;
    std::string closingState = "Close";

    void OnEnable() override;
    void Update() override;
};

}  // namespace app
