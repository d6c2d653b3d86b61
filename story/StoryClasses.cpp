#include "board/GameClasses.h"
#include "engine/HitArea2D.h"
#include "engine/Reflection.h"
#include "engine/Text.h"
#include "story/AutoDestructAfterParticleSystem.h"
#include "story/CanvasWindows.h"
#include "story/DeactiveAfterTime.h"
#include "story/DeactiveObjects.h"
#include "story/DefineText.h"
#include "story/DestroyAfterTime.h"
#include "story/DisactiveObject.h"
#include "story/EnableByPreference.h"
#include "story/EventManager.h"
#include "story/Fly.h"
#include "story/NumberCounter.h"
#include "story/ObjectActive.h"
#include "story/ObjectSetActive.h"
#include "story/PanZoom.h"
#include "story/PlayAnimation.h"
#include "story/PlayAudio.h"
#include "story/SFXManager.h"
#include "story/SetPreferences.h"
#include "story/WindowManager.h"

namespace game {

void RegisterStoryClasses(engine::ComponentRegistry& r) {
    r.Add<AutoDestructAfterParticleSystem>("AutoDestructAfterParticleSystem");
    r.Add<CanvasWindows>("CanvasWindows");
    r.Add<DeactiveAfterTime>("DeactiveAfterTime");
    r.Add<DeactiveObjects>("DeactiveObjects");
    r.Add<DefineText>("DefineText");
    r.Add<DestroyAfterTime>("DestroyAfterTime");
    r.Add<DisactiveObject>("DisactiveObject");
    r.Add<EnableByPreference>("EnableByPreference");
    r.Add<EventManager>("EventManager");
    r.Add<Fly>("Fly");
    r.Add<NumberCounter>("NumberCounter");
    r.Add<ObjectActive>("ObjectActive");
    r.Add<ObjectSetActive>("ObjectSetActive");
    r.Add<PanZoom>("PanZoom");
    r.Add<PlayAnimation>("PlayAnimation");
    r.Add<PlayAudio>("PlayAudio");
    r.Add<SFXManager>("SFXManager");
    r.Add<SetPreferences>("SetPreferences");
    r.Add<WindowManager>("WindowManager");
}

}  // namespace game
