/*
 * Runs the intro through real launches of an engine and checks what they leave in the preference
 * store, the audio log and the scene. `Launch` ends the previous engine, opens the next, lets the
 * caller edit the preferences and then loads the scene, so the intro starts with those edits in
 * place. The device identifier comes from a source passed in by the test, which keeps the results
 * independent of the machine. The two tests without the fixture call the intro's static identifier
 * functions directly and need no engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/published/PublishedSink.h"
#include "app/AppClasses.h"
#include "engine/AudioClip.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/SceneFile.h"
#include "shell/Intro.h"
#include "shell/PrefKeys.h"
#include "tests/support/TestEngine.h"

using game::Intro;
using game::PrefKeys;

namespace {

constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";
// HMAC-SHA-256 keyed by kMachineId over "Qandan", worked out with another implementation.
constexpr const char* kMachineIdHashed = "05d21967e9fe4e9110ee6d94066851178e947348a6829c0fd7dfb581f1bf29fb";

using IdSource = std::function<std::optional<std::string>()>;

// The lambda keeps its own copy of the identifier, so the source can be stored in the scene
// builder and called after the argument is gone.
IdSource Fixed(std::optional<std::string> id) {
    return [id] { return id; };
}

// Launches of the game on one device: each launch is a new engine over the same data folder,
// whose first scene is, as the game's, the analytics manager (which leaves the scene in its
// Awake) followed by an intro with two effect players (one authored off), its title music and
// a button that ends it. "MainPage" is an empty stand-in.
class IntroTest : public ::testing::Test {
  protected:
    void Launch(IdSource source, std::function<void(engine::Prefs&)> prefs = {}) {
        app::RegisterClasses();
        // The reset can't be left to the assignment below: that would construct the new engine
        // before destroying the old one, so the new one would open the folder ahead of those last
        // writes.
        e.reset();  // the previous launch ends and commits its store
        engine::Engine::Settings settings = testing_support::Quiet();
        settings.dataDir = data.path();
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;  // the analytics manager's template
        e = std::make_unique<engine::Engine>(settings);
        // Runs between opening the store and loading the scene; an edit made after `Launch`
        // returns would come too late for the intro's start.
        if (prefs) prefs(e->prefs);
        e->RegisterScene("Intro", [source](engine::Scene& s) {
            if (!engine::SceneContent::Of(s.engine()).Place(s, "OGA_SDK_Manager"))
                ADD_FAILURE() << "no template OGA_SDK_Manager";
            engine::GameObject& intro = s.Create("Intro");
            auto& a = s.Create("Effect A").AddComponent<engine::AudioSource>();
            a.playOnAwake = false;
            // Effect A is left enabled and this one is not, so checking both shows that the intro
            // can turn a player off as well as on.
            auto& b = s.Create("Effect B").AddComponentWith<engine::AudioSource>([](engine::AudioSource& p) {
                p.playOnAwake = false;
                p.SetEnabled(false);
            });
            auto& music = s.Create("Music").AddComponent<engine::AudioSource>();
            music.playOnAwake = false;
            // "title" is the name under which the music test counts play events in the audio log.
            music.clip = engine::AudioClip::Make("title", 2.4f);
            auto& component = intro.AddComponentWith<Intro>([&](Intro& i) {
                i.effectPlayers = {&a, &b};
                i.music = &music;
                i.deviceIdSource = source;
            });
            auto& button = s.Create("Skip").AddComponent<engine::Button>();
            engine::PersistentCall call;
            call.target = &component;
            call.method = "Intro.LoadMainPage";
            // The method is looked up by its registered name, so the string has to match the
            // registration exactly.
            call.resolved = engine::ComponentRegistry::Global().FindMethod(call.method);
            button.onClick.calls.push_back(call);
        });
        e->RegisterScene("MainPage", [](engine::Scene& s) { s.Create("House"); });
        e->LoadSceneNow("Intro");
        e->Frame(1.0 / 60);
    }

    // Dereferences both lookups, so `name` must be an object of the current scene that has an
    // audio source.
    bool Enabled(const char* name) { return e->Find(name)->GetComponent<engine::AudioSource>()->enabled(); }

    // Declared before the engine and therefore destroyed after it: the last launch can still
    // commit its store while the folder exists.
    testing_support::TempDir data;
    std::unique_ptr<engine::Engine> e;
};

TEST_F(IntroTest, TheFirstLaunchStoresTheHashedIdOnceAndEveryLaunchIsCounted) {
    Launch(Fixed(kMachineId));
    EXPECT_EQ(e->app.targetFrameRate, 120);
    EXPECT_EQ(published::PublishedSink::Of(*e).initializeCount(), 1);
    EXPECT_EQ(e->prefs.GetString(PrefKeys::ID), kMachineIdHashed);
    // Looks for the raw identifier anywhere in the stored text, so storing it beside the hash
    // would fail too.
    EXPECT_EQ(e->prefs.GetString(PrefKeys::ID).find(kMachineId), std::string::npos);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 1);

    Launch(Fixed(kMachineId));
    EXPECT_EQ(e->prefs.GetString(PrefKeys::ID), kMachineIdHashed);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 2);

    // The id is written once: a source that answers otherwise later changes nothing.
    Launch(Fixed("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(e->prefs.GetString(PrefKeys::ID), kMachineIdHashed);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 3);
}

TEST_F(IntroTest, TheTitleMusicPlaysOnlyWithTheMusicSwitchOn) {
    // Reads `e` at each call, so it asks the current launch's log. That log starts empty with its
    // engine: the 0 after the second launch is not offset by the first launch's play.
    auto plays = [&] { return e->Shared<engine::AudioLog>().Count(engine::AudioEvent::Kind::Play, "title"); };
    Launch(Fixed(kMachineId));  // a first launch: the switch is on by default
    EXPECT_EQ(plays(), 1);
    Launch(Fixed(kMachineId), [](engine::Prefs& p) { p.SetInt(PrefKeys::Music, 0); });
    EXPECT_EQ(plays(), 0);
    // The 0 stored by the previous launch is still in the folder, so the switch has to be turned
    // back on explicitly.
    Launch(Fixed(kMachineId), [](engine::Prefs& p) { p.SetInt(PrefKeys::Music, 1); });
    EXPECT_EQ(plays(), 1);
}

TEST_F(IntroTest, ADeviceWithoutAnIdStoresNoneAndALaterLaunchWritesIt) {
    // Even the parent directory is absent, so opening the file is bound to fail.
    const auto missing = data.path() / "no-such-dir" / "machine-id";
    Launch([missing] { return Intro::ReadMachineId(missing); });
    EXPECT_FALSE(e->prefs.HasKey(PrefKeys::ID));
    EXPECT_EQ(e->log.Count("no device identifier"), 1);
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 1);

    Launch(Fixed(std::string()));  // a blank id is no id either
    EXPECT_FALSE(e->prefs.HasKey(PrefKeys::ID));

    Launch(Fixed(kMachineId));
    EXPECT_EQ(e->prefs.GetString(PrefKeys::ID), kMachineIdHashed);
    // The two launches without an identifier were counted as well: 1, 2, then 3 here.
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 3);
}

TEST(IntroDeviceId, TheStoredIdIsAKeyedHashOfTheRawId) {
    struct Case {
        std::string raw;
        const char* hashed;
    };
    // The keys lie on either side of SHA-256's 64-byte block: 32 characters are padded up to it,
    // 100 exceed it.
    const Case cases[] = {
        {kMachineId, kMachineIdHashed},
        // A key longer than the hash's block is hashed first.
        {std::string(100, 'x'), "64715cedb4c332e907f5385097683b06947fb4e19d9bbdd3fc6204389d5211aa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Intro::DeviceIdentifier(c.raw), c.hashed);
    }
}

TEST(IntroDeviceId, TheMachineIdFileIsReadTrimmedAndAMissingOrBlankFileGivesNone) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"the usual file", std::string(kMachineId) + "\n", kMachineId},
        {"spaces around", std::string("  ") + kMachineId + " \r\n", kMachineId},
        {"blank", std::string(" \n"), std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new number for each case keeps the "missing" case from finding a file written by an
        // earlier one.
        const auto path = dir.path() / ("machine-id-" + std::to_string(n++));
        // An empty string still creates a file, which is what separates "empty" from "missing".
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before it is read.
        if (c.content) std::ofstream(path) << *c.content;
        EXPECT_EQ(Intro::ReadMachineId(path), c.id);
    }
}

TEST_F(IntroTest, EffectPlayersAreOnExactlyWhenSoundEffectsAreOn) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-1));
        Launch(Fixed(kMachineId), [&c](engine::Prefs& p) {
            // The store outlives each launch, so "nothing stored" deletes the key; the result then
            // doesn't depend on the order of the cases.
            if (c.stored)
                p.SetInt(PrefKeys::AudioEffects, *c.stored);
            else
                p.DeleteKey(PrefKeys::AudioEffects);
        });
        EXPECT_EQ(Enabled("Effect A"), c.on);
        EXPECT_EQ(Enabled("Effect B"), c.on);
    }
}

TEST_F(IntroTest, TheIntrosEndTellsTheMainPageItComesFromTheIntroAndLoadsIt) {
    // Starts from 1, so the 0 found after the click must have been written by it.
    Launch(Fixed(kMachineId), [](engine::Prefs& p) { p.SetInt(PrefKeys::ShowFullCurtain, 1); });
    ASSERT_TRUE(e->Find("Skip")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::ShowFullCurtain, 1), 0);
    EXPECT_EQ(e->activeScene()->name(), "Intro");  // the load happens at the end of the frame
    e->Frame(1.0 / 60);
    EXPECT_EQ(e->activeScene()->name(), "MainPage");
    EXPECT_EQ(e->prefs.GetInt(PrefKeys::NumberOfEnteries), 1);  // leaving the intro is no launch
}

}  // namespace
