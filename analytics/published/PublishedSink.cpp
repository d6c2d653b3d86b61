/*
 * Hands each event to the forward hook, the event file and the in-memory list, in that order.
 * Append also moves a full file aside and remembers in writeFailing_ whether the last write
 * failed.
 */
#include "analytics/published/PublishedSink.h"

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace published {

PublishedSink& PublishedSink::Of(engine::Engine& engine) { return engine.Shared<PublishedSink>(); }

void PublishedSink::Record(engine::Engine& engine, PublishedEvent event) {
    if (forward) forward(event);
    if (!engine.dataDir().empty()) Append(engine, event.ToJsonLine() + "\n");
    // The move comes last because the hook and ToJsonLine still read the event.
    events_.push_back(std::move(event));
}

void PublishedSink::Append(engine::Engine& engine, const std::string& line) {
    const std::filesystem::path file = engine.dataDir() / kFileName;
    // The reasons are gathered here and said once, not once an event while the disk is full.
    engine::Log reasons;
    reasons.SetEcho(false);
    const std::uintmax_t size = engine::files::SizeOf(file);
    // With a limit of 100 and 90 bytes on disk, a 10-byte line still fits and an 11-byte one
    // rotates. An empty file is not moved, however long the line.
    if (size > 0 && size + line.size() > rotateAtBytes) {
        std::error_code ec;
        std::filesystem::rename(file, engine.dataDir() / kPreviousFileName, ec);
        if (ec) reasons.Error("cannot move " + file.string() + " aside: " + ec.message());
    }
    // A failed move leaves a reason, which skips the append so that the full file does not grow
    // further.
    if (reasons.Recent().empty() && engine::files::AppendText(file, line, &reasons)) {
        if (writeFailing_) engine.log.Info("published analytics: " + file.string() + " is written again");
        writeFailing_ = false;
        return;
    }
    if (writeFailing_) return;
    writeFailing_ = true;
    const std::string why = reasons.Recent().empty() ? "unknown reason" : reasons.Recent().back().message;
    engine.log.Error("published analytics: events cannot be written to " + file.string() + " (" + why +
                     "); they are left out of the file until a write succeeds");
}

}  // namespace published
