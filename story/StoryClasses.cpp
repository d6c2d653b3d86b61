/*
 * Makes the story's component classes known to the engine's registry, each under a string equal to
 * its class identifier, so that content can refer to them by name. One function does all of it
 * with one call per class, and the registry handed in is what those calls fill. The headers bring
 * in the classes that the calls name, so a new story component needs both its header here and its
 * own line in the function.
 */
#include "board/GameClasses.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/NavMeshAgent.h"
#include "engine/TimelinePlayer.h"
#include "engine/Button.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/Reflection.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "story/AccessoryObjects.h"
#include "story/CS0000_After.h"
#include "story/CS0000_Before.h"
#include "story/CS0001_Before.h"
#include "story/CS002ScriptBefore.h"
#include "story/CS0003_Before.h"
#include "story/CS0006_Before.h"
#include "story/CS015ScriptBefore.h"
#include "story/CS017ScriptBefore.h"
#include "story/CS017ScriptBetween.h"
#include "story/CS0018_Before.h"
#include "story/CS0023_Before.h"
#include "story/CS023ScriptBetween.h"
#include "story/CS024ScriptBetween.h"
#include "story/CS041_Before.h"
#include "story/CS045ScriptBefore.h"
#include "story/CS052_Before.h"
#include "story/CS0061_Before.h"
#include "story/CS0073_Before.h"
#include "story/CS079ScriptBefore.h"
#include "story/CharacterBehaviorManager.h"
#include "story/CharacterFigure.h"
#include "story/CutsceneManager.h"
#include "story/DialogueCreator.h"
#include "story/DialogueManager.h"
#include "story/DialogueLook.h"
#include "story/CameraAnimatorZoom.h"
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

// The class and its string are written separately and nothing here checks that they agree:
// Add<Fly>("NumberCounter") would still compile and bind the wrong name. Renaming a class in C++
// does not require a new string, and changing the string breaks content that still uses the old
// one.
void RegisterStoryClasses(engine::ComponentRegistry& r) {
    r.Add<AccessoryObjects>("AccessoryObjects");
    // ActiveObject here and ObjectActive further down are two separate classes, as are
    // DeactiveObjects and DisactiveObject; copy the strings exactly.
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
    // One letter separates this from ObjectsManager, which is the class that SelectTypeOfObject
    // refers to.
    r.Add<ObjectManager>("ObjectManager");
    r.Add<ObjectSetActive>("ObjectSetActive");
    r.Add<ObjectsManager>("ObjectsManager");
    r.Add<MainPageTutorial>("MainPageTutorial");
    r.Add<PanZoom>("PanZoom");
    r.Add<PlayAnimation>("PlayAnimation");
    r.Add<PlayAudio>("PlayAudio");
    r.Add<SelectTypeOfObject>("SelectTypeOfObject");
    // Once enabled, this component overwrites the stored PrefKeys::FinalLevel, with 8 unless its
    // field says otherwise, so placing it in content changes saved progress.
    r.Add<SetPreferences>("SetPreferences");
    r.Add<SFXManager>("SFXManager");
    // The elements of its task list, TaskProperty, are plain structs described through the
    // taskProperties field, so they get no line of their own.
    r.Add<TaskManager>("TaskManager");
    r.Add<TestPanel>("TestPanel");
    r.Add<WindowManager>("WindowManager");
    // The scene scripts do not share one naming pattern: some have four digits and an underscore,
    // others three digits and "Script". CS0023_Before and CS023ScriptBetween are both valid, so do
    // not even the strings out.
    r.Add<CS0000_After>("CS0000_After");
    r.Add<CS0000_Before>("CS0000_Before");
    r.Add<CS0001_Before>("CS0001_Before");
    r.Add<CS002ScriptBefore>("CS002ScriptBefore");
    r.Add<CS0003_Before>("CS0003_Before");
    r.Add<CS0006_Before>("CS0006_Before");
    r.Add<CS015ScriptBefore>("CS015ScriptBefore");
    r.Add<CS017ScriptBefore>("CS017ScriptBefore");
    r.Add<CS017ScriptBetween>("CS017ScriptBetween");
    r.Add<CS0018_Before>("CS0018_Before");
    r.Add<CS0023_Before>("CS0023_Before");
    r.Add<CS023ScriptBetween>("CS023ScriptBetween");
    r.Add<CS024ScriptBetween>("CS024ScriptBetween");
    r.Add<CS041_Before>("CS041_Before");
    r.Add<CS045ScriptBefore>("CS045ScriptBefore");
    r.Add<CS052_Before>("CS052_Before");
    r.Add<CS0061_Before>("CS0061_Before");
    r.Add<CS0073_Before>("CS0073_Before");
    r.Add<CS079ScriptBefore>("CS079ScriptBefore");
    r.Add<CharacterBehaviorManager>("CharacterBehaviorManager");
    r.Add<CharacterFigure>("CharacterFigure");
    // Registered beside CutsceneManagerNew, not in place of it. TaskManager and SelectTypeOfObject
    // hold references to the New class.
    r.Add<CutsceneManager>("CutsceneManager");
    r.Add<DialogueCreator>("DialogueCreator");
    r.Add<DialogueManager>("DialogueManager");
    r.Add<DialogueLook>("DialogueLook");
    r.Add<CameraAnimatorZoom>("CameraAnimatorZoom");
}

}  // namespace game
