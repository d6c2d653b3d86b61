#include "story/CutsceneManagerNew.h"

#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "analytics/published/Paired.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneCreator.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"
#include "story/PanZoom.h"
#include "story/SelectTypeOfObject.h"
#include "story/WindowManager.h"

namespace game {

namespace {

std::string CutsceneEventId(engine::Engine& e, const char* what) {
    return "MainPage:Cutscenes:Cutscene" + std::to_string(e.prefs.GetInt(PrefKeys::NextCutsceneNumber, 0)) + what;
}

// The state a cutscene leaves an object in: its last, or the one before a closing skeletal
// loop (that state starts the loop itself).
int FinalState(const ObjectManager& o) {
    const int n = static_cast<int>(o.states.size());
    if (n >= 2 && o.states.back().animationType == ObjectManager::animationTypes::Skeletal) return n - 2;
    return n - 1;
}

}  // namespace

void CutsceneManagerNew::Awake() {
    // Windows keep the house camera still while a cutscene plays.
    engine::Ref<CutsceneManagerNew> self(this);
    for (WindowManager* w : scene().FindObjectsOfType<WindowManager>(true))
        w->cutsceneManager = [self] { return self && self->TimelinePlaying(); };
}

int CutsceneManagerNew::CutsceneCount() const {
    int n = 0;
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (gameObject().GetChild(i)->GetComponent<CutsceneCreator>()) n = i + 1;
    return n;
}

void CutsceneManagerNew::SetTaskButton(bool interactable) {
    engine::Button* b = TaskButton.get();
    if (!b) return;
    b->interactable = interactable;
    // An off button looks off, so a tap that does nothing is not a surprise.
    if (auto* image = b->GetComponent<engine::Image>())
        image->color = interactable ? engine::Color::white() : engine::Color{0.55f, 0.55f, 0.55f, 1.0f};
}

void CutsceneManagerNew::SetCameraControl(bool enabled) {
    if (PanZoom* pan = scene().FindObjectOfType<PanZoom>(true)) pan->SetEnabled(enabled);
}

void CutsceneManagerNew::Start() {
    engine::Prefs& prefs = engine().prefs;
    if (runCutscene >= 0) {
        SetTaskButton(true);
        if (runCutscene > 2) prefs.SetInt(PrefKeys::TaskNumber, runCutscene - 3);
        if (runLastCutscene) runCutscene = CutsceneCount() - 1;
        StartCutscene(runCutscene);
    } else if (!prefs.HasKey(PrefKeys::NextCutsceneNumber)) {
        SetTaskButton(false);
        StartCutscene(0);
    } else {
        const int next = prefs.GetInt(PrefKeys::NextCutsceneNumber, 0);
        const bool hasLevel = prefs.HasKey(PrefKeys::FinalLevel);
        const int level = prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel);
        if (!hasLevel || level < 2) {
            SetTaskButton(false);
            return;
        }
        if (next == 1 && level == 2) {
            SetTaskButton(false);
            StartCutscene(1);
        } else if (next == 2 && level < 3) {
            SetTaskButton(false);
            return;
        } else if (runCutsceneEnable) {
            SetTaskButton(true);
            StartCutscene(prefs.GetInt(PrefKeys::NextCutsceneNumber, 1));
        }
    }
    if (prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) == 2 && prefs.GetInt(PrefKeys::FinalLevel, 0) == 3) {
        if (engine::GameObject* h = Help1.get()) h->SetActive(true);
        if (engine::GameObject* h = Help2.get()) h->SetActive(true);
    }
}

void CutsceneManagerNew::StartCutscene(int cutsceneNumber) {
    if (cutsceneNumber < 0 || cutsceneNumber >= gameObject().childCount()) return;
    auto* creator = gameObject().GetChild(cutsceneNumber)->GetComponent<CutsceneCreator>();
    if (!creator) return;
    published::Paired::Design(engine(), CutsceneEventId(engine(), ":Open"), 0);
    if (engine::GameObject* g = generalUI.get()) g->SetActive(false);
    SetCameraControl(false);
    CS = creator;
    playing_ = true;
    if (engine::GameObject* script = creator->scriptBefore.get()) script->SetActive(true);
    if (!creator->cameraTargets.empty() && creator->cameraTargets.front()) {
        cameraTarget = creator->cameraTargets.front();
        moveCameraToTarget = true;
        return;
    }
    Play();
}

void CutsceneManagerNew::FixedUpdate() {
    if (!moveCameraToTarget) return;
    engine::GameObject* camera = engine().FindWithTag("MainCamera");
    const engine::GameObject* target = cameraTarget.get();
    if (!camera || !target) {
        moveCameraToTarget = false;
        Play();
        return;
    }
    // The camera keeps its depth: only its place over the house moves.
    glm::vec3 at = camera->transform.position();
    const glm::vec3 to{target->transform.position().x, target->transform.position().y, at.z};
    if (glm::distance(at, to) > distanceWithTarget) {
        camera->transform.SetPosition(at + (to - at) * std::clamp(followSpeed, 0.0f, 1.0f));
        return;
    }
    moveCameraToTarget = false;
    Play();
}

void CutsceneManagerNew::Play() {
    const CutsceneCreator* creator = CS.get();
    if (!creator) return;
    for (const auto& ref : creator->objectFocusedFirst)
        if (ObjectManager* o = ref.get()) {
            o->gameObject().SetActive(true);
            o->DoState(FinalState(*o));
        }
    if (creator->objectsManager) {
        DoObjectsManager();
        return;
    }
    EndCutscene();
}

void CutsceneManagerNew::DoObjectsManager() {
    const CutsceneCreator* creator = CS.get();
    engine::GameObject* chooser = selectTypeOfObjects.get();
    if (!creator || !chooser) return;
    if (auto* select = chooser->GetComponent<SelectTypeOfObject>()) select->objectsManager = creator->objectsManager;
    selectObjectInTimeline = true;
    waiting_ = true;
    chooser->SetActive(true);
}

void CutsceneManagerNew::ResumeTimeline() {
    if (!waiting_) return;
    waiting_ = false;
    // Nothing is left to play after the choice: the cutscene ends here.
    EndCutscene();
}

void CutsceneManagerNew::EndCutscene() {
    if (const CutsceneCreator* creator = CS.get())
        if (engine::GameObject* script = creator->scriptAfter.get()) script->SetActive(true);
    SetCameraControl(true);
    published::Paired::Design(engine(), CutsceneEventId(engine(), ":Close"), 0);
    if (runCutscene == -1) {
        engine::Prefs& prefs = engine().prefs;
        const int next = prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) + 1;
        prefs.SetInt(PrefKeys::NextCutsceneNumber, next);
        if (next > 2) prefs.SetInt(PrefKeys::TaskNumber, prefs.GetInt(PrefKeys::TaskNumber, 0) + 1);
    }
    selectObjectInTimeline = false;
    playing_ = false;
    waiting_ = false;
    if (engine::GameObject* g = generalUI.get()) g->SetActive(true);
}

}  // namespace game
