/*
 * Builds the visible board and its first pieces, then opens it for play. Backgrounds and borders
 * are worked out from which cells are deleted; obstacles and pieces with a set colour come from
 * the level's lists, and FirstFill replaces the empty placeholders that remain with normal pieces.
 * A short routine after that recolours pieces that complete a match, and another enables input and
 * spends the chosen pre-game boosters. The spawned backgrounds and borders are children of the
 * board's object and carry their cell in their name.
 */
#include <charconv>
#include <cstring>

#include "analytics/published/Paired.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "shell/PrefKeys.h"

namespace game {

std::string MyGrid::CellName(std::string_view base, std::string_view separator, int x, int y,
                             std::string_view end) {
    std::string name;
    CellNameInto(name, base, separator, x, y, end);
    return name;
}

namespace {
// Cells count from 0 to a few dozen: their digits are written at once, others by to_chars.
char* PutNumber(char* at, char* end, int v) {
    // The short paths do not check for room, so the caller must provide it. No terminator is
    // written; the returned pointer is where the next character goes.
    if (v >= 0 && v < 10) {
        *at++ = static_cast<char>('0' + v);
        return at;
    }
    // 47 is written as '0' + 4, then '0' + 7.
    if (v >= 10 && v < 100) {
        *at++ = static_cast<char>('0' + v / 10);
        *at++ = static_cast<char>('0' + v % 10);
        return at;
    }
    // Negative numbers and those from 100 up; only here does `end` limit the writing.
    return std::to_chars(at, end, v).ptr;
}
}  // namespace

void MyGrid::CellNameInto(std::string& out, std::string_view base, std::string_view separator, int x, int y,
                          std::string_view end) {
    // Written for every object a board's build and its refills make: put together on the stack
    // and copied once over the name, which (a made-over copy's) has room for it from its last
    // life, so most need no allocation at all.
    constexpr std::size_t kNumbers = 2 * 11 + 1;  // two ints at their longest and the comma
    char text[128];
    // The numbers and comma need at most 2 * 11 + 1 = 23 characters, since the longest int,
    // -2147483648, has 11. That leaves 105 of the 128 for the three texts; anything longer is
    // built in a string instead.
    if (base.size() + separator.size() + end.size() + kNumbers > sizeof text) {
        std::string name(base);
        name.append(separator);
        char digits[kNumbers];
        char* at = PutNumber(digits, digits + sizeof digits, x);
        *at++ = ',';
        at = PutNumber(at, digits + sizeof digits, y);
        name.append(digits, at).append(end);
        // Both paths touch `out` only once the whole name is ready, so the views passed in may
        // even point into its old text.
        out = std::move(name);
        return;
    }
    char* at = text;
    auto put = [&at](std::string_view part) {
        if (part.empty()) return;  // an empty view may hold no pointer at all
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    put(base);
    put(separator);
    at = PutNumber(at, text + sizeof text, x);
    *at++ = ',';
    at = PutNumber(at, text + sizeof text, y);
    put(end);
    out.assign(text, static_cast<std::size_t>(at - text));
}

// A template that is not set makes nothing. The cell may lie one past the board, as right and
// bottom borders are placed at the next cell's position.
void MyGrid::SpawnBorder(const engine::Ref<engine::GameObject>& tmpl, int x, int y) {
    engine::GameObject* t = tmpl.get();
    if (!t) return;
    glm::vec2 at = GetWorldPosition(x, y);
    engine::GameObject& copy =
        engine().Instantiate(*t, glm::vec3(at, 0.0f), glm::quat(1, 0, 0, 0), &gameObject());
    CellNameInto(copy.name, t->name, " - ", x, y);
}

void MyGrid::SpawnBackgroundPiecesAndBorders() {
    // Every cell asks a dozen of its neighbours whether they are there: one flag per cell,
    // taken once (making the backgrounds and borders changes no deleted cell).
    const DeletedCells deleted(*this);
    // Outside the board counts as absent, so the outer edge gets borders like the edge of a hole.
    // The range tests come first and keep outside cells from being looked up in `deleted`.
    auto absent = [this, &deleted](int i, int j) { return i < 0 || j < 0 || i >= xDim || j >= yDim || deleted(i, j); };
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            if (engine::GameObject* bg = BackgroundPiece.get()) {
                glm::vec2 at = GetWorldPosition(x, y);
                engine::GameObject& copy =
                    engine().Instantiate(*bg, glm::vec3(at, 0.0f), glm::quat(1, 0, 0, 0), &gameObject());
                CellNameInto(copy.name, "Background", " - ", x, y);
            }
            const bool left = absent(x - 1, y);
            if (left) SpawnBorder(borderLeft, x, y);
            // An outer corner needs both sides and the diagonal between them absent. Cell (0,0)
            // therefore gets a left border, a top-left corner and a top border.
            if (left && absent(x, y - 1) && absent(x - 1, y - 1)) SpawnBorder(borderTopLeft, x, y);
            if (absent(x, y - 1)) SpawnBorder(borderTop, x, y);
            const bool bottom = absent(x, y + 1);
            if (bottom) SpawnBorder(borderBottom, x, y + 1);
            if (bottom && absent(x - 1, y) && absent(x - 1, y + 1)) SpawnBorder(borderBottomLeft, x, y + 1);
            const bool right = absent(x + 1, y);
            // With xDim 8, the right border of cell (7,0) is placed at (8,0).
            if (right) SpawnBorder(borderRight, x + 1, y);
            if (right && absent(x, y - 1) && absent(x + 1, y - 1)) SpawnBorder(borderTopRight, x + 1, y);
            if (absent(x + 1, y) && absent(x, y + 1) && absent(x + 1, y + 1))
                SpawnBorder(borderBottomRight, x + 1, y + 1);
            // Concave corners, where a deleted cell cuts into the field; cells outside the
            // board do not count as deleted here.
            if (y > 0 && x < xDim - 1 && deleted(x, y - 1) && !deleted(x + 1, y - 1))
                SpawnBorder(borderBottomRightOut, x + 1, y);
            // For example, with (2,3) and (3,4) present and (2,4) deleted, the corner goes to
            // (3,4). The limit on x keeps the column x + 1 on the board.
            if (x < xDim - 1 && deleted(x, y + 1) && !deleted(x + 1, y + 1))
                SpawnBorder(borderTopRightOut, x + 1, y + 1);
            if (x > 0 && deleted(x, y - 1) && !deleted(x - 1, y - 1)) SpawnBorder(borderBottomLeftOut, x, y);
            if (x > 0 && deleted(x, y + 1) && !deleted(x - 1, y + 1)) SpawnBorder(borderTopLeftOut, x, y + 1);
        }
}

// Entries of the level's list that fall outside the board are skipped.
void MyGrid::SpawnObstaclePieces() {
    for (const PiecePosition& o : ObstaclesPieces)
        if (Pieces.InRange(o.x, o.y)) SpawnNewPiece(o.x, o.y, o.type);
}

void MyGrid::SpawnDefinedNormalPieces() {
    for (const NormalPiecePosition& n : normalPieces) {
        if (!Pieces.InRange(n.x, n.y)) continue;
        MyGamePiece* piece = SpawnNewPiece(n.x, n.y, PieceType::Normal);
        if (!piece) continue;
        // A colour without a sprite keeps the random colour the piece was made with.
        const bool valid = n.color >= 0 && static_cast<std::size_t>(n.color) < piece->NormalSprites.size();
        // With five sprites, colour 4 is applied, while 5 or -1 gives the piece its own colour
        // again.
        piece->SetColor2(valid ? n.color : piece->color);
    }
}

// Only Empty placeholders are replaced, so obstacles and the level's defined pieces already
// standing in the table are kept.
void MyGrid::FirstFill() {
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Empty) continue;
            engine().Destroy(p->gameObject());
            SpawnNewPiece(x, y, PieceType::Normal);
        }
    StartRoutine(FindMatchesForFirstFill());
}

engine::Routine MyGrid::FindMatchesForFirstFill() {
    co_await engine::WaitForSeconds(0.25);
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal) continue;
            const int c = p->color;
            // Only the left and upper neighbours are asked, so no upper limit is tested. The scan
            // goes column by column from (0,0), which means those cells have already had their
            // turn.
            auto same = [this, c, &deleted](int i, int j) {
                if (i < 0 || j < 0 || deleted(i, j)) return false;
                MyGamePiece* q = PieceAt(i, j);
                return q && q->type == PieceType::Normal && q->color == c;
            };
            // A run or a 2 x 2 square is caught at its last cell in scan order. With colour 2 at
            // (0,4), (1,4) and (2,4), the first two pass and (2,4) is recoloured with
            // RandomExcept(2).
            const bool endsRow = same(x - 1, y) && same(x - 2, y);
            const bool endsColumn = same(x, y - 1) && same(x, y - 2);
            const bool endsSquare = same(x, y - 1) && same(x - 1, y) && same(x - 1, y - 1);
            if (endsRow || endsColumn || endsSquare) p->SetColor2(RandomExcept(c));
        }
}

engine::Routine MyGrid::EnableGamePlay() {
    co_await engine::WaitForSeconds(2);
    LevelManager* lm = levelManager_.get();
    // A level lost during the wait stays closed to input; a board without a level manager is
    // opened.
    if (!lm || !lm->lose) GamePlayEnable = true;
    if (isHelpShowing) StopHintsAfterTheirCycle();
    co_await engine::WaitForSeconds(1);
    engine::Prefs& prefs = engine().prefs;
    for (int i = 1; i <= 3; ++i) {
        // A preference never written reads as 0, so that booster counts as not chosen.
        if (prefs.GetInt(PrefKeys::UsePreGameBooster(i), 0) != 1) continue;
        const int stock = prefs.GetInt(PrefKeys::PreGameBooster(i), 0);
        if (stock <= 0) continue;
        // The stock is lowered before the booster runs: from 3 it is stored as 2, and the same 2
        // is reported as the balance left.
        prefs.SetInt(PrefKeys::PreGameBooster(i), stock - 1);
        published::Paired::Resource(engine(), OrvoGameAnalytics::ResourceFlowType::Sink,
                                    "PreGameBooster" + std::to_string(i), 1, static_cast<float>(stock - 1),
                                    "UsePreGameBooster", "Unknow", "PreGameBooster");
        // Boosters 1 and 2 act at once; the third only sets a flag.
        if (i == 1 || i == 2)
            RunBooster(i);
        else
            doublePlane = true;
    }
}

// The argument works in reverse of its name: true switches the hit areas below the board off,
// false switches them on again.
void MyGrid::DeactiveAllPieces(bool enable) {
    gameObject().ForEachDescendant([enable](engine::GameObject& o) {
        for (engine::HitArea2D* area : o.GetComponents<engine::HitArea2D>()) area->SetEnabled(!enable);
    });
}

}  // namespace game
