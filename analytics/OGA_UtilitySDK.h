#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/OGA_EventModel.h"
#include "analytics/OGA_Parameters.h"
#include "analytics/OGA_Value.h"

namespace OrvoGameAnalytics {

// The event-list document {"events":[...]}: the queue file's content and, gzip-compressed,
// the body of every batch. Written and read by hand: the writer emits one fixed layout without
// white space, and the reader is a tolerant substring reader made for that layout (it also
// takes numeric timestamps). The reader never throws; what it cannot read it skips, telling
// `warn` (the SDK passes OGA_Logger::WarningSink).
//
// Known limits of the reader, kept on purpose because queue files in the field depend on
// them: string members must be written "key":"value" with no white space around the colon;
// parameter values are flat (a nested object or array is read as text up to its first comma
// or closing brace, and the entries after it are lost); keys are not unescaped; \u escapes
// stay as they are.
class OGA_UtilitySDK {
public:
    using WarningSink = std::function<void(const std::string&)>;

    static std::string SerializeList(std::span<const OGA_EventModel> list);
    static std::string SerializeList(const std::deque<OGA_EventModel>& list);
    // Null entries are skipped.
    static std::string SerializeList(std::span<const OGA_EventModel* const> list);
    static void AppendEvent(std::string& out, const OGA_EventModel& event);

    // Numbers unquoted in the invariant form; strings, and anything else as its text, escaped
    // and quoted. A non-finite number is written null: NaN is no JSON, and the server would
    // refuse the whole batch.
    static std::string ValueToJson(const OGA_Value& val);
    static void AppendValueJson(std::string& out, const OGA_Value& val);

    // Backslash, double quote, line feed, carriage return and tab; nothing else.
    static std::string EscapeJson(std::string_view str);
    static void AppendEscaped(std::string& out, std::string_view str);
    static std::string UnescapeJson(std::string_view str);

    // What a read met, for a caller that must know whether its document was whole.
    struct ReadSummary {
        // The text was one event-list document as the writer lays it out, read to its end:
        // no object skipped or dropped, nothing but commas and white space between the objects,
        // nothing cut off and nothing after the closing "]}".
        bool whole = true;
    };
    static std::vector<OGA_EventModel> DeserializeList(std::string_view json, const WarningSink& warn = {},
                                                       ReadSummary* summary = nullptr);
    static std::vector<std::string> SplitJsonObjects(std::string_view jsonArrayContent);
    // Index of the brace closing the one at openBraceIndex, or -1.
    static std::ptrdiff_t FindClosingBrace(std::string_view json, std::ptrdiff_t openBraceIndex);
    static std::string ExtractStringValue(std::string_view json, std::string_view key);
    static std::string ExtractRawValue(std::string_view json, std::string_view key);
    static void ParseParameters(std::string_view pContent, OGA_Parameters& dict);
};

}  // namespace OrvoGameAnalytics
