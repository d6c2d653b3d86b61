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
    // Outside the lock: a callback may ask the service for more.
    for (Pending& p : due)
        if (p.done) p.done(p.result);
}

}  // namespace game::billing
