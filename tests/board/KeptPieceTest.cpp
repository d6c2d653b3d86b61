#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <typeinfo>

#include "board/ClearPieceOnDestroy.h"
#include "board/MyGamePiece.h"
#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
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
static_assert(engine::AssignsLikeCopy<game::MySpecialPiece>);
static_assert(engine::AssignsLikeCopy<game::PaperPlane>);
static_assert(engine::AssignsLikeCopy<game::ClearPieceOnDestroy>);
static_assert(engine::AssignsLikeCopy<engine::AudioSource>);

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
        if (auto* sp = dynamic_cast<game::MySpecialPiece*>(c))
            out += " special " + std::to_string(static_cast<int>(sp->SpecialType)) + (sp->selected ? " set off" : "") +
                   (sp->DestroyAudio ? " with sound" : "") + (sp->Explosion ? " with explosion" : "");
        if (auto* pp = dynamic_cast<game::PaperPlane*>(c)) {
            out += " flight t " + std::to_string(pp->tParam) + " to " + std::to_string(pp->endX) + "," +
                   std::to_string(pp->endY) + (pp->routeAllowed ? " flying" : "") + (pp->piece ? " with target" : "");
            for (const glm::vec2& q : pp->controlPoints) out += " " + std::to_string(q.x) + "/" + std::to_string(q.y);
        }
        if (auto* au = dynamic_cast<engine::AudioSource*>(c))
            out += std::string(au->isPlaying() ? " playing" : "") + (au->isPaused() ? " paused" : "") + " at " +
                   std::to_string(au->time()) + " one-shots " + std::to_string(au->oneShotsPlaying());
        if (auto* a = dynamic_cast<engine::Animator*>(c))
            out += " state " + a->currentStateName() + " t " + std::to_string(a->stateTime());
        out += "\n";
    }
    // What was heard: every request the sources made, in order (the source by name: a made-over
    // copy may sit where another object was).
    for (const engine::AudioEvent& ev : e.Shared<engine::AudioLog>().events())
        out += "sound " + std::to_string(static_cast<int>(ev.kind)) + " " + ev.source + " " + ev.clip + " " +
               std::to_string(ev.time) + " " + std::to_string(ev.volume) + (ev.muted ? " muted" : "") +
               (ev.loop ? " loop" : "") + "\n";
    return out;
}

// How many of the scene's components are special pieces and paper planes in flight.
std::pair<int, int> Specials(BoardWorld& w) {
    int specials = 0, planes = 0;
    for (engine::Component* c : w.engine().activeScene()->components()) {
        if (!c) continue;
        specials += dynamic_cast<game::MySpecialPiece*>(c) != nullptr;
        planes += dynamic_cast<game::PaperPlane*>(c) != nullptr;
    }
    return {specials, planes};
}

// Plays moves the way the determinism check does, on an engine that keeps destroyed pieces
// for reuse or on one that makes every piece anew; what the game sees after every move.
struct Play {
    int level;
    std::uint32_t seed;
    int moves;
    int setOff;  // special pieces set off after the moves
};
struct Played {
    std::vector<std::string> seen;
    int specials = 0, planes = 0;  // the most seen at once after a move
};

Played PlayMoves(const Play& play, bool keepCopies, std::uint64_t* madeOver) {
    BoardWorld w({.level = play.level, .seed = play.seed, .keepCopies = keepCopies});
    // The match sound in turn follows the wall clock (matches within a second take the next
    // one): both plays read one fixed moment, so a slow run cannot tell them apart.
    w.engine().clock.Set(std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50)));
    w.Run(2.1);
    Played out;
    out.seen.push_back(Seen(w));
    for (int n = 0; n < play.moves; ++n) {
        if (!w.PlayFirstMatchingSwap()) break;
        // Mid-flight and mid-clear too, not only once the board has settled.
        for (int f = 0; f < 40; ++f) {
            w.engine().Frame(1.0 / 60);
            auto [specials, planes] = Specials(w);
            out.specials = std::max(out.specials, specials);
            out.planes = std::max(out.planes, planes);
            if (f % 8 == 0) out.seen.push_back(Seen(w));
        }
        out.seen.push_back(Seen(w));
    }
    // Then special pieces set off one after another, paper planes first: each one's flight and
    // clearing watched frame by frame (from the second on, their copies can be made over).
    for (int n = 0; n < play.setOff; ++n) {
        game::MySpecialPiece* pick = nullptr;
        if (!w.engine().Find("Board")) break;  // the level is over
        for (int y = 0; y < w.grid().yDim; ++y)
            for (int x = 0; x < w.grid().xDim; ++x)
                if (auto* sp = dynamic_cast<game::MySpecialPiece*>(w.At(x, y)))
                    if (!pick || (sp->SpecialType == game::MySpecialPiece::SpecialPiecesTypes::PaperPlane &&
                                  pick->SpecialType != sp->SpecialType))
                        pick = sp;
        if (!pick) break;
        pick->DoOperation();
        for (int f = 0; f < 90; ++f) {
            w.engine().Frame(1.0 / 60);
            out.planes = std::max(out.planes, Specials(w).second);
            if (f % 6 == 0) out.seen.push_back(Seen(w));
        }
    }
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
    *madeOver = w.engine().copiesMadeOver();
    return out;
}

TEST(KeptPiece, PiecesMadeOverFromDestroyedOnesPlayAndReadExactlyAsNewOnes) {
    // Plain cascades, then boards that make and set off special pieces and paper planes.
    int specials = 0, planes = 0;
    const Play plays[] = {{40, 3, 6, 0}, {1, 1, 8, 4}, {5, 1, 8, 4}, {12, 2, 8, 4}, {30, 1, 8, 4}};
    for (const Play& play : plays) {
        SCOPED_TRACE("level " + std::to_string(play.level) + " seed " + std::to_string(play.seed));
        std::uint64_t kept = 0, fresh = 0;
        const Played withKept = PlayMoves(play, true, &kept);
        const Played allNew = PlayMoves(play, false, &fresh);
        ASSERT_EQ(withKept.seen.size(), allNew.seen.size());
        for (std::size_t i = 0; i < withKept.seen.size(); ++i)
            EXPECT_EQ(withKept.seen[i], allNew.seen[i]) << "at look " << i;
        EXPECT_EQ(fresh, 0u);
        EXPECT_GT(kept, 20u);  // placeholders and new pieces of every cascade
        specials += withKept.specials;
        planes += withKept.planes;
    }
    // The plays did reach what they are for.
    EXPECT_GT(specials, 0);
    EXPECT_GT(planes, 0);
}

}  // namespace
}  // namespace board_test
