#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/DeletedCells.h"
#include "board/MatchView.h"
#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {
class Animator;
class AudioSource;
class Random;
class GameObject;
struct AudioClip;
struct TextAsset;
}  // namespace engine

namespace game {

class BoosterManager;
class EventManager;
class LevelManager;
class MyGamePiece;

// The match-3 board of the "Match3" scene: the cell table, the piece templates and the flags
// the board code shares. Cells are (x, y) with x to the right and y downward (row 0 on top,
// new pieces enter from row -1); one world unit per cell.
//
// The board is created (Awake: the level line is read) before it is enabled (OnEnable: the
// board is built); the level controller enables it. Disable it, destroy its children, load
// another level and enable it again to rebuild.
//
// Choices where the rules leave room:
//  - A predefined piece whose colour is not a valid index of the normal sprites (-1 included)
//    gets a random colour of the level.
//  - RandomExcept returns the excluded colour when the level has no other colour to give
//    (a level of one colour), instead of drawing for ever. A level whose colour list is
//    empty draws from all five colours, as a level without a colour list does.
//  - A chosen pre-game booster is spent and applied only while its stock is above 0, so a
//    replayed level never takes a stock below 0 nor gives a booster the player does not own.
//  - A paper plane whose random fallback ends on a cell without a piece still flies there,
//    lands, hits nothing and starts the arrival's refill, which enables play again.
class MyGrid : public engine::Component {
  public:
    enum class PieceType {
        Empty = 0,
        Normal = 1,
        Clear_Column = 2,
        Clear_Row = 3,
        Bomb = 4,
        PaperPlane = 5,
        Lighting = 6,
        Bubble = 7,
        Stone = 8,
        RiceBread = 9,
        Walnut = 10,
        Walnut2 = 11,
        Walnut3 = 12,
        Khamehi = 13,
        Firuzeh = 14,
        Firuzeh2 = 15,
        Firuzeh3 = 16,
        Firuzeh4 = 17,
        Zulbia = 18,
        Zulbia2 = 19,
        Cookie = 20,
        Cookie2 = 21,
        Cookie3 = 22,
        Zaban = 23,
        Gaz = 24,
        Gaz2 = 25,
        Gaz3 = 26,
        Tea = 27,
        Tea2 = 28,
        Tea3 = 29,
        Karehi = 30,
        Count = 31,  // one past the last kind; also "no special piece"
    };

    struct PieceTemplate {
        PieceType Type = PieceType::Empty;
        engine::Ref<engine::GameObject> Template;

        template <class B>
        static void Describe(B& r) {
            r.Field("Type", &PieceTemplate::Type);
            r.Field("Template", &PieceTemplate::Template);
        }
    };

    // An obstacle placed by the level file.
    struct PiecePosition {
        PieceType type = PieceType::Bubble;
        int x = 0;
        int y = 0;
        bool operator==(const PiecePosition&) const = default;
    };

    // A normal piece of fixed colour placed by the level file.
    struct NormalPiecePosition {
        int color = 0;
        int x = 0;
        int y = 0;
        bool operator==(const NormalPiecePosition&) const = default;
    };

    // The cell table, indexed [x, y]. A slot is empty when it holds no piece or its piece's
    // object has been destroyed; reads and writes outside the board do nothing.
    class PieceTable {
      public:
        void Reset(int width, int height);
        int width() const { return width_; }
        int height() const { return height_; }
        bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
        // In the header: the matching and hint searches read the table in their inner loops.
        MyGamePiece* Get(int x, int y) const {
            if (!InRange(x, y)) return nullptr;
            return slots_[static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y)]
                .get();
        }
        MyGamePiece* operator()(int x, int y) const { return Get(x, y); }
        // The slot at `index` of the column-by-column order (x * height + y), for sweeps that
        // read the whole table in that order.
        MyGamePiece* At(std::size_t index) const { return slots_[index].get(); }
        // All the slots in that order, for sweeps that read them one after the other.
        const engine::Ref<MyGamePiece>* slots() const { return slots_.data(); }
        void Set(int x, int y, MyGamePiece* piece);
        // Counts the table's changes (every Set and Reset), so a sweep over it knows whether it
        // has something new to see.
        std::uint64_t version() const { return version_; }
        // The version at which the slot at `index` (same order as At) was last written: a Set
        // of it, or the Reset that made it. A sweep that saw the table at version v has new
        // slots to see exactly where this is above v.
        std::uint64_t WrittenAt(std::size_t index) const { return writtenAt_[index]; }
        std::size_t size() const { return slots_.size(); }

      private:
        int width_ = 0;
        int height_ = 0;
        std::uint64_t version_ = 0;
        std::vector<engine::Ref<MyGamePiece>> slots_;
        std::vector<std::uint64_t> writtenAt_;
    };

    // --- Authored (editor) fields -------------------------------------------------------
    std::shared_ptr<const engine::TextAsset> textFile;  // the level file
    float FillTime = 0.1f;
    engine::Ref<engine::GameObject> BackgroundPiece;
    std::vector<PieceTemplate> PieceTemplates;
    engine::Ref<engine::GameObject> borderLeft, borderRight, borderTop, borderBottom;
    engine::Ref<engine::GameObject> borderTopLeft, borderTopRight, borderBottomLeft, borderBottomRight;
    engine::Ref<engine::GameObject> borderTopLeftOut, borderTopRightOut, borderBottomLeftOut,
        borderBottomRightOut;
    engine::Ref<engine::GameObject> MatchAudios;  // its children hold the match sounds
    std::shared_ptr<const engine::AudioClip> SpecialPieceCreateAudio;
    std::shared_ptr<const engine::AudioClip> ClearAllPieceAudio;
    std::shared_ptr<const engine::AudioClip> impossibleMove;
    // The paper plane landing on its target (its take-off is its own DestroyAudio).
    std::shared_ptr<const engine::AudioClip> PaperPlaneHitAudio;
    engine::Ref<EventManager> eventManager;
    engine::Ref<BoosterManager> boosterManager;
    engine::Ref<engine::GameObject> BlackPageForBoosters;  // overlay while a booster is armed
    std::vector<std::string> BoostersProperties;  // description picture of in-game kind k at k - 1
    engine::Ref<engine::GameObject> buybooster;   // the buy panel (BoosterProperties)
    engine::Ref<engine::Animator> canvas;         // UI animation; "BuyBooster" opens the buy panel
    bool enableHelp = true;
    bool enableIngameBoosters = true;

    // The authored fields (with paperplanePragmatic, a template the board keeps among its
    // state) and the operations controls call.
    template <class C>
    static void Describe(C& c) {
        c.Field("textFile", &MyGrid::textFile);
        c.Field("FillTime", &MyGrid::FillTime);
        c.Field("BackgroundPiece", &MyGrid::BackgroundPiece);
        c.Field("PieceTemplates", &MyGrid::PieceTemplates);
        c.Field("borderLeft", &MyGrid::borderLeft);
        c.Field("borderRight", &MyGrid::borderRight);
        c.Field("borderTop", &MyGrid::borderTop);
        c.Field("borderBottom", &MyGrid::borderBottom);
        c.Field("borderTopLeft", &MyGrid::borderTopLeft);
        c.Field("borderTopRight", &MyGrid::borderTopRight);
        c.Field("borderBottomLeft", &MyGrid::borderBottomLeft);
        c.Field("borderBottomRight", &MyGrid::borderBottomRight);
        c.Field("borderTopLeftOut", &MyGrid::borderTopLeftOut);
        c.Field("borderTopRightOut", &MyGrid::borderTopRightOut);
        c.Field("borderBottomLeftOut", &MyGrid::borderBottomLeftOut);
        c.Field("borderBottomRightOut", &MyGrid::borderBottomRightOut);
        c.Field("MatchAudios", &MyGrid::MatchAudios);
        c.Field("SpecialPieceCreateAudio", &MyGrid::SpecialPieceCreateAudio);
        c.Field("ClearAllPieceAudio", &MyGrid::ClearAllPieceAudio);
        c.Field("impossibleMove", &MyGrid::impossibleMove);
        c.Field("PaperPlaneHitAudio", &MyGrid::PaperPlaneHitAudio);
        c.Field("eventManager", &MyGrid::eventManager);
        c.Field("boosterManager", &MyGrid::boosterManager);
        c.Field("BlackPageForBoosters", &MyGrid::BlackPageForBoosters);
        c.Field("BoostersProperties", &MyGrid::BoostersProperties, engine::AssetKind::Sprite);
        c.Field("buybooster", &MyGrid::buybooster);
        c.Field("canvas", &MyGrid::canvas);
        c.Field("enableHelp", &MyGrid::enableHelp);
        c.Field("enableIngameBoosters", &MyGrid::enableIngameBoosters);
        c.Field("paperplanePragmatic", &MyGrid::paperplanePragmatic);
        c.Call("UseInGameBooster", &MyGrid::UseInGameBooster);
        c.Call("FillNow", &MyGrid::FillNow);
        c.Call("EnableHelp", &MyGrid::EnableHelp);
        c.Call("DeactiveAllPieces", &MyGrid::DeactiveAllPieces);
    }

    // --- From the level file ------------------------------------------------------------
    int xDim = 0;
    int yDim = 0;
    std::vector<glm::vec2> DeletedPieces;  // (x, y) of each deleted cell
    std::vector<PiecePosition> ObstaclesPieces;
    std::vector<NormalPiecePosition> normalPieces;

    // --- State --------------------------------------------------------------------------
    PieceTable Pieces;  // new each time the board is enabled
    std::map<PieceType, engine::Ref<engine::GameObject>> PieceTemplateDict;
    std::vector<PieceType> SpecialTypes;
    engine::Ref<MyGamePiece> pressedPiece, enteredPiece;
    float freeTime = 0;
    bool inverse = false;
    bool BestMachIsShowing = false;
    bool PlayerPlayed = false;
    bool GamePlayEnable = false;
    engine::Clock::TimePoint LastAudioTime{};
    int CurrentAudioNumber = -1;
    bool isAudioPlaying = false;
    bool isHelpShowing = false;
    bool doublePlane = false;
    bool glove = false;
    PieceType partnerPiece = PieceType::Normal;
    // Pieces already targeted by paper planes, with their count.
    std::vector<std::pair<engine::Ref<MyGamePiece>, int>> paperPlaneTargets;
    bool isClearedByDeadLock = false;
    engine::Ref<MyGamePiece> specialPieceToIgnore;
    bool isFilling = false;
    engine::Ref<MyGamePiece> doubleTouch1, doubleTouch2;
    std::vector<engine::Ref<MyGamePiece>> completeList;
    bool canEnableGamePlayAfterFill = true;
    int InGameBoosterType = 0;
    std::vector<engine::Ref<MyGamePiece>> suitablePieces;  // scratch list of the pre-game placement
    // Counted for bots and tests; play never reads them.
    struct PlayCounters {
        int specialPiecesMade = 0;  // by matches
        int cascades = 0;           // refill match passes that cleared something
    };
    PlayCounters playCounters;

    // --- Model ----------------------------------------------------------------------------
    glm::vec2 GetWorldPosition(int x, int y) const;
    glm::vec2 GetWorldPositionForParticels(int x, int y) const;
    bool IsPieceDeleted(int x, int y) const {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        for (const glm::vec2& d : DeletedPieces)
            if (d.x == fx && d.y == fy) return true;
        return false;
    }
    // Inside the board and not deleted.
    bool IsPresent(int x, int y) const;
    // Makes a piece of `type` in the cell and registers it there; the previous occupant of
    // the slot is left alone. Null when the kind has no template.
    MyGamePiece* SpawnNewPiece(int x, int y, PieceType type);
    // A colour of the level other than `except`.
    int RandomExcept(int except);
    // The draw shared by the board and its pieces: a colour of `levelManager`'s list (all five
    // without one) other than `except`.
    static int RandomColourExcept(engine::Random& random, const LevelManager* levelManager, int except);

    // --- Level file ------------------------------------------------------------------------
    // Reads the level's line of `textFile` into the board and its level controller (see
    // LevelFile); a bad line is read as far as it goes, with a warning in the log naming the
    // level and the field.
    void LoadLevelProperties(int LevelNumber);
    // Writes the current level as a line of "Data.csv" in the data directory: it replaces the
    // last line of the level there, or is appended (after a line end, should the file's last
    // line lack one). A file that cannot be read is left alone.
    void Export();
    // Replaces line `line_to_edit` (0-based) of "Data.csv".
    void lineChanger(const std::string& newText, int line_to_edit);
    static constexpr const char* kExportFileName = "Data.csv";
    // The state of the board's own animator played when the whole board is cleared.
    static constexpr const char* kBoardClearState = "Shake";

    // --- Setup -----------------------------------------------------------------------------
    void SpawnBackgroundPiecesAndBorders();
    void SpawnObstaclePieces();
    void SpawnDefinedNormalPieces();
    void FirstFill();
    engine::Routine FindMatchesForFirstFill();
    engine::Routine EnableGamePlay();
    // With true every pointer hit area under the board is switched off; with false, on again.
    void DeactiveAllPieces(bool enable);

    // --- Input and swapping ---------------------------------------------------------------
    void PressPiece(MyGamePiece* piece);
    void EnterPiece(MyGamePiece* piece);
    // A release over the pressed piece, or the pointer entering a piece while one is pressed:
    // a touch without dragging counts toward the double touch, a drag onto a neighbour swaps.
    void ReleasePiece(MyGamePiece* piece);
    // Orthogonal neighbours only.
    static bool IsAdjacent(const MyGamePiece* Piece1, const MyGamePiece* Piece2);
    // Piece1 is the pressed piece, Piece2 the neighbour it is dragged onto.
    void SwapPieces(MyGamePiece* Piece1, MyGamePiece* Piece2);
    engine::Routine BackToFirstPlace(engine::Ref<MyGamePiece> Piece1, engine::Ref<MyGamePiece> Piece2);

    // --- Matching --------------------------------------------------------------------------
    // The match `piece`'s colour would form standing in (newX, newY); empty when none. The
    // first element is the piece now standing in (newX, newY). Runs stop at the piece's own
    // column and row, so it is never counted in its old place.
    std::vector<MyGamePiece*> GetMatch(const MyGamePiece* piece, int newX, int newY) const;
    // Clears every match on the board in one pass; true when one was cleared.
    bool ClearAllValidMatches(bool ignore);
    engine::Routine PlayAudio();

    // --- Filling ---------------------------------------------------------------------------
    engine::Routine Fill();
    // One step of the fill; true when anything moved or was made.
    bool FillStep();
    void FillNow();
    // Starts the fill routine (it ends at once while another fill runs).
    void StartFill();

    // --- Obstacles and goals ---------------------------------------------------------------
    // One hit to every piece hit by matches next to a cell of completeList, then empties it.
    void ClearAroundPieces();
    // Goal counting for a piece whose object is being destroyed.
    void CountDestroyedPiece(MyGamePiece& piece);

    // --- Special pieces --------------------------------------------------------------------
    engine::Routine ClearRow(int Row);
    engine::Routine ClearColumn(int Column);
    engine::Routine Bomb(int x, int y);
    engine::Routine ClearColor(int color);
    engine::Routine ClearColorWithSpecial(PieceType type);
    engine::Routine DoOperations();
    void ClearAllPieces();
    engine::Routine PaperPlane(int x, int y);
    MyGamePiece* SelectTargetForPaperPlane(int x, int y);
    void ClearPaperplaneTarget(int x, int y, engine::Ref<MyGamePiece> originalTarget);
    // The outcome of swapping two special pieces; `first` was dragged and stands in the
    // destination cell D, `second` in the origin cell.
    void CombineSpecialPieces(MyGamePiece* first, MyGamePiece* second);
    // The hit an effect gives the piece in a cell.
    void HitByEffect(int x, int y);
    // Stage rule: one stage off, or cleared at its last.
    static void HitStage(MyGamePiece& piece);

    std::vector<engine::Ref<MyGamePiece>> specialPieces;  // hit by effects, waiting to go off
    int b = 0;  // alternates row and column pieces of the lightning combination
    engine::Ref<MyGamePiece> target;  // the paper plane's target chosen last
    // The cell chosen last; the plane flies there even when it holds no piece.
    int paperPlaneTargetX = -1, paperPlaneTargetY = -1;
    // The flying plane (a piece for its look and a disabled PaperPlane), and the one made last.
    engine::Ref<engine::GameObject> paperplanePragmatic;
    engine::Ref<engine::GameObject> paperplanePM;

    // --- Hints and boosters ---------------------------------------------------------------
    // The idle timer's hint search: lights up the best swap of two normal pieces (the largest
    // match, the last found among equals), else the first special piece with kind 0, else
    // reshuffles the dead board. False only when it has started the reshuffle.
    //
    // The reshuffle's own removals are told apart by the pieces themselves: the search keeps
    // references to the normal pieces it hands to ClearAllPieces and holds
    // isClearedByDeadLock up only at the end of a frame in which one of them is being
    // destroyed (goal counting happens at destruction), and down at every other moment. So
    // the refill's matches, boosters and effects removed in any other frame count as usual.
    bool FindBestMatch();
    // The match that moving the normal piece in (x, y) one cell in direction `kind` (1 right,
    // 2 left, 3 down, 4 up) onto a normal piece would make; empty when none.
    std::vector<MyGamePiece*> FindAvailableMatches(int x, int y, int kind);
    // The match `piece` would make standing in (newX, newY) after a move in direction `Type`;
    // the moving piece first, empty when none.
    std::vector<MyGamePiece*> GetMatchForHelp(const MyGamePiece* piece, int newX, int newY, int Type);
    // The first special piece in scan order (x outer, y inner), deleted cells skipped.
    MyGamePiece* CheckAvailableSpecialPiece() const;
    // A piece has started a hint animation (its StopAfterEnd is down again): the next wind-down
    // sweeps the board anew.
    void HintAnimationStarted() { hintsWoundDown_ = false; }
    // For UI controls and animations; tutorials switch hints (and the dead-board test) off.
    void EnableHelp(bool enable) { enableHelp = enable; }
    // One list per candidate of the last search; only the best one's (BestMatchNumber) is
    // filled, as references that outlive the search. HintCandidates has them all.
    std::vector<std::vector<engine::Ref<MyGamePiece>>> Matches;
    std::vector<int> MatchDirections;  // the direction of each candidate
    // Every candidate of the last search, in the order found; the pieces are those of the
    // board as it was searched, to be read before it changes.
    const std::vector<std::vector<MyGamePiece*>>& HintCandidates() const { return candidates_; }
    int BestMatchNumber = -1;
    int BestMatchElementsCount = -1;
    // Whether the piece in (x, y), swapped with one of its four neighbours, would match.
    bool CheckAvailableMatch(int x, int y);
    // On a level of exactly two colours: a new piece in (x, y) whose colour completes a line
    // with the pieces already there takes the other colour, when that one does not.
    void AvoidReadyLine(MyGamePiece& made, int x, int y);
    // Places the pieces of pre-game booster 1 (a bomb, then a row piece) or 2 (a lightning).
    void RunBooster(int type);
    // In-game booster button `type` (1 to 5): arms it while there is stock, else opens the
    // buy panel for it.
    void UseInGameBooster(int type);
    // Applies the armed in-game booster to the touched piece and spends one; no move is spent.
    void RunInGameBooster(MyGamePiece* piece);

    // The board's audio player.
    engine::AudioSource* audioSource() const { return audio_.get(); }
    void PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip) const;
    LevelManager* levelManager() const { return levelManager_.get(); }
    bool IsSpecial(PieceType type) const;

    // Between OnEnable and OnDisable: the board is built and playing.
    bool IsRunning() const { return running_; }
    // Counts the builds of the board, so pieces of an earlier build are told apart.
    int build() const { return build_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    MyGamePiece* PieceAt(int x, int y) const { return Pieces.Get(x, y); }
    // Sets StopAfterEnd on the pieces of the table (not bubbles or stones, not in deleted
    // cells): on all of them, or with `since` only on those of slots written after that
    // table version.
    void StopHintsAfterTheirCycle(const std::uint64_t* since = nullptr);
    void SpawnBorder(const engine::Ref<engine::GameObject>& tmpl, int x, int y);
  public:
    // The name of an object made for cell (x, y): base, separator, "x,y", end.
    static std::string CellName(std::string_view base, std::string_view separator, int x, int y,
                                std::string_view end = {});
    // The same written over `out` (an object's name), in the room it already has (`base` may be
    // `out` itself).
    static void CellNameInto(std::string& out, std::string_view base, std::string_view separator, int x, int y,
                             std::string_view end = {});

  private:
    // Swaps the two pieces in the table and slides each into the other's cell.
    void Exchange(MyGamePiece* a, MyGamePiece* b);
    // Destroys the placeholder in the cell (if any) and puts `piece` in its slot.
    void TakeSlot(int x, int y, MyGamePiece* piece);
    bool IsFalling(const MyGamePiece* p) const;
    static bool IsPlaceholder(const MyGamePiece* p);
    // The explosion and sound of a special kind's template, at cell (x, y).
    void ShowEffectOf(PieceType kind, int x, int y);
    // CheckAvailableMatch over a copy of the board's colours taken by the caller.
    bool AvailableMatch(int x, int y, const KeyedCells& keys);

    engine::Ref<LevelManager> levelManager_;
    engine::Ref<engine::AudioSource> audio_;
    bool running_ = false;
    int build_ = 0;
    // Every piece on the table had StopAfterEnd set by a wind-down sweep at table version
    // windDownVersion_, and no hint has started since: until the table changes, sweeping
    // again would change nothing, and once it has, only the slots written since hold pieces
    // the sweep has not seen.
    bool hintsWoundDown_ = false;
    std::uint64_t windDownVersion_ = 0;
    // The compact board the match pass and the hint search read, and their scratch list.
    MatchView matchView_;
    std::vector<MyGamePiece*> searchScratch_;
    // The hint search's candidates; inner lists are kept for their capacity.
    std::vector<std::vector<MyGamePiece*>> candidates_;
    // The deleted cells as a fill step reads them, taken at its start, and the lowest row of
    // each column holding a placeholder then.
    DeletedCells fillDeleted_;
    std::vector<int> fillLowest_, fillColumns_;
    // The colours the fill step's swap test reads.
    KeyedCells fillKeys_;
    // The same for the hint wind-down sweep.
    DeletedCells sweepDeleted_;
    engine::Routine KeepDeadLockRemovalsOutOfGoals(std::vector<engine::Ref<MyGamePiece>> removed);
    // The match pass's own: ClearAroundPieces adding the cells whose slots it wrote to
    // `changed`, and the pass's list of them.
    void ClearAroundPieces(std::vector<MatchView::Cell>* changed);
    std::vector<MatchView::Cell> changedCells_;
    // The deleted cells as ClearAroundPieces reads them.
    DeletedCells aroundDeleted_;
};

// Each piece kind by its member name ("Count" included).
std::span<const std::pair<MyGrid::PieceType, const char*>> EnumNames(MyGrid::PieceType);

}  // namespace game
