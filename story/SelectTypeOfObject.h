#pragma once

#include <string>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class CutsceneManagerNew;
class ObjectsManager;
class WindowManager;

// The variant chooser: one entry per variant of a place. A tap previews a variant in the
// house at once; confirm applies it (after the level gate and, for a paid variant, its
// price in paper money, charged once); cancel brings back what was there.
//
// Entries: `perObject` is the template and entry 0; its parent holds every entry in variant
// order. An entry has an animator with a state "Reverse"; its child 0 is the background,
// whose children are the picture, the lock mark and the price bubble ("Special Mode
// Dialoug", its child 0 the price label).
class SelectTypeOfObject : public engine::Component {
public:
    engine::Ref<CutsceneManagerNew> cutsceneManagerNew;
    engine::Ref<WindowManager> windowManager;
    engine::Ref<ObjectsManager> objectsManager;  // set by whoever opens the chooser
    engine::Ref<engine::GameObject> perObject;
    engine::Ref<engine::GameObject> notEnoughLevel;
    engine::Ref<engine::GameObject> generals;
    engine::Ref<engine::GameObject> cancel;
    engine::Ref<engine::GameObject> store;
    engine::Ref<engine::GameObject> paperMoneyInStore;
    engine::Ref<engine::GameObject> generalInStore;
    std::string backgroundSelected;
    std::string backgroundNotSelected;
    engine::Ref<engine::Text> PaperMoney;
    engine::Ref<engine::Text> paperMoneyInGeneral;
    int selectedObjectNumber = 0;

    template <class C>
    static void Describe(C& c) {
        c.Field("cutsceneManagerNew", &SelectTypeOfObject::cutsceneManagerNew);
        c.Field("windowManager", &SelectTypeOfObject::windowManager);
        c.Field("objectsManager", &SelectTypeOfObject::objectsManager);
        c.Field("perObject", &SelectTypeOfObject::perObject);
        c.Field("notEnoughLevel", &SelectTypeOfObject::notEnoughLevel);
        c.Field("generals", &SelectTypeOfObject::generals);
        c.Field("cancel", &SelectTypeOfObject::cancel);
        c.Field("store", &SelectTypeOfObject::store);
        c.Field("paperMoneyInStore", &SelectTypeOfObject::paperMoneyInStore);
        c.Field("generalInStore", &SelectTypeOfObject::generalInStore);
        c.Field("backgroundSelected", &SelectTypeOfObject::backgroundSelected, engine::AssetKind::Sprite);
        c.Field("backgroundNotSelected", &SelectTypeOfObject::backgroundNotSelected, engine::AssetKind::Sprite);
        c.Field("PaperMoney", &SelectTypeOfObject::PaperMoney);
        c.Field("paperMoneyInGeneral", &SelectTypeOfObject::paperMoneyInGeneral);
        c.Call("SelectObject", &SelectTypeOfObject::SelectObject);
        c.Call("SubmitObject", &SelectTypeOfObject::SubmitObject);
        c.Call("CloseUI", &SelectTypeOfObject::CloseUI);
    }

    // Builds the entry list and previews the variant the house shows.
    void OnEnable() override;
    // A tap on an entry.
    void SelectObject(engine::GameObject* objectThis);
    void SubmitObject();
    void CloseUI();

private:
    engine::GameObject* Entries() const;
    void SetBackground(engine::GameObject& entry, bool selected) const;
    void SetPicture(engine::GameObject& entry, int variant) const;
    void ShowPriceBubble(engine::GameObject& entry, bool shown) const;
    // Copies are not re-pointed at themselves by the copy, so every entry's click is wired here.
    void WireClick(engine::GameObject& entry);
    bool Playing() const;
};

}  // namespace game
