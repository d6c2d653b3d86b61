#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Engine;

// A scene owns its root objects (and through them every object of the scene) and keeps its
// components in creation order for the frame loop. Besides the loaded scene there are two
// of another kind: the scene of objects that survive loads, and the template store, whose
// objects never run and only serve as sources for Instantiate.
class Scene {
public:
    enum class Kind { Regular, Persistent, Templates };

    Scene(Engine& engine, std::string name, int buildIndex, Kind kind);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Kind kind() const { return kind_; }
    // True while its objects run: from the end of its building until it is unloaded.
    bool isLoaded() const { return loaded_; }
    Engine& engine() const { return engine_; }

    GameObject& Create(std::string name, GameObject* parent = nullptr);
    const OwnedList<GameObject>& roots() const { return roots_; }

    // An object by name, or by a path "Parent/Child/Grandchild" whose first name may be at
    // any depth. Only active objects unless includeInactive.
    GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Components in creation order; a destroyed one leaves an empty (null) slot for a while.
    const std::vector<Component*>& components() const { return components_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;

    // A copy's shell (GameObject's copying constructor) placed like Create places a new object.
    GameObject& CreateShell(const GameObject& src, GameObject* parent);
    // Puts a new object (or a kept one made over) under its parent, or among the roots.
    GameObject& Place(std::unique_ptr<GameObject> obj, GameObject* parent);
    void Register(Component& c);
    // Register for each of an object's components, in their order.
    void RegisterAll(const OwnedList<Component>& components);
    void ListComponent(Component& c);
    // Lists a component that wants its Update again: it joins the next update pass.
    void AddUpdater(Component& c);
    void MergeReturningUpdaters();
    void Unregister(Component& c);
    // Takes a component that has just died off the list: its slot is emptied, and the list
    // is closed up once enough slots are empty (CompactComponents).
    void Forget(Component& c);
    void AdoptRoot(std::unique_ptr<GameObject> obj);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& obj);
    void CompactComponents();
    void NoteShapeChanged() { shapeStamp_ = GameObject::NextStamp(); }
    // Every object, parents first, each root's tree before the next root's; the lists are read
    // as they stand at each step (an object added on the way behind the walk is met too). A
    // template, so a walk of every object at an unload calls its body in place.
    template <class F>
    void ForEachObject(F&& f) const;
    template <class F>
    static void ForEachDescendantOf(GameObject& o, F& f);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    Kind kind_;
    bool loaded_ = false;
    OwnedList<GameObject> roots_;
    std::vector<Component*> components_;
    std::size_t emptySlots_ = 0;
    // The components whose class may have an Update or FixedUpdate of its own and that have
    // not asked to rest, in creation order: the frame loop walks this shorter list.
    std::vector<Component*> updaters_;
    std::vector<Component*> fixedUpdaters_;  // the same for FixedUpdate
    std::vector<Component*> returningUpdaters_;  // woken, listed again at the next pass
    std::uint64_t nextSerial_ = 0;
    // Changes whenever an object of the scene gains or loses a component (or has one asked to
    // be destroyed) or a child, or has its children reordered; no two scenes of a thread ever
    // share a value. While it holds, a tree found to have the shape of one of the scene's
    // objects still has it.
    std::uint64_t shapeStamp_;
    bool componentsDirty_ = false;
    bool updatersDirty_ = false;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (Component* c : components_)
        if (auto* t = c ? detail::ComponentAs<T>(c) : nullptr)
            if (!c->IsDestroyRequested() && !c->gameObject().IsDestroyRequested() &&
                (includeInactive || c->isActiveAndEnabled()))
                return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (auto* t = c ? detail::ComponentAs<T>(c) : nullptr)
            if (!c->IsDestroyRequested() && !c->gameObject().IsDestroyRequested() &&
                (includeInactive || c->isActiveAndEnabled()))
                out.push_back(t);
    return out;
}

// Inline: every component of every destroyed object passes here.
inline void Scene::Forget(Component& c) {
    if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        componentsDirty_ = true;
        ++emptySlots_;
    }
}

template <class F>
void Scene::ForEachDescendantOf(GameObject& o, F& f) {
    // Closed up before the walk, not stepped over: `f` may read the list by place itself.
    o.CloseChildSlots();
    for (std::size_t i = 0; i < o.children_.size(); ++i) {
        GameObject& ch = *o.children_[i];
        f(ch);
        if (!ch.children_.empty()) ForEachDescendantOf(ch, f);
    }
}

template <class F>
void Scene::ForEachObject(F&& f) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        GameObject& r = *roots_[i];
        f(r);
        if (!r.children_.empty()) ForEachDescendantOf(r, f);
    }
}

inline GameObject& Scene::Place(std::unique_ptr<GameObject> obj, GameObject* parent) {
    GameObject& ref = *obj;
    if (parent) {
        NoteShapeChanged();
        ref.parent_ = parent;
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        ref.childSlot_ = static_cast<std::uint32_t>(parent->children_.size());
        parent->children_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    return ref;
}

}  // namespace engine
