#include <algorithm>
#include <chrono>

#include "board/LiveCells.h"
#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

std::vector<MyGamePiece*> MyGrid::GetMatch(const MyGamePiece* piece, int newX, int newY) const {
    if (!piece || piece->type != PieceType::Normal) return {};
    std::vector<MyGamePiece*> match;
    if (!MatchSearch::Match(LiveCells(*this), piece->color, piece->x, piece->y, newX, newY, match)) return {};
    return match;
}

bool MyGrid::ClearAllValidMatches(bool ignore) {
    bool cleared = false;
    // The pass asks every cell of a board that changes only where a match is cleared: it reads
    // a compact copy of the board, brought up to date after each cleared match in the cells
    // the clearing wrote.
    MatchView& view = matchView_;
    view.Take(*this);
    std::vector<MyGamePiece*> match;
    std::vector<MatchView::Cell>& changed = changedCells_;
    // The piece in each normal cell asked in its own cell (as it believes it stands), read off
    // the copy; most pieces standing in their cells are in no match, and the scan passes them.
    view.ForEachCellToAsk(xDim, yDim, [&](int, int, int px, int py, int colour) {
        if (!MatchSearch::Match(view, colour, px, py, px, py, match)) return;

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

        // Every slot the clearing writes: a member's placeholder takes the member's cell,
        // an obstacle hit to its end is replaced in its own cell, the new special takes
        // (bx, by). Nothing else of the board changes here (objects go at the frame's end).
        changed.clear();
        for (MyGamePiece* m : match) {
            const int mx = m->x, my = m->y;
            changed.push_back({mx, my});
            if (PieceAt(mx, my)) m->Clear(true);
            MyGamePiece* standing = PieceAt(mx, my);
            if (standing && std::find(completeList.begin(), completeList.end(), standing) == completeList.end())
                completeList.emplace_back(standing);
        }
        ClearAroundPieces(&changed);
        if (match.size() >= 3 && !isAudioPlaying) StartRoutine(PlayAudio());
        if (kind != PieceType::Count && !IsPieceDeleted(bx, by)) {
            if (MyGamePiece* placeholder = PieceAt(bx, by)) {
                engine().Destroy(placeholder->gameObject());
                Pieces.Set(bx, by, nullptr);
                MyGamePiece* made = SpawnNewPiece(bx, by, kind);
                if (ignore) specialPieceToIgnore = made;
                PlayOnce(SpecialPieceCreateAudio);
                if (made) ++playCounters.specialPiecesMade;
                changed.push_back({bx, by});
            }
        }
        freeTime = 0;
        cleared = true;
        view.Retake(*this, changed);
    });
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
