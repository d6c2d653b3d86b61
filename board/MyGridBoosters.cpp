/*
 * Puts boosters on the board and applies them. Pre-game boosters replace random normal pieces
 * straight away. In-game ones take two steps: UseInGameBooster arms a booster in InGameBoosterType
 * when the stored count is positive, or else opens the purchase panel, and RunInGameBooster later
 * applies the armed one to a piece, takes one from the count and disarms it. The counts live in
 * the engine's prefs, and the numbers 1 to 5 become indexes 0 to 4 for the lists.
 */
#include "analytics/published/Paired.h"
#include "board/BoosterManager.h"
#include "board/BoosterProperties.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

// Pre-game booster 1 places a bomb and then a row piece, booster 2 one lightning piece, each
// over a random normal piece (which counts toward the goals like any removed piece).
void MyGrid::RunBooster(int type) {
    if (type < 0 || type > 2) return;
    // Type 1 goes round twice: the first pass places the bomb, then type becomes 0 and the second
    // pass places the row piece. Types 0 and 2 return after one pass.
    for (;;) {
        // Collected afresh on each pass, because the piece replaced by the first pass is no longer
        // a candidate and the new bomb is not of type Normal.
        suitablePieces.clear();
        const DeletedCells deleted(*this);
        for (int x = 0; x < xDim; ++x)
            for (int y = 0; y < yDim; ++y) {
                if (deleted(x, y)) continue;
                MyGamePiece* p = PieceAt(x, y);
                if (p && p->type == PieceType::Normal) suitablePieces.emplace_back(p);
            }
        if (suitablePieces.empty()) return;
        MyGamePiece* chosen = suitablePieces[static_cast<std::size_t>(engine().random.Range(
                                                 0, static_cast<int>(suitablePieces.size())))]
                                  .get();
        // The cell is read before Clear, since the chosen piece may not outlive it.
        const int x = chosen->x, y = chosen->y;
        chosen->Clear(true);
        // Whatever Clear left in the cell is destroyed, so that the new piece does not share its
        // place with an old object.
        if (MyGamePiece* standing = PieceAt(x, y)) engine().Destroy(standing->gameObject());
        SpawnNewPiece(x, y,
                      type == 2   ? PieceType::Lighting
                      : type == 1 ? PieceType::Bomb
                                  : PieceType::Clear_Row);
        PlayOnce(SpecialPieceCreateAudio);
        if (type != 1) return;
        type = 0;
    }
}

void MyGrid::UseInGameBooster(int type) {
    if (type < 1 || type > 5) return;
    const auto index = static_cast<std::size_t>(type - 1);
    if (engine().prefs.GetInt(PrefKeys::InGameBoosterCount(type), 0) > 0) {
        if (engine::GameObject* overlay = BlackPageForBoosters.get()) {
            overlay->SetActive(true);
            if (engine::GameObject* first = overlay->GetChild(0))
                if (auto* picture = first->GetComponent<engine::Image>(); picture && index < BoostersProperties.size())
                    picture->sprite = BoostersProperties[index];
        }
        // Arming spends nothing; the count drops only when RunInGameBooster applies the booster.
        InGameBoosterType = type;
        return;
    }
    engine::GameObject* panelObject = buybooster.get();
    auto* panel = panelObject ? panelObject->GetComponent<BoosterProperties>() : nullptr;
    if (!panel) return;
    panel->type = type - 1;
    if (engine::Image* icon = panel->boosterIcon.get(); icon && index < panel->boosterIcons.size())
        icon->sprite = panel->boosterIcons[index];
    if (engine::Image* title = panel->boosterText.get(); title && index < panel->boosterTexts.size())
        title->sprite = panel->boosterTexts[index];
    if (engine::Text* price = panel->boosterPrice.get(); price && index < panel->boosterPrices.size())
        price->text = std::to_string(panel->boosterPrices[index]);
    panelObject->SetActive(true);
    if (engine::Animator* ui = canvas.get()) ui->Play("BuyBooster");
}

// Does nothing unless a booster is armed. It does not check the stock again, so it relies on
// UseInGameBooster having found a positive count.
void MyGrid::RunInGameBooster(MyGamePiece* piece) {
    const int kind = InGameBoosterType;
    if (!piece || kind < 1 || kind > 5) return;
    switch (kind) {
        case 1:
            if (MyGamePiece* p = PieceAt(piece->x, piece->y)) p->Clear(true);
            StartFill();
            break;
        case 2:
            StartRoutine(ClearRow(piece->y));
            break;
        case 3:
            StartRoutine(ClearColumn(piece->x));
            break;
        case 4:
            // ClearAllPieces reads this flag: false makes it hit every kind of clearable piece,
            // not just normal ones.
            isClearedByDeadLock = false;
            ClearAllPieces();
            break;
        case 5:
            // The glove changes no cell here; it only remembers the piece, yet its stock is taken
            // below like that of the others.
            glove = true;
            pressedPiece = piece;
            break;
    }
    PlayerPlayed = true;
    // With 3 in stock, 2 is saved, reported and shown on the button.
    const int stock = engine().prefs.GetInt(PrefKeys::InGameBoosterCount(kind), 0) - 1;
    engine().prefs.SetInt(PrefKeys::InGameBoosterCount(kind), stock);
    published::Paired::Resource(engine(), OrvoGameAnalytics::ResourceFlowType::Sink,
                                PrefKeys::InGameBoosterCount(kind), 1, static_cast<float>(stock),
                                "UseInGameBoosterCount", "Unknow", "InGameBoosterCount");
    if (BoosterManager* buttons = boosterManager.get())
        if (static_cast<std::size_t>(kind - 1) < buttons->boosters.size())
            if (engine::GameObject* button = buttons->boosters[static_cast<std::size_t>(kind - 1)].get())
                if (engine::GameObject* first = button->GetChild(0))
                    if (engine::GameObject* label = first->GetChild(0))
                        if (auto* text = label->GetComponent<engine::Text>()) text->text = std::to_string(stock);
    // Disarmed last; a further call then stops at the range check above.
    InGameBoosterType = 0;
}

}  // namespace game
