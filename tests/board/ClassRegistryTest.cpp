/*
 * Checks the registry through which content reaches components by text, such as
 * "MyGrid.UseInGameBooster". One registry, filled by the engine, the game and the analytics,
 * serves all the tests: the first looks for repeated names, the second looks names up and compares
 * the kind of argument they take, and the third invokes calls on live objects in a small scene.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analytics/OGA_Classes.h"
#include "board/GameClasses.h"
#include "engine/EngineClasses.h"
#include "engine/GameObject.h"
#include "engine/ParticleEffect.h"
#include "engine/Reflection.h"
#include "story/ObjectActive.h"
#include "story/WindowManager.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Built on the first call and then shared, so the ClassInfo and MethodInfo pointers the tests get
// from it stay valid for the whole run. It is const because a test that added a class would change
// what the others see.
const ComponentRegistry& AllClasses() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterEngineClasses(r);
        game::RegisterGameClasses(r);
        OrvoGameAnalytics::RegisterClasses(r);
        return r;
    }();
    return registry;
}

// A name given twice would leave content unable to reach one of the two.
TEST(ClassRegistry, NamesWithinAClassAreDistinct) {
    for (const auto& info : AllClasses().classes()) {
        // Fresh sets for each class, since two classes may use the same name. Fields and methods
        // are kept apart too, so a field may be called the same as a method.
        std::set<std::string> fields, methods;
        for (const FieldInfo& f : info->fields) EXPECT_TRUE(fields.insert(f.name).second) << info->name << "." << f.name;
        for (const MethodInfo& m : info->methods) EXPECT_TRUE(methods.insert(m.name).second) << info->name << "." << m.name;
    }
}

// What content names: base classes' fields and calls reach derived classes, and wrapped
// operations take the argument content gives them.
TEST(ClassRegistry, ContentFindsFieldsAndCalls) {
    struct Call {
        const char* name;
        ArgumentKind argument;
    };
    const Call calls[] = {
        {"GameObject.SetActive", ArgumentKind::Bool},
        {"Animator.Play", ArgumentKind::String},
        {"Animator.SetTrigger", ArgumentKind::String},
        {"ParticleEffect.Play", ArgumentKind::None},
        {"ParticleEffect.Stop", ArgumentKind::None},
        {"WindowManager.OpenWindow", ArgumentKind::Object},
        {"WindowManager.CloseWindow", ArgumentKind::Object},
        {"MySpecialPiece.StopPlayingAfterStateEnding", ArgumentKind::None},
        {"MyGrid.UseInGameBooster", ArgumentKind::Int},
        {"PanZoom.zoom", ArgumentKind::Float},
        {"Settings.LoadMainPageWithDelay", ArgumentKind::Bool},
        {"OGA_SDK_Manager.StartSession", ArgumentKind::None},
    };
    for (const Call& c : calls) {
        // The lookup takes class and method joined by a dot and gives null for an unknown name, so
        // the assertion has to come before the argument is read.
        const MethodInfo* m = AllClasses().FindMethod(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->argument, c.argument) << c.name;
    }
    const std::pair<const char*, const char*> fields[] = {
        {"Image", "size"},           {"Text", "pivot"},       {"MySpecialPiece", "NormalSprites"},
        {"Animator", "controller"},  {"MyGrid", "paperplanePragmatic"},
    };
    // MySpecialPiece derives from MyGamePiece, which holds NormalSprites, so that pair passes only
    // if inherited fields are found under the derived class's name.
    for (const auto& [cls, field] : fields) {
        const ClassInfo* info = AllClasses().Find(cls);
        ASSERT_NE(info, nullptr) << cls;
        EXPECT_NE(info->FindField(field), nullptr) << cls << "." << field;
    }
}

// Calls through the registry act on the target, and leave an object of another class alone.
TEST(ClassRegistry, CallsReachTheirTargets) {
    // Filled in by the setup function below. The objects belong to the engine's scene, so e has to
    // live as long as these pointers are used.
    GameObject *holder = nullptr, *window = nullptr, *child = nullptr;
    game::ObjectActive* active = nullptr;
    game::WindowManager* windows = nullptr;
    ParticleEffect *effect = nullptr, *childEffect = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        holder = &s.Create("Holder");
        active = &holder->AddComponent<game::ObjectActive>();
        windows = &s.Create("Windows").AddComponent<game::WindowManager>();
        window = &s.Create("Window");
        // Starts hidden so that OpenWindow has something to change.
        window->SetActive(false);
        GameObject& fx = s.Create("Effect");
        effect = &fx.AddComponent<ParticleEffect>();
        // With playOnAwake off on both effects, isPlaying can turn true only through the call
        // under test.
        effect->playOnAwake = false;
        child = &s.Create("Child", &fx);
        childEffect = &child->AddComponent<ParticleEffect>();
        childEffect->playOnAwake = false;
    });
    // Goes the way content does: find the method by its text, then invoke it on a plain Object.
    // Without a third argument the call gets an empty CallArgument. The name must be a registered
    // one, as the result is used at once.
    auto call = [](const char* name, Object& target, CallArgument argument = {}) {
        AllClasses().FindMethod(name)->invoke(target, argument);
    };

    call("ObjectActive.Active", *holder, false);  // a GameObject is not an ObjectActive
    EXPECT_TRUE(holder->activeSelf());
    // The same call with the same argument, now on the component itself, switches its GameObject
    // off. This shows that the call above did nothing because of its target, not its argument.
    call("ObjectActive.Active", *active, false);
    EXPECT_FALSE(holder->activeSelf());
    call("GameObject.SetActive", *holder, true);
    EXPECT_TRUE(holder->activeSelf());

    call("WindowManager.OpenWindow", *windows, Ref<GameObject>(window));
    EXPECT_TRUE(window->activeSelf());
    call("WindowManager.OpenWindow", *windows);  // no window: nothing to open

    call("ParticleEffect.Play", *effect);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_TRUE(childEffect->isPlaying());  // without an argument, with the children
}

}  // namespace
