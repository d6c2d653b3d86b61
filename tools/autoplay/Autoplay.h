#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The level autoplay checker: plays levels of the level file headlessly through the real
// "Match3" scene (board, level controller, interface), fast-forwarding game time, and sums
// up how fair each level is. Every game runs in an engine of its own seeded with the game's
// seed, so a game's figures do not depend on which thread played it or what it played before.
namespace engine {
class Engine;
}
namespace game {
class LevelManager;
class MyGamePiece;
class MyGrid;
class TutorialEvent;
}

namespace autoplay {

enum class Policy {
    // While a level's tutorial runs, every policy follows its pointer (see Player::Play).
    Hint,    // the swap the idle hint would show (the board's own best-match search)
    Random,  // a uniformly drawn legal swap
    Player,  // the move a competent player picks (see ScoreMoves)
};
const char* PolicyName(Policy policy);
std::optional<Policy> ParsePolicy(const std::string& text);

enum class Outcome { Won, Lost, Stuck };
const char* OutcomeName(Outcome outcome);

// What a player who follows a level tutorial's pointer does: drag `from` one cell onto `to`, or,
// with `to` null, tap `from` twice.
struct Gesture {
    game::MyGamePiece* from = nullptr;
    game::MyGamePiece* to = nullptr;
};
// The gesture the tutorial's pointer on show asks for, on the cell under its tip; none while no
// pointer shows.
std::optional<Gesture> PointedGesture(engine::Engine& e, game::MyGrid& g, const game::TutorialEvent& tutorial);
// One move of the player: drag `from` onto its neighbour `to`, or, with `to` null, tap the
// special piece `from` twice.
struct Move {
    game::MyGamePiece* from = nullptr;
    game::MyGamePiece* to = nullptr;
};

// How a player ranks a move, compared as a whole (greater is better): the kind of move
// first, then its weight within the kind, then how low on the board it is played.
enum class MoveKind {
    SpecialElsewhere = 1,  // sets off a special piece that reaches no goal piece
    Match = 2,             // a plain match
    GoalMatch = 3,         // a match that clears goal pieces or hits goal obstacles
    MakesSpecial = 4,      // a match that leaves a special piece
    SpecialOnGoal = 5,     // sets off a special piece that reaches goal pieces
    Combination = 6,       // swaps two special pieces
};
struct MoveScore {
    MoveKind kind = MoveKind::Match;
    int weight = 0;  // combination: its strength; special made: five 4, L/T 3, four 2, square 1
                     // (times 1000, plus the goal pieces it hits); otherwise goal pieces reached
    int low = 0;     // the lowest row the move touches (0 is the top row)
    auto operator<=>(const MoveScore&) const = default;
};
struct ScoredMove {
    Move move;
    MoveScore score;
};
// Every legal move on the board now (swaps of two normal pieces that match, swaps involving a
// special piece, double taps on a special piece), scored from what the board shows: the
// refill's future is not looked into. Goals are those of `level` not yet reached (none when
// null). In board order.
std::vector<ScoredMove> ScoreMoves(const game::MyGrid& g, const game::LevelManager* level);
// The best of `moves`, ties drawn with `draw`; none when `moves` is empty.
std::optional<Move> ChooseMove(const std::vector<ScoredMove>& moves, std::mt19937& draw);

// A piece the player's finger can reach: one of its hit areas is on (tutorials switch the others off).
bool Touchable(const game::MyGamePiece* p);

// Bounds that keep a broken level from hanging the checker.
struct Limits {
    double frameSeconds = 1.0 / 60.0;  // the shortest frame of the fast-forward (a 60 fps device)
    double startSeconds = 30;          // game time until the board first accepts input
    double settleSeconds = 60;         // game time a move may take to settle
    long long settleFrames = 20000;    // frames a move may take to settle
    int extraMoves = 10;               // moves over the level's own count before it is stuck
    int idleTurns = 20;                // turns in a row without a move (reshuffles) before it is stuck
    double tutorialWait = 0.25;        // game time a player waits for a tutorial's next step
    double tutorialPatience = 2.0;     // game time without a pointer before playing a free move
    int tutorialTurns = 400;           // turns a tutorial may take before the game is stuck
};

struct Game {
    int level = 0;
    std::uint32_t seed = 0;
    Policy policy = Policy::Hint;
};

struct GameResult {
    Game game;
    Outcome outcome = Outcome::Stuck;
    int movesMade = 0;
    int movesLeft = 0;            // at the end (a win's spare moves)
    double goalProgress = 0;      // share of the goals' pieces collected, 0..1
    int goalPiecesLeft = 0;       // pieces the goals still wanted at the end
    int specialPiecesMade = 0;
    int cascades = 0;
    int pointerMoves = 0;         // moves (and double taps) a tutorial's pointer showed
    std::string stuckReason;      // what did not happen in time
};

// Plays games one after another in one engine, which starts over for every game (content
// is read once). `levelsText` replaces the level file when set; its levels are then played
// without the scene's tutorials, which are made for the shipped boards.
class Player {
  public:
    std::filesystem::path contentDir;
    std::optional<std::string> levelsText;
    Limits limits;
    bool withInterface = false;  // the whole level scene, interface included

    GameResult Play(const Game& game);
    Player();
    Player(Player&&) noexcept;
    ~Player();

  private:
    std::unique_ptr<engine::Engine> engine_;
};

// Plays every game on `jobs` threads (a player of `player`'s settings each); results in the
// order of `games`. `progress`, when set, is told the games done so far after every game (from
// the threads, one call at a time).
std::vector<GameResult> PlayAll(const Player& player, const std::vector<Game>& games, int jobs,
                                const std::function<void(std::size_t done, std::size_t total)>& progress = {});

struct LevelSummary {
    int level = 0;
    Policy policy = Policy::Hint;
    int games = 0, wins = 0, losses = 0, stuck = 0;
    double winRate = 0;                       // 0..1
    double movesLeftQ1 = 0, movesLeftMedian = 0, movesLeftQ3 = 0;  // over wins
    double movesLeftP90 = 0;                  // the 90th percentile of moves left, over wins
    double oneShort = 0;                      // share of the games lost with one goal piece missing
    double bestLossProgress = 0;              // goals done by the best 5 % of losses (95th percentile)
    double goalProgressAtLoss = 0;            // mean over losses, 0..1
    double specialsPerMove = 0, cascadesPerMove = 0;
    long long moves = 0;
    std::vector<std::uint32_t> stuckSeeds;
};

// One summary per level and policy, in the order they first appear in `results`.
std::vector<LevelSummary> Summarize(const std::vector<GameResult>& results);

void PrintTable(std::ostream& out, const std::vector<LevelSummary>& summaries);
void PrintCsvHeader(std::ostream& out);
void PrintCsv(std::ostream& out, const std::vector<LevelSummary>& summaries);

// The level numbers of a level file, in file order, each once.
std::vector<int> LevelsOf(const std::string& levelsText);

// The command line; returns the exit code. With `errIsTerminal`, long runs show one updating
// progress line on `err`.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace autoplay
