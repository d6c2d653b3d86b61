/*
 * Switches a place of the house between its variants and keeps one stored choice. SelectObject
 * only previews; SubmitObject applies the previewed variant through each object's DoState and
 * deletes the state keys of the other variants, while CloseUI goes back to what the stored states
 * say. SubmitObject works on selectedObject, so the variant has to go through SelectObject first.
 */
#include "story/ObjectsManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"
#include "story/ObjectManager.h"

namespace game {

void ObjectsManager::HideVariant(int index) {
    if (index < 0 || index >= static_cast<int>(groupOfObjects.size())) return;
    for (const auto& ref : groupOfObjects[static_cast<std::size_t>(index)].objects) {
        ObjectManager* o = ref.get();
        if (!o) continue;
        o->gameObject().SetActive(false);
        if (engine::GameObject* other = o->ReplacementAt(o->StoredStateNumber())) other->SetActive(false);
    }
}

int ObjectsManager::StoredVariant() const {
    int found = -1;
    // The scan goes on to the end, so with keys for variants 0 and 2 the result is 2.
    for (std::size_t i = 0; i < groupOfObjects.size(); ++i)
        if (const ObjectManager* first = groupOfObjects[i].first();
            first && engine().prefs.HasKey(PrefKeys::StateNumber(first->gameObject().name)))
            found = static_cast<int>(i);
    return found;
}

// An index outside the list hides every variant and leaves selectedObject as it was. In range,
// each object previews its last state, so one with 4 states gets ShowPreview(3).
void ObjectsManager::SelectObject(int objectNumber) {
    for (int i = 0; i < static_cast<int>(groupOfObjects.size()); ++i) {
        if (i != objectNumber) {
            HideVariant(i);
            continue;
        }
        for (const auto& ref : groupOfObjects[static_cast<std::size_t>(i)].objects)
            if (ObjectManager* o = ref.get()) o->ShowPreview(static_cast<int>(o->states.size()) - 1);
        selectedObject = objectNumber;
    }
}

void ObjectsManager::SubmitObject() {
    if (selectedObject >= 0 && selectedObject < static_cast<int>(groupOfObjects.size())) {
        const GroupOfObjects& g = groupOfObjects[static_cast<std::size_t>(selectedObject)];
        const ObjectManager* first = g.first();
        // A variant that ends in a skeletal loop is applied one state before it: the state
        // before starts the loop itself.
        const bool endsSkeletal = first && !first->states.empty() &&
                                  first->states.back().animationType == ObjectManager::animationTypes::Skeletal;
        // With 4 states this is DoState(3), or DoState(2) when the first object's last state is
        // Skeletal; that one test decides for the whole variant.
        for (const auto& ref : g.objects)
            if (ObjectManager* o = ref.get()) o->DoState(static_cast<int>(o->states.size()) - (endsSkeletal ? 2 : 1));
        // Dropping these keys keeps StoredVariant from finding a variant other than the applied
        // one.
        for (int i = 0; i < static_cast<int>(groupOfObjects.size()); ++i) {
            if (i == selectedObject) continue;
            for (const auto& ref : groupOfObjects[static_cast<std::size_t>(i)].objects)
                if (const ObjectManager* o = ref.get()) engine().prefs.DeleteKey(PrefKeys::StateNumber(o->gameObject().name));
        }
    }
    if (engine::GameObject* ui = SelectUI.get()) ui->SetActive(false);
}

void ObjectsManager::CloseUI() {
    // Objects whose stored state is 0 are hidden and the others shown, which undoes what a preview
    // switched on or off.
    for (const GroupOfObjects& g : groupOfObjects)
        for (const auto& ref : g.objects)
            if (ObjectManager* o = ref.get()) o->gameObject().SetActive(o->StoredStateNumber() != 0);
    StartRoutine(CloseAfterDelay());
}

engine::Routine ObjectsManager::CloseAfterDelay() {
    co_await engine::WaitForSeconds(0.5);
    if (engine::GameObject* ui = SelectUI.get()) ui->SetActive(false);
}

}  // namespace game
