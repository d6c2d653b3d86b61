#pragma once

#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "story/DialogueCreator.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class CutsceneManagerNew;
class PanZoom;

// The dialogue box of the main page. The cutscene driver sets `dialogue` and shows this
// object; the box opens (2 s), shows the lines one tap at a time with the speaker's portrait
// and expression, and after the last tap closes (1.5 s) and lets the cutscene go on.
class DialogueManager : public engine::Component {
public:
    // One portrait picture.
    struct characterMode {
        std::string name;   // for the writers
        std::string image;  // sprite

        template <class B>
        static void Describe(B& r) {
            r.Field("name", &characterMode::name);
            r.Field("image", &characterMode::image, engine::AssetKind::Sprite);
        }
    };

    engine::Ref<DialogueCreator> dialogue;
    engine::Ref<engine::GameObject> dialoguesInUI;     // the box: its animator and its button
    engine::Ref<engine::GameObject> dialogueNextInUI;  // "more lines" mark
    engine::Ref<engine::Image> manInUI;
    engine::Ref<engine::Image> womanInUI;
    engine::Ref<engine::Text> dialoguesTextInUI;
    engine::Ref<PanZoom> isoCamera;
    engine::Ref<CutsceneManagerNew> cutsceneManagerNew;
    // Portraits by expression: smile, sad, happy.
    std::vector<characterMode> manModes;
    std::vector<characterMode> womanModes;
    engine::Ref<engine::Animator> anim;
    int textNumber = 0;
    std::string animType = "OnlyMan";

    template <class C>
    static void Describe(C& c) {
        c.Field("dialogue", &DialogueManager::dialogue);
        c.Field("dialoguesInUI", &DialogueManager::dialoguesInUI);
        c.Field("dialogueNextInUI", &DialogueManager::dialogueNextInUI);
        c.Field("manInUI", &DialogueManager::manInUI);
        c.Field("womanInUI", &DialogueManager::womanInUI);
        c.Field("dialoguesTextInUI", &DialogueManager::dialoguesTextInUI);
        c.Field("isoCamera", &DialogueManager::isoCamera);
        c.Field("cutsceneManagerNew", &DialogueManager::cutsceneManagerNew);
        c.Field("manModes", &DialogueManager::manModes);
        c.Field("womanModes", &DialogueManager::womanModes);
        c.Field("animType", &DialogueManager::animType);
        c.Call("NextText", &DialogueManager::NextText);
    }

    void OnEnable() override;

    engine::Routine ShowText();
    // The box's button: the next line, or the close after the last one.
    void NextText();
    engine::Routine Close();

private:
    void SetPortrait(characterType who, DialogueCreator::characterMode mode);
    void SetTrigger(const char* trigger);
    void SetButton(bool interactable);
    bool closing_ = false;
};

}  // namespace game
