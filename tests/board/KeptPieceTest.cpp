#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "board/MyGamePiece.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/SceneFile.h"
#include "engine/SpriteRenderer.h"
#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

static_assert(engine::AssignsLikeCopy<game::MyGamePiece>);
static_assert(engine::AssignsLikeCopy<engine::SpriteRenderer>);
static_assert(engine::AssignsLikeCopy<engine::Animator>);

// What the game can see of every piece and of the scene: the scene written as content (every
// authored field of every component), each piece's state beyond its authored fields, and the
// order of the scene's list of components.
std::string Seen(BoardWorld& w) {
    engine::Engine& e = w.engine();
    engine::ContentWriter writer;
    writer.templateName = [&e](const engine::GameObject& o) { return engine::SceneContent::Of(e).TemplateName(o); };
    std::string out = writer.Scene(*e.activeScene()).dump() + "\n";
    for (engine::Component* c : e.activeScene()->components()) {
        if (!c) continue;
        out += c->gameObject().name + " " + typeid(*c).name() + (c->HasStarted() ? " started" : "") +
               (c->enabled() ? "" : " off");
        if (auto* p = dynamic_cast<game::MyGamePiece*>(c)) {
            out += " at " + std::to_string(p->X()) + "," + std::to_string(p->Y()) + " type " +
                   std::to_string(static_cast<int>(p->Type())) + " colour " + std::to_string(p->Color()) + " step " +
                   std::to_string(p->currentStep) + " build " + std::to_string(p->boardBuild) + " family " +
                   std::to_string(p->myFamilyColors.size()) + (p->GridRef() ? " on board" : "") +
                   (p->levelManager ? " with its level" : "");
            if (const engine::SpriteRenderer* s = p->MainSprite()) out += " sprite " + s->sprite;
        }
        if (auto* a = dynamic_cast<engine::Animator*>(c))
            out += " state " + a->currentStateName() + " t " + std::to_string(a->stateTime());
        out += "\n";
    }
    return out;
}

// Plays moves the way the determinism check does, on an engine that keeps destroyed pieces
// for reuse or on one that makes every piece anew; what the game sees after every move.
std::vector<std::string> PlayMoves(bool keepCopies, int moves, std::uint64_t* madeOver) {
    BoardWorld w({.level = 40, .seed = 3, .keepCopies = keepCopies});
    w.Run(2.1);
    std::vector<std::string> seen{Seen(w)};
    for (int n = 0; n < moves; ++n) {
        if (!w.PlayFirstMatchingSwap()) break;
        seen.push_back(Seen(w));
    }
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
    *madeOver = w.engine().copiesMadeOver();
    return seen;
}

TEST(KeptPiece, PiecesMadeOverFromDestroyedOnesPlayAndReadExactlyAsNewOnes) {
    std::uint64_t kept = 0, fresh = 0;
    const std::vector<std::string> withKept = PlayMoves(true, 6, &kept);
    const std::vector<std::string> allNew = PlayMoves(false, 6, &fresh);
    ASSERT_EQ(withKept.size(), allNew.size());
    for (std::size_t i = 0; i < withKept.size(); ++i) EXPECT_EQ(withKept[i], allNew[i]) << "after move " << i;
    EXPECT_EQ(fresh, 0u);
    EXPECT_GT(kept, 20u);  // placeholders and new pieces of every cascade
}

}  // namespace
}  // namespace board_test
