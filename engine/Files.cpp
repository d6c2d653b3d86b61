/*
 * Reads, replaces, appends to and locks files through POSIX calls, and reports failure by return
 * value, with a message where a log is given. Whole-file writes share one path: fill a temporary
 * file, close it, then rename it over the target, with syncs around the rename when the caller
 * needs durability. Reads go through one loop that JSON and text assets build on. Descriptors of
 * reads and writes sit in a scope guard, so early returns do not leak them, while the folder lock
 * keeps its own descriptor open for as long as it is held.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace files {

namespace fs = std::filesystem;

namespace {

// The log is optional: with null, a failure shows only in the caller's return value.
void Report(Log* log, const std::string& message) {
    if (log) log->Error(message);
}

std::string Errno(int e) {
    return std::strerror(e);
}

// Closes on scope exit unless released.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // close() reports errors of writes the kernel deferred (NFS, some full disks).
    int Close() {
        const int rc = ::close(fd);
        // Cleared even when close fails, so the destructor does not close the number a second
        // time.
        fd = -1;
        return rc;
    }
};

// Writes every byte or says why not; short writes and interruptions are resumed.
bool WriteAll(int fd, std::string_view text, int& error) {
    // If 10 bytes are asked for and write takes 4, p moves on by 4 and the next round asks for 6.
    // Empty text skips the loop and succeeds, leaving `error` untouched.
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // No progress and no errno: treated as a full disk, since retrying could loop forever.
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    // Callers ask only after S_ISREG has said no, so this is the fallback for kinds not listed
    // above.
    return "not a regular file";
}

}  // namespace

std::optional<std::string> ReadText(const fs::path& path, Log* log) {
    struct stat st {};
    // Asked before opening, because opening a pipe for reading would wait for a writer. stat
    // follows links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &st) != 0) {
        Report(log, "Cannot read " + path.string() + ": " + Errno(errno));
        return std::nullopt;
    }
    // A folder reads as empty and a device may never end: neither is a file of ours.
    if (!S_ISREG(st.st_mode)) {
        Report(log, "Cannot read " + path.string() + ": it is " + KindOf(st.st_mode) + ", not a file");
        return std::nullopt;
    }
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        Report(log, "Cannot read " + path.string() + ": " + Errno(errno));
        return std::nullopt;
    }
    std::string text;
    // The size is only a hint to save reallocations; the loop reads until end of file, so a file
    // that grew meanwhile is still read to its end.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Report(log, "Reading " + path.string() + " failed: " + Errno(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

namespace {

// A temporary file beside the target, renamed over it; synced (the file, then the folder)
// when `durable`.
bool WriteReplacing(const fs::path& path, std::string_view text, Log* log, bool durable) {
    std::error_code ec;
    // A bare file name has no parent path; "." stands in so that the folder can be opened for the
    // sync below.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The error is not looked at here: if the folder is still missing, opening the temporary file
    // fails and reports it.
    fs::create_directories(folder, ec);
    // A name of this process and this call: two writers never share a temporary file, and a
    // leftover from a crashed run is never taken for ours.
    static std::atomic<unsigned> counter{0};
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path;
        tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        // O_EXCL refuses a name that exists, and the loop then takes the next counter value. For
        // "a.json" in process 812 with the counter at 3, the name is "a.json.tmp-812-3". Other
        // errors would not change with the name, so they end the loop.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Report(log,
               "Cannot write " + path.string() + ": cannot make a temporary file beside it: " + Errno(errno));
        return false;
    }
    Fd out(fd);
    // The error comes in as an argument, read before Close and unlink can overwrite errno. The
    // descriptor may already be closed when closing or renaming is what failed.
    auto fail = [&](const std::string& what, int error) {
        Report(log, "Cannot write " + path.string() + ": " + what + ": " + Errno(error));
        if (out.fd >= 0) out.Close();
        ::unlink(tmp.c_str());
        return false;
    };
    int error = 0;
    if (!WriteAll(out.fd, text, error)) return fail("writing failed", error);
    // The bytes reach the disk before the name does, or a power cut could leave the new name
    // on an empty file.
    if (durable && ::fsync(out.fd) != 0) return fail("sync failed", errno);
    // Closed before the rename, so a write error that surfaces only now still leaves the target
    // untouched.
    if (out.Close() != 0) return fail("closing failed", errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace it", errno);
    if (!durable) return true;
    // And the rename itself is made durable by syncing the folder that holds both names.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL and ENOTSUP mean the file system cannot sync a folder, which is not counted as a
    // failure.
    if (dir.fd < 0 || (::fsync(dir.fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        Report(log, "Wrote " + path.string() + " but cannot sync its folder: " + Errno(errno));
        return false;
    }
    return true;
}

}  // namespace

bool WriteTextAtomic(const fs::path& path, std::string_view text, Log* log) {
    return WriteReplacing(path, text, log, true);
}

bool ReplaceText(const fs::path& path, std::string_view text, Log* log) {
    return WriteReplacing(path, text, log, false);
}

bool AppendText(const fs::path& path, std::string_view text, Log* log) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    Fd out(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (out.fd < 0) {
        Report(log, "Cannot append to " + path.string() + ": " + Errno(errno));
        return false;
    }
    struct stat st {};
    // Asked of the open descriptor, so the answer is about the very file being written; st_size
    // also records the length to cut back to. If 25 of 40 bytes reach a 100-byte file, it is cut
    // from 125 back to 100.
    if (::fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Report(log, "Cannot append to " + path.string() + ": it is not a regular file");
        return false;
    }
    int error = 0;
    if (!WriteAll(out.fd, text, error)) {
        // Back to where it was: a reader of the file sees whole lines only.
        const bool cut = ::ftruncate(out.fd, st.st_size) == 0;
        Report(log, "Appending to " + path.string() + " failed: " + Errno(error) +
                        (cut ? "" : "; the partial write could not be cut back"));
        return false;
    }
    if (out.Close() != 0) {
        Report(log, "Appending to " + path.string() + " failed: " + Errno(errno));
        return false;
    }
    return true;
}

std::optional<nlohmann::json> ReadJson(const fs::path& path, Log* log) {
    auto text = ReadText(path, log);
    if (!text) return std::nullopt;
    // The last argument turns exceptions off: bad input, including an empty file, gives a
    // discarded value instead. A document that is just `null` is well-formed and is returned.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Report(log, path.string() + " is not well-formed JSON");
        return std::nullopt;
    }
    return j;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // A path that cannot be examined counts as not existing; a folder counts as existing.
    return fs::exists(path, ec);
}

bool Remove(const fs::path& path, Log* log) {
    std::error_code ec;
    // Removing a path that does not exist sets no error, so it counts as success.
    fs::remove(path, ec);
    if (ec) {
        Report(log, "Cannot remove " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(path, ec);
    // On error file_size returns the largest uintmax_t, which must not reach callers as a size.
    return ec ? 0 : n;
}

std::optional<fs::path> InsideFolder(const fs::path& folder, std::string_view name, std::string* why,
                                     bool followLinks) {
    auto refuse = [why](const std::string& reason) -> std::optional<fs::path> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (name.empty()) return refuse("is empty");
    // System calls stop at the first NUL, so the path opened would differ from the one checked
    // here.
    if (name.find('\0') != std::string_view::npos) return refuse("contains a NUL byte");
    const fs::path given(name);
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory())
        return refuse("is an absolute path; name a file inside the folder");
    const fs::path rel = given.lexically_normal();
    // Normalizing moves any ".." that is left to the front, so looking at the first part is
    // enough: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and is refused. "a/.."
    // becomes ".", the folder itself.
    if (rel.empty() || rel == "." || *rel.begin() == "..") return refuse("leaves the folder");
    const fs::path joined = folder / rel;
    if (!followLinks) return joined;
    // Links are followed as the file would be opened: one that points out of the folder is
    // as much outside as a "..".
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return refuse("cannot be resolved: " + ec.message());
    // The weak form resolves the part that exists and keeps the rest as written, so a file not yet
    // made passes.
    const fs::path real = fs::weakly_canonical(joined, ec);
    if (ec) return refuse("cannot be resolved: " + ec.message());
    // Compared part by part, not as a string prefix: from "/data/app", "/data/app2/x" is
    // "../app2/x" and so outside.
    const fs::path inside = real.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") return refuse("leads out of the folder through a link");
    return joined;
}

FolderLock::~FolderLock() {
    Unlock();
}

void FolderLock::Unlock() {
    // Closing the descriptor drops the lock. The lock file stays in the folder, and calling this
    // with nothing held does nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FolderLock::Result FolderLock::Lock(const fs::path& folder, std::string& why) {
    // flock treats two opens of a file as rivals even within one process, so locking the same
    // folder again would otherwise report Busy against itself.
    Unlock();
    const fs::path file = folder / kFileName;
    // The folder must already exist, and O_NOFOLLOW makes a symbolic link in place of the lock
    // file an error.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot open " + file.string() + ": " + Errno(errno);
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            why = "another process holds " + file.string();
            return Result::Busy;
        }
        why = "cannot lock " + file.string() + ": " + Errno(e);
        return Result::Failed;
    }
    // Stored only once the lock is held, so Held() is false after Busy or Failed.
    fd_ = fd;
    return Result::Locked;
}

}  // namespace files

std::shared_ptr<const TextAsset> TextAsset::Load(const std::filesystem::path& path, Log* log) {
    auto text = files::ReadText(path, log);
    if (!text) return nullptr;
    auto asset = std::make_shared<TextAsset>();
    // The name drops the folder and the last extension: "levels/a.b.txt" gives "a.b".
    asset->name = path.stem().string();
    asset->text = std::move(*text);
    return asset;
}

}  // namespace engine
