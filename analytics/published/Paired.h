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
// item id. These calls raise both from one set of arguments, so a call site can neither swap
// the order nor let the two disagree. The arguments are the maker's, in its order:
//
//   Paired::Resource(engine(), ResourceFlowType::Sink, "Coin", price, coins, "BuyBooster", "Buy 3 Booster2");
//
// Where the published SDK gets another currency than the maker's (boosters are numbered only
// for the maker: "PreGameBooster2" there, "PreGameBooster" here), pass it last.
class Paired {
public:
    struct ResourceChange {
        OrvoGameAnalytics::ResourceFlowType flow;
        std::string currency;
        float amount;
        float balance;  // after the change; only the maker's event carries it
        std::string itemType;
        std::string itemId;
        std::string publishedCurrency;  // empty: the same as currency
    };
    static ResourceChange Change(OrvoGameAnalytics::ResourceFlowType flow, std::string_view currency, float amount,
                                 float balance, std::string_view itemType, std::string_view itemId,
                                 std::string_view publishedCurrency = {});

    // The maker's resource event, then the published one.
    static void Resource(engine::Engine& engine, OrvoGameAnalytics::ResourceFlowType flow, std::string_view currency,
                         float amount, float balance, std::string_view itemType, std::string_view itemId,
                         std::string_view publishedCurrency = {});
    static void Resource(engine::Engine& engine, const ResourceChange& change);
    // Every maker's event in list order, then every published one in the same order (a won
    // level reports its coins and its star this way):
    //   Paired::Resources(engine(), {Paired::Change(...coins...), Paired::Change(...star...)});
    static void Resources(engine::Engine& engine, std::initializer_list<ResourceChange> changes);

    // The maker's business event, then the published one, whose cart type is the store type
    // and whose currency is publishedCurrency (empty: the maker's currency by name).
    static void Business(engine::Engine& engine, OrvoGameAnalytics::Currency currency, int amount,
                         std::string_view itemType, std::string_view itemId, std::string_view storeType,
                         std::string_view publishedCurrency = {});

    // A one-level progression: the maker's with its score, then the published one without.
    static void Progression(engine::Engine& engine, OrvoGameAnalytics::ProgressionStatus status,
                            std::string_view progression01, int score);
    // A design event: the maker's with its value, then the published one without.
    static void Design(engine::Engine& engine, std::string_view eventId, float value);
};

}  // namespace published
