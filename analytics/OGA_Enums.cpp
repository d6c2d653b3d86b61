/*
 * Turns enum values into text by using the number as an index into a table of names. Each table
 * must therefore list its names in value order from 0 without gaps, and must change together with
 * the enum in the header.
 */
#include "analytics/OGA_Enums.h"

#include <array>
#include <string_view>

namespace OrvoGameAnalytics {

namespace {

// Currency 2 gives "EUR", while 7 or -1 gives "7" or "-1". The signed type lets a negative value
// fail the first test before it is cast to an index.
template <class E, std::size_t N>
std::string Name(E v, const std::array<std::string_view, N>& names) {
    auto i = static_cast<long long>(v);
    if (i >= 0 && static_cast<std::size_t>(i) < N) return std::string(names[static_cast<std::size_t>(i)]);
    return std::to_string(i);
}

}  // namespace

std::string ToString(Currency v) {
    return Name(v, std::array<std::string_view, 4>{"IRR", "USD", "EUR", "CNY"});
}
std::string ToString(ResourceFlowType v) { return Name(v, std::array<std::string_view, 2>{"Source", "Sink"}); }
std::string ToString(ProgressionStatus v) {
    return Name(v, std::array<std::string_view, 3>{"Start", "Complete", "Fail"});
}
std::string ToString(ErrorSeverity v) {
    return Name(v, std::array<std::string_view, 5>{"Debug", "Info", "Warning", "Error", "Critical"});
}
std::string ToString(AdAction v) {
    return Name(v, std::array<std::string_view, 6>{"Clicked", "Show", "FailedShow", "RewardReceived", "Request",
                                                   "Loaded"});
}
std::string ToString(AdType v) {
    return Name(v, std::array<std::string_view, 6>{"Video", "RewardedVideo", "Playable", "Interstitial", "OfferWall",
                                                   "Banner"});
}
// The array size is written out: with too few names the last entries would be empty text, and with
// too many it would not compile.
std::string ToString(OGA_EventType v) {
    return Name(v, std::array<std::string_view, 6>{"Business", "Resource", "Progression", "Error", "Design", "Ad"});
}
std::string ToString(OGA_SendAutomatic v) {
    return Name(v, std::array<std::string_view, 5>{"None", "SendOnStart", "SendOnEnable", "SendOnDisable",
                                                   "SendOnDestroy"});
}
std::string ToString(LogMode v) { return Name(v, std::array<std::string_view, 4>{"Off", "Error", "Warning", "Debug"}); }

}  // namespace OrvoGameAnalytics
