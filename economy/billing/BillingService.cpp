#include "economy/billing/BillingService.h"

#include <algorithm>
#include <utility>

namespace game::billing {

void BillingService::Deliver(Callback done, BillingResult result, double delay) {
    std::lock_guard lock(mutex_);
    pending_.push_back({now_ + std::max(0.0, delay), std::move(done), std::move(result)});
}

bool BillingService::HasPending() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

void BillingService::Pump(double now) {
    std::vector<Pending> due;
    {
        std::lock_guard lock(mutex_);
        now_ = now;
        // Stable: answers due at once keep their order of arrival.
        auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                           [now](const Pending& p) { return p.due <= now; });
        due.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(split));
        pending_.erase(pending_.begin(), split);
    }
    // Outside the lock: a callback may ask the service for more. A callback that throws ends
    // its own operation only: the answers after it go back to the front of the queue for the
    // next pump, and the error goes on to the caller (the engine logs it).
    for (std::size_t i = 0; i < due.size(); ++i) {
        try {
            if (due[i].done) due[i].done(due[i].result);
        } catch (...) {
            std::lock_guard lock(mutex_);
            pending_.insert(pending_.begin(), std::make_move_iterator(due.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                            std::make_move_iterator(due.end()));
            throw;
        }
    }
}

}  // namespace game::billing
