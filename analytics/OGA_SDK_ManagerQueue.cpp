// The queue file: the whole queue as one event-list document in the data directory.
#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace OrvoGameAnalytics {

namespace {

// The engine's file calls say why they failed in a log; this one is read back for the SDK's
// own line, so the failure is reported once, with the SDK's words.
struct FailureText {
    engine::Log log;
    FailureText() { log.SetEcho(false); }
    std::string Message() const {
        return log.Recent().empty() ? std::string("unknown error") : log.Recent().back().message;
    }
};

// The numbers n of the copies "<queue file>.corrupt-<n>" beside the queue file, ascending.
std::vector<unsigned> CorruptCopies(const std::filesystem::path& file) {
    std::vector<unsigned> out;
    const std::string prefix = file.filename().string() + OGA_SDK_Manager::kCorruptSuffix;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        unsigned n = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        auto [ptr, err] = std::from_chars(first, last, n);
        if (err == std::errc() && ptr == last) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A save cut short by a kill leaves its temporary file beside the queue file. One process at a
// time uses a data directory, so at launch every one of them is such a leftover.
void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) leftovers.push_back(it->path());
    for (const auto& path : leftovers) engine::files::Remove(path);
}

}  // namespace

OGA_SDK_Manager::QueueMark OGA_SDK_Manager::MarkOfQueue() const {
    if (queue.empty()) return {};
    return {queue.size(), queue.front().event_id, queue.back().event_id};
}

std::vector<OGA_EventModel> OGA_SDK_Manager::LoadQueue() {
    engine::Engine& e = engine();
    const std::filesystem::path path = FilePath();
    if (path.empty()) return {};
    RemoveLeftoverTemporaries(path);
    if (!engine::files::Exists(path)) return {};
    try {
        FailureText failure;
        std::optional<std::string> text = engine::files::ReadText(path, &failure.log);
        if (!text) {
            OGA_Logger::LogWarning(e, "Failed to load offline queue: " + failure.Message());
            return {};
        }
        OGA_UtilitySDK::ReadSummary summary;
        std::vector<OGA_EventModel> events =
            OGA_UtilitySDK::DeserializeList(*text, OGA_Logger::WarningSink(e), &summary);
        for (OGA_EventModel& ev : events) ev.event_id = OGA_EventFactory::EnsureEventId(e, ev.event_id);
        if (!summary.whole) {
            // What could be read is kept in the queue; the file itself is kept for a person to
            // look at, since the next save replaces it.
            OGA_Logger::LogWarning(e, "The offline queue file was damaged: " + std::to_string(events.size()) +
                                          " events were read from it; " + KeepDamagedQueueFile(*text) + ".");
        }
        OGA_Logger::LogDebug(e, "[LoadQueue] loaded " + std::to_string(events.size()) + " events from disk");
        return events;
    } catch (const std::exception& ex) {
        OGA_Logger::LogWarning(e, std::string("Failed to load offline queue: ") + ex.what());
    } catch (...) {
        OGA_Logger::LogWarning(e, "Failed to load offline queue: unknown error");
    }
    return {};
}

std::string OGA_SDK_Manager::KeepDamagedQueueFile(const std::string& text) {
    const std::filesystem::path file = FilePath();
    std::vector<unsigned> copies = CorruptCopies(file);
    const unsigned next = copies.empty() ? 1 : copies.back() + 1;
    std::filesystem::path copy = file;
    copy += kCorruptSuffix + std::to_string(next);
    FailureText failure;
    if (!engine::files::WriteTextAtomic(copy, text, &failure.log))
        return "it could not be kept: " + failure.Message();
    copies.push_back(next);
    for (std::size_t i = 0; i + kCorruptCopiesKept < copies.size(); ++i) {
        std::filesystem::path old = file;
        old += kCorruptSuffix + std::to_string(copies[i]);
        engine::files::Remove(old);
    }
    return "the whole file is kept as " + copy.filename().string();
}

void OGA_SDK_Manager::SaveQueue() {
    const std::filesystem::path path = FilePath();
    if (path.empty()) return;  // no data directory: the queue lives in memory only
    std::lock_guard<std::recursive_mutex> hold(_lock);
    try {
        FailureText failure;
        if (!queue.empty()) {
            // Written beside the file, synced and renamed over it: a crash leaves the old queue
            // or the new one, never a torn file.
            if (engine::files::WriteTextAtomic(path, OGA_UtilitySDK::SerializeList(queue), &failure.log))
                savedMark_ = MarkOfQueue();
            else
                OGA_Logger::LogError(engine(), "Failed to save queue: " + failure.Message());
        } else if (!engine::files::Exists(path) || engine::files::Remove(path, &failure.log)) {
            savedMark_ = {};
        } else {
            OGA_Logger::LogError(engine(), "Failed to save queue: " + failure.Message());
        }
    } catch (const std::exception& ex) {
        OGA_Logger::LogError(engine(), std::string("Failed to save queue: ") + ex.what());
    } catch (...) {
        OGA_Logger::LogError(engine(), "Failed to save queue: unknown error");
    }
}

}  // namespace OrvoGameAnalytics
