#include "app/Match3Scene.h"

#include <optional>
#include <string>

#include "analytics/OGA_ManagerConfig.h"
#include "analytics/OGA_SDK_Manager.h"
#include "app/BoardContent.h"
#include "app/BoardMask.h"
#include "app/LevelInterface.h"
#include "board/BoosterManager.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "story/EventManager.h"

namespace app {

void Match3Scene::Register(engine::Engine& engine) {
    engine.RegisterScene(kName, &Match3Scene::Build);
}

void Match3Scene::Build(engine::Scene& scene) { Assemble(scene, true); }

void Match3Scene::BuildWithoutInterface(engine::Scene& scene) { Assemble(scene, false); }

void Match3Scene::Assemble(engine::Scene& scene, bool withInterface) {
    engine::Engine& e = scene.engine();
    const BoardContent& content = BoardContent::Of(e);

    // The analytics manager lives on the first scene and survives the others; while the
    // level is the first scene, it brings one (a second manager removes itself).
    if (!OrvoGameAnalytics::OGA_SDK_Manager::Instance(e)) {
        engine::GameObject& oga = scene.Create("OGA_SDK_Manager");
        oga.AddComponentWith<OrvoGameAnalytics::OGA_SDK_Manager>([&e](OrvoGameAnalytics::OGA_SDK_Manager& m) {
            // The configuration file is read once per engine; a game that starts over
            // applies the same text again.
            struct ConfigText {
                std::optional<std::string> text;
                bool read = false;
            };
            ConfigText& config = e.SharedContent<ConfigText>();
            const auto file = OrvoGameAnalytics::OGA_ManagerConfig::DefaultFile(e.contentDir());
            if (!config.read) {
                config.read = true;
                config.text = engine::files::ReadText(file);
            }
            if (config.text)
                OrvoGameAnalytics::OGA_ManagerConfig::ApplyText(m, *config.text, e.log, file.string());
            else
                OrvoGameAnalytics::OGA_ManagerConfig::ApplyFile(m, file, e.log);  // says why it cannot
        });
        e.DontDestroyOnLoad(oga);
    }

    engine::GameObject& camera = scene.Create("Main Camera");
    camera.tag = "MainCamera";
    camera.transform.localPosition = {0.0f, 0.0f, -10.0f};
    camera.AddComponent<engine::Camera>().orthographicSize = content.settings.orthographicSize;
    {
        // The room behind the board, fitted to the portrait view and moving with the camera.
        engine::GameObject& backdrop = scene.Create("Background", &camera);
        backdrop.transform.localPosition = {0.0f, 0.0f, 10.0f};
        const float fit = 2.0f * content.settings.orthographicSize / 19.2f;  // the sprite is 19.2 units high
        backdrop.transform.localScale = {fit, fit, 1.0f};
        auto& look = backdrop.AddComponent<engine::SpriteRenderer>();
        look.sprite = "background_match3";
        look.sortingLayerName = "Background";
    }

    // The match sounds are switched on by the level controller a while after the start.
    engine::GameObject& matchAudios = scene.Create("MatchAudios");
    for (std::size_t i = 0; i < content.matchAudios.size(); ++i) {
        engine::GameObject& child = scene.Create("Match Audio " + std::to_string(i + 1), &matchAudios);
        auto& source = child.AddComponent<engine::AudioSource>();
        source.clip = content.matchAudios[i];
        source.playOnAwake = false;
    }
    matchAudios.SetActive(false);

    auto& events = scene.Create("EventManager").AddComponent<game::EventManager>();
    auto& boosters = scene.Create("BoosterManager").AddComponent<game::BoosterManager>();

    engine::GameObject& board = scene.Create("Board");
    board.transform.localPosition = content.settings.position;
    auto& grid = board.AddComponent<game::MyGrid>();
    grid.SetEnabled(false);
    board.AddComponent<engine::AudioSource>().playOnAwake = false;
    // New pieces enter from above the board and show only once they are on it.
    board.AddComponent<engine::SpriteMask>().sortingLayerName = "Pieces";
    board.AddComponent<BoardMask>();
    auto& level = board.AddComponent<game::LevelManager>();
    content.Author(grid, level);
    grid.MatchAudios = &matchAudios;
    level.MatchAudios = &matchAudios;
    grid.eventManager = &events;
    grid.boosterManager = &boosters;

    if (withInterface) LevelInterface::Build(scene, grid, level, matchAudios);
}

}  // namespace app
