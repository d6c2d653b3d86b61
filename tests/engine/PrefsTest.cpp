/*
 * Checks a key-value store of ints and strings that keeps changes in memory and puts them into an
 * SQLite file at a commit, a save or on closing. Most tests follow one path: write through one
 * store object, let it go out of scope, then open a second on the same file and read, so the
 * values can only have come from disk. Between the two, some tests damage the file, block it, lock
 * it, kill the writing process or fill the disk. The log is checked as well, since it tells a
 * quiet success from a reported fault.
 */
#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "tests/support/SmallDisk.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::Prefs;

// A variable that is set but empty counts as unset, so the tests never build paths on an empty
// root.
fs::path TestTempRoot() {
    const char* env = std::getenv("QANDAN_TEST_TMP");
    return env && *env ? fs::path(env) : fs::temp_directory_path();
}

// A file that cannot be opened reads as an empty string, not as a failure, so comparing two
// results does not prove that the file exists.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the bytes are flushed and the file closed before this returns;
// callers open the same path straight afterwards.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// No journal beside the store counts as 0 bytes, so the result can be added to the store's own
// size without a check.
std::uintmax_t JournalSize(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(fs::path(file.string() + "-wal"), ec);
    return ec ? 0 : n;
}

// An empty needle is found at position 0 of every message, so passing "" counts all lines of the
// given kinds.
int CountLines(const Log& log, std::initializer_list<Log::Kind> kinds, const std::string& needle) {
    int n = 0;
    for (const auto& line : log.Recent())
        for (Log::Kind k : kinds)
            if (line.kind == k && line.message.find(needle) != std::string::npos) ++n;
    return n;
}

// Gives each test a fresh folder and a log of its own. file_ is only a path at first: the store is
// created by the first Open, unless the test puts something there before.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // tests within one process apart, as in "prefs-4711-0-MissingFolderIsCreated".
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = TestTempRoot() /
               ("prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.db";
        log_.SetEcho(false);
    }
    void TearDown() override {
        // With an error code given, a folder that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A journal moved along with its store is left out, so one damaged store counts once. The
    // folder is listed in no fixed order, so callers should rely on the count, not on positions.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with("prefs.db.corrupt-") &&
                !e.path().filename().string().ends_with("-wal"))
                out.push_back(e.path());
        return out;
    }

    // Counts since the log was last cleared, so a test that expects a fault must call ClearRecent
    // before it checks for 0.
    int Problems() const { return CountLines(log_, {Log::Kind::Error, Log::Kind::Warning}, ""); }

    fs::path dir_;
    fs::path file_;
    Log log_;
};

using Value = std::variant<int, std::string>;

struct Entry {
    std::string key;
    Value value;
};

// Keys and values that break a store building SQL from text or reading strings up to the
// first NUL.
const std::vector<Entry>& TrickyEntries() {
    // The lengths given for the NUL entries matter: "nul", the NUL and "key" make 7 bytes, and
    // "nul", the NUL and "value" make 9. Without them std::string would stop at the NUL and the
    // entry would test nothing special.
    static const std::vector<Entry> entries = {
        {"coins", 1250},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"name", std::string("Aylin")},
        {"empty-string", std::string()},
        {"", std::string("empty key")},
        {"it's'; DROP TABLE prefs; --", 7},
        {"quote\"value", std::string("'); DELETE FROM prefs; --")},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"ключ-日本", std::string("значение 🎮")},
        {"long", std::string(200'000, 'x')},
    };
    return entries;
}

void Put(Prefs& p, const Entry& e) {
    if (const int* i = std::get_if<int>(&e.value))
        p.SetInt(e.key, *i);
    else
        p.SetString(e.key, std::get<std::string>(e.value));
}

// The defaults -99 and "<default>" are values no entry holds, so a lost key or a changed type
// cannot pass by accident. A failed ASSERT leaves only this helper, and the caller's loop goes on
// to the next entry.
void ExpectHolds(const Prefs& p, const Entry& e) {
    SCOPED_TRACE("key '" + e.key + "'");
    ASSERT_TRUE(p.HasKey(e.key));
    if (const int* i = std::get_if<int>(&e.value))
        EXPECT_EQ(p.GetInt(e.key, -99), *i);
    else
        EXPECT_EQ(p.GetString(e.key, "<default>"), std::get<std::string>(e.value));
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        EXPECT_TRUE(p.IsOpen());
        for (const auto& e : TrickyEntries()) Put(p, e);
        p.Save();
        EXPECT_FALSE(p.HasPendingWrites());
    }
    Prefs q(log_);
    ASSERT_TRUE(q.Open(file_));
    for (const auto& e : TrickyEntries()) ExpectHolds(q, e);
    EXPECT_FALSE(q.HasKey("nul"));  // the NUL key must not collapse to its prefix
    EXPECT_EQ(Problems(), 0);
}

// Each block reopens the file that the block before it committed, so the order of the blocks is
// part of the test.
TEST_F(PrefsTest, OverwritesDeletesAndDeleteAllSurviveReopen) {
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        p.SetInt("level", 1);
        p.SetString("kept", "yes");
        p.SetInt("dropped", 5);
        p.SetString("switches", "text");
        p.Commit();
        p.SetInt("level", 2);
        p.SetInt("switches", 9);  // another type under the same key replaces the old value
        p.DeleteKey("dropped");
        p.Commit();
    }
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        EXPECT_EQ(p.GetInt("level"), 2);
        EXPECT_EQ(p.GetString("kept"), "yes");
        EXPECT_FALSE(p.HasKey("dropped"));
        EXPECT_EQ(p.GetInt("switches"), 9);
        // The key now holds an int, so asking for a string must give the default; "text" here
        // would mean the old value still lay beside the new one.
        EXPECT_EQ(p.GetString("switches", "none"), "none");

        // A DeleteAll followed by writes in the same frame keeps those writes.
        p.DeleteAll();
        EXPECT_FALSE(p.HasKey("kept"));
        p.SetInt("after", 3);
        p.Commit();
    }
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        EXPECT_FALSE(p.HasKey("level"));
        EXPECT_FALSE(p.HasKey("kept"));
        EXPECT_EQ(p.GetInt("after"), 3);
        // Deleting in a later frame what DeleteAll already removed.
        p.DeleteAll();
        p.Commit();
    }
    Prefs p(log_);
    ASSERT_TRUE(p.Open(file_));
    EXPECT_FALSE(p.HasKey("after"));
    EXPECT_EQ(Problems(), 0);
}

TEST_F(PrefsTest, ReadsAnswerTheDefaultForMissingKeysAndTheOtherType) {
    Prefs p(log_);  // never opened: lives in memory
    p.SetInt("n", 42);
    p.SetString("s", "text");
    p.SetString("digits", "17");  // a numeric string is still a string

    // Each row reads one key both ways. "digits" holds the string "17", so GetInt gives the
    // default -1 and not 17: values are never converted between types.
    struct Case {
        const char* key;
        bool has;
        int asInt;
        const char* asString;
    } const cases[] = {
        {"n", true, 42, "dflt"},
        {"s", true, -1, "text"},
        {"digits", true, -1, "17"},
        {"missing", false, -1, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(p.HasKey(c.key), c.has);
        EXPECT_EQ(p.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(p.GetString(c.key, "dflt"), c.asString);
    }
    // Without a default from the caller, a missing key reads as 0 or as the empty string.
    EXPECT_EQ(p.GetInt("missing"), 0);
    EXPECT_EQ(p.GetString("missing"), "");

    p.DeleteKey("n");
    EXPECT_FALSE(p.HasKey("n"));
    EXPECT_EQ(p.GetInt("n", 7), 7);
    p.Commit();  // no file: nothing to do, nothing lost
    EXPECT_EQ(p.GetString("s"), "text");
    EXPECT_FALSE(p.IsOpen());
}

TEST_F(PrefsTest, WritesReachTheFileOnlyAtCommitOrSave) {
    Prefs writer(log_);
    ASSERT_TRUE(writer.Open(file_));
    writer.SetInt("old", 1);
    writer.Commit();

    // Opens a second store on the same file while the writer is still open, so it sees what has
    // been committed and not what the writer holds in memory. EXPECT is used because ASSERT cannot
    // stand in a lambda that returns a value.
    auto fileHolds = [&](const std::string& key) {
        Prefs reader(log_);
        EXPECT_TRUE(reader.Open(file_));
        return reader.HasKey(key);
    };

    writer.SetInt("a", 1);
    writer.DeleteKey("old");
    EXPECT_TRUE(writer.HasKey("a"));  // visible in memory at once
    EXPECT_FALSE(writer.HasKey("old"));
    EXPECT_TRUE(writer.HasPendingWrites());
    EXPECT_FALSE(fileHolds("a"));
    EXPECT_TRUE(fileHolds("old"));

    writer.Commit();
    EXPECT_FALSE(writer.HasPendingWrites());
    EXPECT_TRUE(fileHolds("a"));
    EXPECT_FALSE(fileHolds("old"));

    writer.SetString("b", "x");
    EXPECT_FALSE(fileHolds("b"));
    writer.Save();
    EXPECT_TRUE(fileHolds("b"));

    // Deleting a key that is not there is no change to commit.
    writer.DeleteKey("never-set");
    EXPECT_FALSE(writer.HasPendingWrites());
    EXPECT_EQ(Problems(), 0);
}

// The child writes frames as fast as it can until it is killed. Frame f sets every key to f,
// keeps "odd" only on odd frames, and every tenth frame starts with DeleteAll, so a partly
// applied frame shows up as keys that disagree or are missing.
constexpr int kBurstKeys = 8;

// Long enough that one frame's commit spans several pages, so a kill can land between them.
std::string FrameText(int f) {
    // The letter repeats every 26 frames, so frames 1 and 27 both use 'b'; the number in front
    // still tells them apart. Eight such texts make about 12,000 bytes per frame.
    return "frame " + std::to_string(f) + std::string(1500, static_cast<char>('a' + f % 26));
}

// The single Commit at the end is what makes all these changes one frame; a commit in between
// would let a kill leave half of it. Frames that start with DeleteAll are even, so they never hold
// "odd".
void WriteFrame(Prefs& p, int f) {
    if (f % 10 == 0) p.DeleteAll();
    for (int k = 0; k < kBurstKeys; ++k) {
        p.SetInt("n" + std::to_string(k), f);
        p.SetString("s" + std::to_string(k), FrameText(f));
    }
    if (f % 2 == 1)
        p.SetInt("odd", f);
    else
        p.DeleteKey("odd");
    p.Commit();
}

// Runs in the forked child and ends only by a signal or by _exit, which skips the exit handlers
// and output buffers copied from the parent. The exit codes say what failed: 2 the open, 3 a
// commit that left writes pending, 4 the message to the parent.
[[noreturn]] void RunBurst(const fs::path& file, int readyFd) {
    Log log;
    Prefs p(log);
    if (!p.Open(file)) ::_exit(2);
    for (int f = 1;; ++f) {
        WriteFrame(p, f);
        if (p.HasPendingWrites()) ::_exit(3);
        // The byte is sent only after frame 1 is committed, so even a kill with no delay finds one
        // whole frame in the file.
        if (f == 1) {
            char c = 1;
            if (::write(readyFd, &c, 1) != 1) ::_exit(4);
            ::close(readyFd);
        }
    }
}

// The delay is random so that kills land at different points of a commit, and it is put in the
// trace so that a failure shows its timing. Each round has its own file, so no frames of an
// earlier round can be mistaken for this one's.
TEST_F(PrefsTest, KillMidBurstLeavesExactlyOneWholeFrame) {
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 30'000);
    for (int round = 0; round < 8; ++round) {
        const int delay = delayUs(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(delay) + " us");
        const fs::path file = dir_ / ("burst-" + std::to_string(round) + ".db");

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // Never returns, so the child cannot run on into the parent's checks below.
            RunBurst(file, ready[1]);
        }
        ::close(ready[1]);
        // The parent has already closed its own write end. If the child dies early, the read
        // therefore ends with 0 bytes instead of waiting forever, and started stays false.
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting comes before the checks on started and before the file is opened: the child is
        // reaped even when a check fails, its status can be reported, and it no longer holds the
        // file.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started) << "child exited before its first frame, status " << status;
        // A child that had already exited is not changed by the kill, so its own exit code shows
        // up here instead of SIGKILL.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped on its own (exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << ")";

        Log log;
        log.SetEcho(false);
        Prefs p(log);
        ASSERT_TRUE(p.Open(file));
        EXPECT_EQ(CountLines(log, {Log::Kind::Error, Log::Kind::Warning}, ""), 0)
            << "a killed writer is not damage";
        EXPECT_TRUE(fs::exists(file)) << "store was moved aside";
        // The first key names the frame that survived, and all others must agree with it. If it is
        // 27, every n key is 27, every s key is the text of frame 27, and "odd" is present and
        // holds 27.
        const int frame = p.GetInt("n0", -1);
        ASSERT_GE(frame, 1);
        for (int k = 0; k < kBurstKeys; ++k) {
            EXPECT_EQ(p.GetInt("n" + std::to_string(k), -1), frame) << "key n" << k;
            EXPECT_EQ(p.GetString("s" + std::to_string(k)), FrameText(frame)) << "key s" << k;
        }
        EXPECT_EQ(p.HasKey("odd"), frame % 2 == 1);
        if (frame % 2 == 1) {
            EXPECT_EQ(p.GetInt("odd"), frame);
        }
    }
}

struct DamageCase {
    const char* name;
    // Makes the damaged file from a healthy store of many keys that has just been closed.
    void (*damage)(const fs::path& file);
};

// The result is a sound SQLite database whose prefs table has other columns, so the fault is in
// the table and not in the bytes of the file.
void OtherTableShape(const fs::path& file) {
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// The cases range from files that are not a database at all to cut stores. Cutting to 100 bytes
// leaves just SQLite's file header, so the file still begins like a real store.
const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const fs::path& file) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(20'000, '\0');
         for (char& b : bytes) b = static_cast<char>(rng());
         WriteBytes(file, bytes);
     }},
    {"text file", [](const fs::path& file) { WriteBytes(file, "volume=7\nmusic=on\n"); }},
    {"truncated store", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"header only", [](const fs::path& file) { fs::resize_file(file, 100); }},
    {"table of another shape", OtherTableShape},
};

// Each case builds a healthy store, damages it, and then expects one report, the damaged bytes
// kept under a new name and an empty store that works in their place.
TEST_F(PrefsTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
    for (const auto& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.ClearRecent();
        {
            Prefs p(log_);
            ASSERT_TRUE(p.Open(file_));
            // 300 values of 100 characters are at least 30,000 bytes, so cutting the file in half
            // removes real content.
            for (int i = 0; i < 300; ++i)
                p.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
            p.Save();
        }
        c.damage(file_);
        // An earlier damaged copy must survive the next move.
        const fs::path earlier = dir_ / "prefs.db.corrupt-1";
        WriteBytes(earlier, "earlier");
        // Read before the next Open, which moves the file away from this path.
        const std::string damaged = ReadBytes(file_);

        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        EXPECT_TRUE(p.IsOpen());
        EXPECT_EQ(CountLines(log_, {Log::Kind::Error, Log::Kind::Warning}, "damaged"), 1);
        EXPECT_EQ(ReadBytes(earlier), "earlier");
        // Two copies: the planted "corrupt-1" and the new one, which must take the number 2
        // because 1 is in use.
        ASSERT_EQ(MovedAside().size(), 2u);
        EXPECT_EQ(ReadBytes(dir_ / "prefs.db.corrupt-2"), damaged);
        EXPECT_FALSE(p.HasKey("key1"));

        p.SetInt("fresh", 1);
        p.Save();
        p.Close();
        log_.ClearRecent();
        Prefs q(log_);
        ASSERT_TRUE(q.Open(file_));
        EXPECT_EQ(q.GetInt("fresh"), 1);
        EXPECT_EQ(Problems(), 0);
        // Still two, so opening the fresh store again did not take it for damage.
        EXPECT_EQ(MovedAside().size(), 2u);
    }
}

// SQLite takes a file of zero bytes as a new, empty database, so there is nothing to report or
// move.
TEST_F(PrefsTest, EmptyFileIsAnEmptyStoreNotDamage) {
    WriteBytes(file_, "");
    Prefs p(log_);
    ASSERT_TRUE(p.Open(file_));
    p.SetInt("a", 1);
    p.Save();
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(Problems(), 0);
}

TEST_F(PrefsTest, MissingFolderIsCreated) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.db";
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(nested));
        p.SetInt("a", 1);
    }  // closing saves
    Prefs p(log_);
    ASSERT_TRUE(p.Open(nested));
    EXPECT_EQ(p.GetInt("a"), 1);
}

TEST_F(PrefsTest, UnusablePathLogsAndKeepsWorkingInMemory) {
    // A regular file where the folder should be: no one, not even root, can create it.
    WriteBytes(dir_ / "blocker", "x");
    // Holds a write made before any Open; the failed Open must neither lose it nor keep later
    // writes from working.
    Prefs p(log_);
    p.SetInt("before", 1);
    EXPECT_FALSE(p.Open(dir_ / "blocker" / "prefs.db"));
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(CountLines(log_, {Log::Kind::Error}, "prefs"), 1);
    EXPECT_EQ(ReadBytes(dir_ / "blocker"), "x");

    p.SetString("name", "Aylin");
    p.DeleteKey("before");
    p.Commit();
    p.Save();
    EXPECT_EQ(p.GetString("name"), "Aylin");
    EXPECT_FALSE(p.HasKey("before"));

    // Once a file opens, what was written in memory goes into it.
    {
        // Gives the file its own "before", so the deletion made in memory has something to remove
        // when p opens it.
        Prefs seed(log_);
        ASSERT_TRUE(seed.Open(file_));
        seed.SetInt("before", 5);
        seed.SetInt("other", 6);
    }
    ASSERT_TRUE(p.Open(file_));
    // The pending deletion wins over the 5 in the file, while "other", which p never touched, is
    // read from the file.
    EXPECT_FALSE(p.HasKey("before"));
    EXPECT_EQ(p.GetInt("other"), 6);
    p.Commit();
    Prefs q(log_);
    ASSERT_TRUE(q.Open(file_));
    EXPECT_EQ(q.GetString("name"), "Aylin");
    EXPECT_FALSE(q.HasKey("before"));
    EXPECT_EQ(q.GetInt("other"), 6);
}

TEST_F(PrefsTest, FailedCommitKeepsWritesPendingAndRetries) {
    Prefs p(log_);
    ASSERT_TRUE(p.Open(file_));
    p.SetInt("kept", 1);
    p.SetInt("gone", 2);
    p.Commit();

    // Another connection holds the write lock, as a stuck writer would.
    sqlite3* other = nullptr;
    // A plain SQLite connection is used because it can keep a transaction open; BEGIN IMMEDIATE
    // takes the write lock at once, without waiting for a first write.
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    p.DeleteAll();
    p.SetInt("kept", 10);
    p.Commit();
    EXPECT_TRUE(p.HasPendingWrites());
    EXPECT_EQ(CountLines(log_, {Log::Kind::Error}, "cannot save"), 1);
    p.SetString("late", "x");
    p.Commit();  // the same failure again is not logged every frame
    EXPECT_EQ(CountLines(log_, {Log::Kind::Error}, "cannot save"), 1);
    EXPECT_EQ(p.GetInt("kept"), 10);
    EXPECT_FALSE(p.HasKey("gone"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No new write is made here: the commit has to send everything left over from the two failed
    // ones.
    p.Commit();
    EXPECT_FALSE(p.HasPendingWrites());
    Prefs q(log_);
    ASSERT_TRUE(q.Open(file_));
    EXPECT_EQ(q.GetInt("kept"), 10);
    EXPECT_EQ(q.GetString("late"), "x");
    // "gone" was committed before the lock, so its absence shows that the DeleteAll stayed pending
    // too, and not just the values set after it.
    EXPECT_FALSE(q.HasKey("gone"));
}


// Faults that say nothing about the progress in the store: it must stay exactly as it is, the
// run goes on in memory without writing to it, and once the fault is gone the progress is
// there again.
struct NotDamageCase {
    const char* name;
    // Causes the fault on a closed, healthy store at `file` (in `dir`); returns what lifts it.
    std::function<std::function<void()>(const fs::path& dir, const fs::path& file)> cause;
};

// For each case a healthy store is made, the fault caused, a run played on memory alone, the fault
// lifted, and the store read again with its first values.
TEST_F(PrefsTest, AStoreThatCannotBeOpenedForAnotherReasonIsLeftAsItIs) {
    const NotDamageCase cases[] = {
        {"its journal is a folder",
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             // A folder stands where SQLite needs a file. It is not empty, so lifting the fault
             // takes remove_all.
             const fs::path wal = fs::path(file.string() + "-wal");
             fs::create_directories(wal / "inside");
             return [wal] { fs::remove_all(wal); };
         }},
        {"another process holds it exclusively",
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             // The handle lives on the heap because the returned function uses it after this
             // lambda has ended; that function closes and frees it, so it must be called exactly
             // once.
             auto* other = new sqlite3*(nullptr);
             EXPECT_EQ(sqlite3_open(file.c_str(), other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(*other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             return [other] {
                 sqlite3_exec(*other, "ROLLBACK", nullptr, nullptr, nullptr);
                 // In exclusive locking mode the lock outlives the transaction, so it is the
                 // close, not the rollback, that gives the file back.
                 sqlite3_close(*other);
                 delete other;
             };
         }},
        {"it is a link to a store outside its folder",
         [](const fs::path& dir, const fs::path& file) -> std::function<void()> {
             // The target lies beside the test's folder, where TearDown does not reach; the
             // returned function moves it back in.
             const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.db");
             fs::rename(file, outside);
             fs::create_symlink(outside, file);
             return [file, outside] {
                 // Removes the link itself and not its target, which frees the name for the real
                 // store.
                 fs::remove(file);
                 fs::rename(outside, file);
             };
         }},
        {"it is a link to nothing",
         [](const fs::path& dir, const fs::path& file) -> std::function<void()> {
             const fs::path away = dir / "moved.db";
             fs::rename(file, away);
             fs::create_symlink(dir / "missing.db", file);
             return [file, away, dir] {
                 // Checked before the cleanup: opening a database for writing through such a link
                 // could create a new, empty one at its target.
                 EXPECT_FALSE(fs::exists(dir / "missing.db")) << "the link's target was created";
                 fs::remove(file);
                 fs::rename(away, file);
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.ClearRecent();
        {
            Prefs p(log_);
            ASSERT_TRUE(p.Open(file_));
            p.SetInt("FinalLevel", 251);
            p.SetString("ID", "player");
        }
        const std::string before = ReadBytes(file_);
        std::function<void()> lift = c.cause(dir_, file_);
        // Taken again because the fault changes what the path shows: through the link to nothing
        // it reads as empty, though the store still exists under another name. Writes during the
        // run are judged against this, the restored store against the earlier copy.
        const std::string seenBefore = ReadBytes(file_);

        {
            Prefs p(log_);
            EXPECT_FALSE(p.Open(file_));
            EXPECT_FALSE(p.IsOpen());
            EXPECT_EQ(CountLines(log_, {Log::Kind::Error}, "will not be saved"), 1);
            EXPECT_EQ(Problems(), 1);
            // The run plays on, on fresh values kept in memory.
            EXPECT_EQ(p.GetInt("FinalLevel", 1), 1);
            p.SetInt("FinalLevel", 2);
            p.Commit();
            p.Save();
            EXPECT_EQ(p.GetInt("FinalLevel", 1), 2);
        }
        EXPECT_TRUE(MovedAside().empty());
        EXPECT_TRUE(ReadBytes(file_) == seenBefore) << "the store was written";
        lift();
        EXPECT_TRUE(ReadBytes(file_) == before) << "the store is not as it was";

        // Drops the error expected above, so that the count at the end covers only the reopening.
        log_.ClearRecent();
        Prefs q(log_);
        ASSERT_TRUE(q.Open(file_));
        EXPECT_EQ(q.GetInt("FinalLevel"), 251);
        EXPECT_EQ(q.GetString("ID"), "player");
        EXPECT_EQ(Problems(), 0);
    }
}

// The folder has content, so the test can tell that it was neither replaced nor renamed.
TEST_F(PrefsTest, AStoreThatIsAFolderIsNotMovedAside) {
    fs::create_directories(file_ / "keep");
    Prefs p(log_);
    EXPECT_FALSE(p.Open(file_));
    EXPECT_EQ(CountLines(log_, {Log::Kind::Error}, "will not be saved"), 1);
    EXPECT_TRUE(fs::is_directory(file_ / "keep"));
    EXPECT_TRUE(MovedAside().empty());
}

// Differs from the unusable path test, where writes made in memory go into the next file opened.
// Here a store with progress exists but could not be read, so the run's fresh values must not
// overwrite it: 251 stays and the 1 is dropped.
TEST_F(PrefsTest, WritesOfARunOnMemoryDoNotReachAStoreOpenedLater) {
    {
        Prefs p(log_);
        ASSERT_TRUE(p.Open(file_));
        p.SetInt("FinalLevel", 251);
    }
    const fs::path wal = fs::path(file_.string() + "-wal");
    fs::create_directories(wal);
    Prefs p(log_);
    ASSERT_FALSE(p.Open(file_));
    p.SetInt("FinalLevel", 1);  // this run's fresh default
    fs::remove(wal);
    ASSERT_TRUE(p.Open(file_));
    EXPECT_EQ(p.GetInt("FinalLevel"), 251);
    // Saving after the reopening shows that the dropped value was not left pending either.
    p.Save();
    Prefs q(log_);
    ASSERT_TRUE(q.Open(file_));
    EXPECT_EQ(q.GetInt("FinalLevel"), 251);
}

// A win's writes, as the level controller makes them, with a bit of text as the other keys
// of a frame carry.
void Win(Prefs& p, int level) {
    // Stores the next level to play, so after winning level 400 the file holds 401.
    p.SetInt("FinalLevel", level + 1);
    p.SetInt("Stars", level);
    p.SetInt("Coins", level * 37);
    p.SetString("last_pause_time", "2026-12-25 05:00:00." + std::to_string(level % 1000));
    p.SetString("note", std::string(300, static_cast<char>('a' + level % 26)));
    p.Commit();
}

TEST(PrefsOnASmallDisk, SavesGoOnWithLittleFreeSpace) {
    testing_support::SmallDisk disk(2 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    const fs::path file = disk.path() / "prefs.sqlite";
    Log log;
    log.SetEcho(false);
    Prefs p(log);
    ASSERT_TRUE(p.Open(file));
    // The first win comes before space gets short, so the store already exists on the disk when
    // the rest is taken away.
    Win(p, 1);
    disk.LeaveFree(160 * 1024);
    int failed = 0;
    // 399 commits write more than the 160 KiB left free, so they all fit only if the journal's
    // space is used again instead of growing with each save.
    for (int level = 2; level <= 400; ++level) {
        Win(p, level);
        if (p.HasPendingWrites()) ++failed;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(log.Count("cannot save"), 0);
    p.Close();
    Prefs q(log);
    ASSERT_TRUE(q.Open(file));
    EXPECT_EQ(q.GetInt("FinalLevel"), 401);
    // Bounds the store and its journal together, so neither can grow unnoticed at the other's
    // cost.
    EXPECT_LE(fs::file_size(file) + JournalSize(file), 200u * 1024);
}

TEST(PrefsOnASmallDisk, PendingWritesLandWhenSpaceComesBack) {
    testing_support::SmallDisk disk(1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    const fs::path file = disk.path() / "prefs.sqlite";
    Log log;
    log.SetEcho(false);
    Prefs p(log);
    ASSERT_TRUE(p.Open(file));
    Win(p, 1);
    disk.Fill();
    // More than the journal's room: the disk has to give it space.
    p.SetString("big", std::string(200 * 1024, 'b'));
    // The big value stays pending after a failed commit, so each of these wins has to carry it
    // again. The log must still hold one line for the whole stretch.
    for (int level = 2; level <= 30; ++level) Win(p, level);
    EXPECT_TRUE(p.HasPendingWrites());
    EXPECT_EQ(log.Count("cannot save"), 1) << "one line, not one a frame";
    disk.Free();
    // One commit now lands everything held back: the big value and the latest level, 31 + 1 = 32.
    Win(p, 31);
    EXPECT_FALSE(p.HasPendingWrites());
    EXPECT_EQ(log.Count("saved '" + file.string() + "' again"), 1) << "the save that landed says so";
    p.Close();
    Prefs q(log);
    ASSERT_TRUE(q.Open(file));
    EXPECT_EQ(q.GetInt("FinalLevel"), 32);
    EXPECT_EQ(q.GetString("big").size(), 200u * 1024);
}

}  // namespace
