#include "engine/GameObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <glm/gtx/euler_angles.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

// --- Transform ---------------------------------------------------------------------------

namespace {

// The world position, rotation and scale of a transform. A level applies its parent's values
// to its own locals by the one formula TransformPoint states, in the same order, so a pose
// worked out in one walk up gives every float the per-value functions give.
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

Pose PoseOf(const Transform& t) {
    const Transform* p = t.parentTransform();
    if (!p) return {t.localPosition, t.localRotation, t.localScale};
    const Pose up = PoseOf(*p);
    return {up.position + up.rotation * (up.scale * t.localPosition), up.rotation * t.localRotation,
            up.scale * t.localScale};
}

glm::vec3 Unscaled(const glm::vec3& v, const glm::vec3& s) {
    auto safe = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

// Placing under a parent whose world rotation is exactly the identity and whose scale is
// exactly one (a board, most parents of copies): the formulas above then multiply by one and
// by the inverse's negative zeros, and divide by one. With finite values that leaves each
// value as it is, but for the signed zeros those products add, whose signs follow only from
// the signs of the values. So the formulas are worked out once on zeros of every sign, and a
// value plus the answer for its signs is what the formulas give it, to the bit: a nonzero
// value is left as it is, a zero takes the sign the formulas give it.
std::uint32_t BitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }
constexpr std::uint32_t kExponent = 0x7f800000u, kOne = 0x3f800000u;
bool Finite(const glm::vec3& v) {
    return ((BitsOf(v.x) & kExponent) != kExponent) & ((BitsOf(v.y) & kExponent) != kExponent) &
           ((BitsOf(v.z) & kExponent) != kExponent);
}
bool Finite(const glm::quat& q) { return Finite(glm::vec3(q.x, q.y, q.z)) & ((BitsOf(q.w) & kExponent) != kExponent); }
// Exactly (1, +0, +0, +0).
bool IsIdentity(const glm::quat& q) { return ((BitsOf(q.w) ^ kOne) | BitsOf(q.x) | BitsOf(q.y) | BitsOf(q.z)) == 0; }

bool Unturned(const Pose& p) {
    return IsIdentity(p.rotation) && (((BitsOf(p.scale.x) ^ kOne) | (BitsOf(p.scale.y) ^ kOne) | (BitsOf(p.scale.z) ^ kOne)) == 0);
}

struct UnturnedZeros {
    glm::vec3 position[8];   // by the signs of x, y and z (bits 0, 1, 2)
    glm::quat rotation[16];  // by the signs of w, x, y and z (bits 0 to 3)
    glm::quat identity;      // the identity placed (most copies are placed unturned)
};

const UnturnedZeros& ZerosUnderUnturned() {
    static const UnturnedZeros zeros = [] {
        UnturnedZeros z;
        auto zero = [](int signs, int bit) { return (signs >> bit) & 1 ? -0.0f : 0.0f; };
        const glm::quat inverse = glm::inverse(glm::quat(1, 0, 0, 0));
        for (int i = 0; i < 8; ++i) z.position[i] = inverse * glm::vec3(zero(i, 0), zero(i, 1), zero(i, 2));
        for (int i = 0; i < 16; ++i) z.rotation[i] = inverse * glm::quat(zero(i, 0), zero(i, 1), zero(i, 2), zero(i, 3));
        z.identity = inverse * glm::quat(1, 0, 0, 0);
        return z;
    }();
    return zeros;
}

unsigned Signs(float a, float b, float c) { return (BitsOf(a) >> 31) | (BitsOf(b) >> 31) << 1 | (BitsOf(c) >> 31) << 2; }

}  // namespace

glm::vec3 Transform::position() const {
    const Transform* p = parentTransform();
    if (!p) return localPosition;
    const Pose up = PoseOf(*p);
    return up.position + up.rotation * (up.scale * localPosition);
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = parentTransform();
    if (!p) {
        localPosition = world;
        return;
    }
    const Pose up = PoseOf(*p);
    localPosition = Unscaled(glm::inverse(up.rotation) * (world - up.position), up.scale);
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    const Transform* p = parentTransform();
    if (!p) {
        localPosition = world;
        localRotation = worldRotation;
        return;
    }
    // A parent at the root (most are) is its own pose.
    const Pose up = p->parentTransform() ? PoseOf(*p) : Pose{p->localPosition, p->localRotation, p->localScale};
    const glm::vec3 offset = world - up.position;
    if (Unturned(up) && Finite(offset)) {
        const UnturnedZeros& zeros = ZerosUnderUnturned();
        localPosition = offset + zeros.position[Signs(offset.x, offset.y, offset.z)];
        const glm::quat& q = worldRotation;
        if (IsIdentity(q)) {
            localRotation = zeros.identity;
        } else if (Finite(q)) {
            const glm::quat& z = zeros.rotation[Signs(q.w, q.x, q.y) | (BitsOf(q.z) >> 31) << 3];
            localRotation = glm::quat(q.w + z.w, q.x + z.x, q.y + z.y, q.z + z.z);
        } else {
            localRotation = glm::inverse(up.rotation) * q;
        }
        return;
    }
    const glm::quat inverse = glm::inverse(up.rotation);
    localPosition = Unscaled(inverse * offset, up.scale);
    localRotation = inverse * worldRotation;
}

glm::quat Transform::rotation() const {
    const Transform* p = parentTransform();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = parentTransform();
    localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    return p ? p->lossyScale() * localScale : localScale;
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    const Pose pose = PoseOf(*this);
    return pose.position + pose.rotation * (pose.scale * local);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const Pose pose = PoseOf(*this);
    return Unscaled(glm::inverse(pose.rotation) * (world - pose.position), pose.scale);
}

// --- GameObject --------------------------------------------------------------------------

namespace {
// An engine's objects live on its thread; stamps start at 1, so a cache's 0 never matches.
thread_local std::uint64_t lastComponentStamp = 0;
}  // namespace

std::uint64_t GameObject::NextStamp() { return ++lastComponentStamp; }

void GameObject::NoteComponentsChanged() { componentStamp_ = scene_->shapeStamp_ = ++lastComponentStamp; }

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), componentStamp_(++lastComponentStamp) {
    transform.owner = this;
}

GameObject::~GameObject() {
    MarkDead();
    for (auto& c : components_) c->owner_ = nullptr;
}

GameObject::GameObject(Scene& scene, const GameObject& src)
    : name(src.name), tag(src.tag), scene_(&scene), activeSelf_(src.activeSelf_), componentStamp_(++lastComponentStamp) {
    transform.localPosition = src.transform.localPosition;
    transform.localRotation = src.transform.localRotation;
    transform.localScale = src.transform.localScale;
    transform.owner = this;
}

Engine& GameObject::engine() const { return scene_->engine(); }

Component& GameObject::Attach(std::unique_ptr<Component> c, Component::Cloner cloner,
                              Component::Assigner assigner, const std::function<void(Component&)>& init) {
    c->owner_ = this;
    c->cloner_ = cloner;
    c->assigner_ = assigner;
    Component& ref = *c;
    components_.push_back(std::move(c));
    NoteComponentsChanged();
    scene_->Register(ref);
    if (init) init(ref);
    if (scene_->isLoaded() && activeInHierarchy_) engine().EnableComponent(ref);
    return ref;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, scene_->isLoaded());
}

void GameObject::UpdateActiveInHierarchy(bool parentActive, bool notify) {
    // First settle the flags of the whole subtree, then tell the components, so a callback
    // sees the hierarchy as it now is.
    std::vector<GameObject*> changed;
    std::function<void(GameObject&, bool)> walk = [&](GameObject& o, bool pa) {
        bool now = pa && o.activeSelf_;
        if (now == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = now;
        changed.push_back(&o);
        for (auto& ch : o.children_)
            if (ch) walk(*ch, now);
    };
    walk(*this, parentActive);
    if (!notify) return;
    Engine& e = engine();
    for (GameObject* o : changed) {
        // Index loop: a callback may add components to its object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (o->activeInHierarchy_) {
                if (o->activeInHierarchy_) e.EnableComponent(c);
            } else {
                c.StopAllRoutines();
                e.DisableComponent(c);
            }
        }
    }
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    CloseChildSlots();
    return children_[static_cast<std::size_t>(index)].get();
}

int GameObject::GetSiblingIndex() const {
    if (parent_) {
        parent_->CloseChildSlots();
        return static_cast<int>(parent_->ChildSlotOf(*this));
    }
    const auto& list = scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

std::ptrdiff_t GameObject::ChildSlotOf(const GameObject& child) const {
    const std::size_t hint = child.childSlot_;
    if (hint < children_.size() && children_[hint].get() == &child) return static_cast<std::ptrdiff_t>(hint);
    // From the back: what was placed last mostly goes first.
    for (std::size_t i = children_.size(); i-- > 0;)
        if (children_[i].get() == &child) {
            child.childSlot_ = static_cast<std::uint32_t>(i);
            return static_cast<std::ptrdiff_t>(i);
        }
    return -1;
}

bool GameObject::EmptyChildSlot(GameObject& child, std::unique_ptr<GameObject>& owned) {
    const std::ptrdiff_t at = ChildSlotOf(child);
    if (at < 0) return false;
    owned = std::move(children_[static_cast<std::size_t>(at)]);
    const auto slot = static_cast<std::uint32_t>(at);
    if (emptyChildSlots_++ == 0 || slot < firstEmptyChildSlot_) firstEmptyChildSlot_ = slot;
    return emptyChildSlots_ == 1;
}

void GameObject::CloseEmptyChildSlots() const {
    // The children keep their order; those that move learn their new slot. Slots from `kept`
    // up to the one looked at are all empty, so a child moves down by a swap.
    std::unique_ptr<GameObject>* slots = children_.data();
    const std::size_t n = children_.size();
    std::size_t kept = firstEmptyChildSlot_;
    for (std::size_t i = kept + 1; i < n; ++i)
        if (GameObject* c = slots[i].get()) {
            c->childSlot_ = static_cast<std::uint32_t>(kept);
            slots[kept].swap(slots[i]);
            ++kept;
        }
    children_.resize(kept);
    emptyChildSlots_ = 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int from = GetSiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (parent_) scene_->NoteShapeChanged();
    auto self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void GameObject::ForEachDescendant(const std::function<void(GameObject&)>& f) {
    // Closed up before the walk, not stepped over: `f` may read the list by place itself.
    CloseChildSlots();
    for (std::size_t i = 0; i < children_.size(); ++i) {
        GameObject& ch = *children_[i];
        f(ch);
        ch.ForEachDescendant(f);
    }
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (const auto& ch : cur->children_)
            if (ch && ch->name == part && !ch->IsDestroyRequested()) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    glm::vec3 pos = transform.position();
    glm::quat rot = transform.rotation();
    glm::vec3 scale = transform.lossyScale();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        scene_->NoteShapeChanged();
        parent_->CloseChildSlots();
        auto& list = parent_->children_;
        const auto it = list.begin() + parent_->ChildSlotOf(*this);
        self = std::move(*it);
        list.erase(it);
    } else {
        self = scene_->ReleaseRoot(*this);
    }
    parent_ = newParent;
    Scene& target = newParent ? newParent->scene() : *scene_;
    if (&target != scene_) MoveToScene(target);
    if (newParent) {
        scene_->NoteShapeChanged();
        childSlot_ = static_cast<std::uint32_t>(newParent->children_.size());
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->AdoptRoot(std::move(self));
    }

    if (worldPositionStays) {
        transform.SetPosition(pos);
        transform.SetRotation(rot);
        glm::vec3 ps = newParent ? newParent->transform.lossyScale() : glm::vec3(1.0f);
        auto safe = [](float a, float b) { return b == 0.0f ? a : a / b; };
        transform.localScale = {safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)};
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, scene_->isLoaded());
}

void GameObject::MoveToScene(Scene& target) {
    Scene* from = scene_;
    std::function<void(GameObject&)> move = [&](GameObject& o) {
        o.scene_ = &target;
        for (auto& c : o.components_) {
            from->Unregister(*c);
            target.Register(*c);
        }
        for (auto& ch : o.children_)
            if (ch) move(*ch);
    };
    move(*this);
}

}  // namespace engine
