/*
 * Translates the maker's analytics enumerations by position: four share one shift, while the flow
 * type is compared by member.
 */
#include "analytics/published/PublishedTypes.h"

namespace published {

namespace {
// `last` is the highest source value accepted: with 2, value 2 gives 3 and value 3 gives
// Undefined.
template <class To, class From>
To Shifted(From v, int last) {
    int i = static_cast<int>(v);
    return (i >= 0 && i <= last) ? static_cast<To>(i + 1) : To::Undefined;
}
}  // namespace

FlowType From(OrvoGameAnalytics::ResourceFlowType v) {
    return v == OrvoGameAnalytics::ResourceFlowType::Sink ? FlowType::Sink : FlowType::Source;
}
ProgressionStatus From(OrvoGameAnalytics::ProgressionStatus v) { return Shifted<ProgressionStatus>(v, 2); }
ErrorSeverity From(OrvoGameAnalytics::ErrorSeverity v) { return Shifted<ErrorSeverity>(v, 4); }
AdAction From(OrvoGameAnalytics::AdAction v) { return Shifted<AdAction>(v, 5); }
AdType From(OrvoGameAnalytics::AdType v) { return Shifted<AdType>(v, 5); }

}  // namespace published
