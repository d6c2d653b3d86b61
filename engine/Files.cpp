#include "engine/Files.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace files {

namespace {
void Report(Log* log, const std::string& message) {
    if (log) log->Error(message);
}
}  // namespace

std::optional<std::string> ReadText(const std::filesystem::path& path, Log* log) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Report(log, "Cannot read " + path.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Report(log, "Reading " + path.string() + " failed");
        return std::nullopt;
    }
    return text.str();
}

bool WriteTextAtomic(const std::filesystem::path& path, std::string_view text, Log* log) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Report(log, "Cannot write " + tmp.string());
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            Report(log, "Writing " + tmp.string() + " failed");
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Report(log, "Cannot replace " + path.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool AppendText(const std::filesystem::path& path, std::string_view text, Log* log) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        Report(log, "Cannot append to " + path.string());
        return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        Report(log, "Appending to " + path.string() + " failed");
        return false;
    }
    return true;
}

std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, Log* log) {
    auto text = ReadText(path, log);
    if (!text) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Report(log, path.string() + " is not well-formed JSON");
        return std::nullopt;
    }
    return j;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool Remove(const std::filesystem::path& path, Log* log) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) {
        Report(log, "Cannot remove " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace files

std::shared_ptr<const TextAsset> TextAsset::Load(const std::filesystem::path& path, Log* log) {
    auto text = files::ReadText(path, log);
    if (!text) return nullptr;
    auto asset = std::make_shared<TextAsset>();
    asset->name = path.stem().string();
    asset->text = std::move(*text);
    return asset;
}

}  // namespace engine
