/*
 * Checks that the offline event queue survives on disk between launches, including damaged files,
 * unusable paths and sudden kills. A world launched on a data directory loads the queue file and
 * adds its own session_start behind the loaded events; SaveQueue and the flush tick write the
 * queue back. Because several worlds use one directory in turn, most tests close one world before
 * opening the next. Loaded queues are compared by name or id, and files byte for byte through
 * Read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "tests/analytics/ChildProcess.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::Launch;
using analytics_test::SdkWorld;
namespace fs = std::filesystem;

namespace {

// A missing file reads as a marker text, so a comparison fails with a clear message instead of
// dereferencing an empty optional.
std::string Read(const fs::path& file) {
    return engine::files::ReadText(file).value_or("<missing>");
}

// Binary mode keeps the bytes exactly as given, which the damaged copies rely on when they are
// compared later.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Three events as the writer lays them out.
std::vector<OGA_EventModel> ThreeEvents() {
    std::vector<OGA_EventModel> out;
    for (int i = 0; i < 3; ++i) {
        OGA_EventModel ev;
        // 31 letters and one digit make an id of 32 characters, the length the SDK gives its own
        // ids.
        ev.event_id = std::string(31, 'a') + std::to_string(i);
        ev.event_name = "design:stored" + std::to_string(i);
        ev.player_id = "p";
        ev.session_id = "s";
        ev.timestamp = "2025-01-01 00:00:0" + std::to_string(i) + ".000";
        ev.parameters.Set("value", static_cast<float>(i));
        // Non-ASCII letters, quotes and a line break make the writer's escaping part of what is
        // tested.
        ev.parameters.Set("text", "خرید \"۳\"\n");
        out.push_back(ev);
    }
    return out;
}

std::vector<std::string> CorruptCopies(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("OGA_Sdk_Queue.json.corrupt-", 0) == 0) out.push_back(name);
    }
    // Directory iteration has no fixed order, so the names are sorted before tests compare them.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(AnalyticsQueueFile, TheQueueIsSavedWholeReadBackAtTheNextLaunchAndAnEmptyQueueDeletesTheFile) {
    testing_support::TempDir dir;
    std::vector<OGA_EventModel> saved;
    {
        // The block closes this world before the next one opens the same directory.
        SdkWorld w(Launch().Data(dir.path()));
        OGA_Analytics::DesignEvent(w.engine(), "MainPage:Tasks:Task3", 2.5f);
        OGA_EventModel withoutId;
        withoutId.event_name = "given";
        // Add has to give this event its id. Left empty, it would be filled in at the next load
        // and would then differ from the copy in saved.
        w.manager().Add(withoutId);
        w.manager().SaveQueue();
        // Copied out because the queue goes away with its world.
        saved.assign(w.queue().begin(), w.queue().end());
        EXPECT_EQ(Read(w.manager().FilePath()), OGA_UtilitySDK::SerializeList(w.queue()));
    }
    {
        SdkWorld w(Launch().Data(dir.path()));
        // The new launch adds its own session_start behind the three loaded events, so four are
        // expected.
        ASSERT_EQ(w.queue().size(), saved.size() + 1);
        for (std::size_t i = 0; i < saved.size(); ++i)
            EXPECT_EQ(w.queue()[i].event_id, saved[i].event_id) << i;
        EXPECT_EQ(w.queue()[1].event_name, "design:MainPage:Tasks:Task3");
        EXPECT_TRUE(w.Said("[LoadQueue] loaded 3 events from disk"));
        EXPECT_TRUE(w.SdkLines(engine::Log::Kind::Warning).empty());

        w.manager().queue.clear();
        w.manager().SaveQueue();
        // An empty queue is stored as no file at all, which the next launch must treat as a normal
        // start.
        EXPECT_FALSE(engine::files::Exists(w.manager().FilePath()));
        w.manager().SaveQueue();  // nothing to delete is no failure
        EXPECT_TRUE(w.SdkLines(engine::Log::Kind::Error).empty());
    }
    SdkWorld w(Launch().Data(dir.path()));
    EXPECT_EQ(w.queue().size(), 1u) << "only the new session's start";
    for (const std::string& line : w.Debug())
        EXPECT_EQ(line.find("LoadQueue"), std::string::npos) << "a missing file is read silently";
}

TEST(AnalyticsQueueFile, AnEventIdMissingInTheFileIsGivenOneAtLoad) {
    testing_support::TempDir dir;
    Write(
        dir.path() / "OGA_Sdk_Queue.json",
        R"({"events":[{"event_id":"","event_name":"kept","player_id":"p","session_id":"s","timestamp":"t","parameters":{}}]})");
    SdkWorld w(Launch().Data(dir.path()));
    ASSERT_EQ(w.Names().front(), "kept");
    // The generated id has 32 characters, and the event keeps its place at the front of the queue.
    EXPECT_EQ(w.queue()[0].event_id.size(), 32u);
}

TEST(AnalyticsQueueFile, EachFlushTickSavesAChangedQueueSoAForegroundCrashLosesAtMostOneInterval) {
    testing_support::TempDir dir;
    SdkWorld w(Launch().Data(dir.path()));
    const fs::path file = w.manager().FilePath();
    OGA_Analytics::DesignEvent(w.engine(), "played", 1);
    // 9.5 s pass without a save, and one more second brings the total to 10.5 s and past the flush
    // tick.
    w.Pass(9.5, 0.25);
    EXPECT_FALSE(engine::files::Exists(file)) << "adding an event does not save it";
    w.Pass(1, 0.25);
    ASSERT_TRUE(engine::files::Exists(file));
    EXPECT_EQ(Read(file), OGA_UtilitySDK::SerializeList(w.queue()));

    // An unchanged queue is not written again (the file removed behind the SDK's back stays gone).
    fs::remove(file);
    // Long enough for another tick, so only the unchanged queue explains why the file does not
    // return.
    w.Pass(10.5, 0.25);
    EXPECT_FALSE(engine::files::Exists(file));
    // A change is.
    OGA_Analytics::DesignEvent(w.engine(), "played again", 1);
    w.Pass(10.5, 0.25);
    EXPECT_EQ(Read(file), OGA_UtilitySDK::SerializeList(w.queue()));
}

TEST(AnalyticsQueueFile, ADamagedFileIsReadAsFarAsItGoesAndKeptAsideBeforeTheNextSave) {
    const std::string whole = OGA_UtilitySDK::SerializeList(std::span<const OGA_EventModel>(ThreeEvents()));
    // Finds where the second and third events begin; each search starts one character past the
    // previous match so it does not find the same event again.
    const std::size_t second = whole.find("{\"event_id", whole.find("{\"event_id") + 1);
    const std::size_t third = whole.find("{\"event_id", second + 1);
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> read;  // names of the events read
        bool damaged;
    };
    std::string zeroed = whole;
    // The fill ends one character before the third event, so the separator in front of it survives
    // and the reader can pick up again there.
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(second),
              zeroed.begin() + static_cast<std::ptrdiff_t>(third - 1), '\0');
    std::string badTime = whole;
    // 25 is the length of the quoted time: 23 characters and two quotes. The replacement is a
    // valid JSON number, so the text still parses and only the time itself is unusable.
    badTime.replace(badTime.find("\"2025-01-01 00:00:01.000\""), 25, "1e30");
    const std::vector<std::string> all = {"design:stored0", "design:stored1", "design:stored2"};
    const Case cases[] = {
        {"whole", whole, all, false},
        {"cut inside the third event", whole.substr(0, third + 40), {}, true},
        {"cut after the third event", whole.substr(0, whole.size() - 2), {}, true},
        {"the second event's bytes zeroed", zeroed, {"design:stored0", "design:stored2"}, true},
        {"an event whose time is no time", badTime, {"design:stored0", "design:stored2"}, true},
        {"an event without a name",
         whole.substr(0, whole.size() - 2) + R"(,{"event_id":"x","player_id":"p"}]})", all, true},
        {"empty", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path file = dir.path() / "OGA_Sdk_Queue.json";
        Write(file, c.text);
        SdkWorld w(Launch().Data(dir.path()));
        std::vector<std::string> names = w.Names();
        // Removes the session_start that this launch added, leaving only the names read from the
        // file.
        names.pop_back();  // the new session's start
        EXPECT_EQ(names, c.read);
        std::vector<std::string> notes;
        for (const std::string& line : w.SdkLines(engine::Log::Kind::Warning))
            if (line.find("offline queue file was damaged") != std::string::npos) notes.push_back(line);
        // An intact file must cause neither a warning nor a copy, and the remaining checks concern
        // damage only.
        if (!c.damaged) {
            EXPECT_TRUE(notes.empty());
            EXPECT_TRUE(CorruptCopies(dir.path()).empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        // The copy's number is 1 because each case starts in a fresh directory.
        EXPECT_EQ(notes[0],
                  "The offline queue file was damaged: " + std::to_string(c.read.size()) +
                      " events were read from it; the whole file is kept as OGA_Sdk_Queue.json.corrupt-1.");
        ASSERT_EQ(CorruptCopies(dir.path()), std::vector<std::string>{"OGA_Sdk_Queue.json.corrupt-1"});
        EXPECT_EQ(Read(dir.path() / "OGA_Sdk_Queue.json.corrupt-1"), c.text) << "the original, byte for byte";
        // The game goes on: the next save writes what was read, whole.
        w.manager().SaveQueue();
        OGA_UtilitySDK::ReadSummary summary;
        // Reads the saved file back and expects the whole queue, so the damage must not carry over
        // into the new file.
        EXPECT_EQ(OGA_UtilitySDK::DeserializeList(Read(file), {}, &summary).size(), w.queue().size());
        EXPECT_TRUE(summary.whole);
    }
}

TEST(AnalyticsQueueFile, OnlyTheNewestThreeDamagedFilesAreKept) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "OGA_Sdk_Queue.json";
    // Each launch finds a torn file and sets it aside under the next number. After five launches
    // copies 1 and 2 are gone, and the numbering has gone on instead of reusing them.
    for (int launch = 1; launch <= 5; ++launch) {
        Write(file, "{\"events\":[{\"event_id\":\"launch" + std::to_string(launch) + "\"");
        SdkWorld w(Launch().Data(dir.path()));
    }
    EXPECT_EQ(CorruptCopies(dir.path()),
              (std::vector<std::string>{"OGA_Sdk_Queue.json.corrupt-3", "OGA_Sdk_Queue.json.corrupt-4",
                                        "OGA_Sdk_Queue.json.corrupt-5"}));
    EXPECT_NE(Read(dir.path() / "OGA_Sdk_Queue.json.corrupt-5").find("launch5"), std::string::npos);
}

TEST(AnalyticsQueueFile, AFileThatCannotBeReadOrWrittenIsReportedAndTheQueueLivesOnInMemory) {
    testing_support::TempDir dir;
    // A directory takes the place of the queue file, and the one inside keeps it from being empty.
    // It can therefore neither be read as a file nor be simply removed or replaced.
    fs::create_directories(dir.path() / "OGA_Sdk_Queue.json" / "inside");
    SdkWorld w(Launch().Data(dir.path()));
    const auto warnings = w.SdkLines(engine::Log::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Failed to load offline queue: ", 0), 0u) << warnings[0];
    EXPECT_EQ(w.Names(), std::vector<std::string>{"session_start"});

    w.manager().SaveQueue();
    const auto errors = w.SdkLines(engine::Log::Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Failed to save queue: ", 0), 0u) << errors[0];
    // A failed save must leave the queue in memory as it was.
    EXPECT_EQ(w.queue().size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "OGA_Sdk_Queue.json" / "inside"))
        << "nothing of it was touched";
}

TEST(AnalyticsQueueFile, WithoutADataDirectoryNothingIsWritten) {
    testing_support::TempDir cwd;
    const fs::path before = fs::current_path();
    // The process works in an empty directory meanwhile, so a file written to a relative path by
    // mistake would show up there. The working directory is shared by the whole process and is put
    // back before the test ends.
    fs::current_path(cwd.path());
    {
        SdkWorld w{Launch()};
        EXPECT_TRUE(w.manager().FilePath().empty());
        w.manager().SaveQueue();
        w.engine().Pause(true);
        // A pause and 11 s of running cover the flush tick as well as the direct save above.
        w.Pass(11);
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

// A child adds events and saves at random moments and is killed with SIGKILL at a random
// moment, a hundred times; after each kill the file reads whole and holds every event of the
// last save that completed, in order, behind everything the file held before.
TEST(AnalyticsQueueFile, KilledAtRandomMomentsTheFileAlwaysHoldsEveryEventOfTheLastCompletedSave) {
    testing_support::TempDir dir, root;
    const fs::path data = dir.path(), system = root.path(), file = data / "OGA_Sdk_Queue.json";
    // A fixed seed repeats the same choices in each run, although the exact moment of a kill still
    // depends on timing.
    std::mt19937 random(19);
    std::size_t killedMidway = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<OGA_EventModel> before;
        // Read before the child starts, as the baseline that this round must keep at the front of
        // the file. The first round has no file and starts from nothing.
        if (engine::files::Exists(file)) before = OGA_UtilitySDK::DeserializeList(Read(file));
        const unsigned seed = random();
        analytics_test::Child child([data, system, seed, round](const analytics_test::Child::Voice& voice) {
            SdkWorld w(Launch().Data(data).System(system));
            std::mt19937 r(seed);
            // The loop has no end of its own; only the kill stops the child.
            for (int k = 0;; ++k) {
                const int adds = static_cast<int>(r() % 5) + 1;
                for (int i = 0; i < adds; ++i)
                    OGA_Analytics::Log(w.engine(), "kill:" + std::to_string(round) + ":" + std::to_string(k) +
                                                       ":" + std::to_string(i));
                w.manager().SaveQueue();
                // Spoken only after SaveQueue has returned, so each line vouches for a save that
                // completed: the queue's size and the id of its last event.
                voice.Say(std::to_string(w.queue().size()) + " " + w.queue().back().event_id);
            }
        });
        ASSERT_TRUE(child.Started());
        // Kill after a random number of completed saves, and a random moment into the next one.
        const int saves = static_cast<int>(random() % 4) + 1;
        std::size_t count = 0;
        std::string lastId;
        for (int i = 0; i < saves; ++i) {
            const std::optional<std::string> line = child.Next();
            ASSERT_TRUE(line.has_value());
            ASSERT_EQ(line->rfind("error", 0), std::string::npos) << *line;
            const std::size_t space = line->find(' ');
            // A line such as "12 abc" gives count 12 and lastId "abc".
            count = std::stoul(line->substr(0, space));
            lastId = line->substr(space + 1);
        }
        // Waits 0 to 2999 microseconds, so that the kill can fall before, during or after the next
        // save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        child.Kill();
        // Lines said after the last one read came from saves that completed too.
        while (std::optional<std::string> line = child.Next(std::chrono::milliseconds(0))) {
            const std::size_t space = line->find(' ');
            count = std::stoul(line->substr(0, space));
            // Once the pipe is drained, count and lastId describe the newest save the child
            // managed to report.
            lastId = line->substr(space + 1);
        }

        OGA_UtilitySDK::ReadSummary summary;
        const std::vector<OGA_EventModel> after = OGA_UtilitySDK::DeserializeList(Read(file), {}, &summary);
        ASSERT_TRUE(summary.whole) << "never torn";
        // The file may hold more than count events, because a save can land before the child gets
        // to say so. The reported id is therefore looked up at count - 1 and not at the end.
        ASSERT_GE(after.size(), count);
        EXPECT_EQ(after[count - 1].event_id, lastId);
        ASSERT_GE(after.size(), before.size());
        // Events from earlier rounds must come back unchanged and in their old places, in front of
        // this round's.
        for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], before[i]) << i;
        // Between the old events and the last saved one: this round's session start and its
        // events, in the order added.
        ASSERT_EQ(after[before.size()].event_name, "session_start");
        const std::string prefix = "kill:" + std::to_string(round) + ":";
        for (std::size_t i = before.size() + 1; i < after.size(); ++i)
            ASSERT_EQ(after[i].event_name.rfind(prefix, 0), 0u) << after[i].event_name;
        // Counts the rounds in which the file was already ahead of the last reported save.
        killedMidway += after.size() > count;
    }
    // Not a property, only a sign the kills landed in different places: some while a save
    // was being written.
    RecordProperty("kills_after_a_newer_save_landed", static_cast<int>(killedMidway));
    // A kill in the middle of a save leaves its temporary file; the next launch clears them.
    SdkWorld last(Launch().Data(data).System(system));
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "a temporary file left: " << entry.path();
}
