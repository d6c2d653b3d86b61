/*
 * Checks when the engine calls a component's callbacks and how long objects live, across
 * activation, destruction, scene loads, copies and reparenting. A scene is built by a function
 * given to MakeEngine or RegisterScene, frames are stepped by hand, and the order of callbacks is
 * read from a vector of strings owned by the test. Journal writes into that vector through a raw
 * pointer, so the vector is declared before the engine and outlives the components that point to
 * it. Destruction and requested scene loads take effect at the end of a frame, so checks often
 * stand on both sides of a Frame call.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// Writes every callback it gets, with its object's name, into a shared journal.
struct Journal : Component {
    // Borrowed from the test. While it is null the callbacks record nothing, so a Journal can also
    // serve as a plain holder of state.
    std::vector<std::string>* out = nullptr;
    // No callback touches this. Tests set it to tell a copied or surviving component from a fresh
    // one, which has 0.
    int counter = 0;
    // Entries have the form "A:Awake". The name is read at the moment of the call, so a copy
    // reports the name it has then.
    void Put(const char* what) {
        if (out) out->push_back(gameObject().name + ":" + what);
    }
    void Awake() override { Put("Awake"); }
    void OnEnable() override { Put("OnEnable"); }
    void Start() override { Put("Start"); }
    void Update() override { Put("Update"); }
    void OnDisable() override { Put("OnDisable"); }
    void OnDestroy() override { Put("OnDestroy"); }
};

struct Throws : Component {
    // Throws on each update; the text is what the test later counts in the log.
    void Update() override { throw std::runtime_error("update failed"); }
};

// Keeps the entries that contain the needle anywhere, in their old order. The object's name is
// part of an entry, so a name containing the needle would match too.
std::vector<std::string> Only(const std::vector<std::string>& all, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& s : all)
        if (s.find(needle) != std::string::npos) out.push_back(s);
    return out;
}

TEST(Lifecycle, AwakeEnableStartComeBeforeTheFirstUpdate) {
    std::vector<std::string> j;
    auto e = MakeEngine([&j](Scene& s) {
        s.Create("A").AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
    });
    // Both callbacks have run by the time MakeEngine returns, while Start waits for the first
    // frame.
    EXPECT_EQ(j, (std::vector<std::string>{"A:Awake", "A:OnEnable"}));
    e->Frame(0.1);
    e->Frame(0.1);
    // Two frames give two updates but a single Start.
    EXPECT_EQ(j, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:Update"}));
}

TEST(Lifecycle, AnInactiveObjectWakesOnItsFirstActivation) {
    std::vector<std::string> j;
    GameObject* b = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        b = &s.Create("B");
        b->AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
        // Switching the object off inside the build function is early enough to hold back Awake,
        // though the component is already attached: objects wake after the function returns.
        b->SetActive(false);
    });
    e->Frame(0.1);
    EXPECT_TRUE(j.empty());
    b->SetActive(true);
    e->Frame(0.1);
    // OnDisable is reported from within this call, as no frame runs between it and the check.
    b->SetActive(false);
    EXPECT_EQ(j, (std::vector<std::string>{"B:Awake", "B:OnEnable", "B:Start", "B:Update", "B:OnDisable"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndEnableCallsAreBalanced) {
    std::vector<std::string> j;
    Journal* c = nullptr;
    auto e = MakeEngine([&](Scene& s) { c = &s.Create("C").AddComponentWith<Journal>([&j](Journal& x) { x.out = &j; }); });
    c->SetEnabled(false);
    // Repeating the state it already has must not produce a second OnDisable.
    c->SetEnabled(false);
    e->Frame(0.1);
    c->SetEnabled(true);
    // Neither Start nor Update appears, because the component was disabled during the one frame
    // that ran.
    EXPECT_EQ(j, (std::vector<std::string>{"C:Awake", "C:OnEnable", "C:OnDisable", "C:OnEnable"}));
}

TEST(Lifecycle, RefStaysValidDuringTheFrameOfDestroyAndIsNullAfter) {
    std::vector<std::string> j;
    GameObject* parent = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        parent = &s.Create("P");
        parent->AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
        s.Create("K", parent).AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
    });
    // The handles are taken while everything is alive: one to the parent, one to its child and one
    // to a component of the child, to show that destroying the parent ends all three.
    Ref<GameObject> p(parent);
    Ref<GameObject> kid(parent->GetChild(0));
    Ref<Journal> kidJournal(kid->GetComponent<Journal>());
    e->Frame(0.1);
    // Drops the waking and first-frame entries so that what follows belongs to the destruction.
    j.clear();
    e->Destroy(*parent);
    EXPECT_TRUE(p);
    EXPECT_TRUE(kid);
    EXPECT_TRUE(Only(j, "OnDestroy").empty());
    e->Frame(0.1);  // Update still runs in the frame of Destroy; destruction at its end
    EXPECT_FALSE(p);
    EXPECT_FALSE(kid);
    EXPECT_FALSE(kidJournal);
    // Going through a dead Ref throws before the counter is reached, instead of touching freed
    // memory.
    EXPECT_THROW(kidJournal->counter++, NullReference);
    // The child dies with its parent, and the parent is told first.
    EXPECT_EQ(Only(j, "OnDestroy"), (std::vector<std::string>{"P:OnDestroy", "K:OnDestroy"}));
    EXPECT_EQ(e->Find("P"), nullptr);
}

TEST(Lifecycle, DelayedDestroyWaitsForGameTime) {
    auto e = MakeEngine([](Scene& s) { s.Create("D"); });
    Ref<GameObject> d(e->Find("D"));
    // Two frames of 0.1 reach 0.2, short of the delay of 0.25; the third reaches 0.3 and the
    // object goes.
    e->Destroy(*d, 0.25);
    e->RunFrames(2, 0.1);
    EXPECT_TRUE(d);
    e->Frame(0.1);
    EXPECT_FALSE(d);
}

TEST(Lifecycle, SceneLoadRequestedMidFrameHappensAtItsEnd) {
    std::vector<std::string> j;
    auto e = std::make_unique<Engine>(testing_support::Quiet());
    // Asks for the other scene in its update and then records which scene is active, to show that
    // the request alone changes nothing yet.
    struct Loader : Component {
        std::vector<std::string>* out = nullptr;
        void Update() override {
            engine().LoadScene("Second");
            out->push_back(std::string("still in ") + engine().activeScene()->name());
        }
    };
    e->RegisterScene("First", [&j](Scene& s) {
        // L is created before F, so its request is made before F updates. F:Update after "still in
        // First" then shows that the rest of the frame is played out in the old scene.
        s.Create("L").AddComponentWith<Loader>([&j](Loader& l) { l.out = &j; });
        s.Create("F").AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
    });
    e->RegisterScene("Second", [&j](Scene& s) { s.Create("S").AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; }); });
    e->LoadSceneNow("First");
    Ref<GameObject> f(e->Find("F"));
    e->Frame(0.1);
    EXPECT_EQ(e->activeScene()->name(), "Second");
    EXPECT_FALSE(f);
    // F's Awake, OnEnable and Start come before these six entries and are cut off. What remains is
    // the frame's update, the old scene's teardown and the new scene's waking, in that order.
    std::vector<std::string> tail(j.end() - 6, j.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"still in First", "F:Update", "F:OnDisable", "F:OnDestroy", "S:Awake",
                                              "S:OnEnable"}));
    // Indices follow the order of registration from 0, so "Second" has 1 and loading index 0
    // brings back "First".
    EXPECT_EQ(e->activeScene()->buildIndex(), 1);
    e->LoadScene(0);
    e->Frame(0.1);
    EXPECT_EQ(e->activeScene()->name(), "First");
}

TEST(Lifecycle, ASurvivingObjectKeepsItsStateAcrossLoads) {
    auto e = std::make_unique<Engine>(testing_support::Quiet());
    e->RegisterScene("A", [](Scene& s) {
        auto& keeper = s.Create("Keeper");
        keeper.AddComponent<Journal>();
        // This runs on each build of scene A, so loading A twice makes two keepers.
        s.engine().DontDestroyOnLoad(keeper);
        s.Create("Local");
    });
    e->RegisterScene("B", [](Scene& s) { s.Create("Other"); });
    e->LoadSceneNow("A");
    // Held from before the loads, because a later search by name could not tell the first keeper
    // from the second.
    Ref<Journal> keeper(e->Find("Keeper")->GetComponent<Journal>());
    keeper->counter = 42;
    e->LoadScene("B");
    e->Frame(0.1);
    e->LoadScene("A");  // a second keeper is made; the first is still there
    e->Frame(0.1);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->counter, 42);
    // One is the keeper holding 42, the other was made by the second build of A.
    EXPECT_EQ(e->FindObjectsOfType<Journal>().size(), 2u);
    EXPECT_NE(e->Find("Local"), nullptr);
}

TEST(Lifecycle, InstantiateCopiesComponentsAndChildrenAndWakesTheCopy) {
    std::vector<std::string> j;
    auto e = MakeEngine();
    GameObject& tmpl = e->templates().Create("Piece");
    tmpl.tag = "Piece";
    tmpl.AddComponentWith<Journal>([&j](Journal& c) {
        c.out = &j;
        c.counter = 7;
    });
    e->templates().Create("Shadow", &tmpl);
    EXPECT_TRUE(j.empty());  // templates never run

    GameObject& parent = e->activeScene()->Create("Board");
    parent.transform.localPosition = {10, 0, 0};
    // The position is given in world space although a parent is passed: under a parent at x 10,
    // world x 3 becomes local x 3 - 10 = -7. The quaternion takes w first, so this one is no
    // rotation.
    GameObject& copy = e->Instantiate(tmpl, {3, 4, 0}, glm::quat(1, 0, 0, 0), &parent);
    // The copy wakes inside Instantiate, without a frame. That it writes to j at all shows the out
    // pointer was copied along with the counter.
    EXPECT_EQ(j, (std::vector<std::string>{"Piece:Awake", "Piece:OnEnable"}));
    EXPECT_EQ(copy.GetComponent<Journal>()->counter, 7);
    EXPECT_NE(copy.GetComponent<Journal>(), tmpl.GetComponent<Journal>());
    EXPECT_EQ(copy.tag, "Piece");
    ASSERT_NE(copy.Find("Shadow"), nullptr);
    EXPECT_EQ(copy.transform.position(), glm::vec3(3, 4, 0));
    EXPECT_EQ(copy.transform.localPosition, glm::vec3(-7, 4, 0));
    EXPECT_EQ(e->Find("Board/Piece/Shadow"), copy.Find("Shadow"));
    // The template has the same tag, but it lives among the templates and is not found here.
    EXPECT_EQ(e->FindWithTag("Piece"), &copy);
}

TEST(Lifecycle, FindByNamePathTagAndType) {
    auto e = MakeEngine([](Scene& s) {
        auto& w = s.Create("Window");
        auto& label = s.Create("Level Number 1", &w);
        label.tag = "Label";
        label.AddComponent<Journal>();
        auto& hidden = s.Create("Hidden", &w);
        hidden.SetActive(false);
        hidden.AddComponent<Journal>();
    });
    Scene& s = *e->activeScene();
    EXPECT_EQ(s.Find("Window/Level Number 1")->name, "Level Number 1");
    // A bare name is found at any depth, not just among the roots.
    EXPECT_EQ(s.Find("Level Number 1")->parent()->name, "Window");
    EXPECT_EQ(s.Find("Window/Missing"), nullptr);
    // Inactive objects are passed over unless the second argument asks for them; the searches by
    // type below follow the same rule.
    EXPECT_EQ(s.Find("Hidden"), nullptr);
    EXPECT_NE(s.Find("Hidden", true), nullptr);
    EXPECT_EQ(s.FindWithTag("Label")->name, "Level Number 1");
    EXPECT_EQ(s.FindObjectsOfType<Journal>().size(), 1u);
    EXPECT_EQ(s.FindObjectsOfType<Journal>(true).size(), 2u);
}

TEST(Lifecycle, HierarchyKeepsOrderAndWorldPositionsOnReparent) {
    auto e = MakeEngine([](Scene& s) {
        auto& a = s.Create("A");
        a.transform.localPosition = {1, 1, 0};
        a.transform.localScale = {2, 2, 1};
        for (const char* n : {"c0", "c1", "c2"}) s.Create(n, &a);
        s.Create("Free").transform.localPosition = {5, 5, 0};
    });
    GameObject& a = *e->Find("A");
    // Moves the last child to the front, giving c2, c0, c1, so index 1 now belongs to c0.
    a.GetChild(2)->SetSiblingIndex(0);
    EXPECT_EQ(a.GetChild(0)->name, "c2");
    EXPECT_EQ(a.GetChild(1)->GetSiblingIndex(), 1);
    GameObject& free = *e->Find("Free");
    free.SetParent(&a);
    EXPECT_EQ(free.transform.position(), glm::vec3(5, 5, 0));
    // Reparenting keeps the world position and works out the local one: (5 - 1) / 2 = 2 on both
    // axes, from the parent's offset of 1 and scale of 2.
    EXPECT_EQ(free.transform.localPosition, glm::vec3(2, 2, 0));
    EXPECT_EQ(a.childCount(), 4);
    a.SetActive(false);
    EXPECT_FALSE(free.activeInHierarchy());
    // The parent's switch hides the child in the hierarchy but leaves the child's own flag alone.
    EXPECT_TRUE(free.activeSelf());
}

TEST(Lifecycle, AnExceptionInACallbackIsLoggedAndTheGameGoesOn) {
    std::vector<std::string> j;
    auto e = MakeEngine([&j](Scene& s) {
        // Created before Good, so that the exception comes first and could cut Good's update short
        // if it were not caught for each callback.
        s.Create("Bad").AddComponent<Throws>();
        s.Create("Good").AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
    });
    e->RunFrames(3, 0.1);
    EXPECT_EQ(Only(j, "Update").size(), 3u);
    // One entry for each of the three frames: a component that throws is not switched off.
    EXPECT_EQ(e->log.Count("update failed"), 3);
    const auto& last = e->log.Recent().back();
    EXPECT_EQ(last.kind, Log::Kind::Exception);
    EXPECT_NE(last.stack.find("Update"), std::string::npos);
}

TEST(Lifecycle, AppEventsReachEveryComponent) {
    struct AppWatch : Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto e = MakeEngine([](Scene& s) {
        s.Create("W").AddComponent<AppWatch>();
        // One watcher stays in the scene and the other is moved out of it, so the events have to
        // reach both places.
        auto& keep = s.Create("Keep");
        keep.AddComponent<AppWatch>();
        s.engine().DontDestroyOnLoad(keep);
    });
    e->Pause(true);
    e->Focus(false);
    e->Pause(false);
    e->Quit();
    for (auto* w : e->FindObjectsOfType<AppWatch>())
        EXPECT_EQ(w->seen, (std::vector<std::string>{"pause", "blur", "resume", "quit"}));
    EXPECT_TRUE(e->app.quitRequested);
}

}  // namespace

namespace {

TEST(Lifecycle, ObjectsInstantiatedWhileASceneIsBuiltBelongToIt) {
    std::vector<std::string> j;
    auto e = std::make_unique<Engine>(testing_support::Quiet());
    GameObject& tmpl = e->templates().Create("Cell");
    tmpl.AddComponentWith<Journal>([&j](Journal& c) { c.out = &j; });
    e->RegisterScene("Old", [](Scene& s) { s.Create("Old thing"); });
    e->RegisterScene("Board", [&tmpl](Scene& s) {
        // No scene or parent is named here, so the copies must go to the scene under construction.
        for (int i = 0; i < 2; ++i) s.engine().Instantiate(tmpl);
    });
    e->LoadSceneNow("Old");
    e->LoadScene("Board");
    e->Frame(0.1);
    EXPECT_EQ(e->activeScene()->FindObjectsOfType<Journal>().size(), 2u);
    // No OnDisable or OnDestroy appears, so neither copy was taken down together with the scene
    // being left.
    EXPECT_EQ(j, (std::vector<std::string>{"Cell:Awake", "Cell:OnEnable", "Cell:Awake", "Cell:OnEnable"}));
}

}  // namespace

namespace {

// Moves its own object out of the scene as it wakes, as the analytics manager does.
struct Survives : Journal {
    // Records the waking first, then leaves the scene while the engine is still going through that
    // scene's roots.
    void Awake() override {
        Journal::Awake();
        engine().DontDestroyOnLoad(gameObject());
    }
};

TEST(Lifecycle, AnObjectThatSurvivesLoadsFromItsAwakeLeavesTheNextRootsToWake) {
    std::vector<std::string> log;
    auto e = MakeEngine([&log](Scene& s) {
        // The pointer can be set after AddComponent returns because objects wake once the build
        // function is done.
        s.Create("Manager").AddComponent<Survives>().out = &log;
        s.Create("Camera").AddComponent<Journal>().out = &log;
        s.Create("Board").AddComponent<Journal>().out = &log;
    });
    // Manager leaves the list of roots in the middle of the walk; if that shifted the walk by one,
    // Camera would be missing.
    EXPECT_EQ(Only(log, "Awake"), (std::vector<std::string>{"Manager:Awake", "Camera:Awake", "Board:Awake"}));
    EXPECT_EQ(&e->Find("Manager")->scene(), &e->persistentScene());
}

}  // namespace

namespace {

// Copies that make copies as they wake and destroy others as they die: each tree is walked
// whole, parents first, even while another tree's walk is under way.
struct Spawner : Journal {
    const GameObject* spawn = nullptr;  // made in Awake, once
    Ref<GameObject> victim;             // destroyed in OnDestroy
    void Awake() override {
        Journal::Awake();
        // The copied pointer is cleared before it is used, so each Spawner makes one copy however
        // often it is woken.
        if (const GameObject* t = std::exchange(spawn, nullptr)) engine().Instantiate(*t);
    }
    void OnDestroy() override {
        Journal::OnDestroy();
        // The handle gives null when no victim was set or it is already gone, and then there is
        // nothing to destroy.
        if (GameObject* v = victim.get()) engine().Destroy(*v);
    }
};

TEST(Lifecycle, NestedCopiesAndDestructionsEachWalkTheirWholeTree) {
    std::vector<std::string> j;
    auto e = MakeEngine();
    auto journal = [&j](Journal& c) { c.out = &j; };
    // Inner: I with children I1 (and its child I1a) and I2.
    GameObject& inner = e->templates().Create("I");
    inner.AddComponentWith<Journal>(journal);
    GameObject& i1 = e->templates().Create("I1", &inner);
    i1.AddComponentWith<Journal>(journal);
    e->templates().Create("I1a", &i1).AddComponentWith<Journal>(journal);
    e->templates().Create("I2", &inner).AddComponentWith<Journal>(journal);
    // Outer: O (makes an inner copy as it wakes) with children O1 and O2.
    GameObject& outer = e->templates().Create("O");
    outer.AddComponentWith<Spawner>([&](Spawner& s) {
        s.out = &j;
        // Points at the template itself. Copying O copies the pointer, so the copy spawns from
        // that same template.
        s.spawn = &inner;
    });
    e->templates().Create("O1", &outer).AddComponentWith<Journal>(journal);
    e->templates().Create("O2", &outer).AddComponentWith<Journal>(journal);

    GameObject& copy = e->Instantiate(outer);
    EXPECT_EQ(Only(j, "Awake"), (std::vector<std::string>{"O:Awake", "I:Awake", "I1:Awake", "I1a:Awake", "I2:Awake",
                                                            "O1:Awake", "O2:Awake"}));
    GameObject* innerCopy = e->Find("I");
    ASSERT_NE(innerCopy, nullptr);
    ASSERT_EQ(innerCopy->childCount(), 2);
    EXPECT_EQ(innerCopy->GetChild(0)->GetChild(0)->name, "I1a");

    // Destroying the outer copy destroys the inner one from O's OnDestroy, in a later round.
    copy.GetComponent<Spawner>()->victim = innerCopy;
    j.clear();
    Ref<GameObject> gone = innerCopy;
    e->Destroy(copy);
    e->Frame(0.02);
    // A destruction asked for inside OnDestroy waits until the outer tree is finished, yet is
    // carried out within the same frame.
    EXPECT_EQ(Only(j, "OnDestroy"), (std::vector<std::string>{"O:OnDestroy", "O1:OnDestroy", "O2:OnDestroy",
                                                              "I:OnDestroy", "I1:OnDestroy", "I1a:OnDestroy",
                                                              "I2:OnDestroy"}));
    // One for each object of both trees: O, O1, O2, I, I1, I1a and I2.
    EXPECT_EQ(Only(j, "OnDisable").size(), 7u);
    EXPECT_FALSE(gone);
    EXPECT_EQ(e->Find("O"), nullptr);
}

}  // namespace
