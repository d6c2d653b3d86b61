#include "analytics/published/Paired.h"

#include "analytics/OGA_Analytics.h"
#include "analytics/published/PublishedSdk.h"

namespace published {

namespace {

void Maker(engine::Engine& engine, const Paired::ResourceChange& c) {
    OrvoGameAnalytics::OGA_Analytics::ResourceEvent(engine, c.flow, c.currency, c.amount, c.balance, c.itemType,
                                                    c.itemId);
}

void Published(engine::Engine& engine, const Paired::ResourceChange& c) {
    PublishedSdk::Resource(engine, From(c.flow), c.publishedCurrency.empty() ? c.currency : c.publishedCurrency,
                           c.amount, c.itemType, c.itemId);
}

}  // namespace

void Paired::Report(engine::Engine& engine, const ResourceChange& change) {
    Maker(engine, change);
    Published(engine, change);
}

void Paired::Report(engine::Engine& engine, std::initializer_list<ResourceChange> changes) {
    for (const auto& c : changes) Maker(engine, c);
    for (const auto& c : changes) Published(engine, c);
}

void Paired::Report(engine::Engine& engine, const Sale& sale) {
    OrvoGameAnalytics::OGA_Analytics::BusinessEvent(engine, sale.currency, sale.amount, sale.itemType, sale.itemId,
                                                    sale.storeType);
    PublishedSdk::Business(engine,
                           sale.publishedCurrency.empty() ? OrvoGameAnalytics::ToString(sale.currency)
                                                          : sale.publishedCurrency,
                           sale.amount, sale.itemType, sale.itemId, sale.storeType);
}

void Paired::Progression(engine::Engine& engine, OrvoGameAnalytics::ProgressionStatus status,
                         std::string_view progression01, int score) {
    OrvoGameAnalytics::OGA_Analytics::ProgressionEvent(engine, status, progression01, score);
    PublishedSdk::Progression(engine, From(status), progression01);
}

void Paired::Design(engine::Engine& engine, std::string_view eventId, float value) {
    OrvoGameAnalytics::OGA_Analytics::DesignEvent(engine, eventId, value);
    PublishedSdk::Design(engine, eventId);
}

}  // namespace published
