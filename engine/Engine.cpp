#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cxxabi.h>
#include <span>

#include "engine/Camera.h"
#include "engine/Http.h"
#include "engine/HitArea2D.h"

namespace engine {

// --- Screen and App ----------------------------------------------------------------------

float Screen::CanvasScale() const {
    return std::min(static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight);
}

glm::vec2 Screen::ScreenToCanvas(glm::vec2 s) const {
    float k = CanvasScale();
    if (k <= 0) return {0, 0};
    return (s - glm::vec2(width, height) * 0.5f) / k;
}

glm::vec2 Screen::CanvasToScreen(glm::vec2 c) const { return c * CanvasScale() + glm::vec2(width, height) * 0.5f; }

void App::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    if (urlOpener) urlOpener(url);
}

// --- Engine ------------------------------------------------------------------------------

Engine::Engine(Settings settings)
    : random(settings.seed),
      prefs(log),
      settings_(std::move(settings)),
      scheduler_(std::make_unique<RoutineScheduler>(*this)) {
    log.SetEcho(settings_.logEcho);
    app.version = settings_.version;
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1, Scene::Kind::Persistent);
    persistent_->loaded_ = true;
    templates_ = std::make_unique<Scene>(*this, "Templates", -1, Scene::Kind::Templates);
    if (!settings_.dataDir.empty()) prefs.Open(settings_.dataDir / "prefs.sqlite");
}

Engine::~Engine() {
    // Components see their scene go away, as on a load; then the routines die with them.
    settings_.keepCopies = false;
    Unload(active_);
    Unload(persistent_);
    Unload(templates_);
    prefs.Save();
    graveyard_.clear();
    componentGraveyard_.clear();
    keptCopies_.clear();
}

std::uint64_t Engine::NewSharedEpoch() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

HttpClient& Engine::http() {
    if (!http_) http_ = std::make_unique<HttpClient>();
    return *http_;
}

void Engine::NoteWithout(ComponentCloner cloner, std::uint8_t bit) {
    if (!cloner) return;
    auto place = [this](ComponentCloner key) -> KnownTraits& {
        const std::size_t mask = classTraits_.size() - 1;
        std::size_t i = TraitsSlot(key, mask);
        while (classTraits_[i].cloner && classTraits_[i].cloner != key) i = (i + 1) & mask;
        return classTraits_[i];
    };
    if (!classTraits_.empty())
        if (KnownTraits& k = place(cloner); k.cloner == cloner) {
            k.traits |= bit;
            return;
        }
    if ((knownClasses_ + 1) * 2 > classTraits_.size()) {
        std::vector<KnownTraits> old = std::move(classTraits_);
        classTraits_.assign(std::max<std::size_t>(64, old.size() * 2), KnownTraits{});
        for (const KnownTraits& k : old)
            if (k.cloner) place(k.cloner) = k;
    }
    place(cloner) = {cloner, bit};
    ++knownClasses_;
}

// The objects of a tree, parents first (the order of ForEachDescendant), in a list taken from
// the engine's spares and given back when done.
class Engine::TreeWalk {
public:
    TreeWalk(Engine& engine, GameObject& root) : spares_(engine.spareWalks_) {
        if (!spares_.empty()) {
            list_ = std::move(spares_.back());
            spares_.pop_back();
        }
        list_.clear();
        list_.push_back(&root);
        Add(root);
    }
    ~TreeWalk() {
        list_.clear();
        spares_.push_back(std::move(list_));
    }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
    const std::vector<GameObject*>& objects() const { return list_; }

private:
    void Add(GameObject& o) {
        for (std::size_t i = 0; i < o.children_.size(); ++i) {
            GameObject* ch = o.children_[i].get();
            if (!ch) continue;  // a child destroyed earlier in this pass
            list_.push_back(ch);
            Add(*ch);
        }
    }
    std::vector<std::vector<GameObject*>>& spares_;
    std::vector<GameObject*> list_;
};

void Engine::Restart(std::uint32_t seed) {
    if (inFrame_) {
        log.Error("Engine::Restart inside a frame is ignored");
        return;
    }
    Unload(active_);
    Unload(persistent_);
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1, Scene::Kind::Persistent);
    persistent_->loaded_ = true;
    graveyard_.clear();
    componentGraveyard_.clear();
    delayed_.clear();
    destroyQueue_.clear();
    pendingPersist_.clear();
    componentDestroyQueue_.clear();
    scheduler_ = std::make_unique<RoutineScheduler>(*this);
    std::erase_if(shared_, [](const auto& entry) { return !entry.second.content; });
    sharedEpoch_ = NewSharedEpoch();
    pendingLoad_ = -1;
    lastLoadFrame_ = -1;
    fixedAccumulator_ = 0;
    startsPending_ = false;
    startQueue_.clear();
    startBatch_.clear();
    time = Time{};
    input = Input{};
    const std::string version = app.version;
    app = App{};
    app.version = version;
    settings_.seed = seed;
    random.Seed(seed);
}

void Engine::LogException(const char* what, const Component* c, std::exception_ptr e) {
    std::string message;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        message = ex.what();
    } catch (...) {
        message = "unknown exception";
    }
    std::string stack;
    if (c) {
        int status = 0;
        const char* mangled = typeid(*c).name();
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string type = (status == 0 && plain) ? plain : mangled;
        std::free(plain);
        std::string obj = c->owner_ ? c->owner_->name : std::string("?");
        stack = "at " + type + "." + what + " on '" + obj + "'";
    } else {
        stack = std::string("at ") + what;
    }
    log.Exception(message, stack);
}

inline bool Engine::StartsAtOnce(Component& c) {
    if (!c.noUpdate_ || !c.noFixedUpdate_) return false;
    if (!c.noStart_ && (ClassTraits(c.cloner_) & kNoStart)) c.noStart_ = true;
    return c.noStart_;
}

void Engine::QueueStart(Component& c) {
    // A class with no Start, Update or FixedUpdate of its own has nothing for a start to call
    // or let through: it is started at once, with nothing called (its flag is all there is).
    if (StartsAtOnce(c)) {
        c.started_ = true;
        return;
    }
    startsPending_ = true;
    startQueue_.emplace_back(&c);
}

void Engine::EnableComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        Guard("Awake", &c, [&c] { c.Awake(); });
    }
    if (c.enabled_ && !c.enabledCalled_ && c.owner_ && c.owner_->activeInHierarchy() && !c.destroyRequested_) {
        c.enabledCalled_ = true;
        if (!c.inUpdaters_ && !c.noUpdate_ && !c.updateResting_) ListUpdater(c);
        if (!c.started_) {
            if (StartsAtOnce(c))
                c.started_ = true;
            else
                QueueStart(c);
        }
        Guard("OnEnable", &c, [&c] { c.OnEnable(); });
    }
}

void Engine::DisableComponent(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        Guard("OnDisable", &c, [&c] { c.OnDisable(); });
    }
}

// --- Scenes ------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder build) {
    for (auto& e : sceneList_)
        if (e.name == name) {
            e.build = std::move(build);
            return;
        }
    sceneList_.push_back({std::move(name), std::move(build)});
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> out;
    for (const SceneEntry& s : sceneList_) out.push_back(s.name);
    return out;
}

bool Engine::HasScene(std::string_view name) const {
    return std::any_of(sceneList_.begin(), sceneList_.end(), [&](const SceneEntry& e) { return e.name == name; });
}

void Engine::LoadScene(std::string_view name) {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == name) {
            pendingLoad_ = static_cast<int>(i);
            return;
        }
    log.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneList_.size())) {
        log.Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    pendingLoad_ = buildIndex;
}

void Engine::LoadSceneNow(std::string_view name) {
    LoadScene(name);
    SwitchToPendingScene();
}

void Engine::SwitchToPendingScene() {
    if (pendingLoad_ < 0) return;
    int index = std::exchange(pendingLoad_, -1);
    CloseChildLists();
    Unload(active_);
    graveyard_.clear();
    active_ = BuildScene(static_cast<std::size_t>(index));
    Activate(*active_);
    lastLoadFrame_ = static_cast<int>(time.frameCount);
}

std::unique_ptr<Scene> Engine::BuildScene(std::size_t index) {
    auto scene = std::make_unique<Scene>(*this, sceneList_[index].name, static_cast<int>(index), Scene::Kind::Regular);
    building_ = scene.get();
    if (sceneList_[index].build) {
        try {
            sceneList_[index].build(*scene);
        } catch (...) {
            LogException(("building scene " + scene->name()).c_str(), nullptr, std::current_exception());
        }
    }
    building_ = nullptr;
    return scene;
}

void Engine::Activate(Scene& scene) {
    scene.loaded_ = true;
    // Object by object in hierarchy order: Awake then OnEnable of each component. The order is
    // taken first: an Awake that moves its object out (DontDestroyOnLoad) must not make the
    // walk skip the next root.
    std::vector<Ref<GameObject>> objects;
    objects.reserve(scene.components_.size());  // most objects of a scene hold a component or more
    auto add = [&objects](auto& self, GameObject& o) -> void {
        objects.emplace_back(&o);
        for (std::size_t i = 0; i < o.children_.size(); ++i) self(self, *o.children_[i]);
    };
    for (std::size_t i = 0; i < scene.roots_.size(); ++i) add(add, *scene.roots_[i]);
    for (const auto& ref : objects) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) EnableComponent(*o->components_[i]);
    }
    auto persist = std::move(pendingPersist_);
    pendingPersist_.clear();
    for (auto& ref : persist)
        if (GameObject* o = ref.get(); o && !o->IsDestroyRequested()) DontDestroyOnLoad(*o);
}

void Engine::Unload(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    bool wasLoaded = scene->loaded_;
    if (wasLoaded) {
        scene->ForEachObject([this](GameObject& o) {
            for (auto& c : o.components_) {
                c->StopAllRoutines();
                DisableComponent(*c);
            }
        });
        scene->ForEachObject([this](GameObject& o) {
            for (auto& c : o.components_)
                if (c->awoken_) Guard("OnDestroy", c.get(), [&c] { c->OnDestroy(); });
        });
    }
    scene->loaded_ = false;
    scene->ForEachObject([](GameObject& o) {
        for (auto& c : o.components_) {
            c->StopAllRoutines();
            c->MarkDead();
        }
        o.MarkDead();
    });
    scene->components_.clear();
    // Copies of templates are taken out to be kept before the rest goes.
    if (settings_.keepCopies && !keptCopies_.empty()) KeepCopiesOf(scene->roots_);
    scene.reset();
}

void Engine::KeepCopiesOf(OwnedList<GameObject>& list) {
    std::size_t left = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::unique_ptr<GameObject>& o = list[i];
        if (o->keptAs_ >= 0) KeepCopy(o);
        if (!o) continue;
        if (!o->children_.empty()) KeepCopiesOf(o->children_);
        if (left != i) list[left] = std::move(o);
        ++left;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(left), list.end());
}

void Engine::DontDestroyOnLoad(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent()) root = root->parent();
    if (&root->scene() == persistent_.get() || &root->scene() == templates_.get()) return;
    Scene& from = root->scene();
    if (!from.isLoaded()) {
        // Asked while its scene is being built: it moves once the scene has woken it.
        pendingPersist_.emplace_back(root);
        return;
    }
    auto owned = from.ReleaseRoot(*root);
    if (!owned) return;
    root->MoveToScene(*persistent_);
    persistent_->AdoptRoot(std::move(owned));
}

// --- Objects -----------------------------------------------------------------------------

GameObject& Engine::CopyObjectShell(const GameObject& src, Scene& scene, GameObject* parent) {
    GameObject& obj = scene.CreateShell(src, parent);
    obj.components_.reserve(src.components_.size());
    if (!src.children_.empty()) obj.children_.reserve(src.children_.size());
    return obj;
}

Component* Engine::CopyComponentOnto(const Component& c, GameObject& obj, Scene& scene) {
    std::unique_ptr<Component> copy = c.cloner_ ? c.cloner_(c) : nullptr;
    if (!copy) {
        log.Error("A component of '" + c.owner_->name + "' cannot be copied; the copy goes without it");
        return nullptr;
    }
    copy->owner_ = &obj;
    copy->cloner_ = c.cloner_;
    copy->assigner_ = c.assigner_;
    Component& ref = *copy;
    obj.components_.push_back(std::move(copy));
    scene.Register(ref);
    return &ref;
}

GameObject& Engine::CloneInto(const GameObject& src, Scene& scene, GameObject* parent) {
    GameObject& obj = CopyObjectShell(src, scene, parent);
    obj.activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    for (const auto& c : src.components_)
        if (!c->destroyRequested_) CopyComponentOnto(*c, obj, scene);
    obj.NoteComponentsChanged();
    for (const auto& ch : src.children_) CloneInto(*ch, scene, &obj);
    return obj;
}

std::vector<Component*> Engine::CopyScene(const Scene& source, Scene& target, CopyMap& copies) {
    // The objects first, parents before children; then the components in the order the
    // source made them, each onto its object's copy.
    auto copyObject = [this, &target, &copies](auto& self, const GameObject& src, GameObject* parent) -> void {
        GameObject& obj = CopyObjectShell(src, target, parent);
        obj.activeInHierarchy_ = src.activeInHierarchy_;
        copies.emplace(&src, &obj);
        for (const auto& ch : src.children_) self(self, *ch, &obj);
    };
    copies.reserve(copies.size() + source.components_.size() * 2);
    for (const auto& r : source.roots_) copyObject(copyObject, *r, nullptr);
    std::vector<Component*> made;
    made.reserve(source.components_.size());
    // The scene's lists take as many again at once instead of growing step by step.
    target.components_.reserve(target.components_.size() + source.components_.size());
    target.updaters_.reserve(target.updaters_.size() + source.components_.size());
    target.fixedUpdaters_.reserve(target.fixedUpdaters_.size() + source.fixedUpdaters_.size());
    for (Component* c : source.components_) {
        if (!c || c->destroyRequested_ || !c->owner_) continue;
        auto owner = copies.find(c->owner_);
        if (owner == copies.end()) continue;
        auto& obj = static_cast<GameObject&>(*owner->second);
        Component* ref = CopyComponentOnto(*c, obj, target);
        if (!ref) continue;
        obj.NoteComponentsChanged();
        copies.emplace(c, ref);
        made.push_back(ref);
    }
    return made;
}

Scene& Engine::InstantiateTarget(GameObject* parent) {
    if (parent) return parent->scene();
    if (building_) return *building_;
    return active_ ? *active_ : *persistent_;
}

GameObject& Engine::MakeCopy(const GameObject& original, Scene& scene, GameObject* parent) {
    CloseChildLists();
    if (!settings_.keepCopies || original.scene_->kind() != Scene::Kind::Templates) return CloneInto(original, scene, parent);
    // Only templates: they never run, so what a copy is made from stays as it was made.
    std::int32_t index = original.keptCopies_;
    if (index < 0 || static_cast<std::size_t>(index) >= keptCopies_.size() || keptCopies_[index].source != &original ||
        !keptCopies_[index].sourceLife->alive) {
        index = static_cast<std::int32_t>(keptCopies_.size());
        keptCopies_.push_back({&original, original.Life(), {}});
        original.keptCopies_ = index;
    }
    KeptCopies& store = keptCopies_[static_cast<std::size_t>(index)];
    std::vector<std::unique_ptr<GameObject>>& trees = store.trees;
    // Each tree was found to fit when it was kept; unless the templates have changed shape
    // since, it still does.
    const bool fitting = store.fitStamp == original.scene_->shapeStamp_;
    GameObject* copy = nullptr;
    while (!copy && !trees.empty()) {
        std::unique_ptr<GameObject> kept = std::move(trees.back());
        trees.pop_back();
        if (fitting || FitsAsCopy(*kept, original)) {
            copy = &RemakeCopy(std::move(kept), original, scene, parent);
            ++copiesMadeOver_;
        }
    }
    if (!copy) copy = &CloneInto(original, scene, parent);
    copy->keptAs_ = index;
    return *copy;
}

bool Engine::FitsAsCopy(const GameObject& kept, const GameObject& src) {
    // One object's components: the source's that are not being destroyed, class by class (the
    // copy function is the class's own: the same one, the same class), each assignable.
    auto sameComponents = [](const GameObject& k, const GameObject& s) {
        const std::size_t have = k.components_.size();
        std::size_t i = 0;
        for (const auto& c : s.components_) {
            if (c->destroyRequested_) continue;
            if (i == have || !c->assigner_ || k.components_[i]->cloner_ != c->cloner_) return false;
            ++i;
        }
        return i == have;
    };
    if (kept.children_.size() != src.children_.size() || !sameComponents(kept, src)) return false;
    // Most children are leaves (a piece's sprites): those are checked here, without a call.
    for (std::size_t n = 0; n < src.children_.size(); ++n) {
        const GameObject& k = *kept.children_[n];
        const GameObject& s = *src.children_[n];
        if (s.children_.empty() ? !k.children_.empty() || !sameComponents(k, s) : !FitsAsCopy(k, s)) return false;
    }
    return true;
}

GameObject& Engine::RemakeCopy(std::unique_ptr<GameObject> kept, const GameObject& src, Scene& scene,
                               GameObject* parent) {
    // Where CreateShell would put a new object.
    Scene& target = parent && &parent->scene() != &scene ? parent->scene() : scene;
    GameObject& obj = target.Place(std::move(kept), parent);
    RemakeInto(obj, src, target, parent);
    return obj;
}

void Engine::RemakeInto(GameObject& obj, const GameObject& src, Scene& scene, GameObject* parent) {
    // In CloneInto's order: the object, its components one by one (each listed in the scene
    // as it is made), then its children.
    obj.Renew();
    AssignIfChanged(obj.name, src.name);
    AssignIfChanged(obj.tag, src.tag);
    obj.transform.localPosition = src.transform.localPosition;
    obj.transform.localRotation = src.transform.localRotation;
    obj.transform.localScale = src.transform.localScale;
    obj.scene_ = &scene;
    obj.parent_ = parent;
    obj.activeSelf_ = src.activeSelf_;
    obj.activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    obj.destroyRequested_ = false;
    obj.keptAs_ = -1;
    std::size_t i = 0;
    for (const auto& from : src.components_) {
        if (from->destroyRequested_) continue;
        Component& c = *obj.components_[i++];
        // What it learnt of its class in its last life holds for the class still (what is known
        // of a class is never unlearnt): listing it need not look the class up again.
        const bool noUpdate = c.noUpdate_, noFixedUpdate = c.noFixedUpdate_;
        from->assigner_(c, *from);
        c.noUpdate_ = c.noUpdate_ || noUpdate;
        c.noFixedUpdate_ = c.noFixedUpdate_ || noFixedUpdate;
        c.Renew();
        c.owner_ = &obj;
        c.awoken_ = false;
        c.enabledCalled_ = false;
        c.started_ = false;
        c.destroyRequested_ = false;
        c.inUpdaters_ = false;
    }
    // Assigning registers nothing, so the object's components are listed in one go, in the
    // order CloneInto lists them one by one; and its stamp changes once, for the lot.
    scene.RegisterAll(obj.components_);
    obj.NoteComponentsChanged();
    for (std::size_t n = 0; n < src.children_.size(); ++n) RemakeInto(*obj.children_[n], *src.children_[n], scene, &obj);
}

void Engine::KeepCopy(std::unique_ptr<GameObject>& tree) {
    const auto index = static_cast<std::size_t>(tree->keptAs_);
    if (index >= keptCopies_.size()) return;
    KeptCopies& store = keptCopies_[index];
    if (!store.sourceLife->alive || store.trees.size() >= kKeptCopiesPerTemplate || !FitsAsCopy(*tree, *store.source))
        return;
    // What its end would do: no routine outlives it (one started from OnDestroy included).
    if (tree->children_.empty())  // most kept copies are one object
        for (auto& c : tree->components_) c->StopAllRoutines();
    else
        StopRoutinesOfTree(*tree);
    // The stamp holds for the whole store only while every tree in it fitted under it.
    const std::uint64_t stamp = store.source->scene_->shapeStamp_;
    if (store.trees.empty())
        store.fitStamp = stamp;
    else if (store.fitStamp != stamp)
        store.fitStamp = 0;
    store.trees.push_back(std::move(tree));
}

void Engine::StopRoutinesOfTree(GameObject& obj) {
    for (auto& c : obj.components_) c->StopAllRoutines();
    for (auto& ch : obj.children_) StopRoutinesOfTree(*ch);
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
    Scene& scene = InstantiateTarget(parent);
    GameObject& copy = MakeCopy(original, scene, parent);
    WakeCopy(copy);
    return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                                GameObject* parent) {
    Scene& scene = InstantiateTarget(parent);
    GameObject& copy = MakeCopy(original, scene, parent);
    // Placed before Awake runs, so Awake sees where it stands.
    copy.transform.SetPositionAndRotation(position, rotation);
    WakeCopy(copy);
    return copy;
}

void Engine::WakeCopy(GameObject& copy) {
    if (!copy.scene().isLoaded()) return;  // a scene being built wakes everything when it loads
    if (copy.children_.empty()) {  // most copies (a placeholder, an effect) are one object
        if (copy.activeInHierarchy())
            for (std::size_t i = 0; i < copy.components_.size(); ++i) EnableComponent(*copy.components_[i]);
        return;
    }
    // The objects are taken first, parents first: a child added by a callback is not this
    // walk's to wake. A piece is its object and a few leaves: those are listed on the stack.
    GameObject* few[8];
    std::size_t count = 0;
    few[count++] = &copy;
    for (std::size_t i = 0; i < copy.children_.size(); ++i) {
        GameObject* ch = copy.children_[i].get();
        if (count == std::size(few) || !ch->children_.empty()) {
            count = 0;
            break;
        }
        few[count++] = ch;
    }
    if (count > 0) {
        for (std::size_t n = 0; n < count; ++n) {
            GameObject* o = few[n];
            if (!o->activeInHierarchy()) continue;
            for (std::size_t i = 0; i < o->components_.size(); ++i) EnableComponent(*o->components_[i]);
        }
        return;
    }
    const TreeWalk walk(*this, copy);
    for (GameObject* o : walk.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) EnableComponent(*o->components_[i]);
    }
}

void Engine::Destroy(GameObject& obj, double delaySeconds) {
    if (delaySeconds > 0) {
        delayed_.push_back({Ref<GameObject>(obj), time.time + delaySeconds});
        return;
    }
    if (obj.destroyRequested_) return;
    obj.destroyRequested_ = true;
    destroyQueue_.emplace_back(obj);
}

void Engine::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    if (component.owner_) component.owner_->NoteComponentsChanged();
    componentDestroyQueue_.emplace_back(component);
}

void Engine::DestroyNow(GameObject& obj) {
    const bool loaded = obj.scene().isLoaded();
    // Over the objects of the tree, parents first: routines stopped and components disabled,
    // then OnDestroy, then all marked dead and forgotten by their scenes.
    auto end = [this, loaded](std::span<GameObject* const> order) {
        for (GameObject* o : order)
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                c.StopAllRoutines();
                if (loaded) DisableComponent(c);
            }
        for (GameObject* o : order)
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (loaded && c.awoken_) Guard("OnDestroy", &c, [&c] { c.OnDestroy(); });
            }
        for (GameObject* o : order) {
            for (auto& c : o->components_) {
                c->MarkDead();
                o->scene().Forget(*c);
            }
            o->MarkDead();
        }
    };
    if (obj.children_.empty()) {
        // Most destroyed objects (a placeholder, an effect) are one: no walk of a tree.
        GameObject* one = &obj;
        end({&one, 1});
    } else {
        const TreeWalk walk(*this, obj);
        end(walk.objects());
    }
    // Detached now, freed once the component lists no longer point at it. Its slot among its
    // parent's children is left empty and the list closed up once, when next read by place
    // or at the end of the pass: the children seen from here on are the same.
    std::unique_ptr<GameObject> owned;
    if (GameObject* p = obj.parent_) {
        if (p->EmptyChildSlot(obj, owned)) openChildLists_.push_back(p);
        if (owned) p->scene_->NoteShapeChanged();
    } else {
        owned = obj.scene().ReleaseRoot(obj);
    }
    if (owned) graveyard_.push_back(std::move(owned));
}

void Engine::CloseOpenChildLists() {
    for (GameObject* p : openChildLists_) p->CloseChildSlots();
    openChildLists_.clear();
}

void Engine::DestroyPending() {
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        GameObject* o = it->obj.get();
        if (!o) {
            it = delayed_.erase(it);
        } else if (time.time + 1e-7 >= it->at) {
            Destroy(*o);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more; keep going until nothing is left, within reason.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // Swapped with buffers kept from frame to frame, so neither list is made anew.
        std::vector<Ref<Component>>& comps = componentDestroyBatch_;
        comps.clear();
        comps.swap(componentDestroyQueue_);
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || !c->owner_) continue;
            GameObject& o = *c->owner_;
            c->StopAllRoutines();
            if (o.scene().isLoaded()) {
                DisableComponent(*c);
                if (c->awoken_) Guard("OnDestroy", c, [c] { c->OnDestroy(); });
            }
            c->MarkDead();
            o.scene().Forget(*c);
            auto it = std::find_if(o.components_.begin(), o.components_.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it != o.components_.end()) {
                componentGraveyard_.push_back(std::move(*it));
                o.components_.erase(it);
                o.NoteComponentsChanged();
            }
        }
        comps.clear();
        std::vector<Ref<GameObject>>& objs = destroyBatch_;
        objs.clear();
        objs.swap(destroyQueue_);
        for (auto& ref : objs)
            if (GameObject* o = ref.get()) DestroyNow(*o);
        objs.clear();
    }
    CloseChildLists();
    for (Scene* s : {active_.get(), persistent_.get(), templates_.get()})
        if (s && (s->componentsDirty_ || s->updatersDirty_)) s->CompactComponents();
    // No list of a scene points at the dead any more: copies of templates may be kept (those
    // not kept are freed with the rest, in the same order).
    for (auto& tree : graveyard_)
        if (tree->keptAs_ >= 0) KeepCopy(tree);
    graveyard_.clear();
    componentGraveyard_.clear();
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (active_)
        if (auto* o = active_->Find(nameOrPath)) return o;
    return persistent_->Find(nameOrPath);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    if (active_)
        if (auto* o = active_->FindWithTag(tag)) return o;
    return persistent_->FindWithTag(tag);
}

// --- Frame -------------------------------------------------------------------------------

void Engine::ForEachLiveScene(const std::function<void(Scene&)>& f) {
    f(*persistent_);
    if (active_ && active_->isLoaded()) f(*active_);
}

template <class F>
void Engine::ForEachComponent(F&& f) {
    for (Scene* s : {persistent_.get(), active_.get()}) {
        if (!s || !s->isLoaded()) continue;
        // Components added on the way wait for the next frame; the list may grow meanwhile.
        std::size_t n = s->components_.size();
        for (std::size_t i = 0; i < n && i < s->components_.size(); ++i) {
            Component* c = s->components_[i];
            if (c) f(*c);
        }
    }
}


void Engine::RunStarts() {
    // Only a component enabled since the last pass can be waiting for its Start.
    // The surviving objects' first, then the loaded scene's, each in creation order; those
    // enabled by a Start of this pass start in it too, as they would further down the lists.
    for (int round = 0; round < 64 && startsPending_; ++round) {
        startsPending_ = false;
        // The queue and the pass's buffers keep their room from frame to frame.
        std::vector<Ref<Component>>& batch = startBatch_;
        batch.clear();
        batch.swap(startQueue_);
        auto rank = [this](const Component* c) {
            return std::pair{&c->owner_->scene() == persistent_.get() ? 0 : 1, c->serial_};
        };
        // Nothing is freed before the end of the frame, so the pointers hold for the pass.
        std::vector<Component*>& waiting = startWaiting_;
        waiting.clear();
        for (const auto& r : batch)
            if (Component* c = r.get(); c && !c->started_ && c->owner_ && c->owner_->scene().isLoaded())
                waiting.push_back(c);
        auto before = [&rank](const Component* a, const Component* b) { return rank(a) < rank(b); };
        // Mostly a few are out of place (a copy enabled from another's Awake): they are moved
        // back one by one, and only a batch far out of order is sorted.
        if (auto from = std::is_sorted_until(waiting.begin(), waiting.end(), before); from != waiting.end()) {
            std::size_t moves = 0;
            const std::size_t budget = 8 * waiting.size();
            for (auto it = from; it != waiting.end() && moves <= budget; ++it) {
                Component* c = *it;
                auto at = it;
                for (; at != waiting.begin() && before(c, *(at - 1)); --at, ++moves) *at = *(at - 1);
                *at = c;
            }
            if (moves > budget) std::sort(waiting.begin(), waiting.end(), before);
        }
        waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
        for (Component* c : waiting) {
            if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            Guard("Start", c, [c] { c->Start(); });
        }
        batch.clear();
    }
}

void Engine::ListUpdater(Component& c) {
    if (c.inUpdaters_ || c.noUpdate_ || c.updateResting_ || !c.owner_) return;
    Scene& s = c.owner_->scene();
    if (UpdatePass* pass = updatePass_; pass && pass->scene == &s && c.serial_ > pass->serial) {
        // Its place is ahead of the pass (the list is in creation order): it goes there now.
        std::vector<Component*>& list = s.updaters_;
        const std::size_t end = std::min(pass->end, list.size());
        std::size_t at = pass->at + 1;
        while (at < end && (!list[at] || list[at]->serial_ < c.serial_)) ++at;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &c);
        c.inUpdaters_ = true;
        ++pass->end;
        return;
    }
    s.AddUpdater(c);
}

void Engine::RunUpdates(bool fixed) {
    for (Scene* s : {persistent_.get(), active_.get()}) {
        if (!s || !s->isLoaded()) continue;
        // Components woken before this pass join it; those woken during it, the next.
        if (!fixed) s->MergeReturningUpdaters();
        std::vector<Component*>& list = fixed ? s->fixedUpdaters_ : s->updaters_;
        // Components added on the way wait for the next frame; the list may grow meanwhile.
        UpdatePass pass{s, 0, list.size(), 0};
        UpdatePass* outer = nullptr;
        if (!fixed) outer = std::exchange(updatePass_, &pass);
        bool idle = false;  // the list holds a component that is not enabled now
        for (; pass.at < pass.end && pass.at < list.size(); ++pass.at) {
            Component* c = list[pass.at];
            if (!c) continue;
            pass.serial = c->serial_;
            // enabledCalled_ holds exactly while the component is enabled on an active object
            // of a loaded scene, and is one flag to read.
            if (!c->enabledCalled_) {
                // A component met before its class was learnt to have no such callback of
                // its own takes the class's answer and leaves the list with the others.
                const std::uint8_t known = ClassTraits(c->cloner_);
                if (fixed && (known & kNoFixedUpdate)) {
                    c->noFixedUpdate_ = true;
                    s->updatersDirty_ = true;
                } else if (!fixed && (known & kNoUpdate)) {
                    c->noUpdate_ = true;
                }
                idle = true;
                continue;
            }
            if (!c->started_) continue;
            if (fixed ? c->noFixedUpdate_ : (c->noUpdate_ || c->updateResting_)) continue;
            // Guard written out: the call of every Update of every frame stays in this loop.
            try {
                if (fixed)
                    c->FixedUpdate();
                else
                    c->Update();
            } catch (...) {
                LogException(fixed ? "FixedUpdate" : "Update", c, std::current_exception());
            }
            if (fixed ? c->noFixedUpdate_ : (c->noUpdate_ || c->updateResting_)) s->updatersDirty_ = true;
        }
        if (fixed) continue;
        updatePass_ = outer;
        if (idle) {
            // Those not enabled now leave; enabling them lists them again (ListUpdater).
            std::erase_if(list, [](Component* c) {
                if (!c || c->enabledCalled_) return false;
                c->inUpdaters_ = false;
                return true;
            });
        }
    }
}

GameObject* Engine::HitTest(glm::vec2 screenPos) const {
    const Camera* cam = Camera::Main(const_cast<Engine&>(*this));
    glm::vec2 world = cam ? glm::vec2(cam->ScreenToWorldPoint({screenPos, 0.0f})) : glm::vec2(0.0f);
    glm::vec2 canvas = screen.ScreenToCanvas(screenPos);
    const HitArea2D* best = nullptr;
    for (Scene* s : {persistent_.get(), active_.get()}) {
        if (!s || !s->isLoaded()) continue;
        for (Component* c : s->components_) {
            auto* h = dynamic_cast<const HitArea2D*>(c);
            if (!h || !h->isActiveAndEnabled() || h->IsDestroyRequested() || h->gameObject().IsDestroyRequested())
                continue;
            if (!h->canvasSpace && !cam) continue;
            if (!h->Contains(h->canvasSpace ? canvas : world)) continue;
            // Later entries win ties: they were added later and lie on top.
            if (!best || h->canvasSpace > best->canvasSpace ||
                (h->canvasSpace == best->canvasSpace && h->order >= best->order))
                best = h;
        }
    }
    return best ? &best->gameObject() : nullptr;
}

void Engine::DispatchPointer(Input::PointerEvent ev, glm::vec2 screenPos) {
    auto send = [this](GameObject* o, void (Component::*fn)(), const char* what) {
        if (!o) return;
        std::vector<Ref<Component>> targets;
        for (auto& c : o->components_) targets.emplace_back(c.get());
        for (auto& r : targets) {
            Component* c = r.get();
            if (c && c->awoken_ && c->isActiveAndEnabled()) Guard(what, c, [c, fn] { (c->*fn)(); });
        }
    };
    GameObject* hit = HitTest(screenPos);
    auto hover = [&] {
        GameObject* old = input.HoveredObject();
        if (old == hit) return;
        input.SetHovered(hit);
        send(old, &Component::OnPointerExit, "OnPointerExit");
        send(hit, &Component::OnPointerEnter, "OnPointerEnter");
    };
    switch (ev) {
        case Input::PointerEvent::Down:
            hover();
            input.SetPressed(hit);
            send(hit, &Component::OnPointerDown, "OnPointerDown");
            break;
        case Input::PointerEvent::Move: hover(); break;
        case Input::PointerEvent::Up: {
            hover();
            GameObject* pressed = input.PressedObject();
            input.SetPressed(nullptr);
            send(pressed, &Component::OnPointerUp, "OnPointerUp");
            break;
        }
    }
}

void Engine::RunFrame(double realDt, bool capDelta) {
    if (realDt < 0) realDt = 0;
    inFrame_ = true;
    time.unscaledDeltaTime = static_cast<float>(realDt);
    double scaled = (capDelta ? std::min(realDt, static_cast<double>(time.maximumDeltaTime)) : realDt) * time.timeScale;
    time.deltaTime = static_cast<float>(scaled);
    time.time += scaled;
    time.realtimeSinceStartup += realDt;
    time.frameCount++;

    input.BeginFrame([this](Input::PointerEvent ev, glm::vec2 p) { DispatchPointer(ev, p); });

    fixedAccumulator_ += scaled;
    const double fixedStep = time.fixedDeltaTime;
    if (fixedStep > 0 && persistent_->fixedUpdaters_.empty() && (!active_ || active_->fixedUpdaters_.empty())) {
        // Nothing to call: the steps only count, in the same additions as below. Nothing can
        // join the lists on the way, since nothing runs.
        double acc = fixedAccumulator_, fixedTime = time.fixedTime;
        int steps = 0;
        while (acc + 1e-9 >= fixedStep && steps < 64) {
            fixedTime += fixedStep;
            acc -= fixedStep;
            ++steps;
        }
        fixedAccumulator_ = steps == 64 ? 0 : acc;
        time.fixedTime = fixedTime;
    } else if (fixedStep > 0) {
        int steps = 0;
        const float frameDelta = time.deltaTime;
        while (fixedAccumulator_ + 1e-9 >= fixedStep && steps < 64) {
            time.inFixedStep = true;
            time.deltaTime = time.fixedDeltaTime;
            time.fixedTime += fixedStep;
            // Few classes have a FixedUpdate, and a long fast-forwarded frame takes many steps.
            if (!persistent_->fixedUpdaters_.empty() || (active_ && !active_->fixedUpdaters_.empty()))
                RunUpdates(true);
            fixedAccumulator_ -= fixedStep;
            ++steps;
        }
        if (steps == 64) fixedAccumulator_ = 0;
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }

    RunStarts();
    RunUpdates(false);
    if (http_) http_->Advance();
    scheduler_->RunWaits();
    if (render_) {
        try {
            render_(*this);
        } catch (...) {
            LogException("render", nullptr, std::current_exception());
        }
    }
    scheduler_->RunEndOfFrame();
    DestroyPending();
    SwitchToPendingScene();
    scheduler_->Compact();
    prefs.Commit();
    inFrame_ = false;
}

void Engine::RunFrames(int count, double realDt) {
    for (int i = 0; i < count; ++i) Frame(realDt);
}

void Engine::RunFor(double realSeconds, double realDt) {
    if (realDt <= 0) return;
    double elapsed = 0;
    while (elapsed + 1e-9 < realSeconds) {
        double dt = std::min(realDt, realSeconds - elapsed);
        Frame(dt);
        elapsed += dt;
    }
}

double Engine::FastForward(double maxDt, double minDt) {
    double dt = maxDt;
    if (auto wake = scheduler_->NextWake()) dt = std::clamp(*wake, minDt, maxDt);
    if (!delayed_.empty() && time.timeScale > 0)
        for (auto& d : delayed_) dt = std::clamp((d.at - time.time) / time.timeScale, minDt, dt);
    RunFrame(dt, false);
    return dt;
}

// --- App events --------------------------------------------------------------------------

void Engine::Pause(bool paused) {
    app.paused = paused;
    ForEachComponent([this, paused](Component& c) {
        if (c.awoken_ && c.owner_->activeInHierarchy())
            Guard("OnApplicationPause", &c, [&c, paused] { c.OnApplicationPause(paused); });
    });
    if (paused) prefs.Save();
}

void Engine::Focus(bool focused) {
    app.focused = focused;
    ForEachComponent([this, focused](Component& c) {
        if (c.awoken_ && c.owner_->activeInHierarchy())
            Guard("OnApplicationFocus", &c, [&c, focused] { c.OnApplicationFocus(focused); });
    });
}

void Engine::Quit() {
    ForEachComponent([this](Component& c) {
        if (c.awoken_ && c.owner_->activeInHierarchy())
            Guard("OnApplicationQuit", &c, [&c] { c.OnApplicationQuit(); });
    });
    prefs.Save();
    app.quitRequested = true;
}

}  // namespace engine
