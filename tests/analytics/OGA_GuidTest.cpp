#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analytics/OGA_Guid.h"
#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using OrvoGameAnalytics::OGA_Guid;

// A bot restarts one engine for game after game: the ids it makes before and after each restart,
// across refills of the system randomness, are all new and all of the random (version 4) form.
TEST(AnalyticsGuid, IdsOfOneEngineStayUniqueAcrossRestartsAndRefills) {
    engine::Engine e(testing_support::Quiet(7));
    std::set<std::string> seen;
    int made = 0;
    for (int game = 0; game < 4; ++game) {
        // 300 ids a game: more than one buffer's worth, so every game crosses a refill.
        for (int i = 0; i < 300; ++i, ++made) {
            const OGA_Guid g = OGA_Guid::NewGuid(e);
            EXPECT_EQ(g.bytes[6] >> 4, 4) << "id " << made;
            EXPECT_EQ(g.bytes[8] >> 6, 2) << "id " << made;
            EXPECT_TRUE(seen.insert(g.ToHex()).second) << "id " << made << " repeats " << g.ToHex();
        }
        e.Restart(7);  // the same seed every game, as the checker's replays use
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(made));
}
