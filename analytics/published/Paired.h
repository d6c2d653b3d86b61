#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "analytics/OGA_Enums.h"

namespace engine {
class Engine;
}

namespace published {

// Every economy change and every level start, win and loss is reported to both SDKs: the
// maker's event first, the published one second, with the same flow, amount, item type and
// item id. These calls raise both from one description, so a call site can neither swap the
// order nor let the two disagree.
//
//   Paired::Report(engine(), {.flow = ResourceFlowType::Sink, .currency = "Coin", .amount = 900,
//                             .balance = coins, .itemType = "BuyBooster", .itemId = "Buy 3 Booster2"});
//
// Where the Parts give the published SDK another currency than the maker's (boosters are
// numbered only for the maker: "PreGameBooster2" there, "PreGameBooster" here), say so in
// publishedCurrency.
class Paired {
public:
    struct ResourceChange {
        OrvoGameAnalytics::ResourceFlowType flow = OrvoGameAnalytics::ResourceFlowType::Source;
        std::string currency;
        float amount = 0;
        float balance = 0;  // after the change; only the maker's event carries it
        std::string itemType;
        std::string itemId;
        std::string publishedCurrency;  // empty: the same as currency
    };

    struct Sale {
        OrvoGameAnalytics::Currency currency = OrvoGameAnalytics::Currency::IRR;
        int amount = 0;
        std::string itemType;
        std::string itemId;
        std::string storeType;          // the published SDK's cart type
        std::string publishedCurrency;  // empty: the maker's currency by name
    };

    // The maker's resource event, then the published one.
    static void Report(engine::Engine& engine, const ResourceChange& change);
    // Every maker's event in list order, then every published one in the same order (a won
    // level reports its coins and its star this way).
    static void Report(engine::Engine& engine, std::initializer_list<ResourceChange> changes);
    // The maker's business event, then the published one.
    static void Report(engine::Engine& engine, const Sale& sale);

    // A one-level progression: the maker's with its score, then the published one without.
    static void Progression(engine::Engine& engine, OrvoGameAnalytics::ProgressionStatus status,
                            std::string_view progression01, int score);
    // A design event: the maker's with its value, then the published one without.
    static void Design(engine::Engine& engine, std::string_view eventId, float value);
};

}  // namespace published
