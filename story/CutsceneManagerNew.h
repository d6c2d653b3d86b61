#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class TimelinePlayer;
}  // namespace engine

namespace game {

class CutsceneCreator;
class DialogueManager;
class PanZoom;

// The story driver of the main page. Its children are the cutscenes (child i is cutscene i,
// each a CutsceneCreator). It decides at start-up which story cutscene plays by itself, plays
// a bought task's cutscene (StartCutscene), flies the camera, plays the cutscene's timeline on
// its own TimelinePlayer and serves the timeline's calls, and keeps the story position in the
// store ("NextCutsceneNumber", "TaskNumber").
class CutsceneManagerNew : public engine::Component {
public:
    int runCutscene = -1;  // development: play this cutscene at start; -1 is normal play
    bool runLastCutscene = false;
    engine::Ref<engine::GameObject> man;
    engine::Ref<engine::GameObject> woman;
    engine::Ref<engine::Animator> isoCamera;  // the camera's animator; its object has the PanZoom
    engine::Ref<engine::GameObject> generalUI;
    float distanceWithTarget = 0.1f;  // arrival distance of the camera's flight
    float followSpeed = 0.15f;        // share of the distance left flown each fixed step
    engine::Ref<engine::Animator> blackPage;
    engine::Ref<DialogueManager> dialogueManager;
    engine::Ref<engine::Button> TaskButton;
    engine::Ref<engine::GameObject> NavigationPoints;
    engine::Ref<engine::GameObject> newDay;  // the banner; carries a DefineText
    engine::Ref<engine::GameObject> Help1;
    engine::Ref<engine::GameObject> Help2;
    engine::Ref<engine::TimelinePlayer> PD;
    engine::Ref<CutsceneCreator> CS;
    bool moveCameraToTarget = false;
    engine::Ref<engine::GameObject> cameraTarget;
    bool runCutsceneEnable = false;
    engine::Ref<engine::GameObject> selectTypeOfObjects;  // the variant chooser window
    bool selectObjectInTimeline = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("runCutscene", &CutsceneManagerNew::runCutscene);
        c.Field("runLastCutscene", &CutsceneManagerNew::runLastCutscene);
        c.Field("man", &CutsceneManagerNew::man);
        c.Field("woman", &CutsceneManagerNew::woman);
        c.Field("isoCamera", &CutsceneManagerNew::isoCamera);
        c.Field("generalUI", &CutsceneManagerNew::generalUI);
        c.Field("distanceWithTarget", &CutsceneManagerNew::distanceWithTarget);
        c.Field("followSpeed", &CutsceneManagerNew::followSpeed);
        c.Field("blackPage", &CutsceneManagerNew::blackPage);
        c.Field("dialogueManager", &CutsceneManagerNew::dialogueManager);
        c.Field("TaskButton", &CutsceneManagerNew::TaskButton);
        c.Field("NavigationPoints", &CutsceneManagerNew::NavigationPoints);
        c.Field("newDay", &CutsceneManagerNew::newDay);
        c.Field("Help1", &CutsceneManagerNew::Help1);
        c.Field("Help2", &CutsceneManagerNew::Help2);
        c.Field("runCutsceneEnable", &CutsceneManagerNew::runCutsceneEnable);
        c.Field("selectTypeOfObjects", &CutsceneManagerNew::selectTypeOfObjects);
        c.Call("StartCutscene", &CutsceneManagerNew::StartCutscene);
        c.Call("ShowDialogue", &CutsceneManagerNew::ShowDialogue);
        c.Call("DoObjectFirst", &CutsceneManagerNew::DoObjectFirst);
        c.Call("DoObjectSecond", &CutsceneManagerNew::DoObjectSecond);
        c.Call("JumpCamera", &CutsceneManagerNew::JumpCamera);
        c.Call("ActiveCameraAnimator", &CutsceneManagerNew::ActiveCameraAnimator);
        c.Call("ZoomIn", &CutsceneManagerNew::ZoomIn);
        c.Call("ZoomOut", &CutsceneManagerNew::ZoomOut);
        c.Call("SetManLocation", &CutsceneManagerNew::SetManLocation);
        c.Call("DoObjectsManager", &CutsceneManagerNew::DoObjectsManager);
        c.Call("EndCutscene", &CutsceneManagerNew::EndCutscene);
        c.Call("StartNextCutscene", &CutsceneManagerNew::StartNextCutscene);
        c.Call("StartPerviousCutscene", &CutsceneManagerNew::StartPerviousCutscene);
    }

    void Awake() override;
    void Start() override;
    // A development start only: the right and left arrow keys go to the next and the previous
    // cutscene.
    void Update() override;
    void FixedUpdate() override;

    void StartCutscene(int cutsceneNumber);
    engine::Routine Opening();

    // Called by the running cutscene's timeline.
    void ShowDialogue(int DialogueNumber);
    void DoObjectFirst(int stateNumber);
    void DoObjectSecond(int stateNumber);
    void JumpCamera(int target);
    void ActiveCameraAnimator();
    void ZoomIn();
    void ZoomOut();
    engine::Routine Zoom(const char* state);
    void SetManLocation(int location);
    // The choice point: the chooser opens on the cutscene's place and the timeline waits.
    void DoObjectsManager();
    void EndCutscene();
    void StartNextCutscene();
    void StartPerviousCutscene();

    // Whether a cutscene is under way: from StartCutscene to EndCutscene, its timeline playing
    // or waiting for a dialogue or a choice.
    bool TimelinePlaying() const;
    // Lets the timeline go on after a choice point (the chooser's confirm).
    void ResumeTimeline();
    int CutsceneCount() const;

private:
    void SetTaskButton(bool interactable);
    void SetCameraControl(bool enabled);
    void SetCameraAnimator(bool enabled);
    void PlaceCharacter(engine::GameObject* character, bool active, engine::GameObject* position,
                        const std::string& defaultState, bool enableAgent);
    engine::TimelinePlayer* Player();
    // Leaves the running cutscene where it is (its dialogue or choice closed) for another.
    void DropRunning();
    bool running_ = false;  // between StartCutscene and EndCutscene
};

}  // namespace game
