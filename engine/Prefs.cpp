#include "engine/Prefs.h"

#include <sqlite3.h>

#include <climits>
#include <initializer_list>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/Log.h"

// Journal mode: WAL with synchronous=NORMAL. A commit is one append to the -wal file that
// ends with a commit frame, so a process killed at any point leaves every committed frame
// readable and drops only the unfinished one; NORMAL skips the fsync per commit (it syncs at
// checkpoints), which keeps the end-of-frame commit cheap. A power cut can lose the last
// few frames but never corrupts the file. Where WAL is unavailable we fall back to the
// rollback journal with synchronous=FULL, which gives the same guarantee at a higher cost.

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// Opening may meet another connection finishing a commit; wait for it. A frame commit does
// not wait long: if the lock is held it retries on the next frame instead of stalling one.
constexpr int kOpenBusyMs = 1000;
constexpr int kCommitBusyMs = 20;

// The journal is checkpointed once it holds this many pages and cut back to this size after,
// so it stays small on a nearly full disk instead of growing to the default 1,000 pages (4 MB)
// before its first checkpoint.
constexpr int kCheckpointPages = 16;
constexpr int kJournalLimitBytes = 64 * 1024;

enum class OpenResult { Ok, Damaged, Failed };

// Only what SQLite itself calls damage moves a file aside. Anything else (permissions, a
// lock, a journal that cannot be opened, a full disk, a link to nowhere) says nothing about
// the player's progress in it, which must be left as it is for the next launch.
OpenResult Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return OpenResult::Damaged;
        default:
            return OpenResult::Failed;
    }
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

fs::path WithSuffix(fs::path p, const std::string& suffix) {
    p += suffix;
    return p;
}

// Renames a damaged file to "<file>.corrupt-<n>" with the first n not taken, so earlier
// copies are kept for inspection. Its journal files go with it so the copy stays whole.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
    std::error_code ec;
    for (int n = 1; n <= 1000; ++n) {
        fs::path candidate = WithSuffix(file, ".corrupt-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(candidate, ec)) ||
            fs::exists(fs::symlink_status(WithSuffix(candidate, "-wal"), ec)))
            continue;
        fs::rename(file, candidate, ec);
        if (ec) {
            error = "cannot rename it to " + Quoted(candidate) + ": " + ec.message();
            return false;
        }
        for (const char* suffix : {"-wal", "-journal"}) {
            fs::path side = WithSuffix(file, suffix);
            if (!fs::exists(fs::symlink_status(side, ec))) continue;
            fs::rename(side, WithSuffix(candidate, suffix), ec);
            if (ec && !fs::remove(side, ec)) {
                error = "cannot move " + Quoted(side) + " away";
                return false;
            }
        }
        fs::remove(WithSuffix(file, "-shm"), ec);  // derived from the -wal, safe to drop
        aside = std::move(candidate);
        return true;
    }
    error = "too many damaged copies are already kept next to it";
    return false;
}

// A statement used once, finalized on scope exit.
class Query {
public:
    Query(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool Prepared() const { return rc_ == SQLITE_OK; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    // Steps once; true while there is a row. rc() tells whether the end was clean.
    bool Next() {
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    std::string Text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

}  // namespace

struct Prefs::Db {
    sqlite3* h = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string error;  // the message of the last failed step

    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        for (sqlite3_stmt* s : {begin, commit, rollback, put, erase, eraseAll}) sqlite3_finalize(s);
        sqlite3_close_v2(h);
    }

    std::string Message() const {
        if (!h) return "out of memory";
        std::string m = sqlite3_errmsg(h);
        // SQLite's "unable to open database file" does not say why; the system does.
        if (const int e = sqlite3_system_errno(h); e != 0) m += " (" + std::error_code(e, std::system_category()).message() + ")";
        return m;
    }

    OpenResult Fail(int rc, const std::string& what, std::string& why) const {
        why = what + ": " + Message();
        return Classify(rc);
    }

    // Opens the file, checks that it is a sound store of ours and reads it into `out`.
    // Rows this build cannot read are skipped and counted in `skipped`.
    OpenResult Open(const fs::path& file, std::unordered_map<std::string, Value>& out, int& skipped,
                    std::string& why) {
        int rc = sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "open", why);
        sqlite3_busy_timeout(h, kOpenBusyMs);

        // Check before anything writes to the file, so a damaged one is moved aside as it was.
        {
            Query check(h, "PRAGMA quick_check");
            if (!check.Prepared()) return Fail(check.rc(), "check", why);
            std::string verdict;
            while (check.Next())
                if (verdict.empty()) verdict = check.Text(0);
            if (check.rc() != SQLITE_DONE) return Fail(check.rc(), "check", why);
            if (verdict != "ok") {
                why = "integrity check failed: " + verdict;
                return OpenResult::Damaged;
            }
        }

        bool haveTable = false;
        {
            static const char* const kColumns[][2] = {
                {"key", "TEXT"}, {"kind", "INTEGER"}, {"ivalue", "INTEGER"}, {"svalue", "TEXT"}};
            Query info(h, "PRAGMA table_info(prefs)");
            if (!info.Prepared()) return Fail(info.rc(), "read schema", why);
            std::size_t n = 0;
            bool shapeOk = true;
            while (info.Next()) {
                bool keyColumn = n == 0;
                shapeOk = shapeOk && n < std::size(kColumns) && info.Text(1) == kColumns[n][0] &&
                          sqlite3_stricmp(info.Text(2).c_str(), kColumns[n][1]) == 0 &&
                          (sqlite3_column_int(info.get(), 5) != 0) == keyColumn;
                ++n;
            }
            if (info.rc() != SQLITE_DONE) return Fail(info.rc(), "read schema", why);
            haveTable = n > 0;
            if (haveTable && (!shapeOk || n != std::size(kColumns))) {
                why = "table 'prefs' has an unexpected shape";
                return OpenResult::Damaged;
            }
        }

        bool wal = false;
        {
            Query mode(h, "PRAGMA journal_mode=WAL");
            if (!mode.Prepared()) return Fail(mode.rc(), "set journal mode", why);
            if (mode.Next()) wal = sqlite3_stricmp(mode.Text(0).c_str(), "wal") == 0;
            if (mode.rc() != SQLITE_ROW && mode.rc() != SQLITE_DONE)
                return Fail(mode.rc(), "set journal mode", why);
        }
        const char* sync = wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
        if ((rc = sqlite3_exec(h, sync, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return Fail(rc, "set synchronous", why);
        if (wal) {
            sqlite3_wal_autocheckpoint(h, kCheckpointPages);
            const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kJournalLimitBytes);
            if ((rc = sqlite3_exec(h, limit.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
                return Fail(rc, "limit the journal", why);
        }
        if (!haveTable &&
            (rc = sqlite3_exec(h,
                               "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                               "kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT) WITHOUT ROWID",
                               nullptr, nullptr, nullptr)) != SQLITE_OK)
            return Fail(rc, "create table", why);

        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } const statements[] = {
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&put,
             "INSERT INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4) "
             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, "
             "svalue = excluded.svalue"},
            {&erase, "DELETE FROM prefs WHERE key = ?1"},
            {&eraseAll, "DELETE FROM prefs"},
        };
        for (const auto& s : statements)
            if ((rc = sqlite3_prepare_v3(h, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr)) !=
                SQLITE_OK)
                return Fail(rc, "prepare", why);

        Query rows(h, "SELECT key, kind, ivalue, svalue FROM prefs");
        if (!rows.Prepared()) return Fail(rows.rc(), "read", why);
        while (rows.Next()) {
            sqlite3_stmt* r = rows.get();
            const int kind = sqlite3_column_int(r, 1);
            const sqlite3_int64 i = sqlite3_column_int64(r, 2);
            if (kind == kKindInt && sqlite3_column_type(r, 2) == SQLITE_INTEGER && i >= INT_MIN &&
                i <= INT_MAX)
                out.insert_or_assign(rows.Text(0), Value{static_cast<int>(i)});
            else if (kind == kKindString && sqlite3_column_type(r, 3) == SQLITE_TEXT)
                out.insert_or_assign(rows.Text(0), Value{rows.Text(3)});
            else
                ++skipped;
        }
        if (rows.rc() != SQLITE_DONE) return Fail(rows.rc(), "read", why);
        return OpenResult::Ok;
    }

    int Step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = Message();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc;
    }

    static void BindText(sqlite3_stmt* s, int index, const std::string& text) {
        // The strings outlive the step, so SQLite need not copy them.
        sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }

    // Writes the changes in one transaction; on failure nothing of it reaches the file.
    bool Write(bool clearAll, const std::unordered_map<std::string, std::optional<Value>>& pending,
               std::string& why) {
        if (Step(begin) != SQLITE_DONE) {
            why = "begin: " + error;
            return false;
        }
        auto fail = [&](const char* what) {
            why = what + (": " + error);
            // Some errors (a full disk) already rolled the transaction back.
            if (!sqlite3_get_autocommit(h)) Step(rollback);
            return false;
        };
        if (clearAll && Step(eraseAll) != SQLITE_DONE) return fail("delete all");
        for (const auto& [key, value] : pending) {
            sqlite3_stmt* s = value ? put : erase;
            BindText(s, 1, key);
            if (value) {
                if (const int* i = std::get_if<int>(&*value)) {
                    sqlite3_bind_int(s, 2, kKindInt);
                    sqlite3_bind_int(s, 3, *i);
                } else {
                    sqlite3_bind_int(s, 2, kKindString);
                    BindText(s, 4, std::get<std::string>(*value));
                }
            }
            if (Step(s) != SQLITE_DONE) return fail("write");
        }
        if (Step(commit) != SQLITE_DONE) return fail("commit");
        return true;
    }

    // After a failed commit: moves what the journal holds into the file and cuts the journal
    // to nothing, which gives a full disk back the journal's space for the next try.
    void ShrinkJournal() { sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }
};

Prefs::Prefs(Log& log) : log_(log) {}

Prefs::~Prefs() {
    Close();
}

bool Prefs::Open(const fs::path& file) {
    Close();
    if (detached_) {
        pending_.clear();
        clearAll_ = false;
    }
    detached_ = false;
    file_ = file;
    return OpenFile(file);
}

namespace {

// A store reached through a link is used only when the link stays in the store's folder: one
// pointing elsewhere would have the game write the player's progress over whatever file it
// names. A link to nothing is not a store to start afresh in either.
bool LinkProblem(const fs::path& file, std::string& why) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return false;
    const fs::path target = fs::read_symlink(file, ec);
    const std::string named = ec ? std::string("?") : Quoted(target);
    if (!fs::exists(fs::status(file, ec))) {
        why = "it is a link to " + named + ", which does not exist";
        return true;
    }
    const fs::path folder = fs::weakly_canonical(file.has_parent_path() ? file.parent_path() : fs::path("."), ec);
    const fs::path real = fs::weakly_canonical(file, ec);
    const fs::path inside = real.lexically_relative(folder);
    if (ec || inside.empty() || *inside.begin() == "..") {
        why = "it is a link to " + named + ", outside its folder " + Quoted(folder);
        return true;
    }
    return false;
}

}  // namespace

bool Prefs::OpenFile(const fs::path& file) {
    // The player's progress may well be in a store we cannot open now: it is left untouched
    // (not moved aside, not written: a later write of this run's fresh values would replace
    // it) and the next launch tries again.
    const std::string memoryOnly =
        "; progress of this run will not be saved (the store is left as it is and tried again at the next launch)";
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            log_.Error("prefs: cannot create folder " + Quoted(file.parent_path()) + ": " + ec.message() +
                       memoryOnly);
            return false;
        }
    }
    const bool existed = fs::exists(fs::symlink_status(file, ec));
    auto refuse = [&](const std::string& why) {
        log_.Error("prefs: cannot open the store " + Quoted(file) + " (" + why + ")" + memoryOnly);
        // Writes of this run stay in memory; none is kept for a store opened later.
        detached_ = existed;
        return false;
    };
    if (std::string why; LinkProblem(file, why)) return refuse(why);

    auto db = std::make_unique<Db>();
    std::unordered_map<std::string, Value> stored;
    int skipped = 0;
    std::string why;
    OpenResult result = db->Open(file, stored, skipped, why);
    if (result == OpenResult::Damaged) {
        db.reset();  // the file must be closed before it is moved
        fs::path aside;
        std::string moveError;
        if (!MoveAside(file, aside, moveError)) return refuse("it is damaged (" + why + ") and " + moveError);
        log_.Error("prefs: store " + Quoted(file) + " is damaged (" + why + "); moved it to " +
                   Quoted(aside) + " and started a fresh store");
        db = std::make_unique<Db>();
        stored.clear();
        skipped = 0;
        result = db->Open(file, stored, skipped, why);
    }
    if (result != OpenResult::Ok) {
        db.reset();
        return refuse(why);
    }
    if (skipped > 0)
        log_.Warning("prefs: ignored " + std::to_string(skipped) + " unreadable entries in " + Quoted(file));
    sqlite3_busy_timeout(db->h, kCommitBusyMs);
    db_ = std::move(db);
    saveError_.clear();
    Load(std::move(stored));
    return true;
}

void Prefs::Load(std::unordered_map<std::string, Value> stored) {
    // Writes made while no file was open are still pending and go to this file at the next
    // commit, so they win over what the file holds.
    if (clearAll_) stored.clear();
    for (const auto& [key, value] : pending_) {
        if (value)
            stored.insert_or_assign(key, *value);
        else
            stored.erase(key);
    }
    values_ = std::move(stored);
}

void Prefs::Close() {
    if (!db_) return;
    Save();
    if (HasPendingWrites())
        log_.Error("prefs: closing " + Quoted(file_) + " with " + std::to_string(pending_.size()) +
                   " unsaved changes; they are kept in memory only");
    db_.reset();
    file_.clear();
}

bool Prefs::IsOpen() const {
    return db_ != nullptr;
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    values_.insert_or_assign(key, Value{value});
    pending_.insert_or_assign(key, Value{value});
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    values_.insert_or_assign(key, Value{value});
    pending_.insert_or_assign(key, Value{value});
}

bool Prefs::HasKey(const std::string& key) const {
    return values_.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    // With a file open the values mirror it, so a key we don't have needs no write. Without
    // one the deletion is kept for a file opened later.
    if (values_.erase(key) > 0 || !db_) pending_.insert_or_assign(key, std::nullopt);
}

void Prefs::DeleteAll() {
    values_.clear();
    pending_.clear();
    clearAll_ = true;
}

void Prefs::Save() {
    // Without a file the writes stay pending for one opened later, unless the store of this
    // run could not be opened: they must not reach it by a later open.
    if (!db_ && detached_) {
        pending_.clear();
        clearAll_ = false;
    }
    if (!db_ || !HasPendingWrites()) return;
    std::string why;
    if (db_->Write(clearAll_, pending_, why)) {
        pending_.clear();
        clearAll_ = false;
        if (!saveError_.empty()) log_.Info("prefs: saved " + Quoted(file_) + " again");
        saveError_.clear();
        return;
    }
    // Everything stays pending and the next commit tries again; the journal gives back what
    // it holds, so a disk that filled up does not stay full on our account. Log a reason once,
    // not every frame while the disk stays full.
    db_->ShrinkJournal();
    if (why != saveError_) log_.Error("prefs: cannot save " + Quoted(file_) + " (" + why + "); will retry");
    saveError_ = why;
}

}  // namespace engine
