#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class CutsceneCreator;
class PanZoom;

// The story driver of the main page: decides at start-up which story cutscene plays by
// itself, plays a bought task's cutscene, and keeps the story position in the store.
//
// Until cutscenes have timelines, a cutscene is played as soon as the camera has flown to
// its first target: its objects go to their final state, the choice point (if it has a place)
// opens the variant chooser and waits for the player's choice, and the cutscene ends with
// the story's bookkeeping.
class CutsceneManagerNew : public engine::Component {
public:
    int runCutscene = -1;  // development: play this cutscene at start; -1 is normal play
    bool runLastCutscene = false;
    engine::Ref<engine::GameObject> generalUI;
    engine::Ref<engine::Button> TaskButton;
    engine::Ref<engine::GameObject> Help1;
    engine::Ref<engine::GameObject> Help2;
    engine::Ref<engine::GameObject> selectTypeOfObjects;  // the variant chooser window
    bool runCutsceneEnable = false;
    bool selectObjectInTimeline = false;
    float distanceWithTarget = 0.1f;  // arrival distance of the camera's flight
    float followSpeed = 0.15f;        // share of the distance left flown each fixed step
    engine::Ref<CutsceneCreator> CS;
    bool moveCameraToTarget = false;
    engine::Ref<engine::GameObject> cameraTarget;

    template <class C>
    static void Describe(C& c) {
        c.Field("runCutscene", &CutsceneManagerNew::runCutscene);
        c.Field("runLastCutscene", &CutsceneManagerNew::runLastCutscene);
        c.Field("generalUI", &CutsceneManagerNew::generalUI);
        c.Field("TaskButton", &CutsceneManagerNew::TaskButton);
        c.Field("Help1", &CutsceneManagerNew::Help1);
        c.Field("Help2", &CutsceneManagerNew::Help2);
        c.Field("selectTypeOfObjects", &CutsceneManagerNew::selectTypeOfObjects);
        c.Field("runCutsceneEnable", &CutsceneManagerNew::runCutsceneEnable);
        c.Field("distanceWithTarget", &CutsceneManagerNew::distanceWithTarget);
        c.Field("followSpeed", &CutsceneManagerNew::followSpeed);
        c.Call("StartCutscene", &CutsceneManagerNew::StartCutscene);
        c.Call("DoObjectsManager", &CutsceneManagerNew::DoObjectsManager);
        c.Call("EndCutscene", &CutsceneManagerNew::EndCutscene);
    }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void StartCutscene(int cutsceneNumber);
    // The choice point: the chooser opens on the cutscene's place and the cutscene waits.
    void DoObjectsManager();
    void EndCutscene();

    // Whether a cutscene is playing (its timeline runs or waits for the player).
    bool TimelinePlaying() const { return playing_; }
    // Goes on after a choice point or a dialogue.
    void ResumeTimeline();
    int CutsceneCount() const;

private:
    void SetTaskButton(bool interactable);
    void SetCameraControl(bool enabled);
    // What the cutscene does once the camera is there.
    void Play();
    bool playing_ = false;
    bool waiting_ = false;  // at the choice point
};

}  // namespace game
