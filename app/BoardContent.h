#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/MyGrid.h"
#include "engine/Ref.h"

namespace engine {
class Engine;
class GameObject;
struct AnimatorController;
struct AudioClip;
struct TextAsset;
}  // namespace engine

namespace game {
class LevelManager;
}

namespace app {

// The board's authored content, read from content/board/ once per engine: the piece
// templates, the cell background and border templates (kept in the template store), the
// sounds, the piece animations, the board's settings and the level file.
//
//   board/board.json        settings, the PieceTemplates list, the board's sounds
//   board/pieces/NAME.json  one piece template each (see content/README.md)
//   board/cells.json        the background and the twelve border templates
//   board/sounds.json       sound clips, described for synthesis
//   board/animations/NAME.json  animator controllers
//   board/explosions.json   the explosion templates special pieces name (particle effects)
//   board/plane.json        the flying paper plane: look, speed and route
//   levels.txt              the level file
//
// Whatever is wrong in a file is an error line in the log; the rest is used.
class BoardContent {
  public:
    struct Settings {
        glm::vec3 position{0.0f};
        float orthographicSize = 9.0f;
        float FillTime = 0.1f;
        bool enableHelp = true;
        bool enableIngameBoosters = true;
        bool usePreferenceStore = true;
    };

    // The content of this engine, read on the first call.
    static BoardContent& Of(engine::Engine& engine);

    // Gives a board and its level controller their authored values.
    void Author(game::MyGrid& grid, game::LevelManager& level) const;

    std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) const;
    engine::GameObject* PieceTemplate(const std::string& name) const;

    Settings settings;
    std::vector<game::MyGrid::PieceTemplate> pieceTemplates;
    std::map<std::string, engine::Ref<engine::GameObject>> pieces;  // by template name
    std::map<std::string, engine::Ref<engine::GameObject>> cells;   // "BackgroundPiece", "borderLeft", ...
    std::map<std::string, engine::Ref<engine::GameObject>> explosions;  // by name
    engine::Ref<engine::GameObject> paperplane;                         // the flying plane
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
    std::map<std::string, std::shared_ptr<const engine::AnimatorController>> controllers;
    std::vector<std::shared_ptr<const engine::AudioClip>> matchAudios;
    std::shared_ptr<const engine::AudioClip> specialPieceCreateAudio, clearAllPieceAudio, impossibleMove;
    std::shared_ptr<const engine::TextAsset> levels;

  private:
    void Load(engine::Engine& engine);
    bool loaded_ = false;
};

}  // namespace app
