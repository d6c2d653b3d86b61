#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/ObjectMemory.h"
#include "engine/Ref.h"

namespace engine {

// The owned lists of an object (its components, its children) and of a scene (its roots). A
// piece brings four such lists with it and they come and go with it, so their room is taken
// from the same per-thread store as the objects themselves.
template <class T>
using OwnedList = std::vector<std::unique_ptr<T>, detail::ObjectAllocator<std::unique_ptr<T>>>;

class Engine;
class Scene;
class GameObject;

// Position, rotation and scale of a scene object, relative to its parent. The world
// values combine the parents' (no shear: scale is applied per axis before rotation).
struct Transform {
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    // SetPosition then SetRotation, walking up to the parent once.
    void SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation);
    glm::vec3 lossyScale() const;
    // Euler angles in degrees, as authored.
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    GameObject& gameObject() const { return *owner; }
    // The transform this one is relative to: its object's parent's, or null at the root.
    inline const Transform* parentTransform() const;

private:
    friend class GameObject;
    GameObject* owner = nullptr;
};

// A scene object: name, tag, active flag, parent and ordered children, a transform and
// components. Objects are owned by their scene (children by their parent); hold them across
// frames through Ref only.
class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    Transform transform;

    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Content may call its operations (a button showing a window); it has no fields.
    template <class C>
    static void Describe(C& c) {
        c.Call("SetActive", &GameObject::SetActive);
    }

    bool CompareTag(std::string_view t) const { return tag == t; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    // Keeps the world position when worldPositionStays, like a re-parent in the editor.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size() - emptyChildSlots_); }
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(childCount()); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A child by name, or by a path of names such as "Window/Level Number 1"; inactive
    // children are found too.
    GameObject* Find(std::string_view path) const;
    bool IsChildOf(const GameObject& ancestor) const;
    void ForEachDescendant(const std::function<void(GameObject&)>& f);

    // Destroyed at the end of this frame: asked for it or one of its parents (a child moved out
    // from under a destroyed parent before then stays).
    bool IsDestroyRequested() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (o->destroyRequested_) return true;
        return false;
    }

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds, then lets `init` set fields before Awake and OnEnable run.
    template <class T, class Init>
    T& AddComponentWith(Init&& init);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const OwnedList<Component>& components() const { return components_; }
    // Changes whenever a component is added to the object, removed or asked to be destroyed;
    // no two objects of a thread ever share a value, so (object, stamp) tells whether an
    // earlier search of the object still holds.
    std::uint64_t componentStamp() const { return componentStamp_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;

    // A new object of the scene with src's name, tag, placement and own active flag (no
    // parent, components or children yet): the shell of a copy, its strings copied once.
    GameObject(Scene& scene, const GameObject& src);

    Component& Attach(std::unique_ptr<Component> c, Component::Cloner cloner, Component::Assigner assigner,
                      const std::function<void(Component&)>& init);
    // Children destroyed in one pass of the end of a frame leave their slots empty (null) at
    // first, and the list is closed up once, when it is next read by place or the pass ends:
    // many pieces of one board die together, and closing the list up after each one moved
    // every later child each time. Whatever reads the list by place closes it up first, so
    // nothing sees an empty slot; a walk over the children steps over them.
    void CloseChildSlots() const {
        if (emptyChildSlots_) CloseEmptyChildSlots();
    }
    void CloseEmptyChildSlots() const;
    // Takes `child` out of this object's children, leaving its slot empty; true when it is
    // the first empty slot of the list (the list is then one to close up).
    bool EmptyChildSlot(GameObject& child, std::unique_ptr<GameObject>& owned);
    // Where `child` is in children_ (empty slots counted), or -1.
    std::ptrdiff_t ChildSlotOf(const GameObject& child) const;
    void UpdateActiveInHierarchy(bool parentActive, bool notify);
    void MoveToScene(Scene& scene);
    void NoteComponentsChanged();
    // A new value of the thread's stamps (componentStamp, a scene's shape stamp).
    static std::uint64_t NextStamp();

    Scene* scene_;
    GameObject* parent_ = nullptr;
    // Mutable for CloseChildSlots: closing up empty slots changes no child's place as seen.
    mutable OwnedList<GameObject> children_;
    OwnedList<Component> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    std::uint64_t componentStamp_;
    // Copies of a template are kept for reuse once destroyed (Engine::KeepCopy): on a template,
    // the engine's store of its kept copies; on the top object of a copy, the store it goes
    // back to. -1: none.
    mutable std::int32_t keptCopies_ = -1;
    std::int32_t keptAs_ = -1;
    mutable std::uint32_t emptyChildSlots_ = 0;
    mutable std::uint32_t firstEmptyChildSlot_ = 0;
    // Its slot in its parent's children_ when last placed or moved there; checked before use,
    // so a stale one only costs a search.
    mutable std::uint32_t childSlot_ = 0;
};

const Transform* Transform::parentTransform() const {
    const GameObject* p = owner ? owner->parent() : nullptr;
    return p ? &p->transform : nullptr;
}

// The first T of an object, searched again only when the object's components have changed
// since (or another object is asked about): what GetComponent<T> would answer, for code that
// asks every frame.
template <class T>
class FoundComponent {
public:
    T* Of(const GameObject& o) {
        if (object_ != &o || stamp_ != o.componentStamp()) {
            object_ = &o;
            stamp_ = o.componentStamp();
            found_ = o.GetComponent<T>();
        }
        return found_;
    }

private:
    const GameObject* object_ = nullptr;
    std::uint64_t stamp_ = 0;
    T* found_ = nullptr;
};

template <class T>
std::unique_ptr<Component> CloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}

template <class T>
void AssignComponent(Component& into, const Component& from) {
    static_cast<T&>(into) = static_cast<const T&>(from);
}

template <class T>
constexpr auto AssignerOf() -> void (*)(Component&, const Component&) {
    if constexpr (AssignsLikeCopy<T>)
        return &AssignComponent<T>;
    else
        return nullptr;
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(Attach(std::move(c), &CloneComponent<T>, AssignerOf<T>(), {}));
}

template <class T, class Init>
T& GameObject::AddComponentWith(Init&& init) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    return static_cast<T&>(Attach(std::move(c), &CloneComponent<T>, AssignerOf<T>(),
                                  [&init](Component& comp) { init(static_cast<T&>(comp)); }));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->IsDestroyRequested())
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->IsDestroyRequested())
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
        if (ch)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (const auto& ch : children_)
        if (ch)
            for (auto* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

}  // namespace engine
