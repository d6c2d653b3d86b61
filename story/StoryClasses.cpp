#include "board/GameClasses.h"
#include "board/MyGrid.h"
#include "engine/Button.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "story/AccessoryObjects.h"
#include "story/ActiveObject.h"
#include "story/AllObjectsStates.h"
#include "story/AutoDestructAfterParticleSystem.h"
#include "story/CanvasWindows.h"
#include "story/ChangeMaterial.h"
#include "story/ChangeObject.h"
#include "story/CutsceneCreator.h"
#include "story/CutsceneManagerNew.h"
#include "story/DeactiveAfterTime.h"
#include "story/DeactiveObjects.h"
#include "story/DefineText.h"
#include "story/DestroyAfterTime.h"
#include "story/DisactiveObject.h"
#include "story/EnableByPreference.h"
#include "story/EventForLevel0001.h"
#include "story/EventForLevel0002.h"
#include "story/EventForLevel0005.h"
#include "story/EventForLevel0008.h"
#include "story/EventManager.h"
#include "story/Fly.h"
#include "story/NumberCounter.h"
#include "story/ObjectActive.h"
#include "story/ObjectDoNext.h"
#include "story/ObjectManager.h"
#include "story/ObjectSetActive.h"
#include "story/ObjectsManager.h"
#include "story/MainPageTutorial.h"
#include "story/PanZoom.h"
#include "story/PlayAnimation.h"
#include "story/PlayAudio.h"
#include "story/SFXManager.h"
#include "story/SelectTypeOfObject.h"
#include "story/SetPreferences.h"
#include "story/TaskManager.h"
#include "story/TestPanel.h"
#include "story/WindowManager.h"

namespace game {

void RegisterStoryClasses(engine::ComponentRegistry& r) {
    r.Add<AccessoryObjects>("AccessoryObjects");
    r.Add<ActiveObject>("ActiveObject");
    r.Add<AllObjectsStates>("AllObjectsStates");
    r.Add<AutoDestructAfterParticleSystem>("AutoDestructAfterParticleSystem");
    r.Add<CanvasWindows>("CanvasWindows");
    r.Add<ChangeMaterial>("ChangeMaterial");
    r.Add<ChangeObject>("ChangeObject");
    r.Add<CutsceneCreator>("CutsceneCreator");
    r.Add<CutsceneManagerNew>("CutsceneManagerNew");
    r.Add<DeactiveAfterTime>("DeactiveAfterTime");
    r.Add<DeactiveObjects>("DeactiveObjects");
    r.Add<DefineText>("DefineText");
    r.Add<DestroyAfterTime>("DestroyAfterTime");
    r.Add<DisactiveObject>("DisactiveObject");
    r.Add<EnableByPreference>("EnableByPreference");
    r.Add<EventForLevel0001>("EventForLevel0001");
    r.Add<EventForLevel0002>("EventForLevel0002");
    r.Add<EventForLevel0005>("EventForLevel0005");
    r.Add<EventForLevel0008>("EventForLevel0008");
    r.Add<EventManager>("EventManager");
    r.Add<Fly>("Fly");
    r.Add<NumberCounter>("NumberCounter");
    r.Add<ObjectActive>("ObjectActive");
    r.Add<ObjectDoNext>("ObjectDoNext");
    r.Add<ObjectManager>("ObjectManager");
    r.Add<ObjectSetActive>("ObjectSetActive");
    r.Add<ObjectsManager>("ObjectsManager");
    r.Add<MainPageTutorial>("MainPageTutorial");
    r.Add<PanZoom>("PanZoom");
    r.Add<PlayAnimation>("PlayAnimation");
    r.Add<PlayAudio>("PlayAudio");
    r.Add<SelectTypeOfObject>("SelectTypeOfObject");
    r.Add<SetPreferences>("SetPreferences");
    r.Add<SFXManager>("SFXManager");
    r.Add<TaskManager>("TaskManager");
    r.Add<TestPanel>("TestPanel");
    r.Add<WindowManager>("WindowManager");
}

}  // namespace game
