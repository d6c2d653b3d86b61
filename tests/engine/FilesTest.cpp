/*
 * Checks the file helpers where things go wrong: a full disk, an occupied temporary name, a path
 * that is no regular file, a name that leads out of its folder and a lock holder that is killed.
 * The tests work on real folders and a small disk of limited size, then look at both the returned
 * result and what is left on disk. Most also count log messages or search the reason text, so the
 * wording of those messages is part of what is tested. The lock test forks a child process and
 * uses a pipe to know when the child holds the lock.
 */
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
namespace files = engine::files;

// Counts the direct entries of a folder, subfolders included, without descending into them. A
// leftover temporary therefore shows up as one more than expected.
std::size_t FilesIn(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(FilesOnAFullDisk, AWholeFileWriteFailsAndLeavesTheOldFileAndNoTemporary) {
    testing_support::SmallDisk disk(256 * 1024);
    // The small disk may not be available on every machine; the test is then skipped with the
    // reason instead of failing.
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    Log log;
    log.SetEcho(false);
    const fs::path file = disk.path() / "queue.json";
    // The old content has to be in place before the disk is filled, since the test is about its
    // survival.
    ASSERT_TRUE(files::WriteTextAtomic(file, "old\n", &log));
    disk.Fill();

    EXPECT_FALSE(files::WriteTextAtomic(file, std::string(64 * 1024, 'n'), &log));
    EXPECT_EQ(files::ReadText(file).value_or("?"), "old\n");
    EXPECT_EQ(log.Count("Cannot write " + file.string()), 1);
    EXPECT_EQ(FilesIn(disk.path()), 3u) << "the file and the two fillers, no temporary left";

    disk.Free();
    // The same path must be writable again once there is room, so the failed attempt may leave
    // nothing that blocks a later one.
    EXPECT_TRUE(files::WriteTextAtomic(file, "new\n", &log));
    EXPECT_EQ(files::ReadText(file).value_or("?"), "new\n");
}

TEST(FilesOnAFullDisk, AnAppendIsWholeOrCutBack) {
    testing_support::SmallDisk disk(256 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    Log log;
    log.SetEcho(false);
    const fs::path file = disk.path() / "events.jsonl";
    ASSERT_TRUE(files::AppendText(file, "{\"n\":1}\n", &log));
    // The record below is 14 + 40000 + 3 = 40017 bytes, far more than the 3000 left, so a plain
    // append could stop partway through it.
    disk.LeaveFree(3000);
    // Bigger than what is left: some of it would fit.
    EXPECT_FALSE(files::AppendText(file, "{\"n\":2,\"pad\":\"" + std::string(40'000, 'p') + "\"}\n", &log));
    EXPECT_EQ(files::ReadText(file).value_or("?"), "{\"n\":1}\n");
    EXPECT_EQ(log.Count("Appending to " + file.string() + " failed"), 1);
    disk.Free();
    // Had part of the failed record stayed, this one would be joined to it on the same line and
    // both would be unreadable as JSON lines.
    EXPECT_TRUE(files::AppendText(file, "{\"n\":3}\n", &log));
    EXPECT_EQ(files::ReadText(file).value_or("?"), "{\"n\":1}\n{\"n\":3}\n");
}

TEST(Files, WholeFileWritesTakeANameOfTheirOwnForTheirTemporary) {
    // A folder where a fixed temporary name would be, as a crashed run or another writer
    // leaves one: the write goes ahead.
    testing_support::TempDir dir;
    Log log;
    log.SetEcho(false);
    const fs::path file = dir.path() / "Data.csv";
    fs::create_directories(dir.path() / "Data.csv.tmp");
    ASSERT_TRUE(files::WriteTextAtomic(file, "1,2\n", &log));
    ASSERT_TRUE(files::WriteTextAtomic(file, "3,4\n", &log));
    EXPECT_EQ(files::ReadText(file).value_or("?"), "3,4\n");
    // The two entries are Data.csv and the folder Data.csv.tmp, so neither write left a temporary
    // of its own.
    EXPECT_EQ(FilesIn(dir.path()), 2u);
    EXPECT_EQ(log.Recent().size(), 0u);
    // A target that cannot be replaced (a folder) fails and leaves nothing behind.
    fs::create_directories(dir.path() / "folder");
    EXPECT_FALSE(files::WriteTextAtomic(dir.path() / "folder", "x", &log));
    // The two entries from before plus the new folder make three; a temporary from the failed
    // write would be a fourth.
    EXPECT_EQ(FilesIn(dir.path()), 3u);
}

TEST(Files, ReadingSaysWhatIsNotAFile) {
    testing_support::TempDir dir;
    Log log;
    log.SetEcho(false);
    fs::create_directories(dir.path() / "levels.txt");
    EXPECT_FALSE(files::ReadText(dir.path() / "levels.txt", &log));
    EXPECT_EQ(log.Count("levels.txt: it is a folder, not a file"), 1);
    // The kind of file has to be checked before reading, because a loop that reads to the end of
    // this device would never finish.
    EXPECT_FALSE(files::ReadText("/dev/zero", &log)) << "a device that never ends is not read";
    EXPECT_EQ(log.Count("/dev/zero: it is a device, not a file"), 1);
}

TEST(Files, ContentNamesStayInsideTheirFolder) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::create_directories(content / "sprites");
    fs::create_directories(dir.path() / "outside");
    // The link targets really exist, so a refusal below cannot be put down to a missing file.
    std::ofstream(dir.path() / "outside" / "secret.svg") << "<svg/>";
    std::ofstream(content / "sprites" / "piece.svg") << "<svg/>";
    fs::create_symlink(dir.path() / "outside" / "secret.svg", content / "sprites" / "link-out.svg");
    fs::create_symlink(content / "sprites" / "piece.svg", content / "sprites" / "link-in.svg");
    fs::create_directory_symlink(dir.path() / "outside", content / "sprites" / "dir-out");

    struct Case {
        std::string name;
        bool inside;
        const char* why;
    };
    // A name is judged by where it ends up: ".." is accepted while the path stays inside, and a
    // link is accepted if its target is inside. The file need not exist yet. "." is refused
    // because it names the folder itself. The NUL case gives its length, 17 + 1 + 4 = 22, since a
    // string built without it would end at the NUL and become a valid name.
    const Case cases[] = {
        {"sprites/piece.svg", true, ""},
        {"sprites/./piece.svg", true, ""},
        {"sprites/../sprites/piece.svg", true, ""},
        {"sprites/not-yet.svg", true, ""},
        {"sprites/link-in.svg", true, ""},
        {"/etc/passwd", false, "absolute"},
        {"../../etc/hostname", false, "leaves the folder"},
        {"sprites/../../outside/secret.svg", false, "leaves the folder"},
        {"..", false, "leaves the folder"},
        {".", false, "leaves the folder"},
        {"", false, "empty"},
        {std::string("sprites/piece.svg\0.txt", 22), false, "NUL"},
        {"sprites/link-out.svg", false, "link"},
        {"sprites/dir-out/secret.svg", false, "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        std::string why;
        const auto found = files::InsideFolder(content, c.name, &why);
        EXPECT_EQ(found.has_value(), c.inside) << why;
        if (!c.inside) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        } else if (found) {
            // A path outside the folder would have ".." as its first relative part, so this also
            // confirms that the result lies below content.
            EXPECT_EQ(found->lexically_relative(content).begin()->string(), "sprites");
        }
    }
}

TEST(Files, AFolderLockAdmitsOneHolderAndDiesWithIt) {
    testing_support::TempDir dir;
    std::string why;
    files::FolderLock first, second;
    ASSERT_EQ(first.Lock(dir.path(), why), files::FolderLock::Result::Locked) << why;
    // Both locks belong to this process, so exclusion has to work between objects and not just
    // between processes.
    EXPECT_EQ(second.Lock(dir.path(), why), files::FolderLock::Result::Busy);
    EXPECT_NE(why.find("another process"), std::string::npos) << why;
    first.Unlock();
    ASSERT_EQ(second.Lock(dir.path(), why), files::FolderLock::Result::Locked) << why;
    // The lock must be free before the fork, or the child could not take it and would report 0.
    second.Unlock();

    // A holder that is killed leaves no stale lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it never returns into the test runner and runs no cleanup
    // that belongs to the parent, such as removing the folder.
    if (pid == 0) {
        files::FolderLock held;
        std::string w;
        const char ok = held.Lock(dir.path(), w) == files::FolderLock::Result::Locked ? 1 : 0;
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // The read blocks until the child has tried to lock, so the Busy check below cannot run too
    // early.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(first.Lock(dir.path(), why), files::FolderLock::Result::Busy);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // waitpid has returned by now, so the child is gone and its open files are closed; without
    // that wait this attempt could still find the folder busy.
    EXPECT_EQ(first.Lock(dir.path(), why), files::FolderLock::Result::Locked) << why;
}

}  // namespace
