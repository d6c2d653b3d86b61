#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

class Log;

// The persistent preference store: integers and strings by key, kept in an SQLite file in
// the app's data directory. Writes are visible at once and reach the file in one
// transaction at Commit (end of frame), Save, pause and quit, so a crash loses at most
// the current frame and never leaves a half-written store. A file SQLite finds damaged is
// moved aside and a fresh store is started; a store that cannot be opened for any other
// reason is left untouched and the run keeps its writes in memory. The game never stops on it.
class Prefs {
public:
    explicit Prefs(Log& log);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens (or creates) the store file. Without an open file the store lives in memory.
    // Returns false when the file could not be used at all; the store then stays in memory,
    // and when the file existed, no write of this run is kept for a store opened later. A
    // link to a file outside the store's folder, or to nothing, is not opened.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    const std::filesystem::path& File() const { return file_; }

    // A key read with the other type answers the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Commits pending writes now.
    void Save();
    // Called by the engine at the end of every frame; commits when anything changed.
    void Commit() { if (!pending_.empty() || clearAll_) Save(); }
    bool HasPendingWrites() const { return !pending_.empty() || clearAll_; }

private:
    using Value = std::variant<int, std::string>;
    struct Db;

    bool OpenFile(const std::filesystem::path& file);
    // Replaces the values with what the file holds, keeping writes still pending.
    void Load(std::unordered_map<std::string, Value> stored);

    Log& log_;
    std::filesystem::path file_;
    std::unique_ptr<Db> db_;
    std::unordered_map<std::string, Value> values_;
    // Keys written or deleted since the last commit: a value, or nullopt for a deletion.
    std::unordered_map<std::string, std::optional<Value>> pending_;
    bool clearAll_ = false;
    // An existing store failed to open: this run's writes live in memory only.
    bool detached_ = false;
    // The reason the last save failed, empty after a good one; a failure that repeats every
    // frame is logged once.
    std::string saveError_;
};

}  // namespace engine
