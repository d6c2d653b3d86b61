#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TimelineData.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

class CharacterBehaviorManager;
class DialogueCreator;
class ObjectManager;
class PanZoom;

// The first form of the story driver, kept beside CutsceneManagerNew for the scenes made with
// it; the shipped story does not run through it. It lists its cutscenes as records instead of
// child objects, and its acting routine only closes a cutscene once its dialogue has finished.
class CutsceneManager : public engine::Component {
public:
    struct cutscenceProperty {
        std::string name;
        engine::Ref<engine::GameObject> scriptBefore;
        engine::Ref<engine::GameObject> isoCamSource;
        engine::Ref<engine::GameObject> isoCamTarget;
        engine::Ref<DialogueCreator> dialogueBefore;
        std::vector<engine::Ref<ObjectManager>> objectFocused;
        std::shared_ptr<const engine::TimelineData> timeline;
        engine::Ref<DialogueCreator> dialogueAfter;
        engine::Ref<engine::GameObject> scriptAfter;
        bool fadeIn = false;
        bool cameraZoom = true;

        template <class B>
        static void Describe(B& r) {
            r.Field("name", &cutscenceProperty::name);
            r.Field("scriptBefore", &cutscenceProperty::scriptBefore);
            r.Field("isoCamSource", &cutscenceProperty::isoCamSource);
            r.Field("isoCamTarget", &cutscenceProperty::isoCamTarget);
            r.Field("dialogueBefore", &cutscenceProperty::dialogueBefore);
            r.Field("objectFocused", &cutscenceProperty::objectFocused);
            r.Field("timeline", &cutscenceProperty::timeline, engine::AssetKind::Timeline);
            r.Field("dialogueAfter", &cutscenceProperty::dialogueAfter);
            r.Field("scriptAfter", &cutscenceProperty::scriptAfter);
            r.Field("fadeIn", &cutscenceProperty::fadeIn);
            r.Field("cameraZoom", &cutscenceProperty::cameraZoom);
        }
    };

    std::vector<cutscenceProperty> cutscences;
    float followSpeed = 0.15f;
    float distanceWithTarget = 0.1f;
    int cutsceneNumber = 0;
    bool dialogueisFinised = false;
    engine::Ref<engine::Animator> isoCamera;
    engine::Ref<PanZoom> panZoom;
    engine::Ref<engine::GameObject> generalUI;
    engine::Ref<CharacterBehaviorManager> man;
    engine::Ref<CharacterBehaviorManager> woman;

    template <class C>
    static void Describe(C& c) {
        c.Field("cutscences", &CutsceneManager::cutscences);
        c.Field("followSpeed", &CutsceneManager::followSpeed);
        c.Field("distanceWithTarget", &CutsceneManager::distanceWithTarget);
        c.Field("isoCamera", &CutsceneManager::isoCamera);
        c.Field("panZoom", &CutsceneManager::panZoom);
        c.Field("generalUI", &CutsceneManager::generalUI);
        c.Field("man", &CutsceneManager::man);
        c.Field("woman", &CutsceneManager::woman);
        c.Call("StartCutscene", &CutsceneManager::StartCutscene);
        c.Call("StartNextCutscene", &CutsceneManager::StartNextCutscene);
        c.Call("DialogueFinished", &CutsceneManager::DialogueFinished);
    }

    void StartCutscene();
    void StartNextCutscene();
    // Told by the dialogue of the cutscene that it is over.
    void DialogueFinished() { dialogueisFinised = true; }

    engine::Routine Wait();
    // Counts the cutscene as seen, and once its dialogue is over gives the house back.
    engine::Routine Act();
};

}  // namespace game
