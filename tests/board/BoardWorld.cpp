/*
 * Sets up an engine with the match scene around a test's level text, and lets the test advance and
 * read it. The constructor does the loading, so a finished BoardWorld already has its board. The
 * grid and the level are looked up again on each call, and the methods that read pieces start from
 * the grid.
 */
#include "tests/board/BoardWorld.h"

#include <algorithm>

#include "app/Match3Scene.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"

namespace board_test {

BoardWorld::BoardWorld(Options options) {
    engine::Engine::Settings s = testing_support::Quiet(options.seed);
    s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    s.dataDir = data_.path();
    s.keepCopies = options.keepCopies;
    engine_ = std::make_unique<engine::Engine>(s);
    // The level number and the caller's own preferences must be stored before the scene is loaded
    // below.
    engine_->prefs.SetInt(game::PrefKeys::FinalLevel, options.level);
    if (options.beforeLoad) options.beforeLoad(*engine_);
    std::string levels = options.levels;
    auto author = options.author;
    const bool tutorials = options.tutorials;
    // The builder stays registered with the engine, so it captures copies and not the options,
    // which end with the constructor.
    engine_->RegisterScene(app::Match3Scene::kName, [levels, author, tutorials](engine::Scene& scene) {
        app::Match3Scene::Build(scene);
        auto* grid = scene.Find("Board", true)->GetComponent<game::MyGrid>();
        // Taken out from under the event manager, the tutorials are never asked for.
        if (engine::GameObject* events = scene.Find("EventManager", true); events && !tutorials)
            while (events->childCount() > 0) events->GetChild(0)->SetParent(nullptr);
        if (!levels.empty()) {
            auto asset = std::make_shared<engine::TextAsset>();
            asset->name = "fixture";
            asset->text = levels;
            grid->textFile = asset;
        }
        // Runs last, so it can still change the level text set above.
        if (author) author(*grid);
    });
    engine_->LoadSceneNow(app::Match3Scene::kName);
}

game::MyGrid& BoardWorld::grid() {
    return *engine_->Find("Board")->GetComponent<game::MyGrid>();
}
game::LevelManager& BoardWorld::level() {
    return *engine_->Find("Board")->GetComponent<game::LevelManager>();
}

void BoardWorld::Run(double seconds, double dt) {
    // The small margin keeps rounding in the summed time from adding a frame.
    const double until = engine_->time.time + seconds - 1e-9;
    while (engine_->time.time < until) engine_->Frame(dt);
}

std::vector<std::string> BoardWorld::Problems() const {
    std::vector<std::string> out;
    for (const auto& l : engine_->log.Recent())
        if (l.kind != engine::Log::Kind::Log) out.push_back(l.message + " " + l.stack);
    return out;
}

std::vector<std::string> BoardWorld::ChildNames(const std::string& prefix) {
    std::vector<std::string> out;
    engine::GameObject& board = grid().gameObject();
    for (int i = 0; i < board.childCount(); ++i) {
        engine::GameObject* c = board.GetChild(i);
        // Objects already marked for destruction may still be children, so they are passed over.
        if (!c->IsDestroyRequested() && c->name.rfind(prefix, 0) == 0) out.push_back(c->name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool BoardWorld::PlayFirstMatchingSwap() {
    using PT = game::MyGrid::PieceType;
    game::MyGrid& g = grid();
    game::MyGamePiece *a = nullptr, *b = nullptr;
    for (int y = 0; y < g.yDim && !a; ++y)
        for (int x = 0; x < g.xDim && !a; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* p = At(x, y);
                game::MyGamePiece* q = At(x + dx, y + dy);
                // The test of a keeps the first pair found, since the inner loop goes on to the
                // second direction.
                if (a || !p || !q || p->Type() != PT::Normal || q->Type() != PT::Normal) continue;
                // A swap is good if either piece makes a match in the other's place.
                if (!g.GetMatch(p, q->X(), q->Y()).empty() || !g.GetMatch(q, p->X(), p->Y()).empty()) {
                    a = p;
                    b = q;
                }
            }
    if (!a) return false;
    g.PressPiece(a);
    b->OnPointerEnter();
    // The limit ends the wait if input does not reopen.
    for (int frames = 0; !g.GamePlayEnable && frames < 5000; ++frames) engine().FastForward(1.0);
    return true;
}

std::string BoardWorld::Colours() {
    std::string s;
    game::MyGrid& g = grid();
    for (int y = 0; y < g.yDim; ++y) {
        for (int x = 0; x < g.xDim; ++x) {
            game::MyGamePiece* p = g.Pieces(x, y);
            // One digit fits colours 0 to 9; empty cells and other kinds give a dot.
            s += p && p->type == game::MyGrid::PieceType::Normal ? static_cast<char>('0' + p->color) : '.';
        }
        s += '\n';
    }
    return s;
}

}  // namespace board_test
