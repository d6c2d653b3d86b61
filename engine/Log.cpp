/*
 * Passes each line to stderr, to a bounded list of recent lines and then to the listeners. A line
 * logged from inside a listener is still echoed and kept, but the writing_ flag stops it from
 * being delivered to listeners.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
constexpr std::size_t kRecentLimit = 2000;
}

const char* Log::KindName(Kind kind) {
    switch (kind) {
        case Kind::Log: return "log";
        case Kind::Warning: return "warning";
        case Kind::Error: return "error";
        case Kind::Assert: return "assert";
        case Kind::Exception: return "exception";
    }
    return "log";
}

void Log::Write(Kind kind, std::string message, std::string stack) {
    Line line{kind, std::move(message), std::move(stack)};
    if (echo_) std::fprintf(stderr, "[%s] %s\n", KindName(kind), line.message.c_str());
    // At 2000 lines the oldest 1000 go at once, so the costly shift happens once in a thousand
    // writes.
    if (recent_.size() >= kRecentLimit) recent_.erase(recent_.begin(), recent_.begin() + kRecentLimit / 2);
    recent_.push_back(line);
    // A listener that logs from inside its callback must not recurse without end.
    if (writing_) return;
    writing_ = true;
    // The copy lets a listener subscribe or unsubscribe during delivery; the change counts from
    // the next line.
    auto snapshot = listeners_;
    for (auto& e : snapshot) {
        try {
            e.listener(line);
        } catch (...) {
            // A failing listener must not take the log down with it.
        }
    }
    writing_ = false;
}

Log::Subscription Log::Subscribe(Listener listener) {
    Subscription id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Log::Unsubscribe(Subscription id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

int Log::Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : recent_)
        if (l.message.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
