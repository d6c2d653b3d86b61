#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TimelineData.h"

namespace engine {
class GameObject;
}

namespace game {

class DialogueCreator;
class ObjectManager;
class ObjectsManager;

// The set-up of one story cutscene: a child of the cutscene driver's object, child i being
// cutscene i. Where the characters start, where the camera goes, the timeline that says what
// happens when, the dialogues it opens, the renovatable objects it drives and the place whose
// variant the player chooses at its choice point.
class CutsceneCreator : public engine::Component {
public:
    engine::Ref<engine::GameObject> manPosition;  // position and heading at the start; none: left where he is
    std::string manDefaultState;                  // animator switch turned on at the start
    bool manActive = false;
    bool manEnableAgent = true;
    engine::Ref<engine::GameObject> womanPosition;
    std::string womanDefaultState;
    bool womanActive = false;
    bool womanEnableAgent = true;
    // Two more characters the story may give a place to; the driver does not place them.
    engine::Ref<engine::GameObject> girlPosition;
    std::string girlDefaultState;
    bool girlActive = false;
    bool girlEnableAgent = true;
    engine::Ref<engine::GameObject> fatherFriendPosition;
    std::string fatherFriendDefaultState;
    bool fatherFriendActive = false;
    bool fatherFriendEnableAgent = true;

    std::vector<engine::Ref<engine::GameObject>> cameraTargets;  // the camera flies to the first at the start
    engine::Ref<engine::GameObject> scriptBefore;
    bool fadeIn = false;
    std::shared_ptr<const engine::TimelineData> timeline;
    std::vector<engine::Ref<DialogueCreator>> dialogues;
    std::vector<engine::Ref<ObjectManager>> objectFocusedFirst;
    std::vector<engine::Ref<ObjectManager>> objectFocusedSecond;
    engine::Ref<ObjectsManager> objectsManager;
    engine::Ref<engine::GameObject> scriptAfter;
    bool newDay = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("manPosition", &CutsceneCreator::manPosition);
        c.Field("manDefaultState", &CutsceneCreator::manDefaultState);
        c.Field("manActive", &CutsceneCreator::manActive);
        c.Field("manEnableAgent", &CutsceneCreator::manEnableAgent);
        c.Field("womanPosition", &CutsceneCreator::womanPosition);
        c.Field("womanDefaultState", &CutsceneCreator::womanDefaultState);
        c.Field("womanActive", &CutsceneCreator::womanActive);
        c.Field("womanEnableAgent", &CutsceneCreator::womanEnableAgent);
        c.Field("girlPosition", &CutsceneCreator::girlPosition);
        c.Field("girlDefaultState", &CutsceneCreator::girlDefaultState);
        c.Field("girlActive", &CutsceneCreator::girlActive);
        c.Field("girlEnableAgent", &CutsceneCreator::girlEnableAgent);
        c.Field("fatherFriendPosition", &CutsceneCreator::fatherFriendPosition);
        c.Field("fatherFriendDefaultState", &CutsceneCreator::fatherFriendDefaultState);
        c.Field("fatherFriendActive", &CutsceneCreator::fatherFriendActive);
        c.Field("fatherFriendEnableAgent", &CutsceneCreator::fatherFriendEnableAgent);
        c.Field("cameraTargets", &CutsceneCreator::cameraTargets);
        c.Field("scriptBefore", &CutsceneCreator::scriptBefore);
        c.Field("fadeIn", &CutsceneCreator::fadeIn);
        c.Field("timeline", &CutsceneCreator::timeline, engine::AssetKind::Timeline);
        c.Field("dialogues", &CutsceneCreator::dialogues);
        c.Field("objectFocusedFirst", &CutsceneCreator::objectFocusedFirst);
        c.Field("objectFocusedSecond", &CutsceneCreator::objectFocusedSecond);
        c.Field("objectsManager", &CutsceneCreator::objectsManager);
        c.Field("scriptAfter", &CutsceneCreator::scriptAfter);
        c.Field("newDay", &CutsceneCreator::newDay);
    }
};

}  // namespace game
