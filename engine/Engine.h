#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/DeviceInfo.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

struct Screen {
    int width = 1080;
    int height = 1920;
    // The UI is laid out in this portrait reference resolution and scaled to the screen.
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    float CanvasScale() const;
    // Screen pixels (origin bottom-left) to canvas units (origin at the centre, y up) and back.
    glm::vec2 ScreenToCanvas(glm::vec2 screen) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvas) const;
};

// The app's life as the platform sees it.
struct App {
    std::string version = "0.1.0";
    int targetFrameRate = -1;
    bool runInBackground = false;
    bool paused = false;
    bool focused = true;
    bool quitRequested = false;
    std::vector<std::string> openedUrls;  // every OpenURL, in order; the desktop opens them too
    std::function<void(const std::string&)> urlOpener;

    void OpenURL(const std::string& url);
    void Quit() { quitRequested = true; }
};

struct EngineSettings {
    std::filesystem::path dataDir;     // empty: nothing is written to disk
    std::filesystem::path contentDir;  // authored content
    std::uint32_t seed = 1;
    bool logEcho = true;
    std::string version = "0.1.0";
    // For bots and benchmarks that draw nothing: motion that only shows on screen (a piece
    // sliding to its cell) ends at once instead of taking a step every frame, so
    // fast-forwarding jumps from one event of the game to the next.
    bool instantMotion = false;
    // Destroyed copies of templates are kept and made over into later copies of the same
    // template (Engine::KeepCopy). Off in the sanitizer build by default, so a stale pointer to
    // a destroyed copy is caught there as a use after free instead of reaching a new copy.
    bool keepCopies = detail::store::kPooled;
};

// The whole state of one game: scenes, time, input, randomness, preferences, routines and
// log. Nothing lives in process globals, so several engines run side by side (tests in
// parallel, bots on threads).
//
// One frame, in order: time advances -> input is dispatched to objects under the pointer ->
// fixed steps -> Start of newly enabled components -> Update -> routines whose wait is over
// -> rendering -> end-of-frame routines -> destruction of objects destroyed this frame -> a
// requested scene load -> preference commit.
class HttpClient;

class Engine {
public:
    using Settings = EngineSettings;

    explicit Engine(Settings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log log;
    Time time;
    Clock clock;
    Random random;
    Input input;
    Screen screen;
    App app;
    Prefs prefs;
    // The machine's facts; they outlive Restart.
    DeviceInfo device;

    const Settings& settings() const { return settings_; }
    const std::filesystem::path& dataDir() const { return settings_.dataDir; }
    const std::filesystem::path& contentDir() const { return settings_.contentDir; }

    // Scenes, registered in build order (the index of a scene is its place in that order).
    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(std::string name, SceneBuilder build);
    bool HasScene(std::string_view name) const;
    // The registered scenes' names, in build order.
    std::vector<std::string> SceneNames() const;
    // Requests a load; it happens at the end of the current frame. Unknown names are logged.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Loads at once; for start-up and tests, outside a frame.
    void LoadSceneNow(std::string_view name);
    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    Scene& templates() { return *templates_; }
    void DontDestroyOnLoad(GameObject& obj);
    int frameOfLastLoad() const { return lastLoadFrame_; }

    // Copies every object of `source`, a scene that never runs (a scene built once to be copied
    // for its later builds), into `target` as it stands: hierarchy, names, tags, active flags,
    // transforms, and the components (copy construction) in `source`'s creation order, so
    // `target` lists them as `source` was built. `copies` gets every original with its copy;
    // references between them are the caller's to point (CopyMap). Returns the copied
    // components in that order. Nothing wakes: `target` is a scene being built.
    std::vector<Component*> CopyScene(const Scene& source, Scene& target, CopyMap& copies);

    // Copies a template (or any object) with its children and components into the loaded
    // scene, or under `parent`; Awake and OnEnable run for the copy before this returns.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);
    // Removes the object (and its children) at the end of this frame, or of the frame in
    // which `delaySeconds` of game time have passed.
    void Destroy(GameObject& obj, double delaySeconds = 0);
    void Destroy(Component& component);
    // How many copies Instantiate made over from kept ones (EngineSettings::keepCopies).
    std::uint64_t copiesMadeOver() const { return copiesMadeOver_; }

    // Searches of the loaded scene and the surviving objects.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Frames. Frame(dt) runs one frame of `dt` real seconds.
    void Frame(double realDt) { RunFrame(realDt, true); }
    void RunFrames(int count, double realDt);
    void RunFor(double realSeconds, double realDt);
    // Runs one frame whose length reaches the next routine wake-up (at most maxDt, at least
    // minDt); returns the length used. Frame-by-frame waits make it a frame of minDt. Unlike
    // Frame, the jump is not cut to Time.maximumDeltaTime: it is a deliberate skip.
    double FastForward(double maxDt, double minDt = 1.0 / 120.0);

    // App events, delivered to every component of the loaded scenes.
    void Pause(bool paused);
    void Focus(bool focused);
    // Delivers quit and saves the preferences; the caller's loop then ends.
    void Quit();

    // Per-engine shared state that the game calls shared or static (one per engine).
    template <class T>
    T& Shared();
    // The same for what is read from content once per engine (and the templates made from
    // it): it survives Restart.
    template <class T>
    T& SharedContent();

    // Starts a new game in this engine as if it had just been made with `seed`, keeping only
    // what was read from content (SharedContent and the templates): every scene, the
    // surviving objects' included, is unloaded, routines and pending destroys are dropped,
    // the other shared state is cleared, and time, input, the app state and the randomness
    // start over. The preference store, the clock and the log are left as they are. Bots
    // use it to play game after game without reading the content again; outside a frame.
    void Restart(std::uint32_t seed);

    RoutineScheduler& routines() { return *scheduler_; }
    // The HTTP client, made on first use (a game that sends nothing never starts one); its
    // requests in flight advance once a frame, just before the routines' waits are checked.
    HttpClient& http();
    bool HasHttp() const { return http_ != nullptr; }
    void SetRenderer(std::function<void(Engine&)> render) { render_ = std::move(render); }

    // Runs `f` (a component callback), logging an escaped exception and going on.
    template <class F>
    void Guard(const char* what, const Component* c, F&& f);
    void LogException(const char* what, const Component* c, std::exception_ptr e);

private:
    friend class GameObject;
    friend class Component;
    friend class Scene;

    void RunFrame(double realDt, bool capDelta);
    using ComponentCloner = std::unique_ptr<Component> (*)(const Component&);
    // What the frame loop has learnt of a component class (by its copy function): it has
    // no Update, no FixedUpdate or no Start of its own. New components of the class skip the
    // lists; one with none of the three skips the start queue too.
    enum : std::uint8_t { kNoUpdate = 1, kNoFixedUpdate = 2, kNoStart = 4 };
    void NoteWithout(ComponentCloner cloner, std::uint8_t bit);
    std::uint8_t ClassTraits(ComponentCloner cloner) const {
        if (!cloner || knownClasses_ == 0) return 0;
        const std::size_t mask = classTraits_.size() - 1;
        for (std::size_t i = TraitsSlot(cloner, mask);; i = (i + 1) & mask) {
            const KnownTraits& k = classTraits_[i];
            if (k.cloner == cloner) return k.traits;
            if (!k.cloner) return 0;
        }
    }
    void SwitchToPendingScene();
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    Scene& InstantiateTarget(GameObject* parent);
    void WakeCopy(GameObject& copy);
    GameObject& CloneInto(const GameObject& src, Scene& scene, GameObject* parent);
    // One object's own facts copied (name, tag, transform, active flag), without its
    // components or children; and one component copied onto an object (null, and logged,
    // when its class cannot be copied).
    GameObject& CopyObjectShell(const GameObject& src, Scene& scene, GameObject* parent);
    Component* CopyComponentOnto(const Component& c, GameObject& obj, Scene& scene);
    // A copy of `original` with its children and components, before it wakes: a kept copy of
    // the same template made over when there is one, else a new one (CloneInto).
    GameObject& MakeCopy(const GameObject& original, Scene& scene, GameObject* parent);
    // The tree `kept` has the shape of `src` (objects, their children and components, class by
    // class, every class assignable like copied), so it can be made over into a copy of it.
    static bool FitsAsCopy(const GameObject& kept, const GameObject& src);
    // Makes the kept tree over into what CloneInto would make of `src` in `scene`: the same
    // names, placement, fields, creation order and places in the scene's lists, and new lives.
    GameObject& RemakeCopy(std::unique_ptr<GameObject> kept, const GameObject& src, Scene& scene,
                           GameObject* parent);
    void RemakeInto(GameObject& obj, const GameObject& src, Scene& scene, GameObject* parent);
    // A destroyed copy of a template at the end of its frame: kept for the next copy when it
    // still has the template's shape and there is room (taken from `tree`), else left to be freed.
    void KeepCopy(std::unique_ptr<GameObject>& tree);
    static void StopRoutinesOfTree(GameObject& obj);
    // Takes the copies of templates out of a dead scene's `list` (and their parents' lists) to
    // be kept; what is left is freed in its own order.
    void KeepCopiesOf(OwnedList<GameObject>& list);
    std::unique_ptr<Scene> BuildScene(std::size_t index);
    void Activate(Scene& scene);
    void Unload(std::unique_ptr<Scene>& scene);
    void DispatchPointer(Input::PointerEvent ev, glm::vec2 screen);
    GameObject* HitTest(glm::vec2 screen) const;
    void RunStarts();
    void RunUpdates(bool fixed);
    void DestroyPending();
    void DestroyNow(GameObject& obj);
    // Closes up the children lists that objects destroyed in this pass left empty slots in:
    // before anything that reads children directly (a copy, an unload) and at the pass's end.
    void CloseChildLists() {
        if (!openChildLists_.empty()) CloseOpenChildLists();
    }
    void CloseOpenChildLists();
    void ForEachLiveScene(const std::function<void(Scene&)>& f);
    template <class F>
    void ForEachComponent(F&& f);

    Settings settings_;
    std::unique_ptr<RoutineScheduler> scheduler_;
    std::unique_ptr<HttpClient> http_;
    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    std::vector<SceneEntry> sceneList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> templates_;
    Scene* building_ = nullptr;  // the scene whose builder runs now
    int pendingLoad_ = -1;
    int lastLoadFrame_ = -1;
    struct PendingDestroy {
        Ref<GameObject> obj;
        double at;
    };
    std::vector<PendingDestroy> delayed_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<GameObject>> pendingPersist_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<Ref<GameObject>> destroyBatch_;  // a round's share of the queues
    std::vector<Ref<Component>> componentDestroyBatch_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    // The parents whose children lists hold empty slots (GameObject::EmptyChildSlot). Nothing
    // is freed before the lists are closed, so the pointers hold.
    std::vector<GameObject*> openChildLists_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    // Destroyed copies kept per template (GameObject::keptCopies_ is the index), each with the
    // template's life so a store of a template that has gone is never used again.
    struct KeptCopies {
        const GameObject* source = nullptr;
        detail::LifeHandle sourceLife;
        std::vector<std::unique_ptr<GameObject>> trees;
        // The shape stamp of the template's scene under which every kept tree was found to
        // fit (0: not known).
        std::uint64_t fitStamp = 0;
    };
    static constexpr std::size_t kKeptCopiesPerTemplate = 192;
    std::vector<KeptCopies> keptCopies_;
    std::uint64_t copiesMadeOver_ = 0;
    // Lists of a tree's objects, parents first, kept for the next walk of a copy or a
    // destroyed tree (a walk inside another's callbacks takes one of its own).
    std::vector<std::vector<GameObject*>> spareWalks_;
    class TreeWalk;
    double fixedAccumulator_ = 0;
    std::function<void(Engine&)> render_;
    struct SharedSlot {
        std::shared_ptr<void> value;
        bool content = false;
    };
    std::map<std::type_index, SharedSlot> shared_;
    // Changes whenever shared_ may lose slots (Restart), and differs between engines.
    static std::uint64_t NewSharedEpoch();
    std::uint64_t sharedEpoch_ = NewSharedEpoch();
    template <class T>
    T& SharedSlotOf(bool content);
    // What is known of each class, in a table addressed by the copy function (open
    // addressing, at most half full): every component made asks it, a piece's five at a time.
    struct KnownTraits {
        ComponentCloner cloner = nullptr;
        std::uint8_t traits = 0;
    };
    std::vector<KnownTraits> classTraits_;
    std::size_t knownClasses_ = 0;
    static std::size_t TraitsSlot(ComponentCloner cloner, std::size_t mask) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(cloner) >> 4) * 0x9E3779B97F4A7C15ull >> 40) &
               mask;
    }
    bool inFrame_ = false;
    bool startsPending_ = false;
    // Enabled and not started yet, in the order enabled; RunStarts starts them in the order of
    // the scenes' lists without walking every component.
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> startBatch_;  // the pass's share of the queue
    std::vector<Component*> startWaiting_;
    // The update pass under way. A component that is enabled but whose object is inactive
    // (or that is disabled) leaves the scene's list of updaters at the end of a pass and is
    // listed again when it is enabled; one enabled during a pass whose place in the list is
    // still ahead of the pass is put there at once, so it is updated in this pass just as if
    // it had never left.
    struct UpdatePass {
        Scene* scene = nullptr;
        std::size_t at = 0;   // the place of the component being updated
        std::size_t end = 0;  // the pass ends here; later entries wait for the next frame
        std::uint64_t serial = 0;  // creation order of the last listed component met
    };
    UpdatePass* updatePass_ = nullptr;
    // A component whose OnEnable is about to run: back in its scene's updaters if it left.
    void ListUpdater(Component& c);
    // In the order enabled; RunStarts puts the few that are out of place back in start order.
    void QueueStart(Component& c);
    // A component of a class with no Start, Update or FixedUpdate of its own.
    bool StartsAtOnce(Component& c);
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    if (active_)
        if (auto* t = active_->FindObjectOfType<T>(includeInactive)) return t;
    return persistent_->FindObjectOfType<T>(includeInactive);
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    if (active_) out = active_->FindObjectsOfType<T>(includeInactive);
    for (auto* t : persistent_->FindObjectsOfType<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T& Engine::SharedSlotOf(bool content) {
    // Finding a slot compares type names, and some are asked for at every sound: each type
    // keeps, per thread, its value in the engine it was last asked of, until that engine may
    // have dropped it.
    struct Last {
        const Engine* engine = nullptr;
        std::uint64_t epoch = 0;
        T* value = nullptr;
    };
    static thread_local Last last;
    if (last.engine == this && last.epoch == sharedEpoch_) return *last.value;
    auto& slot = shared_[std::type_index(typeid(T))];
    if (!slot.value) slot = {std::make_shared<T>(), content};
    last = {this, sharedEpoch_, static_cast<T*>(slot.value.get())};
    return *last.value;
}

template <class T>
T& Engine::Shared() {
    return SharedSlotOf<T>(false);
}

template <class T>
T& Engine::SharedContent() {
    return SharedSlotOf<T>(true);
}

template <class F>
void Engine::Guard(const char* what, const Component* c, F&& f) {
    try {
        f();
    } catch (...) {
        LogException(what, c, std::current_exception());
    }
}

}  // namespace engine
