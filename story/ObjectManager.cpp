/*
 * Takes an object through a numbered list of states and keeps the number in the preference store
 * under the object's name. DoState jumps to a state, NextState advances by one, ShowPreview
 * displays one without storing it itself, and Restore puts the stored one back without its sounds.
 * Rig animations and delayed replacements run as routines. RunSkeletalAnimation reads
 * CurrentStateNumber when it begins, so callers set that field before starting it.
 */
#include "story/ObjectManager.h"

#include <string_view>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SkeletonAnimation.h"
#include "shell/PrefKeys.h"

namespace game {

namespace {

// The enum value's name doubles as the name of the animator state to play, so the two must stay in
// step. A value outside the table gives an empty name.
const char* StateName(ObjectManager::animationTypes type) {
    for (const auto& [value, name] : EnumNames(type))
        if (value == type) return name;
    return "";
}

// Restored skeletal states whose animation runs on and on.
bool LoopsWhenRestored(std::string_view name) {
    return name == "Loop" || name == "Water_Loop" || name == "Water_Loop_With_Leaf";
}

}  // namespace

void ObjectManager::OnEnable() { TakeSkeleton(); }

// When no rig is found, skeletonAnim keeps the value it had.
void ObjectManager::TakeSkeleton() {
    if (engine::GameObject* rig = gameObject().Find("SkeletalRig"))
        skeletonAnim = rig->GetComponent<engine::SkeletonAnimation>();
}

bool ObjectManager::HasSkeletalRig() const { return gameObject().Find("SkeletalRig") != nullptr; }

// The key comes from the object's name: objects with equal names share one stored state, and
// renaming an object loses its own. An absent key reads as state 0.
int ObjectManager::StoredStateNumber() const {
    return engine().prefs.GetInt(PrefKeys::StateNumber(gameObject().name), 0);
}

engine::GameObject* ObjectManager::ReplacementAt(int stateNumber) const {
    if (stateNumber < 0 || stateNumber >= static_cast<int>(states.size())) return nullptr;
    return states[static_cast<std::size_t>(stateNumber)].replaceOtherObject.get();
}

// Only child 0 is looked at, so the order of the children matters: the animated one must come
// first.
engine::Animator* ObjectManager::FirstChildAnimator() const {
    engine::GameObject* child = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
    return child ? child->GetComponent<engine::Animator>() : nullptr;
}

void ObjectManager::PlayOnFirstChild(animationTypes type) {
    if (engine::Animator* a = FirstChildAnimator()) a->Play(StateName(type));
}

void ObjectManager::PlayAtCamera(const std::shared_ptr<const engine::AudioClip>& clip) {
    // The house's sounds are heard from the camera, through the player it carries.
    engine::GameObject* camera = engine().FindWithTag("MainCamera");
    // Without a tagged camera or an audio source on it, the sound is skipped.
    if (engine::AudioSource* player = camera ? camera->GetComponent<engine::AudioSource>() : nullptr)
        player->PlayOneShot(clip);
}

// Switches the object off first, so a number outside the list leaves it hidden with nothing
// stored. For a valid number, switching it on again lets OnEnable fetch the rig before the
// routines below use it.
void ObjectManager::DoState(int stateNumber) {
    gameObject().SetActive(false);
    if (stateNumber < 0 || stateNumber >= static_cast<int>(states.size())) return;
    CurrentStateNumber = stateNumber;
    gameObject().SetActive(true);
    const state& s = states[static_cast<std::size_t>(stateNumber)];
    // Hide and Show have no clip to play here, and Skeletal states are animated through the rig by
    // the routine below.
    if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Show &&
        s.animationType != animationTypes::Skeletal)
        PlayOnFirstChild(s.animationType);
    if (!s.animationName.empty()) StartRoutine(RunSkeletalAnimation());
    if (s.audio) {
        if (s.loop) {
            // One looping player per object: entering a looping state again reuses it rather
            // than stacking a second copy of the same loop.
            engine::AudioSource* player = nullptr;
            for (engine::AudioSource* a : gameObject().GetComponents<engine::AudioSource>())
                if (a->loop) player = a;
            if (!player) player = &gameObject().AddComponentWith<engine::AudioSource>([](engine::AudioSource& a) {
                a.playOnAwake = false;
            });
            player->clip = s.audio;
            // This mark is also what lets the search above find the player when another looping
            // state is entered.
            player->loop = true;
            player->Play();
        } else {
            PlayAtCamera(s.audio);
        }
    }
    // The routine gets the number as an argument because CurrentStateNumber may have moved on by
    // the time its wait ends.
    if (s.replaceOtherObject) StartRoutine(ReplaceObject(stateNumber));
    // Stored at once, without waiting for the animation or the replacement, so leaving in the
    // middle still restores the new state.
    engine().prefs.SetInt(PrefKeys::StateNumber(gameObject().name), stateNumber);
}

// With three states, 0 goes to 1 and 1 to 2. From 2 the number becomes 3 and the call returns,
// leaving the object's look and the stored number as they were.
void ObjectManager::NextState() {
    CurrentStateNumber = CurrentStateNumber + 1;
    if (CurrentStateNumber < 0 || CurrentStateNumber >= static_cast<int>(states.size())) return;
    gameObject().SetActive(true);
    const state& s = states[static_cast<std::size_t>(CurrentStateNumber)];
    // Unlike in DoState, Show is played on the first child here as well.
    if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Skeletal) {
        PlayOnFirstChild(s.animationType);
        if (engine::Animator* a = FirstChildAnimator()) animationLength = a->currentStateLength();
    }
    if (!s.animationName.empty()) StartRoutine(RunSkeletalAnimation());
    if (s.audio) PlayAtCamera(s.audio);
    // The swap happens in the same call, whereas DoState leaves it to ReplaceObject, which waits
    // for the animation.
    if (engine::GameObject* other = s.replaceOtherObject.get()) {
        other->SetActive(true);
        gameObject().SetActive(false);
    }
    engine().prefs.SetInt(PrefKeys::StateNumber(gameObject().name), CurrentStateNumber);
}

// Resets the stored and the live number together, so the next NextState goes to state 1. The
// object's look does not change until then.
void ObjectManager::ResetStateNumber() {
    engine().prefs.SetInt(PrefKeys::StateNumber(gameObject().name), 0);
    CurrentStateNumber = 0;
}

void ObjectManager::ShowPreview(int stateNumber) {
    if (stateNumber < 0 || stateNumber >= static_cast<int>(states.size())) return;
    // Set although this is only a preview, because the routine started at the end reads the state
    // from it.
    CurrentStateNumber = stateNumber;
    gameObject().SetActive(true);
    const state& s = states[static_cast<std::size_t>(stateNumber)];
    if (s.animationType == animationTypes::Skeletal) {
        if (engine::SkeletonAnimation* rig = skeletonAnim.get()) {
            rig->gameObject().SetActive(true);
            rig->SetAnimation("Opened");
        }
    } else if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Show) {
        engine::Animator* a = FirstChildAnimator();
        if (!a) return;
        if (!a->gameObject().activeSelf()) a->gameObject().SetActive(true);
        // An animator without a "Preview" state is left in the state it is in.
        if (a->HasState("Preview")) a->Play("Preview");
    }
    if (!s.animationName.empty()) StartRoutine(RunSkeletalAnimation());
}

engine::Routine ObjectManager::RunSkeletalAnimation() {
    // Everything needed from the state is copied before the first wait, since another call may
    // change CurrentStateNumber while this routine sleeps.
    const int number = CurrentStateNumber;
    if (number < 0 || number >= static_cast<int>(states.size())) co_return;
    const animationTypes type = states[static_cast<std::size_t>(number)].animationType;
    const std::string name = states[static_cast<std::size_t>(number)].animationName;
    const bool goNext = states[static_cast<std::size_t>(number)].goNextState;
    // Other types may have started a clip on the first child, so the rig follows two seconds
    // later; a Skeletal state starts its rig at once.
    if (type != animationTypes::Skeletal) co_await engine::WaitForSeconds(2.0);
    engine::SkeletonAnimation* rig = skeletonAnim.get();
    if (!rig) co_return;
    rig->gameObject().SetActive(true);
    if (name == "Loop") rig->loop = true;
    rig->SetAnimation(name);
    if (goNext) {
        const float duration = rig->Duration(name);
        co_await engine::WaitForSeconds(duration);
        // Chains states: NextState starts this routine again for the following one. If states 0
        // and 1 have goNextState and a rig animation and state 2 does not go on, starting at 0
        // ends in 2.
        NextState();
    }
}

// Waits for the first child's animation before swapping the objects. An animator reporting 1.5 s
// gives a wait of 1.7 s; a rig gives the length of the current state's animation, or no time if
// the rig or state is not there. A first child of neither kind, or no child, means an immediate
// swap.
engine::Routine ObjectManager::ReplaceObject(int stateNumber) {
    engine::GameObject* first = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
    if (engine::Animator* a = first ? first->GetComponent<engine::Animator>() : nullptr) {
        const double wait = static_cast<double>(a->currentStateLength()) + 0.2;
        co_await engine::WaitForSeconds(wait);
    } else if (first && first->name == "SkeletalRig") {
        const engine::SkeletonAnimation* rig = skeletonAnim.get();
        const int current = CurrentStateNumber;
        const double wait = rig && current >= 0 && current < static_cast<int>(states.size())
                                ? rig->Duration(states[static_cast<std::size_t>(current)].animationName)
                                : 0.0;
        co_await engine::WaitForSeconds(wait);
    }
    if (engine::GameObject* other = ReplacementAt(stateNumber)) other->SetActive(true);
    gameObject().SetActive(false);
}

// Shows the end result of the stored state instead of playing its change again. A replacement is
// checked first and wins over the animation type. An empty list or a number outside it leaves the
// object untouched.
void ObjectManager::Restore() {
    const int n = StoredStateNumber();
    if (states.empty() || n < 0 || n >= static_cast<int>(states.size())) return;
    const state& s = states[static_cast<std::size_t>(n)];
    if (engine::GameObject* other = s.replaceOtherObject.get()) {
        other->SetActive(true);
        gameObject().SetActive(false);
        return;
    }
    switch (s.animationType) {
        // These four end with the object out of sight, so it is simply hidden. The group at the
        // end of the switch finishes with it visible and needs no change.
        case animationTypes::Hide:
        case animationTypes::Destroy:
        case animationTypes::FadeOutLeft:
        case animationTypes::FadeOutRight:
            gameObject().SetActive(false);
            break;
        case animationTypes::Skeletal:
            // OnEnable is what usually fetches the rig, so it is fetched here in case the object
            // has not been enabled yet.
            if (!skeletonAnim) TakeSkeleton();
            if (engine::SkeletonAnimation* rig = skeletonAnim.get())
                rig->SetAnimation(0, s.animationName, LoopsWhenRestored(s.animationName));
            break;
        case animationTypes::Create:
        case animationTypes::FadeInLeft:
        case animationTypes::FadeInRight:
        case animationTypes::Show:
            break;
    }
}

}  // namespace game
