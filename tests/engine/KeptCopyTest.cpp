#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/HitArea2D.h"
#include "engine/ParticleEffect.h"
#include "engine/SceneFile.h"
#include "engine/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace engine;
using testing_support::MakeEngine;

// Made over by assignment when kept. Writes every lifecycle call with the state it sees, and
// counts its copy constructions, so a test can tell a made-over copy from a new one.
struct Tally : Component {
    using AssignsLikeCopy = Tally;
    Tally() = default;
    Tally(const Tally& o)
        : Component(o), label(o.label), seen(o.seen), steps(o.steps), friendRef(o.friendRef), out(o.out), copies(o.copies) {
        if (copies) ++*copies;
    }
    Tally& operator=(const Tally&) = default;

    std::string label;
    std::vector<int> seen;
    int steps = 0;
    Ref<GameObject> friendRef;
    std::vector<std::string>* out = nullptr;
    int* copies = nullptr;

    std::string State() const {
        return label + " steps=" + std::to_string(steps) + " seen=" + std::to_string(seen.size()) +
               " friend=" + (friendRef ? friendRef->name : std::string("-")) + " enabled=" + (enabled() ? "1" : "0");
    }
    void Put(const char* what) {
        if (out) out->push_back(gameObject().name + ":" + what + " " + State());
    }
    void Awake() override {
        Put("Awake");
        seen.push_back(-1);
    }
    void OnEnable() override { Put("OnEnable"); }
    void Start() override { Put("Start"); }
    void Update() override { seen.push_back(++steps); }
    void OnDisable() override { Put("OnDisable"); }
    void OnDestroy() override { Put("OnDestroy"); }
};

// Inherits the class but not its claim: its copies are always new ones.
struct TallyMore : Tally {
    int more = 0;
};
static_assert(AssignsLikeCopy<Tally>);
static_assert(!AssignsLikeCopy<TallyMore>);
static_assert(!AssignsLikeCopy<Component>);
static_assert(AssignsLikeCopy<AudioSource>);

struct World {
    std::vector<std::string> journal;
    int copies = 0;
    std::unique_ptr<Engine> e;
    GameObject* piece = nullptr;  // the template
    GameObject* board = nullptr;

    explicit World(bool keep) {
        Engine::Settings s;
        s.keepCopies = keep;
        e = MakeEngine({}, s);
        piece = &e->templates().Create("Piece");
        piece->tag = "Piece";
        piece->AddComponentWith<Tally>([this](Tally& t) {
            t.label = "root";
            t.out = &journal;
            t.copies = &copies;
        });
        piece->AddComponentWith<HitArea2D>([](HitArea2D& h) { h.size = {2, 3}; });
        piece->AddComponentWith<ParticleEffect>([](ParticleEffect& p) {
            p.effect = "burst";
            p.duration = 0.03f;
        });
        GameObject& sprite = e->templates().Create("Sprite", piece);
        sprite.transform.localPosition = {0.5f, -0.5f, 0};
        sprite.AddComponentWith<SpriteRenderer>([](SpriteRenderer& r) {
            r.sprite = "piece_yellow";
            r.sortingLayerName = "Pieces";
            r.sortingOrder = 10;
        });
        sprite.AddComponent<Animator>();
        // Plays on waking: a copy's sound starts, runs and ends on its own frames.
        sprite.AddComponentWith<AudioSource>([](AudioSource& a) {
            a.clip = AudioClip::Make("tick", 0.05f);
            a.volume = 0.5f;
        });
        GameObject& help = e->templates().Create("Help", piece);
        help.SetActive(false);
        help.AddComponentWith<Tally>([this](Tally& t) {
            t.label = "help";
            t.out = &journal;
            t.copies = &copies;
        });
        board = &e->activeScene()->Create("Board");
    }

    GameObject& Copy(float x, GameObject* parent) {
        return e->Instantiate(*piece, {x, 1, 0}, glm::quat(1, 0, 0, 0), parent);
    }

    // Everything a game can see of the loaded scene: the objects, their components' fields and
    // state, and the order of the scene's own list of components.
    std::string Seen() const {
        std::string out = ContentWriter{}.Scene(*e->activeScene()).dump() + "\n";
        for (Component* c : e->activeScene()->components()) {
            if (!c) continue;
            out += c->gameObject().name + " " + typeid(*c).name() + " started=" + (c->HasStarted() ? "1" : "0") +
                   " active=" + (c->gameObject().activeInHierarchy() ? "1" : "0");
            if (auto* t = dynamic_cast<Tally*>(c)) out += " " + t->State();
            if (auto* r = dynamic_cast<SpriteRenderer*>(c)) out += " sprite=" + r->sprite;
            if (auto* p = dynamic_cast<ParticleEffect*>(c))
                out += " playing=" + std::to_string(p->isPlaying()) + " t=" + std::to_string(p->time());
            if (auto* a = dynamic_cast<AudioSource*>(c))
                out += " sound playing=" + std::to_string(a->isPlaying()) + " paused=" + std::to_string(a->isPaused()) +
                       " t=" + std::to_string(a->time()) + " one-shots=" + std::to_string(a->oneShotsPlaying());
            out += "\n";
        }
        // What was heard, in order (a source by its object's name: a made-over one may sit at
        // another's address).
        for (const AudioEvent& ev : e->Shared<AudioLog>().events())
            out += "heard " + std::to_string(static_cast<int>(ev.kind)) + " " + ev.source + " " + ev.clip + " " +
                   std::to_string(ev.time) + " " + std::to_string(ev.volume) + " " + std::to_string(ev.pitch) +
                   (ev.loop ? " loop" : "") + "\n";
        return out;
    }
};

// The same play on an engine that keeps destroyed copies and on one that does not: made-over
// copies are what new copies would be, to every callback and every field.
void Play(World& w) {
    Engine& e = *w.e;
    std::vector<GameObject*> c;
    for (int i = 0; i < 4; ++i) c.push_back(&w.Copy(static_cast<float>(i), w.board));
    e.Frame(0.02);
    e.Frame(0.02);
    // Run-time changes the next copies must not inherit.
    c[0]->GetChild(0)->GetComponent<SpriteRenderer>()->sprite = "piece_red";
    c[0]->GetChild(0)->GetComponent<SpriteRenderer>()->color = Color{0.5f, 0.5f, 0.5f, 0.5f};
    c[0]->tag = "Gone";
    c[1]->GetComponent<Tally>()->friendRef = w.board;
    c[1]->GetComponent<Tally>()->SetEnabled(false);
    c[1]->GetChild(1)->SetActive(true);
    c[2]->name = "Renamed";
    c[2]->GetChild(0)->transform.localScale = {3, 3, 3};
    c[2]->GetComponent<HitArea2D>()->order = 9;
    AudioSource* sound[3];
    for (int i = 0; i < 3; ++i) sound[i] = c[i]->GetChild(0)->GetComponent<AudioSource>();
    sound[0]->Pause();
    sound[1]->PlayOneShot(AudioClip::Make("ding", 1.0f), 0.5f);
    sound[2]->pitch = 2;
    sound[2]->loop = true;
    sound[2]->Play();
    e.Frame(0.02);
    for (int i = 0; i < 3; ++i) e.Destroy(*c[i]);
    e.Frame(0.02);
    // Made again: one under the board, one at the root, one from an Awake-time ordering.
    c.clear();
    c.push_back(&w.Copy(10, w.board));
    c.push_back(&w.Copy(11, nullptr));
    c.push_back(&w.Copy(12, w.board));
    e.Frame(0.02);
    e.Frame(0.02);
    // The scene goes with its copies; the next one's are made from them.
    e.LoadSceneNow("Test");
    w.board = &e.activeScene()->Create("Board");
    w.Copy(20, w.board);
    w.Copy(21, w.board);
    e.Frame(0.02);
}

TEST(KeptCopy, AMadeOverCopyIsWhatANewCopyWouldBeToEveryCallbackAndField) {
    World kept(true), fresh(false);
    Play(kept);
    Play(fresh);
    EXPECT_EQ(kept.journal, fresh.journal);
    EXPECT_EQ(kept.Seen(), fresh.Seen());
    EXPECT_EQ(kept.e->copiesMadeOver(), 5u);
    EXPECT_EQ(fresh.e->copiesMadeOver(), 0u);
    // Nine copies made, two Tallies each; five of them made over.
    EXPECT_EQ(fresh.copies, 18);
    EXPECT_EQ(kept.copies, 8);
}

TEST(KeptCopy, RefsAndRoutinesOfTheDestroyedCopyStayWithItWhenItsMemoryIsMadeOver) {
    World w(true);
    Engine& e = *w.e;
    GameObject& first = w.Copy(0, w.board);
    Tally* tally = first.GetComponent<Tally>();
    int resumed = 0;
    auto wait = [](int* n) -> Routine {
        co_await WaitForSeconds(0.1);
        ++*n;
    };
    tally->StartRoutine(wait(&resumed));
    const Ref<GameObject> oldObject = &first;
    const Ref<Tally> oldTally = tally;
    const Ref<SpriteRenderer> oldSprite = first.GetChild(0)->GetComponent<SpriteRenderer>();
    e.Destroy(first);
    e.Frame(0.02);

    GameObject& second = w.Copy(1, w.board);
    ASSERT_EQ(e.copiesMadeOver(), 1u);
    EXPECT_EQ(&second, &first);  // the same memory, made over
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldTally);
    EXPECT_FALSE(oldSprite);
    EXPECT_EQ(Ref<GameObject>(&second).get(), &second);
    EXPECT_EQ(e.Find("Board/Piece"), &second);
    for (int i = 0; i < 20; ++i) e.Frame(0.02);
    EXPECT_EQ(resumed, 0);  // the old copy's routine ended with it
    EXPECT_EQ(second.GetComponent<Tally>()->steps, 20);
}

TEST(KeptCopy, ACopyThatNoLongerHasItsTemplatesShapeIsNotKept) {
    struct Case {
        const char* what;
        void (*change)(Engine&, GameObject&);
    };
    const Case cases[] = {
        {"a child added", [](Engine& e, GameObject& o) { e.activeScene()->Create("Extra", &o); }},
        {"a child moved out", [](Engine&, GameObject& o) { o.GetChild(1)->SetParent(nullptr); }},
        {"a component added", [](Engine&, GameObject& o) { o.AddComponent<HitArea2D>(); }},
        {"a component destroyed", [](Engine& e, GameObject& o) { e.Destroy(*o.GetComponent<HitArea2D>()); }},
        {"a component of a class without the claim", [](Engine&, GameObject& o) { o.GetChild(0)->AddComponent<TallyMore>(); }},
    };
    for (const Case& c : cases) {
        World w(true);
        GameObject& copy = w.Copy(0, w.board);
        c.change(*w.e, copy);
        w.e->Frame(0.02);
        w.e->Destroy(copy);
        w.e->Frame(0.02);
        GameObject& next = w.Copy(1, w.board);
        EXPECT_EQ(w.e->copiesMadeOver(), 0u) << c.what;
        EXPECT_EQ(next.childCount(), 2) << c.what;
        EXPECT_EQ(next.components().size(), 3u) << c.what;
    }
}

// Kept copies fitted their template when kept; a template that has changed shape since
// makes its next copies anew, in its new shape, whether it changed before or after they were
// kept.
TEST(KeptCopy, ATemplateThatChangedShapeSinceItsCopiesWereKeptIsCopiedAnew) {
    struct Case {
        const char* what;
        void (*change)(World&);
        int children;
        std::size_t components;
        const char* firstChild;
    };
    const Case cases[] = {
        {"a child added", [](World& w) { w.e->templates().Create("Extra", w.piece); }, 3, 3, "Sprite"},
        {"a child moved out", [](World& w) { w.piece->GetChild(1)->SetParent(nullptr); }, 1, 3, "Sprite"},
        {"a child destroyed", [](World& w) { w.e->Destroy(*w.piece->GetChild(0)); }, 1, 3, "Help"},
        {"children reordered", [](World& w) { w.piece->GetChild(1)->SetAsFirstSibling(); }, 2, 3, "Help"},
        {"a component added", [](World& w) { w.piece->GetChild(1)->AddComponent<HitArea2D>(); }, 2, 3, "Sprite"},
        {"a component destroyed", [](World& w) { w.e->Destroy(*w.piece->GetComponent<HitArea2D>()); }, 2, 2, "Sprite"},
    };
    for (const Case& c : cases)
        for (bool changeFirst : {false, true}) {
            World w(true);
            GameObject& copy = w.Copy(0, w.board);
            w.e->Frame(0.02);
            if (changeFirst) c.change(w);
            w.e->Destroy(copy);
            w.e->Frame(0.02);
            if (!changeFirst) {
                c.change(w);
                w.e->Frame(0.02);
            }
            const int copiesBefore = w.copies;
            GameObject& next = w.Copy(1, w.board);
            const std::string what = std::string(c.what) + (changeFirst ? " before" : " after");
            EXPECT_EQ(w.e->copiesMadeOver(), 0u) << what;
            EXPECT_GT(w.copies, copiesBefore) << what;
            EXPECT_EQ(next.childCount(), c.children) << what;
            EXPECT_EQ(next.components().size(), c.components) << what;
            EXPECT_EQ(next.GetChild(0)->name, c.firstChild) << what;
        }
}

// A copy that lost a child earlier in the pass it died in has no longer its template's shape
// and is not kept; one whose board lost other pieces in that pass still has it and is.
TEST(KeptCopy, ACopyThatLostAChildInThePassItDiedInIsNotMadeOver) {
    for (bool childFirst : {true, false}) {
        World w(true);
        GameObject& a = w.Copy(0, w.board);
        GameObject& b = w.Copy(1, w.board);
        w.e->Frame(0.02);
        if (childFirst) w.e->Destroy(*a.GetChild(0));
        w.e->Destroy(b);
        w.e->Destroy(a);
        w.e->Frame(0.02);
        EXPECT_EQ(w.board->childCount(), 0) << childFirst;
        for (int i = 0; i < 2; ++i) {
            GameObject& c = w.Copy(static_cast<float>(i + 2), w.board);
            ASSERT_EQ(c.childCount(), 2) << childFirst;
            EXPECT_EQ(c.GetChild(0)->name, "Sprite") << childFirst;
            EXPECT_EQ(c.GetChild(1)->name, "Help") << childFirst;
        }
        EXPECT_EQ(w.e->copiesMadeOver(), childFirst ? 1u : 2u) << childFirst;
        EXPECT_EQ(w.board->childCount(), 2) << childFirst;
    }
}

// A template changed and changed back has its old shape again: copies kept before and after
// are made over, and every copy has that shape.
TEST(KeptCopy, CopiesKeptBeforeAndAfterATemplateChangedBackAreMadeOver) {
    World w(true);
    Engine& e = *w.e;
    GameObject& a = w.Copy(0, w.board);
    GameObject& b = w.Copy(1, w.board);
    e.Frame(0.02);
    e.Destroy(a);
    e.Frame(0.02);
    e.Destroy(e.templates().Create("Extra", w.piece));
    e.Destroy(b);
    e.Frame(0.02);
    for (int i = 0; i < 3; ++i) {
        GameObject& c = w.Copy(static_cast<float>(i + 2), w.board);
        EXPECT_EQ(c.childCount(), 2);
        EXPECT_EQ(c.GetChild(1)->name, "Help");
    }
    EXPECT_EQ(e.copiesMadeOver(), 2u);
}

// A copy of one object is kept unchecked only while neither it nor its template has changed
// since it was made over; any change to either between its making and its end is caught.
TEST(KeptCopy, AOneObjectCopyOrItsTemplateChangedWhileItLivedIsNotMadeOverIntoTheNext) {
    struct Case {
        const char* what;
        void (*change)(Engine&, GameObject& tmpl, GameObject& copy);
        std::size_t components;  // of the next copy
        int children;
    };
    const Case cases[] = {
        {"nothing", [](Engine&, GameObject&, GameObject&) {}, 1, 0},
        {"a component added to the copy", [](Engine&, GameObject&, GameObject& c) { c.AddComponent<HitArea2D>(); }, 1, 0},
        {"a component of the copy destroyed",
         [](Engine& e, GameObject&, GameObject& c) { e.Destroy(*c.GetComponent<Tally>()); }, 1, 0},
        {"a child added to the copy", [](Engine& e, GameObject&, GameObject& c) { e.activeScene()->Create("Extra", &c); },
         1, 0},
        {"a component added to the template", [](Engine&, GameObject& t, GameObject&) { t.AddComponent<HitArea2D>(); }, 2,
         0},
        {"a child added to the template", [](Engine& e, GameObject& t, GameObject&) { e.templates().Create("Extra", &t); },
         1, 1},
        {"a component of the template destroyed",
         [](Engine& e, GameObject& t, GameObject&) {
             t.AddComponent<HitArea2D>();
             e.Destroy(*t.GetComponent<Tally>());
         },
         1, 0},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine({}, [] {
            Engine::Settings s;
            s.keepCopies = true;
            return s;
        }());
        GameObject& dot = e->templates().Create("Dot");
        dot.AddComponentWith<Tally>([](Tally& t) { t.label = "dot"; });
        e->Destroy(e->Instantiate(dot));
        e->Frame(0.02);
        GameObject& second = e->Instantiate(dot);
        ASSERT_EQ(e->copiesMadeOver(), 1u) << c.what;
        c.change(*e, dot, second);
        e->Frame(0.02);
        e->Destroy(second);
        e->Frame(0.02);
        GameObject& third = e->Instantiate(dot);
        const bool same = std::string(c.what) == "nothing";
        EXPECT_EQ(e->copiesMadeOver(), same ? 2u : 1u) << c.what;
        EXPECT_EQ(third.components().size(), c.components) << c.what;
        EXPECT_EQ(third.childCount(), c.children) << c.what;
    }
}

TEST(KeptCopy, ATemplateWithAClassWithoutTheClaimIsAlwaysCopiedAnew) {
    int copies = 0;
    auto e = MakeEngine();
    GameObject& t = e->templates().Create("T");
    t.AddComponentWith<TallyMore>([&copies](TallyMore& m) { m.copies = &copies; });
    for (int i = 0; i < 3; ++i) {
        e->Destroy(e->Instantiate(t));
        e->Frame(0.02);
    }
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(e->copiesMadeOver(), 0u);
}

// An unload ends every object of the scene, however its copies of templates lie in it: a copy
// at the root, copies among plain objects, a copy that no longer has its template's shape (a
// child added) with a copy inside it. Every object and component reads as gone afterwards;
// the copies that still fit are kept, the misshapen one is not, and the next scene's copies
// are made from the kept ones. With nothing kept, the same ends.
TEST(KeptCopy, AnUnloadEndsEveryObjectAndKeepsTheCopiesThatStillFitWhereverTheyLie) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        World w(keep);
        Engine& e = *w.e;
        w.Copy(0, w.board).name = "A";
        GameObject& plain = e.activeScene()->Create("Plain", w.board);
        plain.AddComponent<Tally>();
        GameObject& misshapen = w.Copy(1, w.board);
        misshapen.name = "B";
        w.Copy(2, &misshapen).name = "C";
        w.Copy(3, w.board).name = "D";
        w.Copy(4, nullptr).name = "E";
        e.Frame(0.02);
        std::vector<Ref<GameObject>> objects;
        std::vector<Ref<Component>> components;
        auto collect = [&](auto& self, GameObject& o) -> void {
            objects.emplace_back(&o);
            for (const auto& c : o.components()) components.emplace_back(c.get());
            for (int i = 0; i < o.childCount(); ++i) self(self, *o.GetChild(i));
        };
        for (const auto& r : e.activeScene()->roots()) collect(collect, *r);
        ASSERT_EQ(objects.size(), 17u);  // the board, the plain object and five three-object copies
        w.journal.clear();
        e.LoadSceneNow("Test");
        for (const auto& r : objects) EXPECT_EQ(r.get(), nullptr);
        for (const auto& r : components) EXPECT_EQ(r.get(), nullptr);
        // The scene's end reached every copy, parents first, in the order of the scene's trees.
        std::vector<std::string> destroyed;
        for (const std::string& line : w.journal)
            if (line.find(":OnDestroy") != std::string::npos) destroyed.push_back(line.substr(0, line.find(':')));
        EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
        w.board = &e.activeScene()->Create("Board");
        for (int i = 0; i < 5; ++i) w.Copy(static_cast<float>(10 + i), w.board);
        EXPECT_EQ(e.copiesMadeOver(), keep ? 4u : 0u);
    }
}

TEST(KeptCopy, CopiesKeptFromATemplateThatHasGoneAreNeverUsed) {
    World w(true);
    Engine& e = *w.e;
    e.Destroy(w.Copy(0, w.board));
    e.Frame(0.02);
    e.Destroy(*w.piece);
    e.Frame(0.02);
    // A new template of another make, quite possibly in the old one's memory.
    GameObject& other = e.templates().Create("Other");
    other.AddComponentWith<Tally>([](Tally& t) { t.label = "other"; });
    GameObject& copy = e.Instantiate(other);
    EXPECT_EQ(e.copiesMadeOver(), 0u);
    EXPECT_EQ(copy.name, "Other");
    EXPECT_EQ(copy.childCount(), 0);
    EXPECT_EQ(copy.GetComponent<Tally>()->label, "other");
}

}  // namespace

namespace {

using namespace engine;
using testing_support::MakeEngine;

// The in-place compare of short strings reads words from both ends: every length around the
// word sizes, with a difference at every place, must answer as a plain compare does.
TEST(KeptCopy, TextIsComparedAsAPlainCompareWouldAtEveryLengthAndEveryPlace) {
    for (std::size_t n = 0; n <= 24; ++n) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i) a.push_back(static_cast<char>('a' + i % 26));
        EXPECT_TRUE(SameText(a, std::string(a))) << n;
        EXPECT_FALSE(SameText(a, a + "x")) << n;
        if (n > 0) {
            EXPECT_FALSE(SameText(a, a.substr(0, n - 1))) << n;
        }
        for (std::size_t at = 0; at < n; ++at) {
            std::string b = a;
            b[at] = '#';
            EXPECT_FALSE(SameText(a, b)) << n << " at " << at;
            std::string to = b;
            AssignIfChanged(to, a);
            EXPECT_EQ(to, a) << n << " at " << at;
        }
    }
    std::vector<std::string> to{"piece_red", "piece_yellow", "x"};
    const std::vector<std::string> from{"piece_red", "piece_pink", "x"};
    AssignIfChanged(to, from);
    EXPECT_EQ(to, from);
    AssignIfChanged(to, std::vector<std::string>{"one"});
    EXPECT_EQ(to, std::vector<std::string>{"one"});
}

// A destroyed copy that nothing holds any more, or one still held by a Ref or a routine, is
// made over alike: every Ref to what it was reads null, a Ref to what it is now reads it until
// it is destroyed in turn.
TEST(KeptCopy, ACopyMadeOverIsANewObjectToEveryRefWhetherOrNotItsOldOneWasStillHeld) {
    for (bool held : {false, true}) {
        World w(true);
        Engine& e = *w.e;
        GameObject& first = w.Copy(0, w.board);
        Ref<GameObject> oldObject;
        Ref<Tally> oldTally;
        if (held) {
            oldObject = &first;
            oldTally = first.GetComponent<Tally>();
        }
        e.Destroy(first);
        e.Frame(0.02);
        GameObject& second = w.Copy(1, w.board);
        ASSERT_EQ(e.copiesMadeOver(), 1u) << held;
        ASSERT_EQ(&second, &first) << held;
        EXPECT_FALSE(oldObject) << held;
        EXPECT_FALSE(oldTally) << held;
        const Ref<GameObject> now = &second;
        const Ref<Tally> nowTally = second.GetComponent<Tally>();
        const Ref<SpriteRenderer> nowSprite = second.GetChild(0)->GetComponent<SpriteRenderer>();
        e.Frame(0.02);
        EXPECT_EQ(now.get(), &second) << held;
        EXPECT_EQ(nowTally.get(), second.GetComponent<Tally>()) << held;
        EXPECT_TRUE(nowSprite) << held;
        e.Destroy(second);
        e.Frame(0.02);
        EXPECT_FALSE(now) << held;
        EXPECT_FALSE(nowTally) << held;
        EXPECT_FALSE(nowSprite) << held;
    }
}

// Wakes its components object by object, parents first, whatever the copy's shape: a few
// leaves, more leaves than a short list holds, a deeper tree; a child its Awake adds is woken
// once, as it is added.
struct Note : Component {
    using AssignsLikeCopy = Note;
    std::vector<std::string>* out = nullptr;
    bool addsChild = false;
    void Awake() override {
        out->push_back(gameObject().name + " Awake");
        if (addsChild) {
            GameObject& extra = scene().Create(gameObject().name + "+", &gameObject());
            extra.AddComponentWith<Note>([this](Note& n) { n.out = out; });
        }
    }
    void OnEnable() override { out->push_back(gameObject().name + " OnEnable"); }
};
static_assert(AssignsLikeCopy<Note>);

TEST(KeptCopy, ACopyWakesObjectByObjectParentsFirstWhateverItsShape) {
    struct Case {
        const char* what;
        int leaves;
        bool grandchild;
        bool addsChild;
    };
    const Case cases[] = {
        {"no child", 0, false, false},       {"two leaves", 2, false, false},
        {"seven leaves", 7, false, false},   {"eight leaves", 8, false, false},
        {"a grandchild", 2, true, false},    {"a child added by Awake", 2, false, true},
    };
    for (const Case& c : cases)
        for (bool keep : {false, true}) {
            std::vector<std::string> journal;
            Engine::Settings s;
            s.keepCopies = keep;
            auto e = MakeEngine({}, s);
            GameObject& t = e->templates().Create("T");
            t.AddComponentWith<Note>([&](Note& n) {
                n.out = &journal;
                n.addsChild = c.addsChild;
            });
            std::vector<std::string> expected{"T Awake"};
            if (c.addsChild) expected.insert(expected.end(), {"T+ Awake", "T+ OnEnable"});
            expected.push_back("T OnEnable");
            for (int i = 0; i < c.leaves; ++i) {
                const std::string name = "L" + std::to_string(i);
                GameObject& leaf = e->templates().Create(name, &t);
                leaf.AddComponentWith<Note>([&](Note& n) { n.out = &journal; });
                expected.insert(expected.end(), {name + " Awake", name + " OnEnable"});
                if (c.grandchild && i == 0) {
                    e->templates().Create("G", &leaf).AddComponentWith<Note>([&](Note& n) { n.out = &journal; });
                    expected.insert(expected.end(), {"G Awake", "G OnEnable"});
                }
            }
            // Twice: the second copy is made over from the first where copies are kept.
            for (int round = 0; round < 2; ++round) {
                journal.clear();
                GameObject& copy = e->Instantiate(t);
                EXPECT_EQ(journal, expected) << c.what << (keep ? " kept" : " new") << " round " << round;
                e->Destroy(copy);
                e->Frame(0.02);
            }
        }
}

}  // namespace
