#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;

// Files of the app: authored content (read only) and the persistent data directory. Every
// call returns a result the caller checks and logs its failure; none throws.
namespace files {

std::optional<std::string> ReadText(const std::filesystem::path& path, Log* log = nullptr);
// Writes to a temporary file beside the target and renames it over, so a crash leaves
// either the old or the new content, never a torn file.
bool WriteTextAtomic(const std::filesystem::path& path, std::string_view text, Log* log = nullptr);
bool AppendText(const std::filesystem::path& path, std::string_view text, Log* log = nullptr);
// A JSON document; a missing file or one that is not well-formed JSON is logged and empty.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, Log* log = nullptr);
bool Exists(const std::filesystem::path& path);
bool Remove(const std::filesystem::path& path, Log* log = nullptr);

}  // namespace files

// A text resource authored in content (a level file, a dialogue sheet): its name and text.
struct TextAsset {
    std::string name;
    std::string text;

    static std::shared_ptr<const TextAsset> Load(const std::filesystem::path& path, Log* log = nullptr);
};

}  // namespace engine
