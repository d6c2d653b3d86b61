// Sending: the asynchronous batch send, the authentication and the drains on pause and quit.
// The requests themselves come with the transport; until then a flush keeps every event at
// the head of the queue, and the drains only leave the queue saved, as a drain whose first
// send fails does.
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

void OGA_SDK_Manager::Flush() {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (isQuitting || isSending || queue.empty()) return;
        isSending = true;
    }
    if (!StartBackgroundRoutine(SendBatch())) {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        isSending = false;
    }
}

engine::Routine OGA_SDK_Manager::SendBatch() {
    // The batch's request would be in flight here.
    co_await engine::NextFrame{};
    std::lock_guard<std::recursive_mutex> hold(_lock);
    isSending = false;
}

engine::Routine OGA_SDK_Manager::AuthenticateToServer() {
    co_return;
}

void OGA_SDK_Manager::TryFlushQueueOnPause() {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (queue.empty() || isSending) return;
        isSending = true;
    }
    SaveQueue();
    std::lock_guard<std::recursive_mutex> hold(_lock);
    isSending = false;
}

void OGA_SDK_Manager::TryFlushQueueOnQuit() {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (queue.empty() || isSending) return;
        isSending = true;
    }
    SaveQueue();
    std::lock_guard<std::recursive_mutex> hold(_lock);
    isSending = false;
}

}  // namespace OrvoGameAnalytics
