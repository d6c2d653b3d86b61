/*
 * Writes small content folders to a temporary directory, has an engine build scenes from them, and
 * checks the objects, the errors and the JSON written back. Test components describe their fields
 * and callable methods to the global registry, and that description serves reading, writing and
 * the schema alike. Load makes a new engine for each call, registers a scene whose builder calls
 * SceneContent, and loads it at once; At and Errors then look into that engine. Files must
 * therefore be written before Load. The last tests build the same scene repeatedly in one engine,
 * where a kept copy may stand in for the file, and compare text snapshots with a build from the
 * file.
 */
#include "engine/SceneFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/StateBehaviour.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;

enum class Mood { Calm, Angry, Sleepy };
// The unnamed parameter only selects the overload for this enum; its value is not used. The names
// are the ones accepted in JSON, and the schema test expects them in this order.
constexpr std::array<std::pair<Mood, const char*>, 3> EnumNames(Mood) {
    return {{{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}, {Mood::Sleepy, "Sleepy"}}};
}

// A record inside a list field. It has a reference of its own, so references have to be resolved
// inside list elements too, and it is described in the same way as a component.
struct Line {
    int speaker = 0;
    std::string text;
    engine::Ref<engine::GameObject> portrait;
    template <class B>
    static void Describe(B& r) {
        r.Field("speaker", &Line::speaker);
        r.Field("text", &Line::text);
        r.Field("portrait", &Line::portrait);
    }
};

// One field of every kind the registry knows.
class AllKinds : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    float delay = 0.5f;
    double precise = 0;
    // The initial values matter to the tests: a field that is absent from the JSON has to keep
    // them, as "none" here and 0.5 for the delay.
    std::string label = "none";
    std::string sprite;
    Mood mood = Mood::Calm;
    glm::vec2 size{1, 1};
    glm::vec3 offset{0, 0, 0};
    glm::vec4 tint{1, 1, 1, 1};
    engine::Color color = engine::Color::white();
    std::optional<std::string> key;
    std::vector<int> prices;
    std::array<glm::vec2, 2> corners{};
    std::vector<Line> lines;
    std::shared_ptr<const engine::AudioClip> sound;
    std::shared_ptr<const engine::AnimatorController> animation;
    std::shared_ptr<const engine::TextAsset> text;
    engine::Ref<engine::GameObject> target;
    // Has the same type as target. The form of the JSON value decides: a path names an object of
    // the scene, while {"template": "Thing"} names a template.
    engine::Ref<engine::GameObject> prefab;
    engine::Ref<engine::Button> button;
    std::vector<engine::Ref<engine::GameObject>> windows;

    template <class C>
    static void Describe(C& c) {
        c.Field("flag", &AllKinds::flag);
        c.Field("count", &AllKinds::count);
        c.Field("delay", &AllKinds::delay);
        c.Field("precise", &AllKinds::precise);
        c.Field("label", &AllKinds::label);
        // The field is a plain string like label. The extra asset kind is what gets its value
        // checked against the known sprites, so that "moon" is an error here and would be ordinary
        // text in label.
        c.Field("sprite", &AllKinds::sprite, engine::AssetKind::Sprite);
        c.Field("mood", &AllKinds::mood);
        c.Field("size", &AllKinds::size);
        c.Field("offset", &AllKinds::offset);
        c.Field("tint", &AllKinds::tint);
        c.Field("color", &AllKinds::color);
        c.Field("key", &AllKinds::key);
        c.Field("prices", &AllKinds::prices);
        c.Field("corners", &AllKinds::corners);
        c.Field("lines", &AllKinds::lines);
        c.Field("sound", &AllKinds::sound);
        c.Field("animation", &AllKinds::animation);
        c.Field("text", &AllKinds::text);
        c.Field("target", &AllKinds::target);
        c.Field("prefab", &AllKinds::prefab);
        c.Field("button", &AllKinds::button);
        c.Field("windows", &AllKinds::windows);
    }
};

// Records what it was called with.
class Receiver : public engine::Component {
public:
    // Calls are appended as text with the type of the argument in front, so a call that arrives
    // through the wrong conversion shows up as a different string.
    std::vector<std::string> heard;
    void Ping() { heard.push_back("ping"); }
    void Count(int n) { heard.push_back("int " + std::to_string(n)); }
    // to_string prints six decimals, so 1.5 is heard as "float 1.500000".
    void Scale(float f) { heard.push_back("float " + std::to_string(f)); }
    void Toggle(bool b) { heard.push_back(b ? "bool true" : "bool false"); }
    void Say(const std::string& s) { heard.push_back("string " + s); }
    // Object and button arguments may be null and are then heard as "null", so an unresolved
    // reference shows in the list instead of crashing the test.
    void Point(engine::GameObject* o) { heard.push_back("object " + (o ? o->name : std::string("null"))); }
    void Press(engine::Button* b) { heard.push_back(std::string("button ") + (b ? b->gameObject().name : "null")); }

    template <class C>
    static void Describe(C& c) {
        // Content addresses a method by the registered class name and this name, as in
        // "TestReceiver.Ping". The parameter type of the method decides how the JSON argument is
        // read.
        c.Call("Ping", &Receiver::Ping);
        c.Call("Count", &Receiver::Count);
        c.Call("Scale", &Receiver::Scale);
        c.Call("Toggle", &Receiver::Toggle);
        c.Call("Say", &Receiver::Say);
        c.Call("Point", &Receiver::Point);
        c.Call("Press", &Receiver::Press);
    }
};

struct Entered : engine::StateBehaviour {
    int number = 0;
    void OnStateEnter(engine::Animator& a) override {
        // Writes to the Receiver on the animated object itself, so behaviour calls and animation
        // events end up in one list in the order they happen. Without a Receiver nothing is
        // recorded.
        if (auto* r = a.GetComponent<Receiver>()) r->heard.push_back("enter " + std::to_string(number));
    }
    void OnStateExit(engine::Animator& a) override {
        if (auto* r = a.GetComponent<Receiver>()) r->heard.push_back("exit " + std::to_string(number));
    }
    template <class C>
    static void Describe(C& c) {
        c.Field("number", &Entered::number);
    }
};

// Every lifecycle call the components of one engine get, as "object.call", in order.
struct HeardCalls {
    std::vector<std::string> calls;
};

class Lifecycle : public engine::Component {
public:
    engine::Ref<Lifecycle> peer;

    void Awake() override { Tell("Awake"); }
    void OnEnable() override { Tell("OnEnable"); }
    // Tells the peer's name, which makes a reference that is missing, or that points to a
    // differently named object, visible in the list of calls. The string behind c_str() is a
    // temporary that lives until Tell has returned.
    void Start() override { Tell(peer ? ("Start, peer " + peer->gameObject().name).c_str() : "Start"); }
    void OnDisable() override { Tell("OnDisable"); }
    void OnDestroy() override { Tell("OnDestroy"); }
    // The list is shared through the engine and not kept in a static, so two engines in one test
    // do not mix their calls.
    void Tell(const char* what) { engine().Shared<HeardCalls>().calls.push_back(gameObject().name + "." + what); }

    template <class C>
    static void Describe(C& c) {
        c.Field("peer", &Lifecycle::peer);
    }
};

void RegisterOnce() {
    // The registry is global while SetUp runs for each test. The static initialiser runs once per
    // process, so the classes are added a single time.
    static bool done = [] {
        auto& r = engine::ComponentRegistry::Global();
        engine::RegisterEngineClasses(r);
        r.Add<AllKinds>("TestAllKinds");
        r.Add<Receiver>("TestReceiver");
        r.Add<Lifecycle>("TestLifecycle");
        r.Add<Entered>("TestEntered");
        return true;
    }();
    (void)done;
}

// A content folder written by the test, and an engine reading it.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnce();
        // Content that tests refer to by name: the clip is called "pop" inside its file, while
        // "star" and "door" are the file names without their extension.
        Write("sounds/all.json", R"({"clips": [{"name": "pop", "synthesis": {"voices": [{"start": 0, "length": 0.3}]}}]})");
        Write("sprites/star.svg", "<svg/>");
        Write("levels.txt", "1,20\n");
        Write("animations/door.json", R"({"states": [{"name": "Shut", "length": 1}]})");
    }

    void Write(const std::string& rel, const std::string& text) {
        const auto p = dir_.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before Load reads it. An existing file is overwritten.
        std::ofstream(p) << text;
    }

    // Builds scenes/NAME.json into a scene of its own, loaded.
    engine::Engine& Load(const std::string& name = "S") {
        engine::Engine::Settings s = testing_support::Quiet();
        s.contentDir = dir_.path();
        e_ = std::make_unique<engine::Engine>(s);
        // The builder runs inside LoadSceneNow, when e_ already holds the new engine. built_ keeps
        // BuildScene's own answer, which is false when the file is missing or cannot be parsed.
        e_->RegisterScene(name, [this, name](engine::Scene& scene) { built_ = engine::SceneContent::Of(*e_).BuildScene(scene, name); });
        e_->LoadSceneNow(name);
        return *e_;
    }
    engine::GameObject& At(const std::string& path) {
        // The second argument lets inactive objects be found too; tests look up "Lose" and "Lamp"
        // while they are switched off.
        engine::GameObject* o = e_->activeScene()->Find(path, true);
        // Throws instead of returning null, so a wrong path fails the test with the path in the
        // message.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& err : engine::SceneContent::Of(*e_).errors()) out.push_back(err.Text());
        return out;
    }

    TempDir dir_;
    std::unique_ptr<engine::Engine> e_;
    bool built_ = false;
};

TEST_F(SceneFileTest, EveryKindOfFieldIsReadAndWrittenBackAsAuthored) {
    const json component = json::parse(R"({
        "type": "TestAllKinds", "flag": true, "count": -7, "delay": 0.1, "precise": 0.25, "label": "سلام",
        "sprite": "star", "mood": "Sleepy", "size": [2.5, 3], "offset": [1, 2, 3], "tint": [0.5, 0.25, 1, 0],
        "color": [1, 0, 0, 0.5], "key": "k-1", "prices": [300, 600, 900], "corners": [[0, 1], [2, 3]],
        "lines": [{"speaker": 1, "text": "بیا", "portrait": "Face"}, {"text": "برو"}],
        "sound": "pop", "animation": "door", "text": "levels.txt",
        "target": "Face", "prefab": {"template": "Thing"}, "button": {"object": "Face", "component": "Button", "index": 1},
        "windows": ["Face", "Holder/Inner"]})");
    Write("templates/Thing.json", R"({"name": "Thing"})");
    // nlohmann turns a brace list into an object when each item is a pair starting with a string,
    // and into an array otherwise. The extra braces around components and children make them
    // arrays.
    json scene = {{"objects",
                   {{{"name", "Holder"}, {"components", {component}}, {"children", {{{"name", "Inner"}}}}},
                    {{"name", "Face"}, {"components", {{{"type", "Button"}}, {{"type", "Button"}, {"interactable", false}}}}}}}};
    Write("scenes/S.json", scene.dump());
    Load();
    ASSERT_TRUE(built_);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());

    auto* k = At("Holder").GetComponent<AllKinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -7);
    // 0.1 has no exact float. The JSON comparison at the end holds only if the writer gives back
    // 0.1 and not the widened 0.10000000149011612.
    EXPECT_FLOAT_EQ(k->delay, 0.1f);
    EXPECT_EQ(k->label, "سلام");
    EXPECT_EQ(k->mood, Mood::Sleepy);
    EXPECT_EQ(k->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(k->color, engine::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(k->key, std::optional<std::string>("k-1"));
    EXPECT_EQ(k->prices, (std::vector<int>{300, 600, 900}));
    ASSERT_EQ(k->lines.size(), 2u);
    EXPECT_EQ(k->lines[0].portrait.get(), &At("Face"));
    // The second line leaves its speaker out, so the default of the record applies, just as it
    // does for a component.
    EXPECT_EQ(k->lines[1].speaker, 0);
    ASSERT_TRUE(k->sound);
    EXPECT_FLOAT_EQ(k->sound->length, 0.3f);
    // Stops the test before the pointers are dereferenced below.
    ASSERT_TRUE(k->animation && k->text);
    EXPECT_EQ(k->text->text, "1,20\n");
    EXPECT_EQ(k->target.get(), &At("Face"));
    ASSERT_TRUE(k->prefab);
    // A template reference leads to an object in the engine's own scene of templates, not to one
    // in the loaded scene.
    EXPECT_EQ(&k->prefab->scene(), &e_->templates());
    // The second button of its object, as the index says.
    EXPECT_EQ(k->button.get(), At("Face").GetComponents<engine::Button>().at(1));
    ASSERT_EQ(k->windows.size(), 2u);
    EXPECT_EQ(k->windows[1].get(), &At("Holder/Inner"));

    // Written back, the component says exactly what was authored (references as paths).
    engine::ContentWriter writer;
    // Gives the writer the way back from a template object to its name, so that prefab is written
    // as {"template": "Thing"}. Writers in tests whose scenes hold no such reference do without
    // it.
    writer.templateName = [this](const engine::GameObject& o) { return engine::SceneContent::Of(*e_).TemplateName(o); };
    const json back = writer.Scene(*e_->activeScene());
    EXPECT_EQ(back["objects"][0]["components"][0], component) << back.dump(1);
}

TEST_F(SceneFileTest, AFieldLeftOutKeepsTheClassDefaultAndIsNotWrittenBack) {
    Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "count": 2}]}]})");
    Load();
    auto* k = At("A").GetComponent<AllKinds>();
    EXPECT_EQ(k->label, "none");
    EXPECT_FLOAT_EQ(k->delay, 0.5f);
    const json back = engine::ContentWriter{}.Scene(*e_->activeScene());
    // Only the type and the one authored field come back, although the class describes many more.
    EXPECT_EQ(back["objects"][0]["components"][0], json::parse(R"({"type": "TestAllKinds", "count": 2})"));
}

TEST_F(SceneFileTest, ObjectsKeepTheirNameTagActiveFlagTransformAndOrder) {
    Write("scenes/S.json", R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 1, -10], "rotation": [0, 0, 90], "scale": [2, 2]},
         "children": [{"name": "B"}, {"name": "A", "active": false}]},
        {"name": "Second"}]})");
    Load();
    engine::GameObject& cam = At("Cam");
    EXPECT_EQ(cam.tag, "MainCamera");
    EXPECT_EQ(cam.transform.localPosition, glm::vec3(0, 1, -10));
    EXPECT_NEAR(cam.transform.eulerAngles().z, 90.0f, 1e-3f);
    // Two numbers are enough for a scale: z keeps its 1.
    EXPECT_EQ(cam.transform.localScale, glm::vec3(2, 2, 1));
    // Inactive children count like the others, and the order is the file's: "B" stays ahead of
    // "A".
    ASSERT_EQ(cam.childCount(), 2);
    EXPECT_EQ(cam.GetChild(0)->name, "B");
    EXPECT_FALSE(cam.GetChild(1)->activeSelf());
    EXPECT_EQ(e_->activeScene()->roots()[1]->name, "Second");
}

TEST_F(SceneFileTest, APlacedTemplateTakesItsOverridesAndItsReferencesPointIntoThatCopy) {
    // "Title" is written relative to the template, not to a scene, so it has to be resolved anew
    // for each placed copy.
    Write("templates/Window.json", R"({"name": "Window", "components": [{"type": "TestAllKinds", "label": "window", "target": "Title"}],
        "children": [{"name": "Title", "components": [{"type": "TestAllKinds", "label": "title"}]}]})");
    Write("templates/Dialog.json", R"({"template": "Window", "name": "Dialog",
        "overrides": {"Title": {"TestAllKinds": {"label": "dialog title"}}}})");
    Write("scenes/S.json", R"({"objects": [
        {"template": "Window", "name": "Win", "overrides": {"": {"TestAllKinds": {"count": 5}}, "Title": {"TestAllKinds": {"label": "آفرین"}}}},
        {"template": "Window", "name": "Lose", "active": false, "children": [{"name": "Extra"}]},
        {"template": "Dialog", "overrides": {"Title": {"TestAllKinds": {"count": 9}}}}]})");
    Load();
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    auto* win = At("Win").GetComponent<AllKinds>();
    EXPECT_EQ(win->label, "window");
    // Win gets its count from the override and keeps the label of the template, so an override
    // replaces single fields and not the whole component.
    EXPECT_EQ(win->count, 5);
    EXPECT_EQ(win->target.get(), &At("Win/Title"));
    EXPECT_EQ(At("Win/Title").GetComponent<AllKinds>()->label, "آفرین");
    EXPECT_EQ(At("Lose/Title").GetComponent<AllKinds>()->label, "title");
    // Lose is placed inactive and is still complete: its reference is resolved, and to its own
    // Title, not to the one in Win.
    EXPECT_EQ(At("Lose").GetComponent<AllKinds>()->target.get(), &At("Lose/Title"));
    EXPECT_FALSE(At("Lose").activeSelf());
    // Children added where a template is placed come after the template's own, so Title is child 0
    // and Extra child 1.
    EXPECT_EQ(At("Lose").GetChild(1)->name, "Extra");
    // A template placed in a template, overridden at both levels: the outer word wins.
    auto* title = At("Dialog/Title").GetComponent<AllKinds>();
    // Here the two levels set different fields and both hold: the label comes from Dialog.json,
    // the count from the scene.
    EXPECT_EQ(title->label, "dialog title");
    EXPECT_EQ(title->count, 9);
}

TEST_F(SceneFileTest, PersistentCallsReachTheirTargetWithEachKindOfArgument) {
    Write("scenes/S.json", R"({"objects": [
        {"name": "Ear", "components": [{"type": "TestReceiver"}]},
        {"name": "Lamp"},
        {"name": "Go", "components": [{"type": "Button", "onClick": [
            {"target": "Ear", "method": "TestReceiver.Ping"},
            {"target": "Ear", "method": "TestReceiver.Count", "argument": 3},
            {"target": "Ear", "method": "TestReceiver.Scale", "argument": 1.5},
            {"target": "Ear", "method": "TestReceiver.Toggle", "argument": true},
            {"target": "Ear", "method": "TestReceiver.Say", "argument": "سلام"},
            {"target": "Ear", "method": "TestReceiver.Point", "argument": "Lamp"},
            {"target": "Ear", "method": "TestReceiver.Press", "argument": {"object": "Go", "component": "Button"}},
            {"target": {"object": "Ear", "component": "TestReceiver"}, "method": "TestReceiver.Count"},
            {"target": "Lamp", "method": "GameObject.SetActive", "argument": false}]}]}]})");
    Load();
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    // One click runs the nine calls in the order of the file; eight of them reach the Receiver and
    // the last one switches Lamp off.
    ASSERT_TRUE(At("Go").GetComponent<engine::Button>()->Click());
    // The eighth call has no argument in the file, and Count hears 0 for it.
    EXPECT_EQ(At("Ear").GetComponent<Receiver>()->heard,
              (std::vector<std::string>{"ping", "int 3", "float 1.500000", "bool true", "string سلام", "object Lamp",
                                        "button Go", "int 0"}));
    EXPECT_FALSE(At("Lamp").activeSelf());
    // The calls write back as authored.
    const json back = engine::ContentWriter{}.Scene(*e_->activeScene());
    // Objects keep the order of the file, so index 2 is Go.
    const json calls = back["objects"][2]["components"][0]["onClick"];
    // A target the bare path finds is written as the path.
    EXPECT_EQ(calls[7], json::parse(R"({"target": "Ear", "method": "TestReceiver.Count", "argument": 0})"));
    EXPECT_EQ(calls[8]["argument"], false);
}

TEST_F(SceneFileTest, AnimationEventsCallTheAnimatedObjectAndBehavioursHearEnterAndExit) {
    Write("animations/blink.json", R"({"states": [
        {"name": "Open", "length": 1, "next": "Closed",
         "events": [{"time": 0.5, "method": "TestReceiver.Count", "argument": 7}, {"time": 0, "method": "TestReceiver.Ping"}],
         "behaviours": [{"type": "TestEntered", "number": 1}]},
        {"name": "Closed", "length": 1, "loop": true, "events": [{"time": 0.25, "method": "TestReceiver.Say", "argument": "loop"}],
         "behaviours": [{"type": "TestEntered", "number": 2}]}]})");
    Write("scenes/S.json", R"({"objects": [{"name": "Eye", "components": [{"type": "TestReceiver"}, {"type": "Animator", "controller": "blink"}]}]})");
    Load();
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    // The reference stays valid during the frames, because the component that owns the list lives
    // on in the scene.
    auto& heard = At("Eye").GetComponent<Receiver>()->heard;
    for (int i = 0; i < 30; ++i) e_->Frame(0.1);  // 3 s: Open once, then Closed looping twice
    // Events go by time and not by their order in the file: "ping" at 0 comes before "int 7" at
    // 0.5. Open ends after 1 s, and Closed then passes its 0.25 mark at 1.25 s and 2.25 s. Looping
    // is not leaving the state, so there is no "exit 2".
    EXPECT_EQ(heard, (std::vector<std::string>{"enter 1", "ping", "int 7", "exit 1", "enter 2", "string loop", "string loop"}));
}

struct BadCase {
    const char* what;
    const char* component;  // the first component of object 0 of the scene
    // The place of the mistake as a JSON pointer. List elements are counted from 0, so
    // "/windows/1" is the second entry.
    const char* pointer;
    // The beginning of the expected message. The real one may go on after it, as with the number
    // out of range, where just "expected a whole number" is compared.
    const char* message;
};

TEST_F(SceneFileTest, EachAuthoringErrorNamesItsFileAndPointerOnceAndTheRestIsBuilt) {
    // Each case has a single mistake next to valid parts. In "unknown path" the first window
    // resolves and the second does not; in "out of range" 3000000000 is a whole number but above
    // 2147483647, the largest value of a 32-bit int.
    const BadCase cases[] = {
        {"wrong type", R"({"type": "TestAllKinds", "count": "12a"})", "/objects/0/components/0/count",
         "expected a whole number, got \"12a\""},
        {"unknown field", R"({"type": "TestAllKinds", "cuont": 1})", "/objects/0/components/0/cuont", "unknown field \"cuont\""},
        {"unknown component", R"({"type": "NoSuchThing"})", "/objects/0/components/0/type", "unknown component \"NoSuchThing\""},
        {"unknown member", R"({"type": "TestAllKinds", "mood": "Happy"})", "/objects/0/components/0/mood", "unknown member \"Happy\""},
        {"unknown sound", R"({"type": "TestAllKinds", "sound": "boom"})", "/objects/0/components/0/sound", "unknown sound \"boom\""},
        {"unknown sprite", R"({"type": "TestAllKinds", "sprite": "moon"})", "/objects/0/components/0/sprite", "unknown sprite \"moon\""},
        {"unknown template", R"({"type": "TestAllKinds", "prefab": {"template": "Nope"}})", "/objects/0/components/0/prefab",
         "unknown template \"Nope\""},
        {"unknown path", R"({"type": "TestAllKinds", "windows": ["Ok", "Canvas/Gone"]})", "/objects/0/components/0/windows/1",
         "no object at the path \"Canvas/Gone\""},
        {"wrong component", R"({"type": "TestAllKinds", "button": "Ok"})", "/objects/0/components/0/button",
         "\"Ok\" has no component"},
        {"unknown operation", R"({"type": "Button", "onClick": [{"target": "Ok", "method": "TestReceiver.Shout"}]})",
         "/objects/0/components/0/onClick/0/method", "unknown operation \"TestReceiver.Shout\""},
        {"argument of a call without one", R"({"type": "Button", "onClick": [{"target": "Ok", "method": "TestReceiver.Ping", "argument": 1}]})",
         "/objects/0/components/0/onClick/0/argument", "TestReceiver.Ping takes no argument"},
        {"out of range", R"({"type": "TestAllKinds", "count": 3000000000})", "/objects/0/components/0/count", "expected a whole number"},
        {"short vector", R"({"type": "TestAllKinds", "size": [1]})", "/objects/0/components/0/size", "expected a list of two numbers"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The faulty component comes first, followed by a good one on the same object and a good
        // object after it, so a build that gave up at the mistake would lose one of them.
        Write("scenes/S.json", std::string(R"({"objects": [{"name": "Bad", "components": [)") + c.component +
                                   R"(, {"type": "TestAllKinds", "count": 4}]}, {"name": "Ok", "components": [{"type": "TestReceiver"}]}]})");
        Load();
        EXPECT_TRUE(built_);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        // An error reads as file, pointer and message, joined by ": ", with the full path of the
        // file.
        const std::string expected = (dir_.path() / "scenes/S.json").string() + ": " + c.pointer + ": " + c.message;
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
        // The rest of the scene is there, with its values.
        auto kinds = At("Bad").GetComponents<AllKinds>();
        ASSERT_FALSE(kinds.empty());
        // The last one is the good component, whether or not the faulty one before it was built.
        EXPECT_EQ(kinds.back()->count, 4);
        EXPECT_NE(e_->activeScene()->Find("Ok", true), nullptr);
        // Reported once however often the scene is built again.
        e_->LoadScene("S");
        e_->Frame(0.01);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(SceneFileTest, AFileThatIsMissingOrDoesNotParseBuildsNothingAndSaysSo) {
    Load("Missing");
    EXPECT_FALSE(built_);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("scenes/Missing.json: no such scene file"), std::string::npos);

    Write("scenes/Broken.json", R"({"objects": [ {"name": )");
    // Load starts a new engine, so the error about the missing file is not carried over and one
    // error is expected again.
    Load("Broken");
    EXPECT_FALSE(built_);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("scenes/Broken.json: is not well-formed JSON"), std::string::npos);
}

TEST_F(SceneFileTest, SkippedRootsAreLeftOutAndReferencesToThemStaySilent) {
    Write("scenes/S.json", R"({"objects": [{"name": "Board", "components": [{"type": "TestAllKinds", "target": "Canvas/Panel"}]},
        {"name": "Canvas", "children": [{"name": "Panel"}]}]})");
    engine::Engine::Settings s = testing_support::Quiet();
    s.contentDir = dir_.path();
    e_ = std::make_unique<engine::Engine>(s);
    // Registers the scene by hand because Load passes no list of roots to skip.
    e_->RegisterScene("S", [this](engine::Scene& scene) { engine::SceneContent::Of(*e_).BuildScene(scene, "S", {{"Canvas"}}); });
    e_->LoadSceneNow("S");
    EXPECT_EQ(e_->activeScene()->Find("Canvas", true), nullptr);
    // The path would be an authoring error in a normal build. Since its root was skipped on
    // purpose, the reference is left null and nothing is reported.
    EXPECT_FALSE(At("Board").GetComponent<AllKinds>()->target);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(SceneFileTest, TheSchemaDescribesEveryRegisteredComponentAndItsFields) {
    // Needed for the engine and its content folder alone; the schema does not depend on a scene
    // having been built.
    Load("Missing");
    const json schema = engine::ContentSchema(engine::ComponentRegistry::Global(), &engine::SceneContent::Of(*e_));
    const json& all = schema["$defs"]["component.TestAllKinds"]["properties"];
    EXPECT_EQ(all["count"]["type"], "integer");
    EXPECT_EQ(all["mood"]["enum"], json::array({"Calm", "Angry", "Sleepy"}));
    // The choices for a sprite are read from the content folder, where SetUp has put just
    // star.svg.
    EXPECT_EQ(all["sprite"]["anyOf"][0]["enum"], json::array({"star"}));
    // With this an editor that checks against the schema marks a misspelt field such as "cuont".
    EXPECT_EQ(schema["$defs"]["component.TestAllKinds"]["additionalProperties"], false);
    const json methods = schema["$defs"]["call"]["properties"]["method"]["enum"];
    EXPECT_NE(std::find(methods.begin(), methods.end(), "TestReceiver.Count"), methods.end());
}

}  // namespace

namespace {

TEST_F(SceneFileTest, ANumberTooLargeForJsonIsAnErrorOfTheFileNotACrash) {
    // The reader's number overflow, not a syntax error: the file is refused like one.
    Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "delay": 1E400}]}]})");
    Load();
    EXPECT_FALSE(built_);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("scenes/S.json: is not well-formed JSON"), std::string::npos) << Errors()[0];
}

// Names from content that would open a file outside the content folder: each is an authoring
// error naming the file and the field, and nothing outside is read.
TEST_F(SceneFileTest, EveryNameFromContentStaysInsideTheContentFolder) {
    // A sibling of the content folder with a name derived from it, so it lies outside but beside
    // the temporary directory. It is not inside that directory, so the test removes it itself at
    // the end.
    const std::filesystem::path outside = dir_.path().parent_path() / (dir_.path().filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "1,20\n";
    std::ofstream(outside / "secret.svg") << "<svg width='10' height='10'/>";
    // The names of the links are plain names inside the folder; only following them shows that
    // they lead out.
    std::filesystem::create_symlink(outside / "secret.txt", dir_.path() / "linked.txt");
    std::filesystem::create_symlink(outside / "secret.svg", dir_.path() / "sprites" / "linked.svg");
    std::filesystem::create_directories(dir_.path() / "folder.txt");

    struct Case {
        const char* field;
        const char* value;  // JSON
        const char* error;  // in the error of that field
    };
    // A path is judged by where it ends up, not by how it starts: in "sounds/../../x.txt" the
    // first ".." returns to the content folder and the second goes above it.
    const Case cases[] = {
        {"text", R"("/etc/passwd")", "absolute"},
        {"text", R"("../../etc/hostname")", "leaves the folder"},
        {"text", R"("sounds/../../x.txt")", "leaves the folder"},
        {"text", R"("linked.txt")", "through a link"},
        {"text", R"("folder.txt")", "it is a folder, not a file"},
        {"sprite", R"("../outside")", "leaves the folder"},
        {"sprite", R"("/etc/passwd")", "absolute"},
        {"sprite", R"("linked")", "unknown sprite"},
        {"animation", R"("../../../etc/passwd")", "leaves the folder"},
        {"prefab", R"({"template": "../../etc/passwd"})", "unknown template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.value);
        Write("scenes/S.json", std::string(R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", ")") +
                                   c.field + "\": " + c.value + "}]}]}");
        Load();
        const std::string pointer = "scenes/S.json: /objects/0/components/0/" + std::string(c.field) + ": ";
        // Counts matching errors instead of the whole list, because the linked sprite adds an
        // error of its own to each load.
        int found = 0;
        for (const std::string& error : Errors())
            if (error.find(pointer) != std::string::npos && error.find(c.error) != std::string::npos) ++found;
        EXPECT_EQ(found, 1) << ::testing::PrintToString(Errors());
        // The object and its component are still built, with the refused field left null.
        auto* a = At("A").GetComponent<AllKinds>();
        EXPECT_EQ(a->text, nullptr);
        EXPECT_EQ(a->animation, nullptr);
    }
    // The link out of the sprites folder is said once, as the file it is.
    Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "sprite": "star"}]}]})");
    Load();
    int linkLines = 0;
    // Adds the result of the comparison, 1 or 0. Load made a new engine, so the count covers this
    // one load.
    for (const std::string& error : Errors())
        linkLines += error.find("linked.svg: is left out: it leads out of the folder through a link") != std::string::npos;
    EXPECT_EQ(linkLines, 1) << ::testing::PrintToString(Errors());
    std::filesystem::remove_all(outside);
}

}  // namespace

namespace {

// What a build decides, in order: each object of the loaded and the surviving scene (path,
// tag, active flags, transform) with its components' classes and enabled flags, then each
// scene's component list (the frame loop's order), then the authored fields written back.
std::vector<std::string> Built(engine::Engine& e) {
    std::vector<std::string> out;
    const auto& registry = engine::ComponentRegistry::Global();
    auto className = [&registry](const engine::Component& c) {
        // A class the registry does not know appears as "?" instead of ending the snapshot.
        const engine::ClassInfo* info = registry.ClassOf(c);
        return info ? info->name : std::string("?");
    };
    auto path = [](const engine::GameObject& o) {
        std::string p = o.name;
        for (const engine::GameObject* q = o.parent(); q; q = q->parent()) p = q->name + "/" + p;
        return p;
    };
    for (engine::Scene* scene : {e.activeScene(), &e.persistentScene()}) {
        // A std::function, because the lambda has to call itself by name for the children.
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
            const auto& t = o.transform;
            // The two digits are the object's own flag and the one that takes its parents into
            // account: "10" is an object switched on below one that is off.
            std::string line = scene->name() + ":" + path(o) + " tag " + o.tag + " active " + std::to_string(o.activeSelf()) +
                               std::to_string(o.activeInHierarchy()) + " at " + json({t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation.w, t.localRotation.x, t.localRotation.y, t.localRotation.z, t.localScale.x, t.localScale.y, t.localScale.z}).dump() + " with";
            for (const auto& c : o.components()) line += " " + className(*c) + (c->enabled() ? "" : "(off)");
            out.push_back(line);
            for (int i = 0; i < o.childCount(); ++i) walk(*o.GetChild(i));
        };
        for (const auto& r : scene->roots()) walk(*r);
        // Listed apart from the walk because this order is not the order of the tree; a copy with
        // equal objects could still differ here. Null entries are skipped.
        for (const engine::Component* c : scene->components())
            if (c) out.push_back(scene->name() + " lists " + path(c->gameObject()) + " " + className(*c));
        engine::ContentWriter writer;
        writer.templateName = [&e](const engine::GameObject& o) { return engine::SceneContent::Of(e).TemplateName(o); };
        out.push_back(writer.Scene(*scene).dump());
    }
    return out;
}

// A scene built a second and a third time is a copy of one kept from its file; it must be
// what a build from the file gives, down to references between its objects (forward ones,
// into placed templates, in records and calls), which point into the copy, and to every
// lifecycle call, in order.
TEST_F(SceneFileTest, ASceneBuiltAgainIsTheSameAsOneBuiltFromItsFile) {
    Write("templates/Thing.json", R"({"name": "Thing", "components": [{"type": "TestLifecycle"}]})");
    Write("templates/Window.json", R"({"name": "Window", "components": [{"type": "TestAllKinds", "label": "window", "target": "Title"}],
        "children": [{"name": "Title", "components": [{"type": "TestLifecycle"}, {"type": "TestAllKinds", "label": "title"}]}]})");
    // References point forwards, backwards and into the placed template, from plain fields, list
    // records and call arguments. One pointing back into the scene it was copied from would show
    // in the snapshot, in the calls or in the click.
    Write("scenes/S.json", R"({"objects": [
        {"name": "First", "components": [{"type": "TestLifecycle", "peer": "Later/Child"},
            {"type": "TestAllKinds", "target": "Later", "button": "Go", "prefab": {"template": "Thing"},
             "lines": [{"portrait": "Later/Child"}, {"text": "x"}], "windows": ["First", "Win/Title", "Later"]}]},
        {"template": "Window", "name": "Win", "transform": {"position": [1, 2, 3]},
         "overrides": {"Title": {"TestAllKinds": {"label": "آفرین"}, "TestLifecycle": {"peer": "First"}}}, "children": [{"name": "Extra"}]},
        {"name": "Go", "components": [{"type": "Button", "onClick": [
            {"target": "Ear", "method": "TestReceiver.Point", "argument": "Later/Child"},
            {"target": "Later", "method": "GameObject.SetActive", "argument": false}]}]},
        {"name": "Ear", "components": [{"type": "TestReceiver"}]},
        {"name": "Later", "tag": "Player", "transform": {"position": [0, 1, -10], "rotation": [0, 0, 90], "scale": [2, 2]},
         "components": [{"type": "TestLifecycle", "peer": "First"}, {"type": "TestLifecycle", "enabled": false}],
         "children": [{"name": "Child", "active": false, "components": [{"type": "TestLifecycle"}]}]},
        {"name": "Kept", "dontDestroyOnLoad": true, "components": [{"type": "TestLifecycle", "peer": "Later"}]}]})");
    auto makeEngine = [this] {
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.contentDir = dir_.path();
        auto e = std::make_unique<engine::Engine>(settings);
        // The lambda needs the engine itself. The unique_ptr is moved out on return, while the
        // address of the engine stays the same.
        engine::Engine* raw = e.get();
        e->RegisterScene("S", [raw](engine::Scene& scene) { engine::SceneContent::Of(*raw).BuildScene(scene, "S"); });
        return e;
    };
    // A new game in the engine: the scene built, woken, one frame run, its button pressed.
    auto play = [](engine::Engine& e) {
        // Play is run repeatedly on one engine and compared with a single game, so calls or kept
        // objects remaining from the game before would show as extra lines.
        e.Restart(1);
        e.LoadSceneNow("S");
        e.Frame(0.02);
        std::vector<std::string> seen = Built(e);
        // Copied before the click, which switches Later off and so brings further lifecycle calls.
        const std::vector<std::string> calls = e.Shared<HeardCalls>().calls;
        seen.insert(seen.end(), calls.begin(), calls.end());
        e.activeScene()->Find("Go", true)->GetComponent<engine::Button>()->Click();
        // The second last entry is what the click made Ear hear, the last one whether the click
        // reached Later. Both are compared along with the snapshot.
        seen.push_back(::testing::PrintToString(e.activeScene()->Find("Ear", true)->GetComponent<Receiver>()->heard));
        seen.push_back(e.activeScene()->Find("Later", true)->activeSelf() ? "Later stays" : "Later is off");
        return seen;
    };
    const auto fresh = makeEngine();
    const std::vector<std::string> fromFile = play(*fresh);
    EXPECT_TRUE(engine::SceneContent::Of(*fresh).errors().empty());
    // What the file says, so the comparison below compares something.
    ASSERT_NE(std::find(fromFile.begin(), fromFile.end(), "Later.Start, peer First"), fromFile.end());
    // Kept has left the loaded scene for the persistent one, which is why Built goes through both.
    ASSERT_NE(std::find(fromFile.begin(), fromFile.end(), "DontDestroyOnLoad lists Kept TestLifecycle"), fromFile.end());
    ASSERT_EQ(fromFile[fromFile.size() - 2], R"({ "object Child" })");
    ASSERT_EQ(fromFile.back(), "Later is off");

    const auto again = makeEngine();
    // The first round builds from the file in this engine; the later ones are where a kept copy
    // can be used. Each is held against the game of the other engine.
    for (int build = 1; build <= 4; ++build) {
        SCOPED_TRACE("build " + std::to_string(build));
        EXPECT_EQ(play(*again), fromFile);
    }
    EXPECT_TRUE(engine::SceneContent::Of(*again).errors().empty());
}

// A scene file given new text is built from it, not from a scene kept from the old text.
TEST_F(SceneFileTest, ASceneFileGivenNewTextIsBuiltFromItsNewText) {
    Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "count": 1}]}]})");
    engine::Engine& e = Load();
    // Repeated loads give the engine the chance to keep a scene built from the old text, which is
    // what the next steps must not get back.
    for (int i = 0; i < 3; ++i) e.LoadSceneNow("S");
    EXPECT_EQ(At("A").GetComponent<AllKinds>()->count, 1);
    auto& content = engine::SceneContent::Of(e);
    // Replaces the text held by the engine while the file on disk still describes A, so finding B
    // shows that the new text was used.
    ASSERT_TRUE(content.SetDocument("scenes/S.json", R"({"objects": [{"name": "B", "components": [{"type": "TestAllKinds", "count": 2}]}]})"));
    e.LoadSceneNow("S");
    EXPECT_EQ(e.activeScene()->Find("A", true), nullptr);
    EXPECT_EQ(At("B").GetComponent<AllKinds>()->count, 2);
    Write("scenes/S.json", R"({"objects": [{"name": "C"}]})");
    // Goes back to the disk: the text set in memory above gives way to the file, which now
    // describes C.
    content.Reload();
    e.Frame(0.02);
    e.LoadSceneNow("S");
    EXPECT_NE(e.activeScene()->Find("C", true), nullptr);
    EXPECT_EQ(e.activeScene()->Find("B", true), nullptr);
}

}  // namespace
