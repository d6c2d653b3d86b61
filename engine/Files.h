#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;

// Files of the app: authored content (read only) and the persistent data directory. Every
// call returns a result the caller checks and logs its failure; none throws.
namespace files {

// A regular file's text; a folder, a device or a missing file is an error naming what it is.
std::optional<std::string> ReadText(const std::filesystem::path& path, Log* log = nullptr);
// Every whole-file write of the game (queue file, exports, pictures). The bytes go to a
// temporary file of a name no other writer uses, beside the target, which is synced and then
// renamed over the target, and the folder is synced after, so a crash or a power cut leaves
// either the old or the new content, never a torn or empty file. False when any step failed;
// the target is then as it was.
bool WriteTextAtomic(const std::filesystem::path& path, std::string_view text, Log* log = nullptr);
// The same replacement without the syncs: never a torn file on a crash of the game, but a
// power cut may lose the new bytes. For files that are checked when read and made again when
// wrong (caches), where a sync per file would cost more than the file saves.
bool ReplaceText(const std::filesystem::path& path, std::string_view text, Log* log = nullptr);
// Appends `text` whole or not at all: a write that stops short (a full disk) is cut back, so
// the file never ends in a torn line.
bool AppendText(const std::filesystem::path& path, std::string_view text, Log* log = nullptr);
// A JSON document; a missing file or one that is not well-formed JSON is logged and empty.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, Log* log = nullptr);
bool Exists(const std::filesystem::path& path);
bool Remove(const std::filesystem::path& path, Log* log = nullptr);
// The size of a file in bytes, 0 when it is missing or cannot be asked.
std::uintmax_t SizeOf(const std::filesystem::path& path);

// `name`, a path written in content, as a file inside `folder`: relative, without a ".." that
// leaves the folder, and, once links are followed, still inside it. Nullopt with the reason in
// `why` otherwise. A file that does not exist (yet) is not an error here. Without
// `followLinks` only the name is checked, which asks nothing of the disk.
std::optional<std::filesystem::path> InsideFolder(const std::filesystem::path& folder, std::string_view name,
                                                  std::string* why = nullptr, bool followLinks = true);

// An exclusive lock on a folder, held while the object lives: one process at a time uses a
// data directory. The lock is the kernel's (flock on a file in the folder), so it goes with a
// process that dies, and no stale lock is left behind.
class FolderLock {
  public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Locked, Busy, Failed };
    // Busy: another process holds it. Failed: the lock file cannot be made (why says so).
    Result Lock(const std::filesystem::path& folder, std::string& why);
    bool Held() const { return fd_ >= 0; }
    void Unlock();

    static constexpr const char* kFileName = ".lock";

  private:
    int fd_ = -1;
};

}  // namespace files

// A text resource authored in content (a level file, a dialogue sheet): its name and text.
struct TextAsset {
    std::string name;
    std::string text;

    static std::shared_ptr<const TextAsset> Load(const std::filesystem::path& path, Log* log = nullptr);
};

}  // namespace engine
