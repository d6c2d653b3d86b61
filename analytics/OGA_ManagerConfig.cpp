/*
 * Turns a JSON settings document into field values on a manager. ApplyFile reads the text and
 * hands it to ApplyText, which parses it and looks up each member by name in a table of readers. A
 * reader checks the JSON type and then assigns one field, or returns false and leaves it
 * untouched. Problems are logged under the name of the source, and one bad member does not stop
 * the others from being applied.
 */
#include "analytics/OGA_ManagerConfig.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace OrvoGameAnalytics {

namespace {

using nlohmann::json;

// Reads one member into a field; false when the JSON value has the wrong type.
using Reader = std::function<bool(OGA_SDK_Manager&, const json&)>;

// Builds the reader for one field. The field's C++ type picks the branch at compile time, so a
// field of a type not listed here would compile to a reader that assigns nothing and still returns
// true; give a new type its own branch.
template <class T>
Reader Field(T OGA_SDK_Manager::*field) {
    return [field](OGA_SDK_Manager& m, const json& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return false;
            m.*field = v.get<bool>();
        } else if constexpr (std::is_same_v<T, int>) {
            // A number written as 10.0 is a floating-point value to the JSON library, so it is
            // refused for an int field.
            if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX) return false;
            m.*field = static_cast<int>(v.get<long long>());
        } else if constexpr (std::is_same_v<T, float>) {
            // Integers are welcome here, so 10 is a valid float setting. The range is tested as a
            // double before narrowing: 1e39 is above the largest float, about 3.4e38, and is
            // refused.
            if (!v.is_number() || !(std::abs(v.get<double>()) <= std::numeric_limits<float>::max())) return false;
            m.*field = static_cast<float>(v.get<double>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) return false;
            m.*field = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            // Null is a real value for an optional field and clears it, whereas null for a plain
            // string is a wrong type.
            if (v.is_null()) {
                (m.*field).reset();
                return true;
            }
            if (!v.is_string()) return false;
            m.*field = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            if (!v.is_array()) return false;
            // Collected aside so that a bad item cannot leave half a list: ["a", 5] returns false
            // with the field's old list intact, while [] replaces it with an empty one.
            std::vector<std::string> list;
            for (const auto& item : v) {
                if (!item.is_string()) return false;
                list.push_back(item.get<std::string>());
            }
            m.*field = std::move(list);
        } else if constexpr (std::is_same_v<T, LogMode>) {
            if (!v.is_string()) return false;
            // The text must equal a mode's name exactly, including case; any other string is
            // reported like a wrong type.
            for (LogMode mode : {LogMode::Off, LogMode::Error, LogMode::Warning, LogMode::Debug})
                if (v.get<std::string>() == ToString(mode)) {
                    m.*field = mode;
                    return true;
                }
            return false;
        }
        return true;
    };
}

const std::map<std::string, Reader, std::less<>>& Readers() {
    // Built once, on first use. A setting can be configured from JSON only if it has a row here; a
    // name without one is logged as unknown.
    static const std::map<std::string, Reader, std::less<>> readers = {
        {"apiKey", Field(&OGA_SDK_Manager::apiKey)},
        {"isHttps", Field(&OGA_SDK_Manager::isHttps)},
        {"batchSize", Field(&OGA_SDK_Manager::batchSize)},
        {"flushInterval", Field(&OGA_SDK_Manager::flushInterval)},
        {"maxRetry", Field(&OGA_SDK_Manager::maxRetry)},
        {"sendAutoVersion", Field(&OGA_SDK_Manager::sendAutoVersion)},
        {"buildVersion", Field(&OGA_SDK_Manager::buildVersion)},
        {"ResourceCurrency", Field(&OGA_SDK_Manager::ResourceCurrency)},
        {"ResourceType", Field(&OGA_SDK_Manager::ResourceType)},
        {"StoreType", Field(&OGA_SDK_Manager::StoreType)},
        {"maxStoredErrors", Field(&OGA_SDK_Manager::maxStoredErrors)},
        {"maxStackTraceLength", Field(&OGA_SDK_Manager::maxStackTraceLength)},
        {"reportIntervalSeconds", Field(&OGA_SDK_Manager::reportIntervalSeconds)},
        {"isOnErrorHandler", Field(&OGA_SDK_Manager::isOnErrorHandler)},
        {"sessionTimeoutMinutes", Field(&OGA_SDK_Manager::sessionTimeoutMinutes)},
        {"sendHealthInterval", Field(&OGA_SDK_Manager::sendHealthInterval)},
        {"logMode", Field(&OGA_SDK_Manager::logMode)},
        {"AutoSessionHandling", Field(&OGA_SDK_Manager::AutoSessionHandling)},
    };
    return readers;
}

// Configuration lines come before the manager is awake, so they cannot go through the
// manager's log filter; they are written as errors with the SDK's tag.
void Problem(engine::Log& log, std::string_view source, const std::string& message) {
    log.Error("[" + std::string(OGA_Logger::name) + "] " + std::string(source) + ": " + message);
}

}  // namespace

std::filesystem::path OGA_ManagerConfig::DefaultFile(const std::filesystem::path& contentDir) {
    return contentDir / "analytics" / "OGA_SDK_Manager.json";
}

bool OGA_ManagerConfig::ApplyFile(OGA_SDK_Manager& manager, const std::filesystem::path& file, engine::Log& log) {
    auto text = engine::files::ReadText(file);
    if (!text) {
        Problem(log, file.string(), "cannot be read; the manager keeps its defaults");
        return false;
    }
    return ApplyText(manager, *text, log, file.string());
}

bool OGA_ManagerConfig::ApplyText(OGA_SDK_Manager& manager, std::string_view text, engine::Log& log,
                                  std::string_view source) {
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw, so it
    // is tested before anything reads the document.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Problem(log, source, "is not a JSON object; the manager keeps its defaults");
        return false;
    }
    // Members take effect one by one, with no rollback: {"batchSize": 20, "maxRetry": "x"} sets
    // batchSize to 20, keeps maxRetry and returns false.
    bool clean = true;
    for (const auto& [key, value] : doc.items()) {
        auto it = Readers().find(key);
        if (it == Readers().end()) {
            Problem(log, source, "unknown setting '" + key + "' ignored");
            clean = false;
        } else if (!it->second(manager, value)) {
            Problem(log, source, "setting '" + key + "' has the wrong type and keeps its value");
            clean = false;
        }
    }
    return clean;
}

}  // namespace OrvoGameAnalytics
