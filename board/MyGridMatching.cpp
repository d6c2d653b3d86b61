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
    if (!piece || piece->type != PieceType::Normal) return {};
    MyGamePiece* origin = PieceAt(newX, newY);
    if (!origin) return {};
    const int c = piece->color, px = piece->x, py = piece->y;
    // A run goes from (x, y) in steps of (dx, dy) over normal pieces of colour c; it stops at
    // the moving piece's column (horizontal) or row (vertical), never counting its old place.
    // Returns how many it appended.
    auto run = [&](std::vector<MyGamePiece*>& into, int x, int y, int dx, int dy) {
        int n = 0;
        for (x += dx, y += dy;; x += dx, y += dy, ++n) {
            if (dx != 0 && x == px) break;
            if (dy != 0 && y == py) break;
            if (x < 0 || y < 0 || x >= xDim || y >= yDim || IsPieceDeleted(x, y)) break;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal || p->color != c) break;
            into.push_back(p);
        }
        return n;
    };
    auto accepted = [](std::size_t m, std::size_t a, std::size_t b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };
    // The line and the runs hanging from it never share a cell (they lie in other rows or
    // columns), so joining them needs no test for repeats. Scratch lists are reused: this is
    // asked for every cell of every match pass.
    std::vector<MyGamePiece*>& line = matchLine_;
    std::vector<MyGamePiece*>& arms = matchArms_;

    // Row first: the line through the cell, then what hangs above and below each of its pieces.
    line.assign(1, origin);
    arms.clear();
    const int left = run(line, newX, newY, -1, 0);
    const int right = run(line, newX, newY, 1, 0);
    for (int col = newX - left; col <= newX + right; ++col) {
        run(arms, col, newY, 0, -1);
        run(arms, col, newY, 0, 1);
    }
    auto joined = [&] {
        std::vector<MyGamePiece*> m(line.begin(), line.end());
        m.insert(m.end(), arms.begin(), arms.end());
        return m;
    };
    if (accepted(line.size() + arms.size(), line.size(), arms.size())) {
        // The arms again, in the order of the line's members (the origin, the left run, the
        // right run): the order picks the special piece's place.
        arms.clear();
        std::vector<int> cols{newX};
        for (int i = 1; i <= left; ++i) cols.push_back(newX - i);
        for (int i = 1; i <= right; ++i) cols.push_back(newX + i);
        for (int col : cols) {
            run(arms, col, newY, 0, -1);
            run(arms, col, newY, 0, 1);
        }
        return joined();
    }

    // Column first.
    line.assign(1, origin);
    arms.clear();
    const int up = run(line, newX, newY, 0, -1);
    const int down = run(line, newX, newY, 0, 1);
    for (int row = newY - up; row <= newY + down; ++row) {
        run(arms, newX, row, -1, 0);
        run(arms, newX, row, 1, 0);
    }
    if (accepted(line.size() + arms.size(), arms.size(), line.size())) {
        arms.clear();
        std::vector<int> rows{newY};
        for (int i = 1; i <= up; ++i) rows.push_back(newY - i);
        for (int i = 1; i <= down; ++i) rows.push_back(newY + i);
        for (int row : rows) {
            run(arms, newX, row, -1, 0);
            run(arms, newX, row, 1, 0);
        }
        return joined();
    }
    return {};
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
                    if (made) ++playCounters.specialPiecesMade;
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
