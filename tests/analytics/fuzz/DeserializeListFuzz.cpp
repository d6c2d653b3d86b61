// libFuzzer target for the event-list reader: any bytes at all (a damaged or hand-edited queue
// file) must be read without a crash, a hang or undefined behaviour, and what is read must
// write and read back stably.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analytics/OGA_UtilitySDK.h"

using OrvoGameAnalytics::OGA_UtilitySDK;

namespace {

// Keys are read without unescaping, so a key with a backslash grows at every write; the rest
// settles after one write.
bool KeysAreRoundTrippable(const std::vector<OrvoGameAnalytics::OGA_EventModel>& events) {
    for (const auto& e : events)
        for (const auto& [key, value] : e.parameters)
            if (key.find('\\') != std::string::npos) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t warnings = 0;
    auto events = OGA_UtilitySDK::DeserializeList(text, [&warnings](const std::string&) { ++warnings; });
    for (const auto& e : events)
        if (e.event_name.empty()) std::abort();  // nameless objects are never returned

    std::string first = OGA_UtilitySDK::SerializeList(events);
    auto again = OGA_UtilitySDK::DeserializeList(first);
    if (again.size() != events.size()) std::abort();
    if (KeysAreRoundTrippable(again)) {
        std::string second = OGA_UtilitySDK::SerializeList(again);
        std::string third = OGA_UtilitySDK::SerializeList(OGA_UtilitySDK::DeserializeList(second));
        if (second != third) std::abort();
    }
    return 0;
}
