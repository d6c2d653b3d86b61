/*
 * Exercises cutscene scripts against small scenes built in code, with bare characters made of an
 * agent, a behaviour manager and an animator. Each test keeps raw pointers that the scene builder
 * fills, runs one frame so the components can set themselves up, then triggers the script. One
 * script is called directly, three act when their inactive object is switched on, and the driver
 * runs as a routine stepped through time. Checks read animator switches, active flags, enabled
 * components and stored preferences.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/NavMeshAgent.h"
#include "shell/PrefKeys.h"
#include "story/CS0006_Before.h"
#include "story/CS0073_Before.h"
#include "story/CS023ScriptBetween.h"
#include "story/CS041_Before.h"
#include "story/CharacterBehaviorManager.h"
#include "story/CutsceneManager.h"
#include "story/ObjectManager.h"
#include "story/PanZoom.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using game::CharacterBehaviorManager;
using game::PrefKeys;

namespace {

// Has a single state and no transitions, so setting a switch changes nothing but the switch, and a
// trigger stays set because no transition uses it up. The tests can therefore read back exactly
// what a script wrote.
std::shared_ptr<const AnimatorController> Character() {
    return std::make_shared<AnimatorController>(AnimatorController::FromJson(nlohmann::json::parse(R"({
        "defaultState": "Idle",
        "parameters": [{"name": "Walking1", "type": "bool"}, {"name": "Eating", "type": "bool"},
                       {"name": "Sleeping", "type": "bool"}, {"name": "Awakening", "type": "trigger"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}]})")));
}

// The returned component's agent and anim are not assigned here; the tests run a frame before they
// use them. The scene owns the component, so the reference lasts no longer than the engine.
CharacterBehaviorManager& AddCharacter(Scene& s, const char* name) {
    auto& o = s.Create(name);
    o.AddComponent<NavMeshAgent>();
    auto& c = o.AddComponent<CharacterBehaviorManager>();
    o.AddComponent<Animator>(Character());
    return c;
}

// Tea: both characters stop their walk, leave their agents, take their seats and eat.
TEST(CutsceneScripts, CharactersEatingSeatsBothAndSwitchesOnlyEatingOn) {
    // Null until the builder below has run; the scene owns the objects.
    CharacterBehaviorManager* man = nullptr;
    CharacterBehaviorManager* woman = nullptr;
    game::CS023ScriptBetween* script = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        man = &AddCharacter(s, "Man");
        woman = &AddCharacter(s, "Woman");
        auto& seatA = s.Create("SeatA");
        seatA.transform.SetPosition({2, 1, 0});
        seatA.transform.SetEulerAngles({0, 0, 90});
        auto& seatB = s.Create("SeatB");
        seatB.transform.SetPosition({4, 1, 0});
        seatB.transform.SetEulerAngles({0, 0, 270});
        script = &s.Create("Between").AddComponent<game::CS023ScriptBetween>();
        script->man = man;
        script->manPosition = &seatA;
        script->woman = woman;
        script->womanPosition = &seatB;
    });
    e->Frame(0.02);
    // Gives the script a walk to end. Without it, the Walking1 check below would pass even if
    // nothing were cleared.
    man->anim->SetBool("Walking1", true);
    script->CharactersEating();
    for (auto [who, x, h] : {std::tuple{man, 2.0f, 90.0f}, {woman, 4.0f, 270.0f}}) {
        // The position is copied from the seat and compared exactly, while the heading goes
        // through a rotation and needs a tolerance.
        EXPECT_EQ(who->transform().position().x, x);
        EXPECT_NEAR(who->heading(), h, 1e-3f);
        // With its agent off, a seated character cannot be moved away by a path it was still
        // following.
        EXPECT_FALSE(who->agent->enabled());
        EXPECT_TRUE(who->anim->GetBool("Eating"));
        EXPECT_FALSE(who->anim->GetBool("Walking1"));
    }
}

// The sleeper and the wake-up, the taken-apart table, the prayer rugs: each on its first frame.
TEST(CutsceneScripts, BeforeScriptsActOnTheirFirstFrame) {
    CharacterBehaviorManager* woman = nullptr;
    GameObject *table = nullptr, *apart = nullptr, *eat1 = nullptr, *eat2 = nullptr, *drink1 = nullptr, *drink2 = nullptr;
    game::ObjectManager* rug = nullptr;
    GameObject* standIn = nullptr;
    GameObject* scripts = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        woman = &AddCharacter(s, "Woman");
        table = &s.Create("Table");
        apart = &s.Create("Apart");
        apart->SetActive(false);
        eat1 = &s.Create("Eat1");
        eat2 = &s.Create("Eat2");
        drink1 = &s.Create("Drink1");
        drink2 = &s.Create("Drink2");
        drink1->SetActive(false);
        drink2->SetActive(false);
        standIn = &s.Create("StandIn");
        auto& r = s.Create("Rug");
        rug = &r.AddComponent<game::ObjectManager>();
        rug->states.resize(4);
        // standIn hangs on index 2, and the rug is expected to end with state number 3 and standIn
        // hidden.
        rug->states[2].replaceOtherObject = standIn;
        scripts = &s.Create("Scripts");
        // Kept inactive so that the first frame prepares the characters without running the
        // scripts; their own first frame comes when the test switches this object on.
        scripts->SetActive(false);
        scripts->AddComponent<game::CS0073_Before>().woman = woman;
        auto& t = scripts->AddComponent<game::CS0006_Before>();
        t.diningTable = table;
        t.diningTableSeperated = apart;
        t.chair4forEating = {Ref<GameObject>(eat1), Ref<GameObject>(eat2)};
        t.chair4forDrinking = {Ref<GameObject>(drink1)};  // one short: the second chair only goes
        scripts->AddComponent<game::CS041_Before>().Sajjadeh = {Ref<game::ObjectManager>(rug)};
    });
    e->Frame(0.02);
    // Shows that the scripts have not acted yet, so the later checks are due to the activation.
    EXPECT_FALSE(woman->anim->GetBool("Sleeping"));
    scripts->SetActive(true);
    e->Frame(0.02);
    EXPECT_TRUE(woman->anim->GetBool("Sleeping"));
    // A trigger read as a bool: it is still set because this controller has no transition to
    // consume it.
    EXPECT_TRUE(woman->anim->GetBool("Awakening"));
    EXPECT_FALSE(table->activeSelf());
    EXPECT_TRUE(apart->activeSelf());
    EXPECT_FALSE(eat1->activeSelf());
    EXPECT_FALSE(eat2->activeSelf());
    EXPECT_TRUE(drink1->activeSelf());
    // drink2 was left out of the drinking list, so nothing shows it, although eat2 at the same
    // index is hidden.
    EXPECT_FALSE(drink2->activeSelf());
    EXPECT_EQ(rug->CurrentStateNumber, 3);
    // The state is also stored, under a key made from the object's name.
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::StateNumber("Rug"), -1), 3);
    EXPECT_FALSE(standIn->activeSelf());
}

// The earlier driver counts the cutscene at once, and gives the house back only once its
// dialogue is over: 1 s later the interface and the camera, 1.5 s after that the characters
// stand still.
TEST(CutsceneScripts, TheEarlierDriverWaitsForItsDialogueThenGivesTheHouseBack) {
    game::CutsceneManager* old = nullptr;
    CharacterBehaviorManager* man = nullptr;
    GameObject* ui = nullptr;
    Animator* camAnim = nullptr;
    game::PanZoom* pan = nullptr;
    auto e = testing_support::MakeEngine([&](Scene& s) {
        man = &AddCharacter(s, "Man");
        ui = &s.Create("UI");
        ui->SetActive(false);
        auto& cam = s.Create("Camera");
        cam.AddComponent<Camera>();
        pan = &cam.AddComponent<game::PanZoom>();
        pan->SetEnabled(false);
        // The character controller serves here too, since only the animator's enabled flag is
        // checked.
        camAnim = &cam.AddComponent<Animator>(Character());
        old = &s.Create("Old").AddComponent<game::CutsceneManager>();
        old->isoCamera = camAnim;
        old->panZoom = pan;
        old->generalUI = ui;
        old->man = man;
    });
    e->Frame(0.02);
    e->prefs.SetInt(PrefKeys::NextCutsceneNumber, 4);
    old->StartNextCutscene();
    EXPECT_EQ(old->cutsceneNumber, 4);
    man->anim->SetBool("Eating", true);
    // Eating is set before the routine starts, so the end of the test can tell when the character
    // is reset.
    old->StartRoutine(old->Act());
    // No frame has run since the start, so the number has to go from 4 to 5 before the routine's
    // first wait.
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NextCutsceneNumber, 0), 5);
    // Longer than the full 1 + 1.5 = 2.5 s of closing waits, so a driver that did not wait for the
    // dialogue would have shown the interface already.
    e->RunFor(3.0, 0.02);
    EXPECT_FALSE(ui->activeSelf());  // the dialogue is not over
    old->DialogueFinished();
    // 0.9 s after the dialogue is just short of the 1 s wait; the next 0.2 s makes 1.1 and passes
    // it.
    e->RunFor(0.9, 0.02);
    EXPECT_FALSE(ui->activeSelf());
    e->RunFor(0.2, 0.02);
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_TRUE(pan->enabled());
    // The camera goes from its animator to PanZoom, so the two do not both drive it.
    EXPECT_FALSE(camAnim->enabled());
    EXPECT_TRUE(man->anim->GetBool("Eating"));
    // Brings the time since the dialogue to 2.7 s, past the 2.5 s at which the characters are
    // reset.
    e->RunFor(1.6, 0.02);
    EXPECT_FALSE(man->anim->GetBool("Eating"));
}

}  // namespace
