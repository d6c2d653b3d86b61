#include <algorithm>
#include <chrono>

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

std::vector<MyGamePiece*> MyGrid::GetMatch(const MyGamePiece* piece, int newX, int newY) const {
    std::vector<MyGamePiece*> none;
    if (!piece || piece->type != PieceType::Normal) return none;
    MyGamePiece* origin = PieceAt(newX, newY);
    if (!origin) return none;
    const int c = piece->color, px = piece->x, py = piece->y;
    // A run goes from (x, y) in steps of (dx, dy) over normal pieces of colour c; it stops at
    // the moving piece's column (horizontal) or row (vertical), never counting its old place.
    auto run = [&](std::vector<MyGamePiece*>& into, int x, int y, int dx, int dy) {
        for (x += dx, y += dy;; x += dx, y += dy) {
            if (dx != 0 && x == px) return;
            if (dy != 0 && y == py) return;
            if (x < 0 || y < 0 || x >= xDim || y >= yDim || IsPieceDeleted(x, y)) return;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal || p->color != c) return;
            into.push_back(p);
        }
    };
    auto joined = [](const std::vector<MyGamePiece*>& first, const std::vector<MyGamePiece*>& second) {
        std::vector<MyGamePiece*> m = first;
        for (MyGamePiece* p : second)
            if (std::find(m.begin(), m.end(), p) == m.end()) m.push_back(p);
        return m;
    };
    auto accepted = [](std::size_t m, std::size_t a, std::size_t b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };

    // Row first: the line through the cell, then what hangs above and below each of its pieces.
    std::vector<MyGamePiece*> h{origin}, v;
    std::vector<int> columns{newX};
    run(h, newX, newY, -1, 0);
    for (std::size_t i = columns.size(); i < h.size(); ++i) columns.push_back(newX - static_cast<int>(i));
    const std::size_t left = h.size();
    run(h, newX, newY, 1, 0);
    for (std::size_t i = left; i < h.size(); ++i) columns.push_back(newX + static_cast<int>(i - left + 1));
    for (int col : columns) {
        run(v, col, newY, 0, -1);
        run(v, col, newY, 0, 1);
    }
    std::vector<MyGamePiece*> m = joined(h, v);
    if (accepted(m.size(), h.size(), v.size())) return m;

    // Column first.
    std::vector<MyGamePiece*> v2{origin}, h2;
    std::vector<int> rows{newY};
    run(v2, newX, newY, 0, -1);
    for (std::size_t i = rows.size(); i < v2.size(); ++i) rows.push_back(newY - static_cast<int>(i));
    const std::size_t up = v2.size();
    run(v2, newX, newY, 0, 1);
    for (std::size_t i = up; i < v2.size(); ++i) rows.push_back(newY + static_cast<int>(i - up + 1));
    for (int row : rows) {
        run(h2, newX, row, -1, 0);
        run(h2, newX, row, 1, 0);
    }
    std::vector<MyGamePiece*> m2 = joined(v2, h2);
    if (accepted(m2.size(), h2.size(), v2.size())) return m2;
    return none;
}

bool MyGrid::ClearAllValidMatches(bool ignore) {
    bool cleared = false;
    for (int y = 0; y < yDim; ++y)
        for (int x = 0; x < xDim; ++x) {
            if (IsPieceDeleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal) continue;
            const std::vector<MyGamePiece*> match = GetMatch(p, p->x, p->y);
            if (match.empty()) continue;

            // The kind, counted in the origin's column and row.
            const MyGamePiece* origin = match.front();
            int i = 0, j = 0;
            for (const MyGamePiece* m : match) {
                if (m->x == origin->x) ++i;
                if (m->y == origin->y) ++j;
            }
            PieceType kind = PieceType::Count;
            if (match.size() == 4) {
                if (i == 4 || j == 4) {
                    MyGamePiece* pressed = pressedPiece.get();
                    MyGamePiece* entered = enteredPiece.get();
                    kind = !pressed || !entered || pressed->y == entered->y ? PieceType::Clear_Row
                                                                           : PieceType::Clear_Column;
                } else {
                    kind = PieceType::PaperPlane;
                }
            } else if (match.size() >= 5) {
                kind = i >= 5 || j >= 5 ? PieceType::Lighting : PieceType::Bomb;
            }

            // The place: a random member's cell, unless the move was made on one of them.
            const MyGamePiece* chosen =
                match[static_cast<std::size_t>(engine().random.Range(0, static_cast<int>(match.size())))];
            int bx = chosen->x, by = chosen->y;
            for (const MyGamePiece* m : match)
                if (pressedPiece == m || enteredPiece == m) {
                    bx = m->x;
                    by = m->y;
                }

            for (MyGamePiece* m : match) {
                const int mx = m->x, my = m->y;
                if (PieceAt(mx, my)) m->Clear(true);
                MyGamePiece* standing = PieceAt(mx, my);
                if (standing && std::find(completeList.begin(), completeList.end(), standing) == completeList.end())
                    completeList.emplace_back(standing);
            }
            ClearAroundPieces();
            if (match.size() >= 3 && !isAudioPlaying) StartRoutine(PlayAudio());
            if (kind != PieceType::Count && !IsPieceDeleted(bx, by)) {
                if (MyGamePiece* placeholder = PieceAt(bx, by)) {
                    engine().Destroy(placeholder->gameObject());
                    Pieces.Set(bx, by, nullptr);
                    MyGamePiece* made = SpawnNewPiece(bx, by, kind);
                    if (ignore) specialPieceToIgnore = made;
                    PlayOnce(SpecialPieceCreateAudio);
                }
            }
            freeTime = 0;
            cleared = true;
        }
    return cleared;
}

engine::Routine MyGrid::PlayAudio() {
    isAudioPlaying = true;
    engine::GameObject* audios = MatchAudios.get();
    const int count = audios ? audios->childCount() : 0;
    const auto now = engine().clock.LocalNow();
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - LastAudioTime).count();
    const bool sameSecond = elapsed % 60 == 0;
    CurrentAudioNumber = CurrentAudioNumber < count - 1 && sameSecond ? CurrentAudioNumber + 1 : 0;
    LastAudioTime = now;
    float wait = 0;
    if (engine::GameObject* child = audios ? audios->GetChild(CurrentAudioNumber) : nullptr) {
        child->SetActive(true);
        auto* source = child->GetComponent<engine::AudioSource>();
        // Before the level switches the match sounds on, a match is not heard.
        if (source && source->isActiveAndEnabled()) source->Play();
        if (source && source->clip) wait = source->clip->length / 2;
    }
    BestMachIsShowing = false;
    if (wait > 0) co_await engine::WaitForSeconds(wait);
    isAudioPlaying = false;
}

}  // namespace game
