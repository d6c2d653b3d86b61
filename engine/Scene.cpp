/*
 * Keeps a scene's tree of objects and the component lists the frame loop walks. The tree is owned
 * through roots_, while the component lists hold bare pointers in the order of serial_, the order
 * of creation. ListComponent puts a component on them, Unregister takes it off, and
 * CompactComponents drops dead or resting ones and merges in those that woke and waited in
 * returningUpdaters_. The searches by name and tag walk the tree instead and return no object that
 * was asked to be destroyed.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex, Kind kind)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex), kind_(kind), shapeStamp_(GameObject::NextStamp()) {}

Scene::~Scene() {
    // The lists of bare pointers are emptied before roots_ frees the components, so no entry
    // outlives what it points at. A Forget that comes while the tree goes finds slot_ past the end
    // of components_ and does nothing.
    loaded_ = false;
    components_.clear();
    updaters_.clear();
    fixedUpdaters_.clear();
    returningUpdaters_.clear();
    roots_.clear();
}

GameObject& Scene::Create(std::string name, GameObject* parent) {
    // A parent in another scene decides: the object is made there, so that parent and child belong
    // to the same scene.
    if (parent && &parent->scene() != this) return parent->scene().Create(std::move(name), parent);
    return Place(std::make_unique<GameObject>(*this, std::move(name)), parent);
}

GameObject& Scene::CreateShell(const GameObject& src, GameObject* parent) {
    if (parent && &parent->scene() != this) return parent->scene().CreateShell(src, parent);
    return Place(std::unique_ptr<GameObject>(new GameObject(*this, src)), parent);
}

inline void Scene::ListComponent(Component& c) {
    // serial_ is what later merges sort by; slot_ is the place in components_, which lets Forget
    // empty it without a search.
    c.serial_ = ++nextSerial_;
    c.slot_ = components_.size();
    components_.push_back(&c);
    // What is known of a class is never unlearnt: one that has all three facts already (a kept
    // copy made over) has nothing to look up.
    if (!(c.noUpdate_ && c.noFixedUpdate_ && c.noStart_)) {
        const std::uint8_t traits = engine_.ClassTraits(c.cloner_);
        if (traits & Engine::kNoUpdate) c.noUpdate_ = true;
        if (traits & Engine::kNoFixedUpdate) c.noFixedUpdate_ = true;
        c.noStart_ = (traits & Engine::kNoStart) != 0;
    }
    // A class known to have no Update stays off the list; one that rests is listed again
    // when it wakes.
    if (!c.noUpdate_ && !c.updateResting_) {
        updaters_.push_back(&c);
        c.inUpdaters_ = true;
    }
    if (!c.noFixedUpdate_) fixedUpdaters_.push_back(&c);
}

void Scene::Register(Component& c) { ListComponent(c); }

void Scene::RegisterAll(const OwnedList<Component>& components) {
    for (const auto& c : components) ListComponent(*c);
}

void Scene::AddUpdater(Component& c) {
    // The flag is also set while a component waits in returningUpdaters_, so waking it twice lists
    // it once.
    if (c.inUpdaters_) return;
    c.inUpdaters_ = true;
    returningUpdaters_.push_back(&c);
    updatersDirty_ = true;
}

void Scene::Unregister(Component& c) {
    Forget(c);
    auto u = std::find(updaters_.begin(), updaters_.end(), &c);
    // Emptied, not erased, so the other components keep their places in updaters_;
    // CompactComponents drops the null.
    if (u != updaters_.end()) *u = nullptr;
    std::erase(fixedUpdaters_, &c);
    std::erase(returningUpdaters_, &c);
    c.inUpdaters_ = false;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> obj) { roots_.push_back(std::move(obj)); }

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject& obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&obj](const auto& p) { return p.get() == &obj; });
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    return out;
}

void Scene::CompactComponents() {
    // Called while destroyed components are still in memory, so their life can be read.
    // Dead components were taken off as they died, so only empty slots go; the list is closed
    // up once a quarter of it is empty, telling each component kept its new place.
    if (componentsDirty_ && emptySlots_ * 4 >= components_.size()) {
        // With 100 slots, 24 empty ones are left alone (96 < 100) and 25 close the list up (100 >=
        // 100).
        emptySlots_ = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (components_[i]) {
                components_[kept] = components_[i];
                components_[kept]->slot_ = kept;
                ++kept;
            }
        components_.resize(kept);
    }
    // Clearing inUpdaters_ lets AddUpdater list a resting component again. The nulls must go
    // before the merge below, whose comparison reads serial_ through the pointers.
    std::erase_if(updaters_, [](Component* c) {
        if (c == nullptr) return true;
        if (!c->Life()->alive || c->noUpdate_ || c->updateResting_) {
            c->inUpdaters_ = false;
            return true;
        }
        return false;
    });
    std::erase_if(fixedUpdaters_, [](Component* c) { return c == nullptr || !c->Life()->alive || c->noFixedUpdate_; });
    MergeReturningUpdaters();
    componentsDirty_ = false;
    updatersDirty_ = false;
}

void Scene::MergeReturningUpdaters() {
    if (!returningUpdaters_.empty()) {
        // Back in creation order, so the frame loop's order does not depend on who rested.
        std::erase_if(returningUpdaters_, [](Component* c) {
            if (c->Life()->alive) return false;
            c->inUpdaters_ = false;
            return true;
        });
        auto bySerial = [](const Component* a, const Component* b) { return a->serial_ < b->serial_; };
        std::sort(returningUpdaters_.begin(), returningUpdaters_.end(), bySerial);
        const auto middle = static_cast<std::ptrdiff_t>(updaters_.size());
        updaters_.insert(updaters_.end(), returningUpdaters_.begin(), returningUpdaters_.end());
        // Both halves are sorted by serial_: 1, 4, 9 and a returning 3 become 1, 3, 4, 9.
        std::inplace_merge(updaters_.begin(), updaters_.begin() + middle, updaters_.end(), bySerial);
        returningUpdaters_.clear();
    }
}

namespace {
bool Usable(const GameObject& o, bool includeInactive) {
    return !o.IsDestroyRequested() && (includeInactive || o.activeInHierarchy());
}
}  // namespace

GameObject* Scene::Find(std::string_view nameOrPath, bool includeInactive) const {
    auto slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    GameObject* found = nullptr;
    // An inactive object ends its branch, since nothing below it is active either. If the first
    // name fits but the rest is not found below it, the search goes on, so "Panel/Title" may be
    // met under a second Panel.
    std::function<bool(GameObject&)> search = [&](GameObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return false;
        if (o.name == first && !o.IsDestroyRequested()) {
            GameObject* hit = rest.empty() ? &o : o.Find(rest);
            if (hit && Usable(*hit, includeInactive)) {
                found = hit;
                return true;
            }
        }
        for (const auto& ch : o.children_)
            if (ch && search(*ch)) return true;
        return false;
    };
    for (const auto& r : roots_)
        if (search(*r)) break;
    return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    // ForEachObject has no early way out, so the first hit, parents first, is kept by testing
    // found.
    ForEachObject([&](GameObject& o) {
        if (!found && o.tag == tag && Usable(o, false)) found = &o;
    });
    return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& o) {
        if (o.tag == tag && Usable(o, false)) out.push_back(&o);
    });
    return out;
}

}  // namespace engine
