#include "analytics/published/PublishedSink.h"

#include "engine/Engine.h"
#include "engine/Files.h"

namespace published {

PublishedSink& PublishedSink::Of(engine::Engine& engine) { return engine.Shared<PublishedSink>(); }

void PublishedSink::Record(engine::Engine& engine, PublishedEvent event) {
    if (forward) forward(event);
    if (!engine.dataDir().empty())
        engine::files::AppendText(engine.dataDir() / kFileName, event.ToJsonLine() + "\n", &engine.log);
    events_.push_back(std::move(event));
}

}  // namespace published
