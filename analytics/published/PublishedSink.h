#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <functional>
#include <vector>

#include "analytics/published/PublishedEvent.h"

namespace engine {
class Engine;
}

namespace published {

// Where the published SDK's events go, one per engine. On the desktop they are kept here for
// tests and appended, one JSON object a line, to kFileName in the app's data directory (nothing
// is written without one). A platform with the real SDK sets `forward` to hand each event on.
//
// The file lives on the player's disk, so it is bounded: a line that would take it over
// `rotateAtBytes` first moves it to kPreviousFileName (replacing the one before), so at most
// two files of about that size are kept. A line reaches the file whole or not at all; a write
// that fails is said once in the log, until a write succeeds again.
class PublishedSink {
public:
    static constexpr const char* kFileName = "published_analytics.jsonl";
    static constexpr const char* kPreviousFileName = "published_analytics.1.jsonl";
    static constexpr std::uintmax_t kDefaultRotateAtBytes = 4u * 1024 * 1024;

    static PublishedSink& Of(engine::Engine& engine);

    const std::vector<PublishedEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }
    int initializeCount() const { return initializeCount_; }
    bool initialized() const { return initializeCount_ > 0; }

    std::function<void(const PublishedEvent&)> forward;
    std::uintmax_t rotateAtBytes = kDefaultRotateAtBytes;

    // Used by PublishedSdk.
    void RecordInitialize() { ++initializeCount_; }
    void Record(engine::Engine& engine, PublishedEvent event);

private:
    void Append(engine::Engine& engine, const std::string& line);

    std::vector<PublishedEvent> events_;
    int initializeCount_ = 0;
    bool writeFailing_ = false;
};

}  // namespace published
