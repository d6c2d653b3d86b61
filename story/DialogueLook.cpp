/*
 * Turns a speaker's name into portrait visibility, portrait tint and the "Talking" flag of the
 * characters in the house, with Only handing over to Speaker for the last two.
 */
#include "story/DialogueLook.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "story/CharacterBehaviorManager.h"

namespace game {

void DialogueLook::Only(std::string who) {
    const bool showMan = who != "woman";
    const bool showWoman = who != "man";
    if (engine::Image* m = manPortrait.get()) m->gameObject().SetActive(showMan);
    if (engine::Image* w = womanPortrait.get()) w->gameObject().SetActive(showWoman);
    // "both" shows two portraits but starts with the man speaking, so the woman's is shaded.
    Speaker(who == "both" ? "man" : who);
}

void DialogueLook::Speaker(std::string who) {
    if (engine::Image* m = manPortrait.get()) m->color = who == "man" ? engine::Color::white() : listening;
    if (engine::Image* w = womanPortrait.get()) w->color = who == "man" ? listening : engine::Color::white();
    const bool manSpeaks = who == "man";
    // Characters that are missing or inactive in the scene are skipped, so their flag keeps its
    // last value.
    if (CharacterBehaviorManager* m = man.get(); m && m->gameObject().activeInHierarchy())
        manSpeaks ? m->SetBoolTrue("Talking") : m->SetBoolFalse("Talking");
    if (CharacterBehaviorManager* w = woman.get(); w && w->gameObject().activeInHierarchy())
        manSpeaks ? w->SetBoolFalse("Talking") : w->SetBoolTrue("Talking");
}

void DialogueLook::Quiet() {
    for (const auto& who : {man, woman})
        if (CharacterBehaviorManager* c = who.get(); c && c->gameObject().activeInHierarchy()) c->SetBoolFalse("Talking");
}

}  // namespace game
