/*
 * Runs one dialogue from opening to exit, driven by the activation of its own object. OnEnable
 * chooses the presentation and portraits and opens the box, ShowText brings in the first line,
 * NextText steps through the rest, and Close hides the box, resumes the timeline and deactivates
 * the object. The dialogue reference must therefore be set before the object is enabled.
 * textNumber is the index of the current line, and animType, chosen at the opening, also picks the
 * exit.
 */
#include "story/DialogueManager.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/TimelinePlayer.h"
#include "story/CutsceneManagerNew.h"
#include "story/PanZoom.h"

namespace game {

namespace {

// An empty list counts as one speaker, and front() is not reached for it.
bool OneSpeaker(const std::vector<DialogueCreator::dialogue>& lines) {
    for (const auto& l : lines)
        if (l.character != lines.front().character) return false;
    return true;
}

}  // namespace

void DialogueManager::SetPortrait(characterType who, DialogueCreator::characterMode mode) {
    // The box has two portraits: the man's, and one for whoever else speaks.
    const bool man = who == characterType::man;
    const std::vector<characterMode>& modes = man ? manModes : womanModes;
    engine::Image* portrait = man ? manInUI.get() : womanInUI.get();
    const auto i = static_cast<std::size_t>(mode);
    // A mode without an entry or a picture leaves the portrait as it was.
    if (portrait && i < modes.size() && !modes[i].image.empty()) portrait->sprite = modes[i].image;
}

void DialogueManager::SetTrigger(const char* trigger) {
    if (engine::Animator* a = anim.get()) a->SetTrigger(trigger);
}

void DialogueManager::SetButton(bool interactable) {
    if (engine::GameObject* box = dialoguesInUI.get())
        if (auto* b = box->GetComponent<engine::Button>()) b->interactable = interactable;
}

void DialogueManager::OnEnable() {
    textNumber = 0;
    closing_ = false;
    if (engine::Text* t = dialoguesTextInUI.get()) t->text.clear();
    const DialogueCreator* d = dialogue.get();
    // Without lines the box is not opened and no routine starts, so nothing here resumes the
    // timeline.
    if (!d || d->dialogues.empty()) return;
    const auto& lines = d->dialogues;
    const characterType first = lines.front().character;
    const bool one = OneSpeaker(lines);
    if (first == characterType::man) animType = one ? "OnlyMan" : "FirstMan";
    else if (first == characterType::woman) animType = one ? "OnlyWoman" : "FirstWoman";
    // A first line by anyone else keeps the presentation of the dialogue before.

    const auto second = lines.size() > 1 ? lines[1].mode : lines[0].mode;
    // With two portraits, the second one is prepared from the second line's mode: a man smiling,
    // then a woman sad, opens with both expressions in place. A single speaker needs only the
    // first line.
    if (animType == "OnlyMan") {
        SetPortrait(characterType::man, lines[0].mode);
    } else if (animType == "OnlyWoman") {
        SetPortrait(characterType::woman, lines[0].mode);
    } else if (animType == "FirstMan") {
        SetPortrait(characterType::man, lines[0].mode);
        SetPortrait(characterType::woman, second);
    } else if (animType == "FirstWoman") {
        SetPortrait(characterType::woman, lines[0].mode);
        SetPortrait(characterType::man, second);
    }

    engine::GameObject* box = dialoguesInUI.get();
    // The animator is looked up anew at each opening, and SetTrigger below depends on it.
    anim = box ? box->GetComponent<engine::Animator>() : nullptr;
    if (PanZoom* pan = isoCamera.get()) pan->SetEnabled(false);
    // Taps during the opening do nothing: the button comes on with the first line.
    SetButton(false);
    if (box) box->SetActive(true);
    if (engine::GameObject* next = dialogueNextInUI.get()) next->SetActive(false);
    SetTrigger(animType.c_str());
    StartRoutine(ShowText());
}

engine::Routine DialogueManager::ShowText() {
    co_await engine::WaitForSeconds(2.0);
    const DialogueCreator* d = dialogue.get();
    // The dialogue is read again because the reference may have changed during the two-second
    // wait.
    if (!d || d->dialogues.empty()) co_return;
    SetButton(true);
    if (engine::Text* t = dialoguesTextInUI.get()) {
        t->gameObject().SetActive(true);
        t->text = d->dialogues.front().text;
    }
    if (d->dialogues.size() > 1)
        if (engine::GameObject* next = dialogueNextInUI.get()) next->SetActive(true);
}

void DialogueManager::NextText() {
    const DialogueCreator* d = dialogue.get();
    if (!d || closing_) return;
    const auto& lines = d->dialogues;
    const int count = static_cast<int>(lines.size());
    // With two lines, the first tap makes this 1, shows the last line and hides the next mark; the
    // second tap makes it 2, equal to count, and starts the exit. A single line exits on the first
    // tap.
    ++textNumber;
    if (textNumber < count) {
        const auto& line = lines[static_cast<std::size_t>(textNumber)];
        // Consecutive lines by one speaker change only the text; the portrait and the switch
        // animation wait for a change of speaker.
        if (line.character != lines[static_cast<std::size_t>(textNumber - 1)].character) {
            SetPortrait(line.character, line.mode);
            SetTrigger(line.character == characterType::man ? "SwitchMan" : "SwitchWoman");
        }
        if (engine::Text* t = dialoguesTextInUI.get()) t->text = line.text;
    }
    if (textNumber == count - 1) {
        if (engine::GameObject* next = dialogueNextInUI.get()) next->SetActive(false);
        return;
    }
    if (textNumber == count) {
        SetTrigger(animType == "OnlyMan" ? "ExitMan" : animType == "OnlyWoman" ? "ExitWoman" : "Exit");
        if (engine::Text* t = dialoguesTextInUI.get()) t->gameObject().SetActive(false);
        // The box stays until its exit is over; taps meanwhile, and during the next
        // dialogue's opening, do nothing.
        closing_ = true;
        SetButton(false);
        StartRoutine(Close());
    }
}

engine::Routine DialogueManager::Close() {
    // Leaves the exit animation 1.5 seconds before the box is hidden.
    co_await engine::WaitForSeconds(1.5);
    if (engine::GameObject* box = dialoguesInUI.get()) box->SetActive(false);
    if (CutsceneManagerNew* c = cutsceneManagerNew.get())
        if (auto* player = c->GetComponent<engine::TimelinePlayer>()) player->Resume();
    closing_ = false;
    // This comes last because the routine runs on this same object. The object has to be off for
    // the next activation to call OnEnable again.
    gameObject().SetActive(false);
}

}  // namespace game
