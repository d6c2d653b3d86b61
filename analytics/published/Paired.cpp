/*
 * Turns one set of game arguments into two analytics calls, one to OGA_Analytics and one to
 * PublishedSdk. Resource changes travel as a ResourceChange, which two file-local helpers unpack,
 * one for each SDK; the other events call both SDKs directly. No state is kept here, so the order
 * of the reports is simply the order of the statements.
 */
#include "analytics/published/Paired.h"

#include "analytics/OGA_Analytics.h"
#include "analytics/published/PublishedSdk.h"

namespace published {

namespace {

void Maker(engine::Engine& engine, const Paired::ResourceChange& c) {
    OrvoGameAnalytics::OGA_Analytics::ResourceEvent(engine, c.flow, c.currency, c.amount, c.balance, c.itemType,
                                                    c.itemId);
}

// An empty publishedCurrency falls back to currency, so a change with currency "Coin" and no
// override is reported as "Coin". The balance stays behind because PublishedSdk::Resource has no
// parameter for it.
void Published(engine::Engine& engine, const Paired::ResourceChange& c) {
    PublishedSdk::Resource(engine, From(c.flow), c.publishedCurrency.empty() ? c.currency : c.publishedCurrency,
                           c.amount, c.itemType, c.itemId);
}

}  // namespace

Paired::ResourceChange Paired::Change(OrvoGameAnalytics::ResourceFlowType flow, std::string_view currency,
                                      float amount, float balance, std::string_view itemType,
                                      std::string_view itemId, std::string_view publishedCurrency) {
    // The braces fill the members by position, so this list must follow the declaration order in
    // ResourceChange. The views are copied into strings, so a change can outlive the caller's
    // text.
    return {flow,
            std::string(currency),
            amount,
            balance,
            std::string(itemType),
            std::string(itemId),
            std::string(publishedCurrency)};
}

void Paired::Resource(engine::Engine& engine, OrvoGameAnalytics::ResourceFlowType flow, std::string_view currency,
                      float amount, float balance, std::string_view itemType, std::string_view itemId,
                      std::string_view publishedCurrency) {
    Resource(engine, Change(flow, currency, amount, balance, itemType, itemId, publishedCurrency));
}

void Paired::Resource(engine::Engine& engine, const ResourceChange& change) {
    Maker(engine, change);
    Published(engine, change);
}

void Paired::Resources(engine::Engine& engine, std::initializer_list<ResourceChange> changes) {
    // Two passes, because calling Resource for each change would interleave the SDKs: for changes
    // A and B the calls run maker A, maker B, published A, published B.
    for (const auto& c : changes) Maker(engine, c);
    for (const auto& c : changes) Published(engine, c);
}

void Paired::Business(engine::Engine& engine, OrvoGameAnalytics::Currency currency, int amount,
                      std::string_view itemType, std::string_view itemId, std::string_view storeType,
                      std::string_view publishedCurrency) {
    OrvoGameAnalytics::OGA_Analytics::BusinessEvent(engine, currency, amount, itemType, itemId, storeType);
    PublishedSdk::Business(engine,
                           publishedCurrency.empty() ? OrvoGameAnalytics::ToString(currency)
                                                     : std::string(publishedCurrency),
                           amount, itemType, itemId, storeType);
}

void Paired::Progression(engine::Engine& engine, OrvoGameAnalytics::ProgressionStatus status,
                         std::string_view progression01, int score) {
    OrvoGameAnalytics::OGA_Analytics::ProgressionEvent(engine, status, progression01, score);
    // The overload without a score leaves the event's score unset, so its JSON line has no "score"
    // key.
    PublishedSdk::Progression(engine, From(status), progression01);
}

void Paired::Design(engine::Engine& engine, std::string_view eventId, float value) {
    OrvoGameAnalytics::OGA_Analytics::DesignEvent(engine, eventId, value);
    PublishedSdk::Design(engine, eventId);
}

}  // namespace published
