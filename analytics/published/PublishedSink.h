#pragma once

#include <filesystem>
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
class PublishedSink {
public:
    static constexpr const char* kFileName = "published_analytics.jsonl";

    static PublishedSink& Of(engine::Engine& engine);

    const std::vector<PublishedEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }
    int initializeCount() const { return initializeCount_; }
    bool initialized() const { return initializeCount_ > 0; }

    std::function<void(const PublishedEvent&)> forward;

    // Used by PublishedSdk.
    void RecordInitialize() { ++initializeCount_; }
    void Record(engine::Engine& engine, PublishedEvent event);

private:
    std::vector<PublishedEvent> events_;
    int initializeCount_ = 0;
};

}  // namespace published
