#pragma once

// What the transport's tests share: a launch on the local server, frames that wait for the
// sockets, a record of the requests the client starts, and the queue, file and server as lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/support/LocalAnalyticsServer.h"

namespace analytics_test {

using namespace std::chrono_literals;

// A launch on `server`, plain http allowed (it is on loopback) unless told otherwise.
inline Launch On(const testing_support::LocalAnalyticsServer& server, bool insecure = true,
                 std::string key = {}) {
    if (key.empty()) key = server.Key();
    return Launch().Configure([host = server.Host(), key, insecure](OrvoGameAnalytics::OGA_SDK_Manager& m) {
        m.logMode = OrvoGameAnalytics::LogMode::Debug;
        m.serverHost = host;
        m.apiKey = key;
        m.allowInsecureTransport = insecure;
    });
}

// Frames until `done`: game time jumps `step` a frame while no request is in flight, and
// creeps (a millisecond a frame) while the sockets are waited on. False past either limit.
inline bool Drive(engine::Engine& e, const std::function<bool()>& done, double step = 0.125,
                  double gameLimit = 600, std::chrono::seconds realLimit = 30s) {
    const auto start = std::chrono::steady_clock::now();
    const double until = e.time.time + gameLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > realLimit || e.time.time > until) return false;
        if (e.HasHttp() && e.http().InFlight() > 0) {
            e.http().WaitForActivity(5ms);
            e.FastForward(0.001, 0.001);
        } else {
            e.FastForward(step, step);
        }
    }
    return true;
}

// Every request the client starts, with the game time it started at.
struct Traffic {
    struct Sent {
        std::string url;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        double at = 0;
        bool blocking = false;
    };
    std::vector<Sent> sent;
    void Watch(engine::Engine& e) {
        e.http().SetObserver([this, &e](const engine::HttpRequest& r, bool blocking) {
            sent.push_back({r.url, r.body, r.headers, e.time.time, blocking});
        });
    }
    std::vector<Sent> To(const std::string& part) const {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.url.find(part) != std::string::npos) out.push_back(s);
        return out;
    }
};

// `n` design events straight into the queue (no flush at the tenth), ids returned.
inline std::vector<std::string> Fill(SdkWorld& w, int n, const std::string& prefix = "e") {
    std::vector<std::string> ids;
    auto& m = w.manager();
    std::lock_guard<std::recursive_mutex> hold(m._lock);
    for (int i = 0; i < n; ++i) {
        OrvoGameAnalytics::OGA_Parameters p;
        p.Set("value", OrvoGameAnalytics::OGA_Value(i));
        OrvoGameAnalytics::OGA_EventModel ev = OrvoGameAnalytics::OGA_EventFactory::Create(
            w.engine(), "design:" + prefix + std::to_string(i), p);
        ids.push_back(ev.event_id);
        m.queue.push_back(std::move(ev));
    }
    return ids;
}

inline std::vector<std::string> QueueIds(SdkWorld& w) {
    std::vector<std::string> out;
    for (const auto& ev : w.queue()) out.push_back(ev.event_id);
    return out;
}

inline std::size_t EventsInFile(const std::filesystem::path& file) {
    if (!engine::files::Exists(file)) return 0;
    return OrvoGameAnalytics::OGA_UtilitySDK::DeserializeList(*engine::files::ReadText(file)).size();
}

inline std::set<std::string> StoredIds(const testing_support::LocalAnalyticsServer& s) {
    std::set<std::string> out;
    for (const auto& ev : s.Events()) out.insert(ev["event_id"].get<std::string>());
    return out;
}

// A world on the server whose first authentication has ended, its session start sent or not,
// and the queue emptied: the tests start from a known token and queue.
inline void Settle(SdkWorld& w) {
    ASSERT_TRUE(Drive(w.engine(), [&] { return !w.manager().isAuthenticating; }));
    std::lock_guard<std::recursive_mutex> hold(w.manager()._lock);
    w.manager().queue.clear();
}

}  // namespace analytics_test
