/*
 * Plays levels without a person and reports how they went. Main turns options into a list of
 * games, PlayAll deals them to worker threads, and each worker's Player runs its games one after
 * another on its own engine. Within a game, Play loops: wait until the board takes input, pick a
 * swap or a double tap by policy, hand it to the board, wait until the board settles. The scoring
 * helpers above Play read the board as it stands before the move. Summarize then groups the
 * results by level and policy for the table or CSV printers.
 */
#include "tools/autoplay/Autoplay.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <map>
#include <mutex>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

#include "app/GameApp.h"
#include "app/MainPageScene.h"
#include "app/Match3Scene.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/HitArea2D.h"
#include "shell/PrefKeys.h"
#include "story/TutorialEvent.h"

namespace autoplay {

namespace {

using PT = game::MyGrid::PieceType;

// Both pieces null means no move was found. In Play a filled `from` with a null `to` goes together
// with a double tap on `from`.
struct Swap {
    game::MyGamePiece* from = nullptr;
    game::MyGamePiece* to = nullptr;
};

// Null is accepted and not movable, so the result of At can be passed straight in. Obstacles fail
// because they are neither normal nor special.
bool Movable(const game::MyGrid& g, const game::MyGamePiece* p) {
    return p && (p->type == PT::Normal || g.IsSpecial(p->type));
}

// Cells off the board and deleted cells both read as null, so callers probe neighbours without
// checking bounds. x counts columns from the left and y counts rows from the top, so y + 1 is the
// cell below.
game::MyGamePiece* At(const game::MyGrid& g, int x, int y) {
    if (x < 0 || y < 0 || x >= g.xDim || y >= g.yDim || g.IsPieceDeleted(x, y)) return nullptr;
    return g.Pieces(x, y);
}

// Every swap the board would take: two normal pieces that make a match, or a special piece
// with any movable neighbour. Each pair once, in board order.
std::vector<Swap> LegalSwaps(game::MyGrid& g) {
    std::vector<Swap> out;
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            game::MyGamePiece* p = At(g, x, y);
            if (!Movable(g, p)) continue;
            // Looking only right and down finds each pair once: the pair (0,0) and (1,0) comes up
            // from (0,0) and is not met again from (1,0).
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* q = At(g, x + dx, y + dy);
                if (!Movable(g, q)) continue;
                const bool normals = p->type == PT::Normal && q->type == PT::Normal;
                // Each piece is tried in the other's cell, because a swap is good when either side
                // ends up in a group. A pair with a special piece skips this test, as it needs no
                // match.
                if (normals && g.GetMatch(p, q->X(), q->Y()).empty() && g.GetMatch(q, p->X(), p->Y()).empty())
                    continue;
                out.push_back({p, q});
            }
        }
    return out;
}

// The swap the idle hint would light up. Null pieces when the search found nothing and has
// started the reshuffle of a dead board.
Swap HintSwap(game::MyGrid& g) {
    if (!g.FindBestMatch()) return {};
    // An index outside Matches, or an empty group there, falls through to the search for a special
    // piece below.
    if (g.BestMatchNumber >= 0 && static_cast<std::size_t>(g.BestMatchNumber) < g.Matches.size()) {
        const auto& best = g.Matches[static_cast<std::size_t>(g.BestMatchNumber)];
        const int direction = g.MatchDirections[static_cast<std::size_t>(g.BestMatchNumber)];
        game::MyGamePiece* mover = best.empty() ? nullptr : best.front().get();
        if (mover) {
            // Directions 1 and 2 point one column right and left, 3 and 4 one row down and up. A
            // mover at (4,2) with direction 4 is therefore swapped with the piece at (4,1).
            const int dx = direction == 1 ? 1 : direction == 2 ? -1 : 0;
            const int dy = direction == 3 ? 1 : direction == 4 ? -1 : 0;
            if (game::MyGamePiece* other = At(g, mover->X() + dx, mover->Y() + dy)) return {mover, other};
        }
    }
    // No match to make: the hint shows a special piece, which goes off swapped with a neighbour.
    if (game::MyGamePiece* special = g.CheckAvailableSpecialPiece()) {
        const int x = special->X(), y = special->Y();
        // Neighbours are tried right, left, below, above, and the first movable one is taken, so
        // the choice is the same each time for the same board.
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            if (game::MyGamePiece* other = At(g, x + dx, y + dy); Movable(g, other)) return {special, other};
    }
    return {};
}

// The goals a level still wants: their kinds (a colour, a special kind or an obstacle kind).
struct OpenGoals {
    // Only the first `count` entries mean anything; the -1 is filler, and loops have to stop at
    // `count`.
    int kinds[2] = {-1, -1};
    int count = 0;
    explicit OpenGoals(const game::LevelManager* lm) {
        if (!lm) return;
        // Open goals are packed to the front. With goal 1 finished and goal 2 still at 3, kinds[0]
        // holds goal 2's type and count is 1. A null level leaves count at 0, so Wants turns down
        // every piece.
        if (lm->Goal1Number > 0) kinds[count++] = lm->Goal1Type;
        if (lm->TwoGoals && lm->Goal2Number > 0) kinds[count++] = lm->Goal2Type;
    }
    // Whether clearing `p` counts toward one of them (as the board counts a destroyed piece).
    bool Wants(const game::MyGamePiece* p) const {
        if (!p) return false;
        for (int i = 0; i < count; ++i) {
            // The first fit returns, so a piece that answers both goals still counts once. The
            // family colours let a piece count for a goal kind other than its own colour.
            if (p->color == kinds[i]) return true;
            for (int c : p->myFamilyColors)
                if (c == kinds[i]) return true;
        }
        return false;
    }
};

// The special piece a match group leaves: 4 five in a line, 3 an L or T, 2 four in a line,
// 1 a square (four not in a line), 0 none (the group's shape counted in its first piece's
// column and row, as match clearing counts it).
int SpecialRank(const std::vector<game::MyGamePiece*>& match) {
    // An empty group leaves here as well, so front() below is reached only with four or more
    // pieces.
    if (match.size() < 4) return 0;
    const game::MyGamePiece* origin = match.front();
    int i = 0, j = 0;
    for (const game::MyGamePiece* m : match) {
        if (m->X() == origin->X()) ++i;
        if (m->Y() == origin->Y()) ++j;
    }
    if (match.size() >= 5) return i >= 5 || j >= 5 ? 4 : 3;
    return i == 4 || j == 4 ? 2 : 1;
}

// Goal pieces a special piece of `type` reaches going off in (x, y); `colour` is the colour a
// lightning piece clears (-1: one drawn at random, counted as a share of the goal colours).
int SpecialReach(const game::MyGrid& g, const OpenGoals& goals, PT type, int x, int y, int colour) {
    int n = 0;
    // Cells over the edge cost nothing: At gives null for them and Wants refuses null. That lets
    // the shapes below run past the board without clipping.
    auto cell = [&](int cx, int cy) {
        if (goals.Wants(At(g, cx, cy))) ++n;
    };
    switch (type) {
        case PT::Clear_Row:
            for (int cx = 0; cx < g.xDim; ++cx) cell(cx, y);
            break;
        case PT::Clear_Column:
            for (int cy = 0; cy < g.yDim; ++cy) cell(x, cy);
            break;
        case PT::Bomb:
            // The sum of the two distances is at most 2, which makes a diamond of 13 cells: (x +
            // 2, y) is inside, (x + 2, y + 1) is not.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (std::abs(dx) + std::abs(dy) <= 2) cell(x + dx, y + dy);
            break;
        case PT::PaperPlane: {
            // The plane flies to a goal piece when the board has one.
            bool any = false;
            // The search stops at the first goal piece outside the plane's own cell. It adds one
            // however many there are, since there is a single flight: ten goal pieces, none of
            // them beside the plane, give 1.
            for (int cx = 0; cx < g.xDim && !any; ++cx)
                for (int cy = 0; cy < g.yDim && !any; ++cy)
                    any = goals.Wants(At(g, cx, cy)) && !(cx == x && cy == y);
            n += any ? 1 : 0;
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) cell(x + dx, y + dy);
            break;
        }
        case PT::Lighting: {
            // `colours` counts the distinct colours 0 to 4 among the normal pieces, and `wanted`
            // the normal pieces that serve a goal. With a given colour, only pieces of that colour
            // are counted in `wanted`.
            int colours = 0, wanted = 0;
            bool seen[5] = {};
            for (int cx = 0; cx < g.xDim; ++cx)
                for (int cy = 0; cy < g.yDim; ++cy) {
                    const game::MyGamePiece* p = At(g, cx, cy);
                    if (!p || p->type != PT::Normal) continue;
                    if (p->color >= 0 && p->color < 5 && !seen[p->color]) {
                        seen[p->color] = true;
                        ++colours;
                    }
                    if ((colour < 0 || p->color == colour) && goals.Wants(p)) ++wanted;
                }
            // Without a set colour the result is the average over the colours, rounded up: 10
            // wanted pieces among 4 colours give (10 + 3) / 4 = 3. Rounding up keeps a small
            // chance above 0, which matters because ScoreMoves sorts a reach of 0 into a lower
            // kind. The test for colours > 0 avoids a division by zero.
            n += colour < 0 && colours > 0 ? (wanted + colours - 1) / colours : wanted;
            break;
        }
        default:
            break;
    }
    return n;
}

// How strong a combination of two special kinds is: anything with lightning first, then bombs,
// then planes, then two stripes.
int CombinationStrength(PT a, PT b) {
    // Kinds without a case of their own, such as the row and column clearers, share rank 1.
    auto rank = [](PT t) {
        switch (t) {
            case PT::Lighting: return 4;
            case PT::Bomb: return 3;
            case PT::PaperPlane: return 2;
            default: return 1;
        }
    };
    // Squares let one strong piece outweigh two middling ones: a bomb with a stripe gives 9 + 1 =
    // 10, two planes only 4 + 4 = 8. A plain sum would tie them at 4.
    return rank(a) * rank(a) + rank(b) * rank(b);
}

// Goal pieces a match group clears or hits: its goal-colour pieces and the goal obstacles next
// to it that matches break.
int MatchGoalHits(const game::MyGrid& g, const OpenGoals& goals, const std::vector<game::MyGamePiece*>& match,
                  const game::MyGamePiece* moved, int newX, int newY) {
    // Without open goals nothing can be hit, so the walk over the group and its neighbours is
    // spared.
    if (goals.count == 0) return 0;
    int n = 0;
    // The first piece of a group stands for the one being moved, so `moved` is asked in its place.
    // An empty group never enters the loop, which keeps front() from being called on it.
    for (const game::MyGamePiece* m : match)
        if (goals.Wants(m == match.front() ? moved : m)) ++n;
    for (const game::MyGamePiece* m : match) {
        // The board has not been changed yet, so the moved piece is placed at its target cell by
        // hand; the rest of the group is already where it will match.
        const int mx = m == match.front() ? newX : m->X(), my = m == match.front() ? newY : m->Y();
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const game::MyGamePiece* q = At(g, mx + dx, my + dy);
            // Each contact counts: an obstacle that touches two pieces of the group adds 2. The
            // result is a weight for comparing moves, not the number of pieces that will
            // disappear.
            if (q && q->clearByMatch && q->type != PT::Normal && goals.Wants(q)) ++n;
        }
    }
    return n;
}

// Share of the goal pieces already collected, over both goals together: totals of 20 and 10 with 8
// and 4 left give (30 - 12) / 30 = 0.6. When the totals add up to nothing there is no share to
// take, so it is 1 or 0 by whether the level counts as complete.
double Progress(const game::LevelManager& lm) {
    const int total = lm.Goal1NumberTotal + (lm.TwoGoals ? lm.Goal2NumberTotal : 0);
    if (total <= 0) return lm.AllGoalsComplete() ? 1.0 : 0.0;
    // A goal that was overshot may stand below zero. It counts as 0 left, so its surplus cannot
    // hide what the other goal still lacks.
    const int left = std::max(0, lm.Goal1Number) + (lm.TwoGoals ? std::max(0, lm.Goal2Number) : 0);
    return std::clamp(static_cast<double>(total - left) / total, 0.0, 1.0);
}

// Takes its own copy, so sorting leaves the caller's values in their order. Values between two
// samples are interpolated, an empty list gives 0, and q has to lie in 0 to 1 or the indexes leave
// the list.
template <class T>
double Quantile(std::vector<T> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For {2, 4, 8, 10} and q = 0.25 the position is 0.75, between entries 0 and 1, and the result
    // is 2 + (4 - 2) * 0.75 = 3.5.
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = static_cast<std::size_t>(std::ceil(pos));
    return static_cast<double>(v[lo]) + static_cast<double>(v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

}  // namespace

// Lists each playable move with its score and leaves the choice to ChooseMove, so that Play can
// first drop moves a tutorial forbids. A special piece is listed once alone, as a double tap with
// a null second piece, and again with each movable neighbour. A null level is allowed and simply
// means no goals.
std::vector<ScoredMove> ScoreMoves(const game::MyGrid& g, const game::LevelManager* level) {
    const OpenGoals goals(level);
    std::vector<ScoredMove> out;
    // The goal kind of the special piece a match group of `rank` leaves (SpecialRank).
    auto madeKind = [](int rank) {
        using T = game::LevelManager::Types;
        // The order has to follow the ranks of SpecialRank: rank 1 picks the plane and rank 4
        // lightning. Entry 0 only fills the place of rank 0, which the test below answers with -1.
        const T kinds[] = {T::Yellow, T::PaperPlane, T::Rocket, T::Bomb, T::Lighting};
        return rank > 0 ? static_cast<int>(kinds[rank]) : -1;
    };
    // Shared by the tap and the swap, so both are weighed alike. Only the cell and the colour
    // differ: a tap passes the piece's own cell and no colour, a swap the neighbour's cell and
    // colour.
    auto setOff = [&](const game::MyGamePiece* special, int x, int y, int colour) {
        int reach = SpecialReach(g, goals, special->type, x, y, colour);
        if (goals.Wants(special)) ++reach;  // a goal of special pieces counts the piece itself
        return reach;
    };
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            game::MyGamePiece* p = At(g, x, y);
            if (!Movable(g, p)) continue;
            const bool pSpecial = g.IsSpecial(p->type);
            if (pSpecial) {
                // The entry starts as a special piece spent away from the goals and is raised on
                // the next line once its reach is above 0. The weight has to be worked out first
                // for that.
                out.push_back({{p, nullptr}, {MoveKind::SpecialElsewhere, setOff(p, x, y, -1), y}});
                if (out.back().score.weight > 0) out.back().score.kind = MoveKind::SpecialOnGoal;
            }
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* q = At(g, x + dx, y + dy);
                if (!Movable(g, q)) continue;
                const bool qSpecial = g.IsSpecial(q->type);
                MoveScore score;
                // The lower row of the two cells, because rows count downwards: a swap of rows 3
                // and 4 stores 4, a swap within row 3 stores 3.
                score.low = y + dy;
                if (pSpecial && qSpecial) {
                    score.kind = MoveKind::Combination;
                    // Goals play no part here. Two special pieces are weighed by their kinds
                    // alone, so this weight is not on the same scale as the reach used for a
                    // single one.
                    score.weight = CombinationStrength(p->type, q->type);
                } else if (pSpecial || qSpecial) {
                    // The special piece goes off in the normal piece's cell.
                    const game::MyGamePiece* special = pSpecial ? p : q;
                    const game::MyGamePiece* normal = pSpecial ? q : p;
                    // Lightning swapped with a normal piece is scored for that piece's colour, so
                    // the same lightning can be worth a lot towards one neighbour and nothing
                    // towards another.
                    score.weight = setOff(special, normal->X(), normal->Y(), normal->color);
                    score.kind = score.weight > 0 ? MoveKind::SpecialOnGoal : MoveKind::SpecialElsewhere;
                } else {
                    const std::vector<game::MyGamePiece*> a = g.GetMatch(p, q->X(), q->Y());
                    const std::vector<game::MyGamePiece*> b = g.GetMatch(q, p->X(), p->Y());
                    // Two normal pieces that form no group on either side are not a move at all,
                    // so nothing is listed for them.
                    if (a.empty() && b.empty()) continue;
                    // One swap can complete a group on both sides. The better rank decides the
                    // kind of the move, while the goal hits of both sides are added up.
                    const int rank = std::max(SpecialRank(a), SpecialRank(b));
                    int hits = MatchGoalHits(g, goals, a, p, q->X(), q->Y()) + MatchGoalHits(g, goals, b, q, p->X(), p->Y());
                    if (rank > 0) {
                        // A goal may ask for special pieces themselves, so making the wanted kind
                        // counts as one more hit.
                        for (int i = 0; i < goals.count; ++i)
                            if (goals.kinds[i] == madeKind(rank)) ++hits;
                        score.kind = MoveKind::MakesSpecial;
                        // The factor puts rank before hits as long as hits stay under 1000: rank 2
                        // without a hit gives 2000 and beats rank 1 with five hits, 1005.
                        score.weight = rank * 1000 + hits;
                    } else if (hits > 0) {
                        score.kind = MoveKind::GoalMatch;
                        score.weight = hits;
                    } else {
                        score.kind = MoveKind::Match;
                        // With neither a special piece nor a goal in play, more cleared pieces is
                        // better: a single group of three weighs 3, a swap that completes two of
                        // them weighs 6.
                        score.weight = static_cast<int>(a.size() + b.size());
                    }
                }
                out.push_back({{p, q}, score});
            }
        }
    return out;
}

// Takes the highest score and settles ties by chance. It gives nothing for an empty list, which
// Play takes as a board without a move.
std::optional<Move> ChooseMove(const std::vector<ScoredMove>& moves, std::mt19937& draw) {
    if (moves.empty()) return std::nullopt;
    MoveScore best = moves.front().score;
    for (const ScoredMove& m : moves) best = std::max(best, m.score);
    std::vector<std::size_t> ties;
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (moves[i].score == best) ties.push_back(i);
    // A lone winner takes no number from the generator; only real ties advance it. Changing that
    // would shift the later draws of a game and so change its course for a given seed.
    const std::size_t pick =
        ties.size() == 1 ? ties.front() : ties[std::uniform_int_distribution<std::size_t>(0, ties.size() - 1)(draw)];
    return moves[pick].move;
}

// A piece the player's finger can reach: one of its hit areas is on (tutorials switch the
// others off).
bool Touchable(const game::MyGamePiece* p) {
    if (!p) return false;
    for (const engine::HitArea2D* area : p->gameObject().GetComponents<engine::HitArea2D>())
        if (area->enabled()) return true;
    return false;
}

// What a player who follows a tutorial's pointer does: the gesture the pointer on show plays
// ("DownToTop", "TopToDown", "RightToLeft", "LeftToRight": drag the piece under it one cell
// that way; "DoubleClick": tap it twice), on the cell under its tip.
std::optional<Gesture> PointedGesture(engine::Engine& e, game::MyGrid& g, const game::TutorialEvent& tutorial) {
    engine::Camera* camera = engine::Camera::Main(e);
    if (!camera) return std::nullopt;
    // Pointers are tried in their listed order and the first one that gives a usable gesture wins.
    // Hidden pointers, those without a child or animator and those not over a piece are passed
    // over.
    for (const engine::GameObject* pointer : tutorial.Pointers()) {
        if (!pointer || !pointer->activeInHierarchy() || pointer->childCount() == 0) continue;
        const auto* animator = pointer->GetChild(0)->GetComponent<engine::Animator>();
        if (!animator) continue;
        const std::string& state = animator->currentStateName();
        // The pointer lives on the canvas and the pieces in the world, so its position goes from
        // canvas to screen to world before it can be turned into a cell.
        const glm::vec2 screen = e.screen.CanvasToScreen(glm::vec2(pointer->transform.position()));
        const glm::vec3 world = camera->ScreenToWorldPoint(glm::vec3(screen, 0));
        const glm::vec3 board = g.transform().position();
        // The board's position is its centre, so half its size is added to count from the left
        // edge. With 8 columns, a centre at 0 and a point at 1.3 that is floor(5.3) = 5. Floor
        // matters left of the edge: -0.4 becomes -1, which At rejects, where a plain cast would
        // give column 0.
        const int x = static_cast<int>(std::floor(world.x - (board.x - static_cast<float>(g.xDim) / 2.0f)));
        // World y grows upwards and rows grow downwards, so the point is subtracted from the top
        // edge: 8 rows, centre 0 and y = 1.3 give floor(4 - 1.3) = row 2.
        const int y = static_cast<int>(std::floor(board.y + static_cast<float>(g.yDim) / 2.0f - world.y));
        game::MyGamePiece* from = At(g, x, y);
        if (!from) continue;
        // The null second piece is what tells Play to tap twice instead of dragging.
        if (state == "DoubleClick") return Gesture{from, nullptr};
        const int dx = state == "RightToLeft" ? -1 : state == "LeftToRight" ? 1 : 0;
        const int dy = state == "DownToTop" ? -1 : state == "TopToDown" ? 1 : 0;
        // A state that is none of the known gestures leaves both steps at 0, and the next pointer
        // is tried.
        if (dx == 0 && dy == 0) continue;
        if (game::MyGamePiece* to = At(g, x + dx, y + dy)) return Gesture{from, to};
    }
    return std::nullopt;
}


// These words also appear in the table and the CSV, and ParsePolicy reads the same ones back, so
// the two have to change together.
const char* PolicyName(Policy policy) {
    switch (policy) {
        case Policy::Hint: return "hint";
        case Policy::Random: return "random";
        case Policy::Player: return "player";
    }
    return "?";
}

// Exact lower-case match. "both" and "all" stand for several policies and are handled by Main
// before it asks here.
std::optional<Policy> ParsePolicy(const std::string& text) {
    if (text == "hint") return Policy::Hint;
    if (text == "random") return Policy::Random;
    if (text == "player") return Policy::Player;
    return std::nullopt;
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        case Outcome::Stuck: return "stuck";
    }
    return "?";
}

Player::Player() = default;
Player::Player(Player&&) noexcept = default;
Player::~Player() = default;

// The first call builds the engine and registers the scenes; later calls only restart it with the
// new seed. The content folder, the level text and the interface switch are read during that first
// call, so changing them afterwards has no effect on this Player, while `limits` is read in each
// game. Each way out returns a result, with a reason when the game got stuck.
GameResult Player::Play(const Game& game) {
    GameResult r;
    r.game = game;

    if (!engine_) {
        engine::Engine::Settings s;
        s.logEcho = false;
        s.seed = game.seed;
        s.contentDir = contentDir;
        s.instantMotion = true;
        engine_ = std::make_unique<engine::Engine>(s);
        std::shared_ptr<engine::TextAsset> levels;
        if (levelsText) {
            levels = std::make_shared<engine::TextAsset>();
            levels->name = "levels";
            levels->text = *levelsText;
        }
        // The engine runs this builder after the enclosing block has ended, so the level text and
        // the switch are captured by value. The shared pointer keeps the text alive for later
        // loads.
        engine_->RegisterScene(app::Match3Scene::kName, [levels, full = withInterface](engine::Scene& scene) {
            // The interface only shows what the board and the level controller do; without it
            // a game plays the same and starts sooner.
            if (full)
                app::Match3Scene::Build(scene);
            else
                app::Match3Scene::BuildWithoutInterface(scene);
            if (levels) {
                if (engine::GameObject* board = scene.Find("Board", true))
                    if (auto* grid = board->GetComponent<game::MyGrid>()) grid->textFile = levels;
                // The scene's tutorials are made for the shipped boards: a level file of
                // one's own is played without them (taken from under the event manager,
                // they are never asked for).
                if (engine::GameObject* events = scene.Find("EventManager", true))
                    while (events->childCount() > 0) events->GetChild(0)->SetParent(nullptr);
            }
        });
        app::MainPageScene::Register(*engine_);
    }
    engine::Engine& e = *engine_;
    e.Restart(game.seed);
    // A new player: nothing bought, nothing won, on the level to check.
    e.prefs.DeleteAll();
    // The level is handed to the scene through this preference, so it has to be written after the
    // wipe above and before the load below.
    e.prefs.SetInt(game::PrefKeys::FinalLevel, game.level);
    e.LoadSceneNow(app::Match3Scene::kName);

    engine::GameObject* boardObject = e.Find("Board");
    game::MyGrid* grid = boardObject ? boardObject->GetComponent<game::MyGrid>() : nullptr;
    game::LevelManager* lm = boardObject ? boardObject->GetComponent<game::LevelManager>() : nullptr;
    if (!grid || !lm) {
        r.stuckReason = "the level scene has no board";
        return r;
    }
    // Refs, so a board destroyed by a scene change reads as gone instead of dangling.
    engine::Ref<game::MyGrid> gridRef(grid);
    engine::Ref<game::LevelManager> lmRef(lm);
    // The policy draws from a generator of its own, seeded from the game's seed, so picking a move
    // takes no number from the engine and the same game repeats the same picks.
    std::mt19937 draw(game.seed ^ 0x9e3779b9u);
    const double maxDt = 0.25;

    // Fills in the figures at the end of a game. If the scene has taken the level or the board
    // away, their part of the result stays at its defaults, so a stuck result may carry no
    // progress.
    auto finish = [&](Outcome outcome, std::string why = {}) {
        r.outcome = outcome;
        r.stuckReason = std::move(why);
        if (game::LevelManager* l = lmRef.get()) {
            r.movesLeft = l->CurrentMoveNumber;
            r.goalProgress = Progress(*l);
            r.goalPiecesLeft = std::max(0, l->Goal1Number) + (l->TwoGoals ? std::max(0, l->Goal2Number) : 0);
        }
        if (game::MyGrid* g = gridRef.get()) {
            r.specialPiecesMade = g->playCounters.specialPiecesMade;
            r.cascades = g->playCounters.cascades;
        }
        return r;
    };
    // Runs frames until `ready` holds, the level ends, or the bound is hit.
    auto runUntil = [&](auto ready, double seconds, long long frames) -> std::optional<Outcome> {
        const double until = e.time.time + seconds;
        for (long long i = 0;; ++i) {
            game::LevelManager* l = lmRef.get();
            if (!l || !gridRef.get()) return Outcome::Stuck;
            if (l->AllGoalsComplete()) return Outcome::Won;
            if (l->lose) return Outcome::Lost;
            if (ready()) return std::nullopt;
            if (e.time.time > until || i >= frames) return Outcome::Stuck;
            e.FastForward(maxDt, limits.frameSeconds);
        }
    };
    // All three flags have to agree before a move is made, as the board may still be filling while
    // one of them already allows play. A board that is gone reads as closed.
    auto open = [&] {
        game::MyGrid* g = gridRef.get();
        return g && g->GamePlayEnable && g->canEnableGamePlayAfterFill && !g->isFilling;
    };

    if (auto end = runUntil(open, limits.startSeconds, limits.settleFrames))
        return finish(*end, *end == Outcome::Stuck ? "the board never accepted input" : "");

    // The level's tutorials are objects of the scene file (switched on for their level), so the
    // ones there are now are all there will be: each turn only they are asked whether one runs,
    // in the order the scenes list them, which is the order a search of the scenes meets them.
    std::vector<engine::Ref<game::TutorialEvent>> tutorials;
    for (game::TutorialEvent* t : e.FindObjectsOfType<game::TutorialEvent>(true)) tutorials.emplace_back(t);
    // Asked afresh on each turn, since tutorials switch on and off during a game. One that is
    // about to be destroyed no longer counts as running.
    auto runningTutorial = [&tutorials]() -> game::TutorialEvent* {
        for (const auto& ref : tutorials)
            if (game::TutorialEvent* t = ref.get())
                if (!t->IsDestroyRequested() && !t->gameObject().IsDestroyRequested() && t->isActiveAndEnabled())
                    return t;
        return nullptr;
    };

    // Guards against a level that never ends. With 25 moves and an allowance of 5 the bound is 30,
    // and the game is given up once 31 moves have been made.
    const int moveBound = std::max(lm->moveNumber, lm->CurrentMoveNumber) + limits.extraMoves;
    // Counts tutorial turns over the whole game and is never reset, unlike the waiting time below,
    // which starts again whenever a move is looked for or found.
    int tutorialTurns = 0;
    double waitedForTutorial = 0;
    // A short wait while a tutorial shows its next step; the level may end meanwhile.
    auto waitForTutorial = [&]() -> std::optional<Outcome> {
        // The condition is never true, so running out of time is the normal end here and comes
        // back as Stuck. It must not end the game, so only a missing board or level, a win or a
        // loss is passed on.
        auto end = runUntil([] { return false; }, limits.tutorialWait, limits.settleFrames);
        if (!gridRef.get() || !lmRef.get()) return Outcome::Stuck;
        if (end && *end != Outcome::Stuck) return end;
        return std::nullopt;
    };
    // `idle` counts turns in a row without a move. Turns that achieve something set it to -1,
    // which the loop's increment turns into 0 for the next turn.
    for (int idle = 0;; ++idle) {
        if (r.movesMade > moveBound) return finish(Outcome::Stuck, "more moves than the level has");
        if (idle > limits.idleTurns) return finish(Outcome::Stuck, "the board keeps reshuffling without a move");
        // The reference is good here because each wait that lets the loop go on has just seen the
        // board alive. It is taken again each turn and must not be kept across a wait.
        game::MyGrid& g = *gridRef;
        Swap swap;
        bool doubleTap = false;
        if (auto* tutorial = runningTutorial()) {
            // A tutorial runs: follow its pointer, press what it waits a press on, and wait
            // for it between its steps; only when it shows nothing for a while, play a move
            // the pieces it leaves touchable allow.
            if (++tutorialTurns > limits.tutorialTurns) return finish(Outcome::Stuck, "the tutorial never ends");
            // A control without a Button is not clicked, but the turn still waits for it, and the
            // limit on tutorial turns ends the game if nothing ever comes of it.
            if (engine::GameObject* press = tutorial->PressControl()) {
                if (auto* button = press->GetComponent<engine::Button>()) button->Click();
                idle = -1;
                if (auto end = waitForTutorial()) return finish(*end);
                continue;
            }
            const std::optional<Gesture> pointed = PointedGesture(e, g, *tutorial);
            // The pointed swap may have gone while the board refilled; the player sees it
            // bounce back and looks for another move.
            auto playable = [&](const Gesture& gesture) {
                // A tap only does something on a special piece. A drag is looked up in both
                // orders, because LegalSwaps lists a pair from its left or upper piece, while a
                // pointer may drag right to left or upwards.
                if (!gesture.to) return g.IsSpecial(gesture.from->type);
                for (const Swap& s : LegalSwaps(g))
                    if ((s.from == gesture.from && s.to == gesture.to) || (s.from == gesture.to && s.to == gesture.from))
                        return true;
                return false;
            };
            if (pointed && Touchable(pointed->from) && (!pointed->to || Touchable(pointed->to)) && playable(*pointed)) {
                swap = {pointed->from, pointed->to};
                doubleTap = !pointed->to;
                waitedForTutorial = 0;
                ++r.pointerMoves;
            } else if (!pointed && waitedForTutorial < limits.tutorialPatience) {
                // Waiting adds up over turns in which no pointer gives a gesture: with waits of
                // 0.5 and a patience of 2 there are four of them before a move is tried anyway. A
                // gesture that is shown but cannot be played skips the waiting.
                waitedForTutorial += limits.tutorialWait;
                idle = -1;
                if (auto end = waitForTutorial()) return finish(*end);
                continue;
            } else {
                if (game.policy == Policy::Player) {
                    std::vector<ScoredMove> moves = ScoreMoves(g, lmRef.get());
                    // Both ends of a swap have to be touchable, but a tap has only one piece, so a
                    // null second piece must not count against it.
                    std::erase_if(moves, [](const ScoredMove& m) {
                        return !Touchable(m.move.from) || (m.move.to && !Touchable(m.move.to));
                    });
                    if (auto m = ChooseMove(moves, draw)) {
                        swap = {m->from, m->to};
                        doubleTap = !m->to;
                    }
                } else {
                    std::vector<Swap> legal = LegalSwaps(g);
                    // The hint policy also picks from this list instead of calling HintSwap, since
                    // HintSwap does not ask what can be touched. If nothing is left, the swap
                    // stays empty and the turn passes without a move.
                    std::erase_if(legal, [](const Swap& s) { return !Touchable(s.from) || !Touchable(s.to); });
                    if (!legal.empty())
                        swap = game.policy == Policy::Hint
                                   ? legal.front()
                                   : legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(draw)];
                }
                waitedForTutorial = 0;
            }
        } else if (game.policy == Policy::Hint) {
            swap = HintSwap(g);
        } else if (game.policy == Policy::Player) {
            if (auto m = ChooseMove(ScoreMoves(g, lmRef.get()), draw)) {
                swap = {m->from, m->to};
                doubleTap = !m->to;
            } else {
                g.FindBestMatch();  // what the idle hint does on a dead board: reshuffle
            }
        } else {
            std::vector<Swap> legal = LegalSwaps(g);
            if (legal.empty())
                g.FindBestMatch();  // what the idle hint does on a dead board: reshuffle
            else
                swap = legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(draw)];
        }

        bool closed = false;
        // Taken before any input is given, so the half second allowed for a refused move is
        // counted from the move itself.
        const double movedAt = e.time.time;
        if (doubleTap) {
            // Each tap is a complete press, enter and release on the same piece, and two of them
            // in a row make the double tap.
            for (int tap = 0; tap < 2; ++tap) {
                g.PressPiece(swap.from);
                g.EnterPiece(swap.from);
                g.ReleasePiece(swap.from);
            }
            ++r.movesMade;
            idle = -1;
        } else if (swap.from && swap.to) {
            // A drag starts on one piece and ends on the other: press the first, enter the second,
            // let go there.
            g.PressPiece(swap.from);
            g.EnterPiece(swap.to);
            g.ReleasePiece(swap.to);
            // Counts attempts, whether or not the board accepts them. The bound on moves therefore
            // also ends a game in which the same swap keeps being refused.
            ++r.movesMade;
            idle = -1;
        }
        // A move has settled once input has closed and opened again; a move that never
        // closes it (a refused swap, a reshuffle still waiting) gets half a second.
        auto settled = [&] {
            // `closed` outlives this test on purpose: the check after the wait uses it to tell a
            // board that did something from one that stayed still.
            if (!open()) {
                closed = true;
                return false;
            }
            return closed || e.time.time - movedAt >= 0.5;
        };
        if (auto end = runUntil(settled, limits.settleSeconds, limits.settleFrames))
            return finish(*end, *end == Outcome::Stuck ? "move " + std::to_string(r.movesMade) + " did not settle" : "");
        // Reached without a move and without the input ever closing. If a swap or special piece
        // turns up now, the loop goes on and `idle` limits how often that can happen.
        if (!closed && !(swap.from && swap.to) && !doubleTap) {
            // Nothing to play and nothing changed: the board is dead for good.
            if (LegalSwaps(*gridRef).empty() && !gridRef->CheckAvailableSpecialPiece())
                return finish(Outcome::Stuck, "no move and no reshuffle");
        }
    }
}

// Gives results in the order of `games`, whichever thread played which. Workers take the next free
// index instead of a fixed share, so long games on one thread do not hold up the rest.
std::vector<GameResult> PlayAll(const Player& player, const std::vector<Game>& games, int jobs,
                                const std::function<void(std::size_t done, std::size_t total)>& progress) {
    std::vector<GameResult> results(games.size());
    std::atomic<std::size_t> next{0};
    std::mutex told;
    std::size_t done = 0;
    auto work = [&] {
        // Each worker has its own Player, and with it its own engine, so no board is shared. A
        // setting added to Player has to be copied here too, or the workers will run with its
        // default.
        Player mine;
        mine.contentDir = player.contentDir;
        mine.levelsText = player.levelsText;
        mine.limits = player.limits;
        mine.withInterface = player.withInterface;
        // The atomic counter hands out each index once, so no two threads write the same slot and
        // `results` needs no lock. It was sized beforehand and must not grow while the threads
        // run.
        for (std::size_t i = next++; i < games.size(); i = next++) {
            results[i] = mine.Play(games[i]);
            if (progress) {
                // Under the lock the count goes up by one per call and the callback never runs
                // twice at once. It may run on any of the workers, so it should be quick.
                std::lock_guard lock(told);
                progress(++done, games.size());
            }
        }
    };
    // There are never more workers than games, and at least one even for an empty list. The
    // calling thread works as well, so 4 jobs start 3 threads.
    jobs = std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(1, games.size())));
    std::vector<std::thread> threads;
    for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
    work();
    // The threads use this function's local variables, so all of them have to finish before it
    // returns.
    for (auto& t : threads) t.join();
    return results;
}

// Groups games by level and policy, in the order the groups first appear in the results. The
// vectors beside `out` hold what is needed only for the final figures and share its indexes.
std::vector<LevelSummary> Summarize(const std::vector<GameResult>& results) {
    std::vector<LevelSummary> out;
    std::map<std::pair<int, int>, std::size_t> index;
    std::vector<std::vector<int>> movesLeft;
    std::vector<double> progressSum;
    std::vector<std::vector<double>> lossProgress;
    std::vector<int> oneShort;
    std::vector<long long> specials, cascades;
    for (const GameResult& r : results) {
        const auto key = std::pair{r.game.level, static_cast<int>(r.game.policy)};
        // The would-be index of a new group is out.size(), which becomes right through the
        // push_back below. A known group keeps its index.
        auto [it, added] = index.try_emplace(key, out.size());
        if (added) {
            LevelSummary s;
            s.level = r.game.level;
            s.policy = r.game.policy;
            out.push_back(s);
            // Each side vector gets its entry together with the summary; one that is left out
            // would be indexed past its end further down.
            movesLeft.emplace_back();
            progressSum.push_back(0);
            lossProgress.emplace_back();
            oneShort.push_back(0);
            specials.push_back(0);
            cascades.push_back(0);
        }
        const std::size_t i = it->second;
        // Taken only after the push_back above, which can move the summaries and would leave an
        // earlier reference dangling.
        LevelSummary& s = out[i];
        ++s.games;
        s.moves += r.movesMade;
        specials[i] += r.specialPiecesMade;
        cascades[i] += r.cascades;
        switch (r.outcome) {
            case Outcome::Won:
                ++s.wins;
                movesLeft[i].push_back(r.movesLeft);
                break;
            case Outcome::Lost:
                ++s.losses;
                progressSum[i] += r.goalProgress;
                lossProgress[i].push_back(r.goalProgress);
                if (r.goalPiecesLeft == 1) ++oneShort[i];
                break;
            // A stuck game still counts in the games, moves, special pieces and cascades, but it
            // adds nothing to the figures about wins or losses.
            case Outcome::Stuck:
                ++s.stuck;
                s.stuckSeeds.push_back(r.game.seed);
                break;
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        LevelSummary& s = out[i];
        // The rate is over all games, stuck ones included: 60 wins, 30 losses and 10 stuck games
        // give 0.6, not 0.67.
        s.winRate = s.games ? static_cast<double>(s.wins) / s.games : 0;
        s.movesLeftQ1 = Quantile(movesLeft[i], 0.25);
        s.movesLeftMedian = Quantile(movesLeft[i], 0.5);
        s.movesLeftQ3 = Quantile(movesLeft[i], 0.75);
        s.movesLeftP90 = Quantile(movesLeft[i], 0.9);
        // Also a share of all games, whereas the average progress at a loss below is divided by
        // the losses only.
        s.oneShort = s.games ? static_cast<double>(oneShort[i]) / s.games : 0;
        // The progress that about the best twentieth of the lost games reached or passed, which
        // shows how near a loss can come to a win.
        s.bestLossProgress = Quantile(lossProgress[i], 0.95);
        s.goalProgressAtLoss = s.losses ? progressSum[i] / s.losses : 0;
        s.specialsPerMove = s.moves ? static_cast<double>(specials[i]) / static_cast<double>(s.moves) : 0;
        s.cascadesPerMove = s.moves ? static_cast<double>(cascades[i]) / static_cast<double>(s.moves) : 0;
    }
    return out;
}

// Writes a Markdown table with shares as percentages. A new column needs a cell in the heading, in
// the alignment line, in the rows and in the stuck seeds line.
void PrintTable(std::ostream& out, const std::vector<LevelSummary>& summaries) {
    out << "| Level | Policy | Games | Won | Stuck | Moves left at a win (Q1 / median / Q3) | Moves left, 90th % "
           "| Goals done at a loss | One piece short | Best 5 % of losses | Specials per move | Cascades per move |\n"
        << "|---:|---|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|\n";
    for (const LevelSummary& s : summaries) {
        // Each row is built in a stream of its own, so the number format does not stick to the
        // caller's stream.
        std::ostringstream row;
        row << std::fixed;
        row << "| " << s.level << " | " << PolicyName(s.policy) << " | " << s.games << " | " << std::setprecision(0)
            << s.winRate * 100 << " % | " << s.stuck << " | ";
        // Without a win the quantiles are 0, which would read as wins with no moves left, so a
        // dash is printed instead.
        if (s.wins)
            row << std::setprecision(1) << s.movesLeftQ1 << " / " << s.movesLeftMedian << " / " << s.movesLeftQ3;
        else
            row << "-";
        row << " | ";
        if (s.wins)
            row << std::setprecision(1) << s.movesLeftP90;
        else
            row << "-";
        row << " | ";
        // Both branches fill three cells, so the columns after them stay in place.
        if (s.losses)
            row << std::setprecision(0) << s.goalProgressAtLoss * 100 << " % | " << s.oneShort * 100 << " % | "
                << s.bestLossProgress * 100 << " %";
        else
            row << "- | - | -";
        row << " | " << std::setprecision(2) << s.specialsPerMove << " | " << s.cascadesPerMove << " |";
        out << row.str() << "\n";
        if (!s.stuckSeeds.empty()) {
            // An extra row below the level's own, padded with empty cells to the table's twelve
            // columns.
            out << "|   | stuck seeds:";
            for (auto seed : s.stuckSeeds) out << " " << seed;
            out << " | | | | | | | | | | |\n";
        }
    }
}

// The names have to stay in the order in which PrintCsv writes its fields.
void PrintCsvHeader(std::ostream& out) {
    out << "level,policy,games,wins,losses,stuck,win_rate,moves_left_q1,moves_left_median,moves_left_q3,"
           "goal_progress_at_loss,specials_per_move,cascades_per_move,moves,stuck_seeds,moves_left_p90,one_short,"
           "best_loss_progress\n";
}

// Shares are written as fractions with four decimals, so a win rate of 60 % reads 0.6000. Where
// the table prints a dash, the figure here is 0, and the wins and losses columns tell the two
// cases apart.
void PrintCsv(std::ostream& out, const std::vector<LevelSummary>& summaries) {
    for (const LevelSummary& s : summaries) {
        std::ostringstream row;
        row << std::fixed << std::setprecision(4);
        row << s.level << "," << PolicyName(s.policy) << "," << s.games << "," << s.wins << "," << s.losses << ","
            << s.stuck << "," << s.winRate << "," << s.movesLeftQ1 << "," << s.movesLeftMedian << ","
            << s.movesLeftQ3 << "," << s.goalProgressAtLoss << "," << s.specialsPerMove << "," << s.cascadesPerMove
            << "," << s.moves << ",";
        // Seeds are separated by spaces, so the list stays a single field whatever its length.
        for (std::size_t i = 0; i < s.stuckSeeds.size(); ++i) row << (i ? " " : "") << s.stuckSeeds[i];
        row << "," << s.movesLeftP90 << "," << s.oneShort << "," << s.bestLossProgress;
        out << row.str() << "\n";
    }
}

// Reads the level numbers from the first field of each line: "12,5,3" gives 12. Headings, blank
// lines and numbers below 1 are skipped without a message.
std::vector<int> LevelsOf(const std::string& levelsText) {
    std::vector<int> out;
    std::istringstream in(levelsText);
    std::string line;
    while (std::getline(in, line)) {
        const std::string field = line.substr(0, line.find(','));
        int n = 0;
        // The whole field has to be a number: "12a" and " 12" are both passed over, as from_chars
        // stops at a letter and does not skip spaces.
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
        if (ec != std::errc() || end != field.data() + field.size() || n <= 0) continue;
        // A level that fills several lines is listed once, at the place where it first appears.
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

namespace {

std::string Usage() {
    return "usage: autoplay [options]\n"
           "  --content DIR    the game's content (default: the source tree's)\n"
           "  --levels FILE    a level file to play instead of the content's levels.txt\n"
           "                   (without the scene's tutorials, which are made for the shipped levels)\n"
           "  --level A-B      levels A to B of the file (or one level: --level N; default all)\n"
           "  --seeds N        games per level and policy, seeds 1..N (default 100)\n"
           "  --first-seed S   start the seeds at S instead of 1\n"
           "  --policy P       player, hint, random, both (hint and random) or all (default all)\n"
           "  --jobs N         threads, one board each (default: every core)\n"
           "  --shard i/n      play every n-th level of the selection from the i-th (0-based),\n"
           "                   so n machines can share the levels; only shard 0 prints the CSV header\n"
           "  --csv            print the sheet as CSV instead of a table\n"
           "  --games          also print one line per game (outcome, moves, stuck reason)\n"
           "  --interface      build the level's interface too (slower; the games are the same)\n"
           "  --require-wins   fail (exit code 1) when a level and policy is won by no seed\n"
           "  --help           print this\n"
           "Exit code 1 when a game got stuck (or, with --require-wins, a level was never won),\n"
           "2 on a usage error.\n";
}

// Accepts only a whole number with nothing around it, within min and max. `into` may already be
// overwritten when the range test fails, so callers give up on false instead of falling back on
// the old value.
bool ParseInt(const std::string& text, long long min, long long max, long long& into) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
    return ec == std::errc() && end == text.data() + text.size() && into >= min && into <= max;
}

}  // namespace

// Expects the arguments without the program's name. The report goes to `out`, while progress and
// complaints go to `err`, so a redirected sheet stays free of them.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Player player;
    player.contentDir = app::DefaultContentDir({});
    std::filesystem::path levelsFile;
    long long firstLevel = 1, lastLevel = 1LL << 30, seeds = 100, firstSeed = 1, shard = 0, shards = 1;
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    long long jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Policy> policies{Policy::Player, Policy::Hint, Policy::Random};
    bool csv = false, perGame = false, requireWins = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on, so the loop does not read the value as an option. `a` still refers to the
        // option itself, which keeps the messages right.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                err << "autoplay: " << a << " needs a value\n" << Usage();
                return nullptr;
            }
            return &args[++i];
        };
        auto bad = [&](const std::string& v, const char* what) {
            err << "autoplay: " << a << " takes " << what << ", not '" << v << "'\n";
            return 2;
        };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            out << Usage();
            return 0;
        } else if (a == "--csv") {
            csv = true;
        } else if (a == "--games") {
            perGame = true;
        } else if (a == "--interface") {
            player.withInterface = true;
        } else if (a == "--require-wins") {
            requireWins = true;
        } else if (a == "--content" || a == "--levels" || a == "--level" || a == "--seeds" || a == "--first-seed" ||
                   a == "--policy" || a == "--jobs" || a == "--shard") {
            if (!(v = value())) return 2;
            if (a == "--content") {
                player.contentDir = *v;
            } else if (a == "--levels") {
                levelsFile = *v;
            } else if (a == "--level") {
                const auto dash = v->find('-');
                // A single number is a range of one: "5" gives 5 to 5, "3-7" gives 3 to 7. "-5"
                // has an empty lower end and is refused.
                const std::string lo = v->substr(0, dash), hi = dash == std::string::npos ? lo : v->substr(dash + 1);
                if (!ParseInt(lo, 1, 1 << 30, firstLevel) || !ParseInt(hi, 1, 1 << 30, lastLevel) ||
                    lastLevel < firstLevel)
                    return bad(*v, "a level N or a range A-B with A <= B");
            } else if (a == "--seeds") {
                if (!ParseInt(*v, 1, 1000000, seeds)) return bad(*v, "a count from 1 to 1000000");
            } else if (a == "--first-seed") {
                if (!ParseInt(*v, 0, 4294967295LL, firstSeed)) return bad(*v, "a seed from 0 to 4294967295");
            } else if (a == "--policy") {
                if (*v == "both")
                    policies = {Policy::Hint, Policy::Random};
                else if (*v == "all")
                    policies = {Policy::Player, Policy::Hint, Policy::Random};
                else if (auto p = ParsePolicy(*v))
                    policies = {*p};
                else
                    return bad(*v, "player, hint, random, both or all");
            } else if (a == "--jobs") {
                if (!ParseInt(*v, 1, 4096, jobs)) return bad(*v, "a thread count from 1 to 4096");
            } else if (a == "--shard") {
                const auto slash = v->find('/');
                // The count after the slash is read first, because it sets the upper limit for the
                // index before it: with n = 4 only 0 to 3 pass.
                if (slash == std::string::npos || !ParseInt(v->substr(slash + 1), 1, 1 << 30, shards) ||
                    !ParseInt(v->substr(0, slash), 0, shards - 1, shard))
                    return bad(*v, "i/n with 0 <= i < n");
            }
        } else {
            err << "autoplay: unknown option '" << a << "'\n" << Usage();
            return 2;
        }
    }
    // Seeds are stored in 32 bits, so a run past the top would wrap round to small seeds. The last
    // seed is checked here, before any game is built.
    if (firstSeed + seeds - 1 > 4294967295LL) {
        err << "autoplay: the seeds run past 4294967295\n";
        return 2;
    }

    const std::filesystem::path file =
        levelsFile.empty() ? player.contentDir / "levels.txt" : levelsFile;
    auto text = engine::files::ReadText(file);
    if (!text) {
        err << "autoplay: cannot read the level file " << file.string() << "\n";
        return 2;
    }
    // Only a file of one's own is passed on to the players, because a set level text also removes
    // the tutorials. The content's own file is read here just for its level numbers.
    if (!levelsFile.empty()) player.levelsText = *text;

    std::vector<int> chosen;
    for (int level : LevelsOf(*text))
        if (level >= firstLevel && level <= lastLevel) chosen.push_back(level);
    std::vector<Game> games;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        // The share goes by position in the selection, not by level number: levels 10 to 14 with
        // 1/2 give positions 1 and 3, that is levels 11 and 13. With more shards than levels some
        // get no games, which is not an error.
        if (static_cast<long long>(k % static_cast<std::size_t>(shards)) != shard) continue;
        for (Policy p : policies)
            for (long long s = 0; s < seeds; ++s)
                games.push_back({chosen[k], static_cast<std::uint32_t>(firstSeed + s), p});
    }
    if (chosen.empty()) {
        err << "autoplay: no level of " << file.string() << " is in the range\n";
        return 2;
    }

    // On a terminal, one line that updates in place: games done, games per second, time left.
    std::function<void(std::size_t, std::size_t)> progress;
    const auto started = std::chrono::steady_clock::now();
    // Set back by a second so that the first finished game is shown at once.
    auto shown = started - std::chrono::seconds(1);
    if (errIsTerminal)
        progress = [&](std::size_t done, std::size_t total) {
            const auto now = std::chrono::steady_clock::now();
            // At most five updates a second, except for the last game, which is drawn whatever the
            // time. PlayAll calls this under its lock, so `shown` needs none of its own.
            if (done < total && now - shown < std::chrono::milliseconds(200)) return;
            shown = now;
            const double seconds = std::chrono::duration<double>(now - started).count();
            const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
            const long long left = rate > 0 ? std::llround(static_cast<double>(total - done) / rate) : 0;
            std::ostringstream line;
            // Returning to the line's start and clearing to its end lets a shorter line replace a
            // longer one. The seconds are padded, so 125 s left reads 2:05.
            line << "\rautoplay: " << done << " of " << total << " games, " << std::fixed << std::setprecision(1)
                 << rate << " games/s, " << left / 60 << ":" << std::setw(2) << std::setfill('0') << left % 60
                 << " left\033[K";
            err << line.str() << std::flush;
        };
    const std::vector<GameResult> results = PlayAll(player, games, static_cast<int>(jobs), progress);
    if (errIsTerminal) err << "\r\033[K" << std::flush;
    if (perGame)
        for (const GameResult& r : results) {
            out << "level " << r.game.level << " " << PolicyName(r.game.policy) << " seed " << r.game.seed << ": "
                << OutcomeName(r.outcome) << ", " << r.movesMade << " moves, " << r.movesLeft << " left, goals "
                << std::lround(r.goalProgress * 100) << " %";
            if (!r.stuckReason.empty()) out << " (" << r.stuckReason << ")";
            out << "\n";
        }
    const std::vector<LevelSummary> summaries = Summarize(results);
    if (csv) {
        if (shard == 0) PrintCsvHeader(out);
        PrintCsv(out, summaries);
    } else {
        PrintTable(out, summaries);
    }
    // The verdict comes after the sheet has been printed, so a failing run still delivers all its
    // figures. All the groups are gone through, so each one that failed is named.
    bool failed = false;
    for (const LevelSummary& s : summaries) {
        if (s.stuck > 0) {
            failed = true;
            err << "autoplay: level " << s.level << " (" << PolicyName(s.policy) << ") got stuck with seed";
            for (auto seed : s.stuckSeeds) err << " " << seed;
            err << "\n";
        }
        if (requireWins && s.wins == 0) {
            failed = true;
            err << "autoplay: level " << s.level << " (" << PolicyName(s.policy) << ") was won by no seed\n";
        }
    }
    return failed ? 1 : 0;
}

}  // namespace autoplay
