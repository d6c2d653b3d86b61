/*
 * Checks the answer queue that BillingService gives its subclasses: Answer hands a result to
 * Deliver, and the callback runs only inside a later Pump, whose argument is the time that delays
 * are measured against.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "economy/billing/BillingService.h"

namespace {

using game::billing::BillingResult;
using game::billing::BillingStatus;

// A service whose answers the test queues by hand, from any thread.
class Queue : public game::billing::BillingService {
  public:
    std::string Name() const override { return "Queue"; }
    std::string Version() const override { return "1"; }
    void Connect(const std::string&, Callback) override {}
    void Purchase(const std::string&, const std::string&, Callback) override {}
    void Consume(const std::string&, Callback) override {}
    void QueryPurchases(Callback) override {}
    void Disconnect() override {}
    void Answer(Callback done, const std::string& message, double delay = 0) {
        Deliver(std::move(done), {BillingStatus::Success, message, {}, {}}, delay);
    }
};

TEST(BillingService, AnswersArriveOnlyWhenPumpedInTheirOrderAndNotBeforeTheirDelay) {
    Queue q;
    std::vector<std::string> heard;
    auto note = [&heard](const BillingResult& r) { heard.push_back(r.message); };
    // Sets the queue's time to 10, so the one-second delay below falls due at 11; counted from 0
    // it would already be over at 10.5.
    q.Pump(10);
    q.Answer(note, "late", 1.0);
    // Joined at once, so "first" is queued before "second" and the expected order is fixed.
    std::thread other([&] { q.Answer(note, "first"); });
    other.join();
    q.Answer(note, "second");
    EXPECT_TRUE(heard.empty());
    q.Pump(10.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    q.Pump(11);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_FALSE(q.HasPending());
}

TEST(BillingService, AnAnswerThatThrowsLosesNoneOfTheAnswersAfterIt) {
    Queue q;
    std::vector<std::string> heard;
    q.Answer([](const BillingResult&) { throw std::runtime_error("boom"); }, "bad");
    q.Answer([&heard](const BillingResult& r) { heard.push_back(r.message); }, "consumed");
    // The throw ends this Pump before "consumed" is reached. The next one must carry on behind the
    // answer that threw, without running it again.
    EXPECT_THROW(q.Pump(0), std::runtime_error);
    EXPECT_TRUE(heard.empty());
    q.Pump(0);
    EXPECT_EQ(heard, std::vector<std::string>{"consumed"});
}

}  // namespace
