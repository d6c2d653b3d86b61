/*
 * Enters the board's component classes in the registry the caller passes in, each under a text
 * name spelled like its C++ class.
 */
#include "board/BoardMask.h"
#include "board/BoosterBar.h"
#include "board/BoosterManager.h"
#include "board/BoosterOverlay.h"
#include "board/BoosterPanel.h"
#include "board/BoosterProperties.h"
#include "board/ClearPieceOnDestroy.h"
#include "board/GameClasses.h"
#include "board/IntroToMatch3Window.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/Text.h"
#include "shell/Settings.h"
#include "story/EventManager.h"
#include "story/NumberCounter.h"
#include "story/PanZoom.h"
#include "story/WindowManager.h"

namespace game {

// Keeps no state of its own, so each registry that needs these classes has to be passed through
// here. Including a component's header does not register it; a new one needs its own line.
void RegisterBoardClasses(engine::ComponentRegistry& r) {
    // The name is a plain string, apart from the type: renaming the class leaves it as it was, and
    // changing it breaks lookups by the old name.
    r.Add<MyGrid>("MyGrid");
    r.Add<MyGamePiece>("MyGamePiece");
    r.Add<MySpecialPiece>("MySpecialPiece");
    r.Add<ClearPieceOnDestroy>("ClearPieceOnDestroy");
    r.Add<PaperPlane>("PaperPlane");
    r.Add<LevelManager>("LevelManager");
    r.Add<BoosterManager>("BoosterManager");
    r.Add<BoosterProperties>("BoosterProperties");
    r.Add<BoosterBar>("BoosterBar");
    r.Add<BoosterOverlay>("BoosterOverlay");
    r.Add<BoosterPanel>("BoosterPanel");
    r.Add<BoardMask>("BoardMask");
    r.Add<IntroToMatch3Window>("IntroToMatch3Window");
}

}  // namespace game
