/*
 * Pins down the text the event list writer produces and what the reader makes of well-formed, odd
 * and broken text. Sample builds models for the writer, while Object and Doc paste raw JSON
 * together so that a test can spell out input the writer would not produce. ReadDoc runs that text
 * through DeserializeList and keeps the events beside the warnings. The last group calls the
 * scanning helpers directly, with small inputs that explain the limits seen in whole documents.
 * Many tests are tables whose loop streams the input, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_Enums.h"
#include "analytics/OGA_UtilitySDK.h"

using namespace OrvoGameAnalytics;
using U = OGA_UtilitySDK;

namespace {

// The ids and the time are fixed so that a whole document can be compared with a literal string;
// just the name and the parameters vary.
OGA_EventModel Sample(std::string name, OGA_Parameters params = {}) {
    OGA_EventModel e;
    e.event_id = "9f1c0000000000000000000000000001";
    e.event_name = std::move(name);
    e.player_id = "2b7e";
    e.session_id = "c41d";
    e.timestamp = "2025-03-01 08:15:42.031";
    e.parameters = std::move(params);
    return e;
}

// Events and warnings are kept together because an object can be dropped silently or dropped with
// a warning, and the tests tell the two apart.
struct Read {
    std::vector<OGA_EventModel> events;
    std::vector<std::string> warnings;
};

// The callback refers to the local r, so it may run only while DeserializeList is still on the
// stack.
Read ReadDoc(const std::string& json) {
    Read r;
    r.events = U::DeserializeList(json, [&r](const std::string& w) { r.warnings.push_back(w); });
    return r;
}

// One event object in the writer's layout, with the given timestamp member text and
// parameters text.
std::string Object(const std::string& name, const std::string& timestampMember, const std::string& params = "{}") {
    // Nothing is escaped here: name and params must already be valid inside JSON. The timestamp
    // comes with its own key, which lets a case misspell the key or leave the value out.
    return "{\"event_id\":\"id1\",\"event_name\":\"" + name + "\",\"player_id\":\"p\",\"session_id\":\"s\"," +
           timestampMember + ",\"parameters\":" + params + "}";
}

// There must be no space between the colon and the bracket; the reader finds no events when there
// is one.
std::string Doc(const std::string& objects) { return "{\"events\":[" + objects + "]}"; }

}  // namespace

// ---- the writer ----

TEST(EventListWriter, AnEmptyListIsTheBareDocumentAndReadsBackEmpty) {
    EXPECT_EQ(U::SerializeList(std::vector<OGA_EventModel>{}), "{\"events\":[]}");
    EXPECT_EQ(U::SerializeList(std::deque<OGA_EventModel>{}), "{\"events\":[]}");
    // An empty array is a normal document, so it must not raise a warning either.
    Read r = ReadDoc("{\"events\":[]}");
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(r.warnings.empty());
}

TEST(EventListWriter, WritesTheFixedLayoutAndSkipsNullEntries) {
    // A float zero is written as a bare 0, without a decimal point.
    OGA_EventModel a = Sample("design:MainPage:Tasks:Task3", {{"value", 0.0f}});
    OGA_EventModel b = Sample("health");
    b.timestamp.reset();  // an unset timestamp is written as ""
    // The null sits between two real entries, so a skip that still wrote its separator would show
    // up as a doubled comma.
    std::vector<const OGA_EventModel*> list{&a, nullptr, &b};
    EXPECT_EQ(U::SerializeList(list),
              "{\"events\":[{\"event_id\":\"9f1c0000000000000000000000000001\",\"event_name\":\"design:MainPage:"
              "Tasks:Task3\",\"player_id\":\"2b7e\",\"session_id\":\"c41d\",\"timestamp\":\"2025-03-01 "
              "08:15:42.031\",\"parameters\":{\"value\":0}},{\"event_id\":\"9f1c0000000000000000000000000001\","
              "\"event_name\":\"health\",\"player_id\":\"2b7e\",\"session_id\":\"c41d\",\"timestamp\":\"\","
              "\"parameters\":{}}]}");
}

TEST(EventListWriter, EncodesEachValueByItsHeldType) {
    struct Case {
        OGA_Value value;
        const char* json;
    };
    // The 8-bit integers must come out as digits although many libraries print them as characters,
    // whereas a plain char becomes a one-character string. Enum members are written by name,
    // negative zero keeps its sign, and a null C string is written like an empty value.
    const Case cases[] = {
        {OGA_Value(), "null"},
        {OGA_Value(static_cast<const char*>(nullptr)), "null"},
        {OGA_Value("Coin"), "\"Coin\""},
        {OGA_Value(std::string("a\"b\\c\nd")), "\"a\\\"b\\\\c\\nd\""},
        {OGA_Value(true), "true"},
        {OGA_Value(false), "false"},
        {OGA_Value(static_cast<std::int8_t>(-5)), "-5"},
        {OGA_Value(static_cast<std::uint8_t>(200)), "200"},
        {OGA_Value(static_cast<std::int16_t>(-30000)), "-30000"},
        {OGA_Value(static_cast<std::uint16_t>(60000)), "60000"},
        {OGA_Value(60), "60"},
        {OGA_Value(-1), "-1"},
        {OGA_Value(4000000000u), "4000000000"},
        {OGA_Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {OGA_Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {OGA_Value(2.5f), "2.5"},
        {OGA_Value(0.1f), "0.1"},  // the float's own shortest text, not the double's 0.10000000149011612
        {OGA_Value(0.1), "0.1"},
        {OGA_Value(1e20), "1e+20"},
        {OGA_Value(-0.0), "-0"},
        {OGA_Value(1200.0f), "1200"},
        {OGA_Value('x'), "\"x\""},
        {OGA_Value('"'), "\"\\\"\""},
        {OGA_Value(AdType::RewardedVideo), "\"RewardedVideo\""},
        {OGA_Value::Text("List`1[\"x\"]"), "\"List`1[\\\"x\\\"]\""},
        // Not JSON as numbers: written null so the document stays readable by the server.
        {OGA_Value(std::numeric_limits<float>::quiet_NaN()), "null"},
        {OGA_Value(std::numeric_limits<double>::infinity()), "null"},
        {OGA_Value(-std::numeric_limits<float>::infinity()), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(U::ValueToJson(c.value), c.json) << c.json;
}

TEST(EventListWriter, EscapesOnlyBackslashQuoteAndTheThreeWhiteSpaceControls) {
    struct Case {
        std::string in, out;
    };
    // The five-byte case shows that other control bytes and the slash pass through as they are. In
    // the backslash-quote case, two input characters become four: escaping the quote first and the
    // backslash second would double the quote's new backslash as well.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\\", "\\\\"},
        {"\"", "\\\""},
        {"\n", "\\n"},
        {"\r", "\\r"},
        {"\t", "\\t"},
        {"\\\"", "\\\\\\\""},  // the backslash is doubled before the quote gets its own
        {std::string("\x01\x1f/\b\f", 5), std::string("\x01\x1f/\b\f", 5)},
        {"خرید ۳ بوستر", "خرید ۳ بوستر"},
    };
    for (const Case& c : cases) EXPECT_EQ(U::EscapeJson(c.in), c.out) << c.in;
}

// ---- the reader ----

TEST(EventListReader, UnescapesTheEightJsonEscapesAndKeepsEverythingElse) {
    struct Case {
        std::string in, out;
    };
    // The text has to be consumed from left to right, a pair at a time. In the last case,
    // replacing every backslash-n first would match the second backslash with the n and give a
    // line feed. Unknown escapes and a lone backslash at the end keep their backslash.
    const Case cases[] = {
        {"", ""},
        {"a\\\"b", "a\"b"},
        {"\\/", "/"},
        {"\\\\", "\\"},
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"\\u0041", "\\u0041"},  // \u stays six characters
        {"\\q", "\\q"},
        {"end\\", "end\\"},
        {"\\\\n", "\\n"},  // an escaped backslash, then a plain n
    };
    for (const Case& c : cases) EXPECT_EQ(U::UnescapeJson(c.in), c.out) << c.in;
}

TEST(EventListReader, PersianTextWithQuotesBackslashesAndLineFeedsSurvivesARoundTrip) {
    // The text holds a backslash followed by the letter n and, right after it, a real line feed.
    // They are escaped differently, so the round trip fails if either side confuses them.
    const std::string text = "سلام \"دنیا\"\\ مسیر\\n\nخط دوم\r\tپایان";
    // Quotes are put in the name and the values but not in a key, because the reader does not
    // unescape keys.
    OGA_EventModel ev = Sample("design:\"قند\"", {{"message", text}, {"خرید", "بوستر \"۳\""}});
    ev.player_id = "بازیکن\\1";
    Read r = ReadDoc(U::SerializeList(std::vector{ev}));
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], ev);
}

TEST(EventListReader, ReadsValuesBackWithTheDocumentedTypes) {
    // Several of these types do not survive as such: the float returns as a double, and the char
    // and the enum return as strings. The text "60" stays text because its quotes are what sets it
    // apart from the number 60.
    OGA_Parameters written{{"float", 2.5f},     {"int", 60},         {"big", 3000000000LL}, {"neg", -7},
                           {"true", true},      {"false", false},    {"null", nullptr},     {"char", 'c'},
                           {"enum", AdType::Banner}, {"text", "60"}, {"exp", 1e20},         {"tiny", 1e-7}};
    Read r = ReadDoc(U::SerializeList(std::vector{Sample("x", written)}));
    ASSERT_EQ(r.events.size(), 1u);
    OGA_Parameters expected{{"float", 2.5},      {"int", 60},   {"big", static_cast<std::int64_t>(3000000000LL)},
                            {"neg", -7},         {"true", true}, {"false", false}, {"null", nullptr},
                            {"char", "c"},       {"enum", "Banner"}, {"text", "60"}, {"exp", 1e20}, {"tiny", 1e-7}};
    EXPECT_EQ(r.events[0].parameters, expected);
    // A whole number takes the smallest fitting type: 60 is read as 32-bit, while 3000000000 is
    // above 2147483647 and needs 64 bits. The decimal point in 2.5 makes it a double.
    EXPECT_EQ(r.events[0].parameters.Find("int")->type(), OGA_Value::Type::Int32);
    EXPECT_EQ(r.events[0].parameters.Find("big")->type(), OGA_Value::Type::Int64);
    EXPECT_EQ(r.events[0].parameters.Find("float")->type(), OGA_Value::Type::Double);
}

TEST(EventListReader, ConvertsNumericTimestampsInSecondsMillisecondsAndMicroseconds) {
    struct Case {
        std::string member;
        std::optional<std::string> timestamp;
    };
    // The unit is chosen by size: 9999999999 is still seconds, but 10000000000 is milliseconds,
    // which is 10000000 seconds or about 116 days after the epoch. Microseconds are cut to three
    // decimals, so 123456 gives .123. A sign inside parentheses is no number, so that text is kept
    // raw. A quoted empty string gives an empty timestamp, while no value at all leaves it unset.
    // The currency sign's literal is split so that its last hex escape does not swallow the digits
    // that follow.
    const Case cases[] = {
        {"\"timestamp\":1700000000", "2023-11-14 22:13:20.000"},
        {"\"timestamp\":1700000000123", "2023-11-14 22:13:20.123"},
        {"\"timestamp\":1700000000123456", "2023-11-14 22:13:20.123"},
        {"\"timestamp\":1700000000.5", "2023-11-14 22:13:20.500"},
        {"\"timestamp\":1.7e9", "2023-11-14 22:13:20.000"},
        {"\"timestamp\": 0 ", "1970-01-01 00:00:00.000"},
        {"\"timestamp\":-1.5", "1969-12-31 23:59:58.500"},
        // Any number style: parentheses and a trailing sign for negatives, the currency sign.
        {"\"timestamp\":(1700000000)", "1916-02-18 01:46:40.000"},
        {"\"timestamp\":1700000000-", "1916-02-18 01:46:40.000"},
        {"\"timestamp\":\xC2\xA4" "1700000000", "2023-11-14 22:13:20.000"},
        {"\"timestamp\":+1700000000", "2023-11-14 22:13:20.000"},
        {"\"timestamp\":(-5)", "(-5)"},
        {"\"timestamp\":9999999999", "2286-11-20 17:46:39.000"},  // the largest count of seconds
        {"\"timestamp\":10000000000", "1970-04-26 17:46:40.000"},  // then milliseconds
        {"\"timestamp\":\"2025-03-01 08:15:42.031\"", "2025-03-01 08:15:42.031"},
        {"\"timestamp\":\"a \\\"quoted\\\" time\"", "a \"quoted\" time"},
        {"\"timestamp\":\"\"", ""},
        {"\"timestamp\":yesterday", "yesterday"},  // neither quoted nor a number: the raw text
        {"\"time\":1", std::nullopt},               // missing: left unset
        {"\"timestamp\":", std::nullopt},
    };
    for (const Case& c : cases) {
        // The member is followed by the parameters, so an unquoted value has to end at the comma.
        Read r = ReadDoc(Doc(Object("e", c.member)));
        ASSERT_EQ(r.events.size(), 1u) << c.member;
        EXPECT_EQ(r.events[0].timestamp, c.timestamp) << c.member;
        // Falling back to the raw text or to an unset timestamp is accepted input, not a malformed
        // object.
        EXPECT_TRUE(r.warnings.empty()) << c.member;
    }
}

TEST(EventListReader, SkipsAnObjectWhoseNumericTimestampIsNoDateAndReadsTheNext) {
    // These all read as numbers, unlike the word "yesterday", and then fail to become a date. The
    // long run of nines is about three billion years even when counted in microseconds. The
    // failure costs one object and one warning; the object after it is still read.
    for (std::string bad : {"1e300", "-1e300", "NaN", "Infinity", "99999999999999999999999"}) {
        Read r = ReadDoc(Doc(Object("first", "\"timestamp\":" + bad) + "," + Object("second", "\"timestamp\":0")));
        ASSERT_EQ(r.events.size(), 1u) << bad;
        EXPECT_EQ(r.events[0].event_name, "second");
        ASSERT_EQ(r.warnings.size(), 1u) << bad;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(r.warnings[0].rfind("Skipping malformed event object: ", 0), 0u) << r.warnings[0];
    }
}

TEST(EventListReader, KeepsItsDocumentedLimits) {
    const std::string ok = Object("kept", "\"timestamp\":0");
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> names;
    };
    // An event needs a non-empty name, so the stray {,} in the text between objects yields
    // nothing. The end of the array is taken from the last closing bracket in the document. In the
    // "ghost" case that bracket lies inside the note string, so the extra object falls within the
    // range and is read as an event.
    const Case cases[] = {
        {"null input", "", {}},
        {"no events member", "{\"event\":[" + ok + "]}", {}},
        {"a space before the bracket", "{\"events\": [" + ok + "]}", {}},
        {"no closing bracket", "{\"events\":[" + ok, {}},
        {"a space after the colon of event_name loses the event",
         Doc("{\"event_id\":\"a\",\"event_name\": \"spaced\",\"timestamp\":0,\"parameters\":{}}"), {}},
        {"an empty event_name is dropped", Doc(Object("", "\"timestamp\":0") + "," + ok), {"kept"}},
        {"text around the array is ignored", "garbage {\"events\":[" + ok + "]} trailing } ] text", {"kept"}},
        {"stray text between objects is ignored", Doc("x, " + ok + " ,{,} 7 " + ok), {"kept", "kept"}},
        {"a bracket inside a later string moves the end of the array",
         "{\"events\":[" + ok + "],\"extra\":{\"event_name\":\"ghost\"},\"note\":\"]\"}", {"kept", "ghost"}},
        {"an unclosed last object is dropped", Doc(ok + ",{\"event_name\":\"open\""), {"kept"}},
    };
    for (const Case& c : cases) {
        Read r = ReadDoc(c.json);
        std::vector<std::string> names;
        for (const auto& e : r.events) names.push_back(e.event_name);
        // Comparing the lists of names checks the count and the order as well.
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(EventListReader, ReadsAnObjectWithoutIdWithAnEmptyIdAndMissingFieldsAsEmpty) {
    // Missing strings become empty, but a missing timestamp stays unset. The difference is lost
    // once the event is written, since an unset timestamp is written as an empty string and read
    // back as one.
    Read r = ReadDoc(Doc("{\"event_name\":\"bare\"}"));
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].event_id, "");
    EXPECT_EQ(r.events[0].player_id, "");
    EXPECT_EQ(r.events[0].session_id, "");
    EXPECT_FALSE(r.events[0].timestamp.has_value());
    EXPECT_TRUE(r.events[0].parameters.empty());
}

TEST(EventListReader, ANestedParameterObjectIsReadAsTextAndTheEntriesAfterItAreLost) {
    // The raw value of "a" ends at the first closing brace, which leaves {"b":1 as its text. That
    // brace then counts as the end of the parameters, so "c" is not reached, while "first" was
    // already stored.
    Read r = ReadDoc(Doc(Object("e", "\"timestamp\":0", "{\"first\":1,\"a\":{\"b\":1},\"c\":2}")));
    ASSERT_EQ(r.events.size(), 1u);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(r.events[0].parameters, (OGA_Parameters{{"first", 1}, {"a", "{\"b\":1"}}));
}

// ---- the reader's helpers ----

TEST(EventListHelpers, SplitJsonObjectsFindsTopLevelObjectsOnly) {
    struct Case {
        std::string in;
        std::vector<std::string> out;
    };
    // The stray-brace cases behave like a depth that may fall below zero. In the last of them the
    // first brace brings it to -1, the next back to 0, and the one after that opens an object at
    // depth 0. An object left open at the end of the text gives no entry.
    const Case cases[] = {
        {"", {}},
        {"{},{}", {"{}", "{}"}},
        {" {\"a\":{\"b\":{}}} , junk {\"c\":1}", {"{\"a\":{\"b\":{}}}", "{\"c\":1}"}},
        {"{\"s\":\"}{\"}", {"{\"s\":\"}{\"}"}},           // braces in strings do not count
        {"{\"s\":\"\\\"}\"}", {"{\"s\":\"\\\"}\"}"}},      // nor does an escaped quote end the string
        {"\\{\"a\":1}", {}},                                // an escaped brace outside strings is skipped
        {"}{\"lost\":1}", {}},                 // a stray closing brace: the next brace does not start
        {"}{{\"found\":1}}", {"{\"found\":1}"}},  // ... but one level deeper does
        {"{\"open\":1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(U::SplitJsonObjects(c.in), c.out) << c.in;
}

TEST(EventListHelpers, FindClosingBraceFollowsNestingAndStrings) {
    struct Case {
        std::string json;
        std::ptrdiff_t open, close;
    };
    // Positions are byte offsets. In the second case the brace at 12 is inside a string and the
    // one at 14 closes the inner object, so the answer is 15. An unclosed object and a start
    // outside the text both give -1, hence the signed type.
    const Case cases[] = {
        {"{}", 0, 1},
        {"x{\"a\":{\"b\":\"}\"}}", 1, 15},
        {"{\"a\":\"\\\"}\"}", 0, 10},
        {"{{}", 0, -1},
        {"{}", 5, -1},
        {"{}", -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(U::FindClosingBrace(c.json, c.open), c.close) << c.json;
}

TEST(EventListHelpers, ExtractStringAndRawValues) {
    EXPECT_EQ(U::ExtractStringValue("{\"k\":\"v\"}", "k"), "v");
    // The key is matched in the text at whatever depth it stands, so a nested member can answer
    // for an outer one.
    EXPECT_EQ(U::ExtractStringValue("{\"outer\":{\"k\":\"inner\"}}", "k"), "inner");
    EXPECT_EQ(U::ExtractStringValue("{\"k\":\"\"}", "k"), "");
    EXPECT_EQ(U::ExtractStringValue("{\"k\":\"a\\\\\"}", "k"), "a\\");  // an escaped backslash ends nothing
    // Without a closing quote the value runs to the end of the text.
    EXPECT_EQ(U::ExtractStringValue("{\"k\":\"runs on", "k"), "runs on");
    EXPECT_EQ(U::ExtractStringValue("{\"k\":\"", "k"), "");
    // The opening quote must follow the colon directly. A space gives the same empty result as a
    // missing key, which is why a spaced event_name loses its event.
    EXPECT_EQ(U::ExtractStringValue("{\"k\": \"v\"}", "k"), "");
    EXPECT_EQ(U::ExtractStringValue("{\"kk\":\"v\"}", "k"), "");

    // Raw values, in contrast, allow white space after the colon and are trimmed at both ends.
    EXPECT_EQ(U::ExtractRawValue("{\"k\":  42 ,\"x\":1}", "k"), "42");
    // A comma or brace inside a string does not end the value. The quotes and escapes stay in the
    // result, so the caller can tell text from a number and must unescape it.
    EXPECT_EQ(U::ExtractRawValue("{\"k\":\"a,\\\"b}\",\"x\":1}", "k"), "\"a,\\\"b}\"");
    EXPECT_EQ(U::ExtractRawValue("{\"k\":true}", "k"), "true");
    EXPECT_EQ(U::ExtractRawValue("{\"k\":7", "k"), "7");
    EXPECT_EQ(U::ExtractRawValue("{\"k\":\"open", "k"), "\"open");
    EXPECT_EQ(U::ExtractRawValue("{\"k\":\xC2\xA0 5\xE3\x80\x80}", "k"), "5");  // Unicode white space
    EXPECT_EQ(U::ExtractRawValue("{\"k\":   ", "k"), "");
    EXPECT_EQ(U::ExtractRawValue("{\"other\":1}", "k"), "");
}

TEST(EventListHelpers, ParseParametersReadsFlatEntries) {
    struct Case {
        std::string in;
        OGA_Parameters out;
    };
    // The input is the text between the outer braces. Repeated colons and commas are skipped, but
    // text where a key's quote should be ends the reading. A value cut off by a comma is an empty
    // string, while a key at the very end of the text adds nothing. Literals are case-sensitive,
    // so True is kept as text. -2147483649 is one below the 32-bit range and becomes 64-bit.
    const Case cases[] = {
        {"", {}},
        {"\"a\":1,\"b\":\"x\"", {{"a", 1}, {"b", "x"}}},
        {" \"a\" :: 1 , , \"b\":true", {{"a", 1}, {"b", true}}},
        {"\"a\":1,\"b\":2,\"a\":3", {{"a", 3}, {"b", 2}}},  // replaced in place
        {"\"\":1,\"b\":2", {{"b", 2}}},                     // an empty key is ignored
        {"\"a\":+5,\"b\":-2147483649,\"c\":2147483647", {{"a", 5}, {"b", static_cast<std::int64_t>(-2147483649LL)}, {"c", 2147483647}}},
        {"\"a\":9223372036854775808", {{"a", 9223372036854775808.0}}},  // past 64 bits: a double
        {"\"a\":1.5e3,\"b\":.5,\"c\":-0.25", {{"a", 1500.0}, {"b", 0.5}, {"c", -0.25}}},
        {"\"a\":True,\"b\":nil,\"c\":,\"d\":1", {{"a", "True"}, {"b", "nil"}, {"c", ""}, {"d", 1}}},
        {"\"a\":1,\"b\":", {{"a", 1}}},  // a key with nothing after it
        {"\"a\":\"x\\\"y\",\"b\":1", {{"a", "x\"y"}, {"b", 1}}},
        {"\"k\\\"ey\":1", {{"k\\", "ey\":1"}}},  // keys are not unescaped: this one ends at the escaped quote
        {"\"a\":1}\"b\":2", {{"a", 1}}},  // reading stops at a closing brace
        {"\"a\":\"open", {{"a", "open"}}},
        {"\"a\"", {}},
        {"junk \"a\":1", {}},
    };
    for (const Case& c : cases) {
        // ParseParameters fills the map it is given, so each case needs a fresh one.
        OGA_Parameters p;
        U::ParseParameters(c.in, p);
        EXPECT_EQ(p, c.out) << c.in;
    }
}

TEST(EventListHelpers, AManyEntryMapKeepsFirstOrderAndReplacesInPlace) {
    std::string content;
    for (int i = 0; i < 200; ++i) content += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The second pass repeats the even keys, 100 of the 200, so appending instead of replacing
    // would give 300 entries. The comma left at the end must be harmless.
    for (int i = 0; i < 200; i += 2) content += "\"k" + std::to_string(i) + "\":-1,";
    OGA_Parameters p;
    U::ParseParameters(content, p);
    // The loop below indexes up to 199, so a shorter map has to stop the test here.
    ASSERT_EQ(p.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(p[static_cast<std::size_t>(i)].first, "k" + std::to_string(i));
        EXPECT_EQ(p[static_cast<std::size_t>(i)].second, OGA_Value(i % 2 == 0 ? -1 : i));
    }
}
