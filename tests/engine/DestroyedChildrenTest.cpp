#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

// What the callbacks of children destroyed together see of their parent's children, and the
// order the survivors are left in.

namespace {

using namespace engine;
using testing_support::MakeEngine;

struct World;

// Writes what it sees of its parent's children, by place, from its OnDisable and OnDestroy; or,
// when the test has asked something of it, does that from its OnDestroy instead, looking at
// nothing first.
struct Looker : Component {
    World* world = nullptr;
    std::string View() const;
    void OnDisable() override;
    void OnDestroy() override;
};

// Found by a search of the children; only c7 has one.
struct Marker : Component {};

// A board "B" with children c0..c7, each with a Looker (c7 a Marker too), and an object
// "Other" beside it; a template "T" with children t0..t2.
struct World {
    std::vector<std::string> journal;
    std::map<std::string, std::function<void(World&)>> acts;  // run from the named child's OnDestroy
    std::unique_ptr<Engine> e;
    GameObject* board = nullptr;  // of the scene built last

    World() {
        e = MakeEngine([this](Scene& s) {
            GameObject& b = s.Create("B");
            board = &b;
            for (int i = 0; i < 8; ++i) AddLooking(s.Create("c" + std::to_string(i), &b));
            b.GetChild(7)->AddComponent<Marker>();
            s.Create("Other");
        });
        GameObject& t = e->templates().Create("T");
        for (const char* n : {"t0", "t1", "t2"}) e->templates().Create(n, &t);
    }
    ~World() {
        acts.clear();
        e.reset();
    }
    GameObject& AddLooking(GameObject& o) {
        o.AddComponentWith<Looker>([this](Looker& l) { l.world = this; });
        return o;
    }
    GameObject& Board() const { return *board; }
    GameObject& Child(int i) const { return *Board().Find("c" + std::to_string(i)); }
    // The frame in which the children are destroyed, in this order.
    void DestroyInOneFrame(const std::vector<int>& order) {
        for (int i : order) e->Destroy(Child(i));
        e->Frame(0.02);
    }
};

std::string Names(const GameObject& parent) {
    std::string out;
    for (int i = 0; i < parent.childCount(); ++i) out += (i ? " " : "") + parent.GetChild(i)->name;
    return out;
}

std::string Looker::View() const {
    // The count first; then the children by place and its own place, in an order that depends
    // on the child, so either can be the first read of the list.
    const GameObject& parent = *gameObject().parent();
    const std::string count = std::to_string(parent.childCount());
    std::string names;
    int place = -1;
    if (gameObject().name.back() % 2) {
        place = gameObject().GetSiblingIndex();
        names = Names(parent);
    } else {
        names = Names(parent);
        place = gameObject().GetSiblingIndex();
    }
    return count + ": " + names + " @" + std::to_string(place);
}

void Looker::OnDisable() {
    if (world && !world->acts.count(gameObject().name)) world->journal.push_back(gameObject().name + " disable: " + View());
}

void Looker::OnDestroy() {
    if (!world) return;
    if (auto it = world->acts.find(gameObject().name); it != world->acts.end())
        it->second(*world);
    else
        world->journal.push_back(gameObject().name + " destroy: " + View());
}

std::string Found(const GameObject* o) { return o ? o->name : "none"; }

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? " " : "") + names[i];
    return out;
}

// Each destroyed child sees the children as they are once those destroyed before it are gone
// and itself still there, in its OnDisable and its OnDestroy alike; the rest keep their order.
TEST(DestroyedChildren, EachOneSeesTheChildrenWithoutThoseDestroyedBeforeIt) {
    const std::vector<std::vector<int>> orders = {
        {5}, {6, 3, 1}, {1, 3, 6}, {4, 0, 7, 2}, {7, 0, 1, 2, 3, 4, 5, 6}, {3, 4, 5},
    };
    for (const auto& order : orders) {
        World w;
        std::vector<std::string> left = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
        std::vector<std::string> expected;
        for (int i : order) {
            const std::string name = "c" + std::to_string(i);
            const auto at = std::find(left.begin(), left.end(), name);
            const std::string view =
                std::to_string(left.size()) + ": " + Joined(left) + " @" + std::to_string(at - left.begin());
            expected.push_back(name + " disable: " + view);
            expected.push_back(name + " destroy: " + view);
            left.erase(at);
        }
        w.DestroyInOneFrame(order);
        const std::string what = "order starting c" + std::to_string(order[0]) + ", " + std::to_string(order.size()) + " destroyed";
        EXPECT_EQ(w.journal, expected) << what;
        GameObject& b = w.Board();
        EXPECT_EQ(Names(b), Joined(left)) << what;
        for (int i = 0; i < b.childCount(); ++i) EXPECT_EQ(b.GetChild(i)->GetSiblingIndex(), i) << what;
        // Destroyed again, now from the settled list: the same holds.
        if (b.childCount() > 1) {
            w.journal.clear();
            const std::string last = b.GetChild(b.childCount() - 1)->name;
            w.e->Destroy(*b.GetChild(0));
            w.e->Frame(0.02);
            EXPECT_EQ(b.GetChild(b.childCount() - 1)->name, last) << what;
            EXPECT_EQ(b.childCount(), static_cast<int>(left.size()) - 1) << what;
        }
    }
}

// What is done to the children from an OnDestroy in the middle of the pass (c1, c3, c6 are
// destroyed, and c3 acts, before anything has read the list since c1 left) is seen by the
// later ones and stays.
TEST(DestroyedChildren, WhatAnOnDestroyDoesToTheChildrenIsSeenByTheNextOnes) {
    struct Case {
        const char* what;
        std::function<void(World&)> act;
        std::function<void(World&)> before;  // just before the three are destroyed
        std::vector<std::string> seenAfter;  // the journal after c1's lines
        const char* children;                // of the board, after the frame
    };
    const std::vector<Case> cases = {
        {"a child made",
         [](World& w) { w.e->activeScene()->Create("n", &w.Board()); },
         {},
         {"c6 disable: 7: c0 c2 c4 c5 c6 c7 n @4", "c6 destroy: 7: c0 c2 c4 c5 c6 c7 n @4"},
         "c0 c2 c4 c5 c7 n"},
        {"a copy made of a template that lost a child in the pass",
         [](World& w) { w.journal.push_back("copy: " + Names(w.e->Instantiate(*w.e->templates().roots()[0], &w.Board()))); },
         [](World& w) { w.e->Destroy(*w.e->templates().roots()[0]->GetChild(1)); },
         {"copy: t0 t2", "c6 disable: 7: c0 c2 c4 c5 c6 c7 T @4", "c6 destroy: 7: c0 c2 c4 c5 c6 c7 T @4"},
         "c0 c2 c4 c5 c7 T"},
        {"a child moved first",
         [](World& w) { w.Child(7).SetAsFirstSibling(); },
         {},
         {"c6 disable: 6: c7 c0 c2 c4 c5 c6 @5", "c6 destroy: 6: c7 c0 c2 c4 c5 c6 @5"},
         "c7 c0 c2 c4 c5"},
        {"a child ahead of the empty place moved out",
         [](World& w) { w.Child(0).SetParent(w.e->Find("Other")); },
         {},
         {"c6 disable: 5: c2 c4 c5 c6 c7 @3", "c6 destroy: 5: c2 c4 c5 c6 c7 @3"},
         "c2 c4 c5 c7"},
        {"a child moved in",
         [](World& w) { w.e->Find("Other")->SetParent(&w.Board()); },
         {},
         {"c6 disable: 7: c0 c2 c4 c5 c6 c7 Other @4", "c6 destroy: 7: c0 c2 c4 c5 c6 c7 Other @4"},
         "c0 c2 c4 c5 c7 Other"},
        {"a child destroyed, for the next round",
         [](World& w) { w.e->Destroy(w.Child(4)); },
         {},
         {"c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4", "c4 disable: 5: c0 c2 c4 c5 c7 @2",
          "c4 destroy: 5: c0 c2 c4 c5 c7 @2"},
         "c0 c2 c5 c7"},
        {"the children walked",
         [](World& w) {
             std::string walked;
             w.Board().ForEachDescendant([&walked](GameObject& o) { walked += " " + o.name; });
             w.journal.push_back("walked:" + walked);
         },
         {},
         {"walked: c0 c2 c3 c4 c5 c6 c7", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"the scene's objects found by tag",
         [](World& w) {
             std::string found;
             for (GameObject* o : w.e->activeScene()->FindGameObjectsWithTag("Gem")) found += " " + o->name;
             GameObject* first = w.e->activeScene()->FindWithTag("Gem");
             w.journal.push_back("tagged:" + found + ", first " + Found(first));
         },
         [](World& w) {
             for (int i : {1, 2, 5}) w.Child(i).tag = "Gem";
         },
         {"tagged: c2 c5, first c2", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"a child found by name in the scene",
         [](World& w) { w.journal.push_back("found: " + Found(w.e->Find("c4"))); },
         {},
         {"found: c4", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"a child found by name in the board",
         [](World& w) { w.journal.push_back("found: " + Found(w.Board().Find("c5"))); },
         {},
         {"found: c5", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"a destroyed child searched for",
         [](World& w) { w.journal.push_back("found: " + Found(w.Board().Find("c1"))); },
         {},
         {"found: none", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"a component searched for in the children",
         [](World& w) {
             Marker* m = w.Board().GetComponentInChildren<Marker>();
             w.journal.push_back("found: " + Found(m ? &m->gameObject() : nullptr));
         },
         {},
         {"found: c7", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"the components of the children searched for",
         [](World& w) {
             w.journal.push_back("found: " + std::to_string(w.Board().GetComponentsInChildren<Looker>().size()));
         },
         {},
         {"found: 7", "c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"the board kept across loads",
         [](World& w) { w.e->DontDestroyOnLoad(w.Board()); },
         {},
         {"c6 disable: 6: c0 c2 c4 c5 c6 c7 @4", "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
        {"the board deactivated",
         [](World& w) { w.Board().SetActive(false); },
         {},
         {"c0 disable: 7: c0 c2 c3 c4 c5 c6 c7 @0", "c2 disable: 7: c0 c2 c3 c4 c5 c6 c7 @1",
          "c4 disable: 7: c0 c2 c3 c4 c5 c6 c7 @3", "c5 disable: 7: c0 c2 c3 c4 c5 c6 c7 @4",
          "c6 disable: 7: c0 c2 c3 c4 c5 c6 c7 @5", "c7 disable: 7: c0 c2 c3 c4 c5 c6 c7 @6",
          "c6 destroy: 6: c0 c2 c4 c5 c6 c7 @4"},
         "c0 c2 c4 c5 c7"},
    };
    for (const Case& c : cases) {
        World w;
        w.acts["c3"] = c.act;
        if (c.before) c.before(w);
        w.DestroyInOneFrame({1, 3, 6});
        const std::vector<std::string> before = {"c1 disable: 8: c0 c1 c2 c3 c4 c5 c6 c7 @1",
                                                 "c1 destroy: 8: c0 c1 c2 c3 c4 c5 c6 c7 @1"};
        ASSERT_GE(w.journal.size(), before.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(w.journal.begin(), w.journal.begin() + 2), before) << c.what;
        EXPECT_EQ(std::vector<std::string>(w.journal.begin() + 2, w.journal.end()), c.seenAfter) << c.what;
        EXPECT_EQ(Names(w.Board()), c.children) << c.what;
        for (int i = 0; i < w.Board().childCount(); ++i) EXPECT_EQ(w.Board().GetChild(i)->GetSiblingIndex(), i) << c.what;
    }
}

// A child destroyed ahead of its parent in the same pass has had its calls; the rest of the
// parent's tree gets its own once each, parents first, seeing the child gone.
TEST(DestroyedChildren, AParentDestroyedAfterOneOfItsChildrenEndsTheRestOfItsTree) {
    World w;
    GameObject& c2 = w.Child(2);
    for (const char* n : {"g0", "g1", "g2"}) w.AddLooking(w.e->activeScene()->Create(n, &c2));
    w.e->Destroy(*c2.GetChild(1));
    w.DestroyInOneFrame({2});
    const std::vector<std::string> expected = {
        "g1 disable: 3: g0 g1 g2 @1",          "g1 destroy: 3: g0 g1 g2 @1",
        "c2 disable: 8: c0 c1 c2 c3 c4 c5 c6 c7 @2", "g0 disable: 2: g0 g2 @0",
        "g2 disable: 2: g0 g2 @1",             "c2 destroy: 8: c0 c1 c2 c3 c4 c5 c6 c7 @2",
        "g0 destroy: 2: g0 g2 @0",             "g2 destroy: 2: g0 g2 @1",
    };
    EXPECT_EQ(w.journal, expected);
    EXPECT_EQ(Names(w.Board()), "c0 c1 c3 c4 c5 c6 c7");
}

// A scene loaded from an OnDestroy in the middle of the pass (one of an object that outlives
// loads) ends the rest of the old scene's objects with it: the child still waiting in the pass
// gets its calls once, from the unload, and the new scene's children are whole.
TEST(DestroyedChildren, ASceneLoadedFromAnOnDestroyInThePassEndsTheRestWithIt) {
    struct Loader : Component {
        void OnDestroy() override { engine().LoadSceneNow("Test"); }
    };
    World w;
    GameObject& keeper = w.e->activeScene()->Create("Keeper");
    keeper.AddComponent<Loader>();
    w.e->DontDestroyOnLoad(keeper);
    for (GameObject* o : {&w.Child(1), &w.Child(3), &keeper, &w.Child(6)}) w.e->Destroy(*o);
    w.e->Frame(0.02);
    int c6Destroys = 0;
    for (const std::string& line : w.journal)
        if (line.rfind("c6 destroy:", 0) == 0) ++c6Destroys;
    EXPECT_EQ(c6Destroys, 1);
    EXPECT_EQ(Names(w.Board()), "c0 c1 c2 c3 c4 c5 c6 c7");
    w.DestroyInOneFrame({0, 7});
    EXPECT_EQ(Names(w.Board()), "c1 c2 c3 c4 c5 c6");
}

}  // namespace
