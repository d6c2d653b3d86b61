/*
 * Runs the story's cutscenes from child objects, one at a time. Start picks one from the saved
 * progress or a development setting, and StartCutscene hides the interface, places the characters
 * and begins Opening, which fades if asked and sets the camera flying. FixedUpdate moves the
 * camera and plays the timeline on arrival. While it runs, calls such as ShowDialogue and
 * DoObjectsManager pause the timeline until ResumeTimeline. EndCutscene returns control and saves
 * the progress.
 */
#include "story/CutsceneManagerNew.h"

#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "analytics/published/Paired.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/NavMeshAgent.h"
#include "engine/Scene.h"
#include "engine/TimelinePlayer.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneCreator.h"
#include "story/DefineText.h"
#include "story/DialogueCreator.h"
#include "story/DialogueManager.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"
#include "story/PanZoom.h"
#include "story/SelectTypeOfObject.h"

namespace game {

namespace {

// With 4 stored and ":Open" this gives "MainPage:Cutscenes:Cutscene4:Open". The number comes from
// the preferences at the time of the call, not from the cutscene being played.
std::string CutsceneEventId(engine::Engine& e, const char* what) {
    return "MainPage:Cutscenes:Cutscene" + std::to_string(e.prefs.GetInt(PrefKeys::NextCutsceneNumber, 0)) + what;
}

}  // namespace

void CutsceneManagerNew::Awake() {
    PD = GetComponent<engine::TimelinePlayer>();
}

// Looks for the player again if Awake has not found it. It can still be null, so callers test the
// result.
engine::TimelinePlayer* CutsceneManagerNew::Player() {
    if (!PD) PD = GetComponent<engine::TimelinePlayer>();
    return PD.get();
}

// One past the last child that has a creator, not the number of creators: with creators on
// children 0, 1 and 3 the result is 4, so it stays a valid upper limit for child indices.
int CutsceneManagerNew::CutsceneCount() const {
    int n = 0;
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (gameObject().GetChild(i)->GetComponent<CutsceneCreator>()) n = i + 1;
    return n;
}

// running_ covers the fade and the camera flight, before the timeline has started. A paused
// timeline counts as playing too, as only the stopped state is excluded.
bool CutsceneManagerNew::TimelinePlaying() const {
    if (running_) return true;
    const engine::TimelinePlayer* p = PD.get();
    return p && p->state() != engine::TimelinePlayer::State::Stopped;
}

void CutsceneManagerNew::SetTaskButton(bool interactable) {
    engine::Button* b = TaskButton.get();
    if (!b) return;
    b->interactable = interactable;
    // An off button looks off, so a tap that does nothing is not a surprise.
    if (auto* image = b->GetComponent<engine::Image>())
        image->color = interactable ? engine::Color::white() : engine::Color{0.55f, 0.55f, 0.55f, 1.0f};
}

// Prefers the PanZoom on the camera animator's own object and searches the scene only when there
// is none.
void CutsceneManagerNew::SetCameraControl(bool enabled) {
    PanZoom* pan = nullptr;
    if (engine::Animator* a = isoCamera.get()) pan = a->GetComponent<PanZoom>();
    if (!pan) pan = scene().FindObjectOfType<PanZoom>(true);
    if (pan) pan->SetEnabled(enabled);
}

void CutsceneManagerNew::SetCameraAnimator(bool enabled) {
    if (engine::Animator* a = isoCamera.get()) a->SetEnabled(enabled);
}

// A runCutscene of 0 or more plays that cutscene directly; a negative one leaves the choice to the
// saved progress. The order of the branches matters, since the first match wins and the early
// returns also skip the help objects at the end.
void CutsceneManagerNew::Start() {
    Player();
    engine::Prefs& prefs = engine().prefs;
    if (runCutscene < 0) SetUpdateWanted(false);  // the development keys are for a development start
    if (runCutscene >= 0) {
        SetTaskButton(true);
        if (runCutscene > 2) prefs.SetInt(PrefKeys::TaskNumber, runCutscene - 3);
        if (runLastCutscene) runCutscene = CutsceneCount() - 1;
        StartCutscene(runCutscene);
    } else if (!prefs.HasKey(PrefKeys::NextCutsceneNumber)) {
        // No cutscene number is stored yet, so the story begins with cutscene 0.
        SetTaskButton(false);
        StartCutscene(0);
    } else {
        const int next = prefs.GetInt(PrefKeys::NextCutsceneNumber, 0);
        const bool hasLevel = prefs.HasKey(PrefKeys::FinalLevel);
        const int level = prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
        // Without a stored level, or below level 2, nothing plays, whatever cutscene number is
        // stored.
        if (!hasLevel || level < 2) {
            SetTaskButton(false);
            return;
        }
        // Needs level 2 exactly. With the same cutscene number and a higher level, the choice
        // falls through to the paid task or to runCutsceneEnable.
        if (next == 1 && level == 2) {
            SetTaskButton(false);
            StartCutscene(1);
        } else if (next == 2 && level < 3) {
            SetTaskButton(false);
            return;
        } else if (const int paid = prefs.GetInt(PrefKeys::PaidTask, -1); paid >= 0 && prefs.HasKey(PrefKeys::PaidTask)) {
            // The last game was closed during a task's cutscene: its stars are spent, so the
            // cutscene plays again at once instead of the task being offered for sale again.
            SetTaskButton(true);
            // Restored first because EndCutscene adds one to this number: a paid task 3 becomes 4
            // once its cutscene has ended.
            prefs.SetInt(PrefKeys::TaskNumber, paid);
            // A task's cutscene lies two after its number: a paid task 3 plays cutscene 5.
            StartCutscene(paid + 2);
        } else if (runCutsceneEnable) {
            SetTaskButton(true);
            StartCutscene(prefs.GetInt(PrefKeys::NextCutsceneNumber, 1));
        }
    }
    // Reached also when a cutscene was started above, but only the pair of cutscene 2 and level 3
    // shows the help objects.
    if (prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) == 2 && prefs.GetInt(PrefKeys::FinalLevel, 0) == 3) {
        if (engine::GameObject* h = Help1.get()) h->SetActive(true);
        if (engine::GameObject* h = Help2.get()) h->SetActive(true);
    }
}

// Applies one character's set-up. An inactive setting does not hide the character, since
// StartCutscene has hidden both beforehand; a missing position or an empty state leaves that part
// as it is. The agent is switched last, after the transform has been written.
void CutsceneManagerNew::PlaceCharacter(engine::GameObject* character, bool active, engine::GameObject* position,
                                        const std::string& defaultState, bool enableAgent) {
    if (!character) return;
    if (active) character->SetActive(true);
    if (position) {
        character->transform.SetPosition(position->transform.position());
        character->transform.SetRotation(position->transform.rotation());
    }
    if (!defaultState.empty())
        if (auto* a = character->GetComponentInChildren<engine::Animator>(true)) a->SetBool(defaultState, true);
    if (auto* agent = character->GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(enableAgent);
}

// A number outside the children, or a child without a creator, only turns the camera animator off;
// interface, characters and the current cutscene are left alone. Otherwise everything is set up
// here before Opening starts, which relies on the stored creator.
void CutsceneManagerNew::StartCutscene(int cutsceneNumber) {
    CutsceneCreator* creator = nullptr;
    if (cutsceneNumber >= 0 && cutsceneNumber < gameObject().childCount())
        creator = gameObject().GetChild(cutsceneNumber)->GetComponent<CutsceneCreator>();
    if (!creator) {
        SetCameraAnimator(false);
        return;
    }
    published::Paired::Design(engine(), CutsceneEventId(engine(), ":Open"), 0);
    if (engine::GameObject* g = generalUI.get()) g->SetActive(false);
    SetCameraControl(false);
    // Both are hidden first, so a character shown by the previous cutscene does not stay unless
    // this one makes it active.
    if (engine::GameObject* m = man.get()) m->SetActive(false);
    if (engine::GameObject* w = woman.get()) w->SetActive(false);
    CS = creator;
    // Set before Opening runs, so TimelinePlaying is true from the start, and FixedUpdate needs it
    // to play the timeline on arrival.
    running_ = true;
    // Drops a flight left from an earlier cutscene, whose arrival would otherwise start the new
    // timeline too early.
    moveCameraToTarget = false;

    if (creator->newDay)
        if (engine::GameObject* banner = newDay.get()) {
            if (auto* t = banner->GetComponent<DefineText>()) t->text = "روز جدید";
            banner->SetActive(false);  // shown again, so its text is set and its animation starts over
            banner->SetActive(true);
        }

    PlaceCharacter(man.get(), creator->manActive, creator->manPosition.get(), creator->manDefaultState,
                   creator->manEnableAgent);
    PlaceCharacter(woman.get(), creator->womanActive, creator->womanPosition.get(), creator->womanDefaultState,
                   creator->womanEnableAgent);

    // Objects the cutscene brings to a state it has already reached step back one state, so
    // the cutscene replays the step (a rig's loop is not stepped back).
    engine::Prefs& prefs = engine().prefs;
    for (const auto& ref : creator->objectFocusedFirst) {
        ObjectManager* o = ref.get();
        if (!o) continue;
        const int stored = prefs.GetInt(o->gameObject().name + "-StateNumber", 0);
        // A stored state of 2 goes back to 1; a stored 0 has nothing before it and is left.
        if (stored > 0 && !o->HasSkeletalRig()) o->DoState(stored - 1);
    }

    if (engine::GameObject* script = creator->scriptBefore.get()) script->SetActive(true);
    StartRoutine(Opening());
}

engine::Routine CutsceneManagerNew::Opening() {
    const CutsceneCreator* creator = CS.get();
    if (creator && creator->fadeIn)
        if (engine::Animator* black = blackPage.get()) {
            black->gameObject().SetActive(true);
            black->Play("FadeIn");
            co_await engine::WaitForSeconds(1.0);
        }
    // Read again after the wait, because the cutscene may have been replaced or its object
    // destroyed during that second.
    creator = CS.get();
    if (!creator) co_return;
    // An empty first entry counts as no target, even when later entries are filled.
    if (!creator->cameraTargets.empty() && creator->cameraTargets.front()) {
        cameraTarget = creator->cameraTargets.front();
        // Only raises the flag; FixedUpdate makes the flight and starts the timeline at its end.
        moveCameraToTarget = true;
    } else if (creator->timeline) {
        // Without a target the camera stays where it is and the cutscene plays at once.
        if (engine::TimelinePlayer* p = Player()) p->Play(creator->timeline);
    }
}

// Moves the camera a step towards its target in each fixed step while a flight is on. Opening and
// JumpCamera begin a flight by setting cameraTarget and moveCameraToTarget together.
void CutsceneManagerNew::FixedUpdate() {
    if (!moveCameraToTarget) return;
    engine::GameObject* camera = isoCamera ? &isoCamera->gameObject() : scene().FindWithTag("MainCamera");
    const engine::GameObject* target = cameraTarget.get();
    if (!camera || !target) {
        moveCameraToTarget = false;
        return;
    }
    // The camera keeps its depth: only its place over the house moves.
    const glm::vec3 at = camera->transform.position();
    const glm::vec3 to{target->transform.position().x, target->transform.position().y, at.z};
    if (glm::distance(at, to) > distanceWithTarget) {
        // Each step covers a fixed share of what is left: with followSpeed 0.15, a distance of 10
        // becomes 8.5, then 7.225. The camera slows as it nears and would not land exactly, hence
        // the tolerance above. The clamp keeps a speed above 1 from overshooting.
        camera->transform.SetPosition(at + (to - at) * std::clamp(followSpeed, 0.0f, 1.0f));
        return;
    }
    moveCameraToTarget = false;
    // The first arrival starts the timeline; later ones (JumpCamera) find it playing, or
    // paused by a dialogue, and leave it so.
    const CutsceneCreator* creator = CS.get();
    if (running_ && creator && creator->timeline)
        if (engine::TimelinePlayer* p = Player()) p->Play(creator->timeline);
}

// Opens one of the cutscene's dialogues and holds the timeline until ResumeTimeline. With no
// cutscene, no box or a number outside the list it returns before the pause, so the timeline plays
// on.
void CutsceneManagerNew::ShowDialogue(int DialogueNumber) {
    const CutsceneCreator* creator = CS.get();
    DialogueManager* box = dialogueManager.get();
    if (!creator || !box || DialogueNumber < 0 || DialogueNumber >= static_cast<int>(creator->dialogues.size()))
        return;
    // Set before the box is switched off and on, because it is on being shown that the box takes
    // up its dialogue.
    box->dialogue = creator->dialogues[static_cast<std::size_t>(DialogueNumber)];
    // Shown anew, so the box opens on this dialogue.
    box->gameObject().SetActive(false);
    box->gameObject().SetActive(true);
    if (engine::TimelinePlayer* p = Player()) p->Pause();
}

void CutsceneManagerNew::DoObjectFirst(int stateNumber) {
    if (const CutsceneCreator* creator = CS.get())
        for (const auto& ref : creator->objectFocusedFirst)
            if (ObjectManager* o = ref.get()) {
                // Shown before the state is applied, so an object that was hidden until now
                // appears with its change.
                o->gameObject().SetActive(true);
                o->DoState(stateNumber);
            }
}

void CutsceneManagerNew::DoObjectSecond(int stateNumber) {
    if (const CutsceneCreator* creator = CS.get())
        for (const auto& ref : creator->objectFocusedSecond)
            if (ObjectManager* o = ref.get()) {
                o->gameObject().SetActive(true);
                o->DoState(stateNumber);
            }
}

// Starts a flight rather than placing the camera at once: FixedUpdate glides there from wherever
// the camera is, also in the middle of another flight. A number outside the list or an empty entry
// keeps the current target.
void CutsceneManagerNew::JumpCamera(int target) {
    const CutsceneCreator* creator = CS.get();
    if (!creator || target < 0 || target >= static_cast<int>(creator->cameraTargets.size())) return;
    if (!creator->cameraTargets[static_cast<std::size_t>(target)]) return;
    cameraTarget = creator->cameraTargets[static_cast<std::size_t>(target)];
    moveCameraToTarget = true;
}

void CutsceneManagerNew::ActiveCameraAnimator() { SetCameraAnimator(true); }

void CutsceneManagerNew::ZoomIn() { StartRoutine(Zoom("ZoomIn")); }
void CutsceneManagerNew::ZoomOut() { StartRoutine(Zoom("ZoomOut")); }

engine::Routine CutsceneManagerNew::Zoom(const char* state) {
    if (engine::Animator* a = isoCamera.get()) {
        // The animator has to be on for the state to play, and it is left on here; EndCutscene
        // switches it off.
        a->SetEnabled(true);
        a->Play(state);
    }
    // This wait also makes the function a coroutine; without it there would be no Routine to
    // return.
    co_await engine::NextFrame();
}

// Moves the man only: his heading, agent and animator switches stay as they are.
void CutsceneManagerNew::SetManLocation(int location) {
    engine::GameObject* m = man.get();
    engine::GameObject* points = NavigationPoints.get();
    if (!m || !points || location < 0 || location >= points->childCount()) return;
    m->transform.SetPosition(points->GetChild(location)->transform.position());
}

void CutsceneManagerNew::DoObjectsManager() {
    const CutsceneCreator* creator = CS.get();
    engine::GameObject* chooser = selectTypeOfObjects.get();
    if (!creator || !chooser) return;
    // The manager and the flag below are set before the chooser is activated, so both are in place
    // when it wakes.
    if (auto* select = chooser->GetComponent<SelectTypeOfObject>()) select->objectsManager = creator->objectsManager;
    selectObjectInTimeline = true;
    chooser->SetActive(true);
    if (engine::TimelinePlayer* p = Player()) p->Pause();
}

void CutsceneManagerNew::ResumeTimeline() {
    if (engine::TimelinePlayer* p = Player()) p->Resume();
}

// Gives the house back to the player and, in the normal story, moves the saved progress on. The
// interface comes back last, once the progress is stored and running_ is cleared.
void CutsceneManagerNew::EndCutscene() {
    if (const CutsceneCreator* creator = CS.get())
        if (engine::GameObject* script = creator->scriptAfter.get()) script->SetActive(true);
    SetCameraAnimator(false);
    SetCameraControl(true);
    // Sent before the number is raised below, so it carries the same number as the matching
    // ":Open".
    published::Paired::Design(engine(), CutsceneEventId(engine(), ":Close"), 0);
    // Development starts have a runCutscene of 0 or more and leave the saved progress untouched.
    if (runCutscene == -1) {
        engine::Prefs& prefs = engine().prefs;
        const int next = prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) + 1;
        prefs.SetInt(PrefKeys::NextCutsceneNumber, next);
        // Ending cutscene 1 stores 2 and leaves the task number; ending cutscene 2 stores 3 and
        // raises it by one.
        if (next > 2) prefs.SetInt(PrefKeys::TaskNumber, prefs.GetInt(PrefKeys::TaskNumber, 0) + 1);
        // Cleared only now that the cutscene has ended; while the key exists, Start can play the
        // paid task's cutscene again.
        prefs.DeleteKey(PrefKeys::PaidTask);
    }
    selectObjectInTimeline = false;
    running_ = false;
    if (engine::GameObject* g = generalUI.get()) g->SetActive(true);
}

// Clears away what the current cutscene has open without counting it as seen. running_ is left
// set, as Update starts another cutscene right after.
void CutsceneManagerNew::DropRunning() {
    if (engine::TimelinePlayer* p = Player()) p->Stop();
    if (DialogueManager* box = dialogueManager.get()) box->gameObject().SetActive(false);
    if (engine::GameObject* chooser = selectTypeOfObjects.get()) chooser->SetActive(false);
    selectObjectInTimeline = false;
    moveCameraToTarget = false;
}

void CutsceneManagerNew::Update() {
    const engine::Input& input = engine().input;
    const bool next = input.GetKeyDown(engine::KeyCode::RightArrow);
    const bool back = input.GetKeyDown(engine::KeyCode::LeftArrow);
    if (!next && !back) return;
    // The limits keep runCutscene on existing children: with a count of 4, right stops at 3 and
    // left stops at 0. If both keys go down in one frame, both limits apply and forward wins.
    if (back && runCutscene <= 0) return;
    if (next && runCutscene + 1 >= CutsceneCount()) return;
    // Has to come before the new start, or the old timeline, dialogue box or chooser would carry
    // on into the next cutscene.
    DropRunning();
    next ? StartNextCutscene() : StartPerviousCutscene();
}

// Moves runCutscene itself, so the arrow keys go on from here. From -1 it becomes 0, and
// EndCutscene then saves no progress.
void CutsceneManagerNew::StartNextCutscene() {
    ++runCutscene;
    StartCutscene(runCutscene);
}

// Has no lower limit of its own; Update checks that runCutscene is above 0 before calling it.
void CutsceneManagerNew::StartPerviousCutscene() {
    --runCutscene;
    StartCutscene(runCutscene);
}

}  // namespace game
