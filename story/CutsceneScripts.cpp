// The small scripts a cutscene shows before it, after it or in the middle of its timeline.
// Each acts once, on its first frame (CS023ScriptBetween when its timeline calls it).

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/NavMeshAgent.h"
#include "engine/SpriteRenderer.h"
#include "shell/PrefKeys.h"
#include "story/CS0000_After.h"
#include "story/CS0000_Before.h"
#include "story/CS0001_Before.h"
#include "story/CS0003_Before.h"
#include "story/CS0006_Before.h"
#include "story/CS0018_Before.h"
#include "story/CS0023_Before.h"
#include "story/CS002ScriptBefore.h"
#include "story/CS0061_Before.h"
#include "story/CS0073_Before.h"
#include "story/CS015ScriptBefore.h"
#include "story/CS017ScriptBefore.h"
#include "story/CS017ScriptBetween.h"
#include "story/CS023ScriptBetween.h"
#include "story/CS024ScriptBetween.h"
#include "story/CS041_Before.h"
#include "story/CS045ScriptBefore.h"
#include "story/CS052_Before.h"
#include "story/CS079ScriptBefore.h"
#include "story/CharacterBehaviorManager.h"
#include "story/ObjectManager.h"

namespace game {

namespace {

void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.get()) g->SetActive(shown);
}

// Position and heading of `from` given to `to`.
void CopyPlace(engine::GameObject* to, const engine::GameObject* from) {
    // If either object is missing, nothing moves. Only position and rotation are copied; the scale
    // stays as it was.
    if (!to || !from) return;
    to->transform.SetPosition(from->transform.position());
    to->transform.SetRotation(from->transform.rotation());
}

void CameraTo(const engine::Ref<engine::GameObject>& camera, const engine::Ref<engine::GameObject>& spot) {
    engine::GameObject* cam = camera.get();
    const engine::GameObject* at = spot.get();
    if (!cam || !at) return;
    // The camera keeps its depth over the house.
    const glm::vec3 p = at->transform.position();
    // A camera at depth -10 sent to a spot at (3, 2, 0) ends at (3, 2, -10).
    cam->transform.SetPosition({p.x, p.y, cam->transform.position().z});
}

void PrayerRugs(const std::vector<engine::Ref<ObjectManager>>& rugs) {
    for (const auto& ref : rugs) {
        ObjectManager* rug = ref.get();
        if (!rug) continue;
        // The hiding below comes after DoState, so it holds whatever DoState did to that object.
        // Index 2 needs three states; a rug with fewer only gets DoState.
        rug->DoState(3);
        if (rug->states.size() > 2) Show(rug->states[2].replaceOtherObject, false);
    }
}

}  // namespace

void CS0000_After::Tint() {
    if (engine::Animator* a = curtainFull.get()) {
        if (auto* image = a->GetComponent<engine::Image>()) image->color = newColor;
        if (auto* sprite = a->GetComponent<engine::SpriteRenderer>()) sprite->color = newColor;
    }
}

void CS0000_After::Start() {
    // The curtain is made transparent before it is activated, so it does not show during the 0.1
    // seconds before CloseAndPlay starts its animation.
    newColor.a = 0;
    Tint();
    if (engine::Animator* a = curtainFull.get()) a->gameObject().SetActive(true);
    engine::Prefs& prefs = engine().prefs;
    // The task number moves on only when the stored cutscene number is above 2: with 3 stored,
    // TaskNumber 4 becomes 5; with 2 or nothing stored it stays 4. It is written before the
    // routine that changes the scene starts.
    if (prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) > 2)
        prefs.SetInt(PrefKeys::TaskNumber, prefs.GetInt(PrefKeys::TaskNumber, 0) + 1);
    StartRoutine(CloseAndPlay());
}

engine::Routine CS0000_After::CloseAndPlay() {
    co_await engine::WaitForSeconds(0.1);
    engine::Animator* a = curtainFull.get();
    // The animation starts before the tint turns opaque, both in the same frame, so the curtain
    // first shows when it is already closing.
    if (a) a->Play("Close Curtain");
    // Opaque: every channel at its full value.
    newColor = engine::Color{1, 1, 1, 1};
    Tint();
    if (a)
        if (auto* audio = a->GetComponent<engine::AudioSource>(); audio && audio->enabled()) audio->Play();
    // Leaves the curtain and its sound two seconds. The scene loads about 2.1 seconds after Start,
    // even when no curtain is assigned.
    co_await engine::WaitForSeconds(2.0);
    engine().LoadScene("Match3");
}

void CS0000_Before::Start() {
    CameraTo(isoCamera, cameraFirstLocation);
    if (CharacterBehaviorManager* m = man.get()) m->WalkTo(targetNumber);
}

void CS0001_Before::Start() {
    CameraTo(isoCamera, cameraFirstLocation);
    if (CharacterBehaviorManager* m = man.get()) m->WalkLimpTo(targetNumber);
}

void CS002ScriptBefore::Start() {
    if (CharacterBehaviorManager* m = man.get()) {
        // The reset comes first; done after SetBoolTrue it could wipe the new flag.
        m->ResetAnimatorParameters();
        m->SetBoolTrue("LookingInSettingMode");
    }
}

void CS0003_Before::Start() { Show(mainBlobShadowForMan, value); }

void CS0006_Before::Start() {
    Show(diningTable, false);
    Show(diningTableSeperated, true);
    // Chairs are paired by index. With four eating and three drinking chairs, the fourth eating
    // chair is hidden and nothing takes its place; drinking chairs beyond the eating count are
    // left alone.
    for (std::size_t i = 0; i < chair4forEating.size(); ++i) {
        Show(chair4forEating[i], false);
        if (i < chair4forDrinking.size()) Show(chair4forDrinking[i], true);
    }
}

void CS015ScriptBefore::Start() {
    if (ObjectManager* tv = TV1.get()) tv->DoState(2);
}

void CS017ScriptBefore::Start() {
    engine::SpriteRenderer* shoe = manShoe.get();
    if (!shoe) return;
    // An empty sprite name keeps the shoe's present picture, while the colour is replaced either
    // way.
    if (!manFootMaterial.sprite.empty()) shoe->sprite = manFootMaterial.sprite;
    shoe->color = manFootMaterial.color;
}

// The man's destination is this script's own object, so moving that object in the scene changes
// where he lands.
void CS017ScriptBetween::Start() { CopyPlace(man.get(), &gameObject()); }

void CS0018_Before::Start() {
    if (engine::GameObject* rug = sajjadeh_replacement.get()) {
        if (auto* o = rug->GetComponent<ObjectManager>()) o->DoState(1);
        rug->SetActive(false);
    }
    for (const auto& ref : {food1, food2})
        if (ObjectManager* food = ref.get()) {
            food->gameObject().SetActive(true);
            food->DoState(1);
        }
}

void CS0023_Before::Start() {
    Show(diningTable_all, false);
    Show(diningTableSeperated_all, true);
}

void CS023ScriptBetween::CharactersEating() {
    const std::pair<CharacterBehaviorManager*, engine::GameObject*> seats[] = {{man.get(), manPosition.get()},
                                                                               {woman.get(), womanPosition.get()}};
    // Each pair is handled alone, so a missing man does not keep the woman from eating. A missing
    // seat leaves the character where it stands, with Eating still set. The parameters are reset
    // before Eating is set, for the new flag to survive.
    for (const auto& [who, seat] : seats) {
        if (!who) continue;
        who->ResetAnimatorParameters();
        who->Agent(false);
        CopyPlace(&who->gameObject(), seat);
        who->SetBoolTrue("Eating");
    }
}

void CS024ScriptBetween::Start() { CopyPlace(man.get(), newManPosition.get()); }

void CS041_Before::Start() { PrayerRugs(Sajjadeh); }
void CS052_Before::Start() { PrayerRugs(Sajjadeh); }

void CS045ScriptBefore::Start() {
    Show(sweeping, true);
    Show(glassBreaked, true);
}

void CS0061_Before::Start() { Show(food, true); }

void CS0073_Before::Start() {
    if (CharacterBehaviorManager* w = woman.get()) {
        // The flag and the trigger are set in the same frame, so the animator has both at its next
        // update.
        w->SetBoolTrue("Sleeping");
        w->SetTrigger("Awakening");
    }
}

void CS079ScriptBefore::Start() {
    engine::GameObject* q = quran.get();
    const engine::GameObject* to = quranNewPosition.get();
    // Unlike CopyPlace, this moves the object but keeps its own rotation.
    if (q && to) q->transform.SetPosition(to->transform.position());
}

}  // namespace game
