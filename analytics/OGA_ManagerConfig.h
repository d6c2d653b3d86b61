#pragma once

#include <filesystem>
#include <string_view>

namespace engine {
class Log;
}

namespace OrvoGameAnalytics {

class OGA_SDK_Manager;

// The manager's configuration as authored in content: a JSON object whose members are the
// manager's settings by their field names ("batchSize": 10, "ResourceCurrency": [...],
// "logMode": "Warning", ...). Members left out keep the manager's defaults. Apply it before the
// manager wakes:
//
//   obj.AddComponentWith<OGA_SDK_Manager>([&](OGA_SDK_Manager& m) {
//       OGA_ManagerConfig::ApplyFile(m, OGA_ManagerConfig::DefaultFile(engine.contentDir()), engine.log);
//   });
//
// The API key is deliberately not part of the shipped file; it is set apart from content.
class OGA_ManagerConfig {
public:
    static std::filesystem::path DefaultFile(const std::filesystem::path& contentDir);

    // Every problem (unreadable file, bad JSON, unknown member, wrong type) is an error line in
    // the log, and the setting concerned keeps its value; returns false if there was any.
    static bool ApplyFile(OGA_SDK_Manager& manager, const std::filesystem::path& file, engine::Log& log);
    static bool ApplyText(OGA_SDK_Manager& manager, std::string_view json, engine::Log& log,
                          std::string_view source = "analytics configuration");
};

}  // namespace OrvoGameAnalytics
