/*
 * Runs the chooser for one place of the house, with one entry per variant showing its picture,
 * lock and price. OnEnable rebuilds the entries by copying the first one and previews the stored
 * variant. A click goes to SelectObject, which previews another variant; SubmitObject checks level
 * and money, then lets the ObjectsManager apply it, and CloseUI goes back to the stored look. An
 * entry's sibling index serves as its variant number, and selectedObjectNumber is set together
 * with the place's selectedObject.
 */
#include "story/SelectTypeOfObject.h"

#include <string>

#include "analytics/published/Paired.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneManagerNew.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"
#include "story/WindowManager.h"

namespace game {

namespace {

using OrvoGameAnalytics::ResourceFlowType;

// Looks two levels down, from the entry to its first child to that one's child at `index`; a
// missing level gives null, which the callers skip.
engine::GameObject* EntryChild(const engine::GameObject& entry, int index) {
    engine::GameObject* background = entry.childCount() > 0 ? entry.GetChild(0) : nullptr;
    return background && background->childCount() > index ? background->GetChild(index) : nullptr;
}

// Positions under the entry's background, so reordering those children in the scene means changing
// these.
constexpr int kPicture = 0, kLock = 1, kPriceBubble = 2;

// Purchases are recorded under the name of a variant's first object, so renaming that object loses
// the purchase.
std::string FirstName(const GroupOfObjects& g) {
    const ObjectManager* first = g.first();
    return first ? first->gameObject().name : std::string();
}

}  // namespace

// perObject is entry 0 and the template for the rest; its parent holds all entries.
engine::GameObject* SelectTypeOfObject::Entries() const {
    engine::GameObject* entry = perObject.get();
    return entry ? entry->parent() : nullptr;
}

bool SelectTypeOfObject::Playing() const {
    const CutsceneManagerNew* c = cutsceneManagerNew.get();
    return c && c->TimelinePlaying();
}

void SelectTypeOfObject::SetBackground(engine::GameObject& entry, bool selected) const {
    engine::GameObject* background = entry.childCount() > 0 ? entry.GetChild(0) : nullptr;
    if (auto* image = background ? background->GetComponent<engine::Image>() : nullptr)
        image->sprite = selected ? backgroundSelected : backgroundNotSelected;
}

void SelectTypeOfObject::SetPicture(engine::GameObject& entry, int variant) const {
    const ObjectsManager* place = objectsManager.get();
    if (!place || variant < 0 || variant >= static_cast<int>(place->groupOfObjects.size())) return;
    const GroupOfObjects& g = place->groupOfObjects[static_cast<std::size_t>(variant)];
    if (engine::GameObject* picture = EntryChild(entry, kPicture))
        if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = g.sprite;
    // The lock goes by the presence of the purchase key alone, whatever its value.
    if (engine::GameObject* lock = EntryChild(entry, kLock))
        lock->SetActive(g.isLocked && !engine().prefs.HasKey(PrefKeys::IsBought(FirstName(g))));
}

void SelectTypeOfObject::ShowPriceBubble(engine::GameObject& entry, bool shown) const {
    if (engine::GameObject* bubble = EntryChild(entry, kPriceBubble)) bubble->SetActive(shown);
}

void SelectTypeOfObject::WireClick(engine::GameObject& entry) {
    auto* button = entry.GetComponent<engine::Button>();
    if (!button) return;
    // The first entry is wired again at each opening; without clearing, one click would select
    // several times.
    button->onClick.calls.clear();
    button->RemoveAllListeners();
    // Refs rather than raw pointers, tested at click time, because entries are destroyed when the
    // chooser is rebuilt.
    engine::Ref<SelectTypeOfObject> self(this);
    engine::Ref<engine::GameObject> target(&entry);
    button->AddListener([self, target] {
        if (self && target) self->SelectObject(target.get());
    });
}

void SelectTypeOfObject::OnEnable() {
    if (engine::GameObject* g = generals.get()) g->SetActive(false);
    engine::Prefs& prefs = engine().prefs;
    if (engine::Text* label = PaperMoney.get()) label->text = std::to_string(prefs.GetInt(PrefKeys::PaperMoney, 0));

    ObjectsManager* place = objectsManager.get();
    engine::GameObject* entries = Entries();
    engine::GameObject* first = perObject.get();
    if (!place || !entries || !first) return;

    const int applied = place->StoredVariant();

    // Entries of an earlier opening go at once, so that sibling indices are variant numbers
    // from this frame on; their objects are destroyed at the end of the frame.
    for (int i = entries->childCount() - 1; i >= 1; --i) {
        // Counting down means that detaching one entry does not shift those still to be visited.
        // Index 0 stays, as the template.
        engine::GameObject* old = entries->GetChild(i);
        old->SetActive(false);
        old->SetParent(nullptr, false);
        engine().Destroy(*old);
    }

    // Reset before copying, because the copies take over its background, lock and bubble, and the
    // last opening may have left it selected.
    SetBackground(*first, false);
    if (engine::GameObject* lock = EntryChild(*first, kLock)) lock->SetActive(false);
    ShowPriceBubble(*first, false);
    WireClick(*first);

    for (int b = 1; b < static_cast<int>(place->groupOfObjects.size()); ++b) {
        engine::GameObject& copy = engine().Instantiate(*first, entries);
        copy.name = "Per Object " + std::to_string(b);
        SetPicture(copy, b);
        WireClick(copy);
        if (b == applied) {
            SetBackground(copy, true);
            place->SelectObject(b);
        }
    }
    SetPicture(*first, 0);
    // Both -1, nothing stored, and 0 choose the first variant; a higher one was already chosen in
    // the loop.
    if (applied <= 0) {
        SetBackground(*first, true);
        place->SelectObject(0);
    }
    selectedObjectNumber = applied >= 1 ? applied : 0;
    // The place hides this object through SelectUI when it submits or closes.
    place->SelectUI = &gameObject();

    const CutsceneManagerNew* cutscene = cutsceneManagerNew.get();
    // Cancel is hidden during a timeline choice: SubmitObject resumes the timeline, while CloseUI
    // does not.
    if (engine::GameObject* c = cancel.get()) c->SetActive(!(cutscene && cutscene->selectObjectInTimeline));
}

void SelectTypeOfObject::SelectObject(engine::GameObject* objectThis) {
    ObjectsManager* place = objectsManager.get();
    engine::GameObject* entries = Entries();
    if (!objectThis || !place || !entries) return;
    const int n = objectThis->GetSiblingIndex();
    selectedObjectNumber = n;
    SetBackground(*objectThis, true);
    for (int i = 0; i < entries->childCount(); ++i) {
        engine::GameObject* entry = entries->GetChild(i);
        if (entry == objectThis) continue;
        SetBackground(*entry, false);
        ShowPriceBubble(*entry, false);
    }
    for (int i = 0; i < static_cast<int>(place->groupOfObjects.size()); ++i)
        if (i != n) place->HideVariant(i);
    place->SelectObject(n);

    if (n < 0 || n >= static_cast<int>(place->groupOfObjects.size())) return;
    const GroupOfObjects& g = place->groupOfObjects[static_cast<std::size_t>(n)];
    engine::Prefs& prefs = engine().prefs;
    // With level 5 reached, an unbought variant that opens at level 3 and costs 200 shows "200";
    // one that opens at level 6 gets no price.
    if (prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel) >= g.openInLevelNumber && g.price > 0 &&
        prefs.GetInt(PrefKeys::IsBought(FirstName(g)), 0) != 1) {
        if (engine::GameObject* bubble = EntryChild(*objectThis, kPriceBubble)) {
            if (engine::GameObject* label = bubble->childCount() > 0 ? bubble->GetChild(0) : nullptr)
                if (auto* text = label->GetComponent<engine::Text>()) text->text = std::to_string(g.price);
            bubble->SetActive(true);
        }
    }
}

void SelectTypeOfObject::SubmitObject() {
    ObjectsManager* place = objectsManager.get();
    const int v = selectedObjectNumber;
    if (!place || v < 0 || v >= static_cast<int>(place->groupOfObjects.size())) return;
    const GroupOfObjects& g = place->groupOfObjects[static_cast<std::size_t>(v)];
    engine::Prefs& prefs = engine().prefs;

    // Level comes before money, and either refusal returns before the place applies anything, so
    // the variant stays a preview.
    if (prefs.GetInt(PrefKeys::FinalLevel, PrefKeys::kDefaultFinalLevel) < g.openInLevelNumber) {
        if (engine::GameObject* window = notEnoughLevel.get()) {
            for (const char* path : {"Window/Level Number 1", "Window/Level Number 2"})
                if (engine::GameObject* label = window->Find(path))
                    if (auto* text = label->GetComponent<engine::Text>()) text->text = std::to_string(g.openInLevelNumber);
            if (WindowManager* windows = windowManager.get()) windows->OpenWindow(*window);
        }
        return;
    }

    const std::string first = FirstName(g);
    if (g.isLocked && prefs.GetInt(PrefKeys::IsBought(first), 0) == 0) {
        const int balance = prefs.GetInt(PrefKeys::PaperMoney, 0);
        // A balance equal to the price is enough: 200 for 200 leaves 0.
        if (balance < g.price) {
            if (engine::GameObject* o = paperMoneyInStore.get()) o->SetActive(true);
            if (engine::GameObject* o = generalInStore.get()) o->SetActive(false);
            if (engine::GameObject* o = store.get()) o->SetActive(true);
            return;
        }
        // From 500 with a price of 200, 300 is stored, reported and shown on both labels.
        const int after = balance - g.price;
        prefs.SetInt(PrefKeys::PaperMoney, after);
        published::Paired::Resource(engine(), ResourceFlowType::Sink, "PaperMoney", static_cast<float>(g.price),
                                    static_cast<float>(after), "BuyObject", "Buy Object");
        for (const auto& label : {PaperMoney, paperMoneyInGeneral})
            if (engine::Text* text = label.get()) text->text = std::to_string(after);
        // This spares the next submit the charge and hides the lock at the next opening.
        prefs.SetInt(PrefKeys::IsBought(first), 1);
    }

    // This deactivates the chooser's own object, so the rest runs while it is inactive. The place
    // applies its own selectedObject, which OnEnable and SelectObject set along with
    // selectedObjectNumber.
    place->SubmitObject();

    CutsceneManagerNew* cutscene = cutsceneManagerNew.get();
    if (cutscene && cutscene->selectObjectInTimeline) {
        cutscene->ResumeTimeline();
    } else if (!Playing()) {
        if (engine::GameObject* g2 = generals.get()) g2->SetActive(true);
    }
}

void SelectTypeOfObject::CloseUI() {
    if (engine::GameObject* entries = Entries())
        for (int i = 0; i < entries->childCount(); ++i)
            if (auto* animator = entries->GetChild(i)->GetComponent<engine::Animator>()) animator->Play("Reverse");
    // The place hides the chooser only after half a second, which leaves the Reverse animation
    // time to be seen.
    if (ObjectsManager* place = objectsManager.get()) place->CloseUI();
    // While a timeline plays, generals stays hidden.
    if (!Playing())
        if (engine::GameObject* g = generals.get()) g->SetActive(true);
}

}  // namespace game
