#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The platform log. Every line has a kind, a message and a stack text (empty when the
// caller has none). Listeners see each line as it is written; the analytics error handler
// is one of them.
class Log {
public:
    enum class Kind { Log, Warning, Error, Assert, Exception };

    struct Line {
        Kind kind;
        std::string message;
        std::string stack;
    };

    using Listener = std::function<void(const Line&)>;
    using Subscription = std::uint64_t;

    void Write(Kind kind, std::string message, std::string stack = {});
    void Info(std::string message) { Write(Kind::Log, std::move(message)); }
    void Warning(std::string message) { Write(Kind::Warning, std::move(message)); }
    void Error(std::string message) { Write(Kind::Error, std::move(message)); }
    void Assertion(std::string message) { Write(Kind::Assert, std::move(message)); }
    void Exception(std::string message, std::string stack = {}) {
        Write(Kind::Exception, std::move(message), std::move(stack));
    }

    Subscription Subscribe(Listener listener);
    void Unsubscribe(Subscription id);

    // Lines also go to stderr unless echo is off (tests and bots turn it off).
    void SetEcho(bool on) { echo_ = on; }

    // The most recent lines, kept for tests and the desktop overlay.
    const std::vector<Line>& Recent() const { return recent_; }
    void ClearRecent() { recent_.clear(); }
    // How many recent lines contain `needle` (any kind).
    int Count(const std::string& needle) const;

    static const char* KindName(Kind kind);

private:
    struct Entry {
        Subscription id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    std::vector<Line> recent_;
    Subscription nextId_ = 1;
    bool echo_ = true;
    bool writing_ = false;
};

}  // namespace engine
