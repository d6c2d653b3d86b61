/*
 * Describes the machine by reading small text files under systemRoot, plus the locale variables of
 * the environment. The helpers turn a missing or unreadable file into an empty string, nullopt or
 * zero, so each reader can fall through to its next source instead of failing. Describe fills the
 * lasting facts once and leaves alone what is already set. Battery and network state change, so
 * their methods read the files at every call, and Recent keeps one set of the three answers for
 * callers that ask often.
 */
#include "engine/DeviceInfo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Digest.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A small file of the kernel or the system, whole; nullopt when it cannot be read. Files of
// /proc and /sys say their size is 0 or 4096 whatever they hold, so this reads to the end.
std::optional<std::string> ReadSmall(const fs::path& path, std::size_t limit = 1 << 20) {
    // The limit is tested between reads of 4096 bytes, so a longer file is cut short, not refused.
    // With a limit of 4096 there is exactly one read.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buf[4096];
    while (in && text.size() < limit) {
        in.read(buf, sizeof buf);
        // The last read usually comes up short and sets the stream's fail bit, yet gcount still
        // tells how many bytes arrived. They must be appended before the loop tests the stream
        // again.
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    // Only bad() means a real read error; the end and fail bits are the normal way out of the
    // loop.
    if (in.bad()) return std::nullopt;
    return text;
}

// The casts matter: isspace is undefined for a negative char, which bytes above 127 can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Gives the first line, trimmed. An unreadable file and an empty one both give an empty string, so
// callers need one test for "nothing there".
std::string ReadLine(const fs::path& path) {
    std::optional<std::string> text = ReadSmall(path, 4096);
    if (!text) return {};
    std::string_view s = *text;
    if (auto nl = s.find('\n'); nl != std::string_view::npos) s = s.substr(0, nl);
    return std::string(Trim(s));
}

std::optional<long long> ToInteger(std::string_view s) {
    s = Trim(s);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be the number: "85" gives 85, while "85%", an empty text or a value
    // too large for long long gives nullopt.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The value of the first "key : value" line of a /proc file such as cpuinfo or meminfo.
std::string ProcValue(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // For a last line without a newline this goes one past the size, which ends the loop.
        at = end + 1;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The key is compared whole, so "cpu" does not match a "cpu MHz" line. The split is at the
        // first colon, so later colons stay in the value.
        if (Trim(line.substr(0, colon)) == key) return std::string(Trim(line.substr(colon + 1)));
    }
    return {};
}

// KEY=value or KEY="value" of os-release.
std::string OsReleaseValue(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        // Matching from the start of the line and asking for '=' right after the key keeps NAME
        // from matching PRETTY_NAME=. The size test comes first so that the index stays inside the
        // line.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string_view v = line.substr(key.size() + 1);
            // Quotes come off only as a matching pair; the size test keeps a lone quote from
            // counting as both ends.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return {};
}

// Entries of a folder of /sys, sorted by name so the first battery is always the same one.
std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code forms do not throw for a folder that cannot be opened: a missing one simply
    // gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// The system battery: a power supply of type Battery that powers the system (a wireless
// mouse's battery says scope "Device").
std::optional<fs::path> SystemBattery(const fs::path& root) {
    for (const fs::path& supply : Entries(root / "sys/class/power_supply")) {
        if (ReadLine(supply / "type") != "Battery") continue;
        // A supply without a scope file reads as an empty string here and so counts as the
        // system's own.
        if (ReadLine(supply / "scope") == "Device") continue;
        return supply;
    }
    return std::nullopt;
}

std::string DeviceModel(const fs::path& root) {
    const fs::path dmi = root / "sys/class/dmi/id";
    std::string product = ReadLine(dmi / "product_name");
    std::string vendor = ReadLine(dmi / "sys_vendor");
    if (product.empty()) {
        // Boards without DMI (ARM) name themselves in the device tree, NUL-terminated.
        std::optional<std::string> tree = ReadSmall(root / "proc/device-tree/model", 4096);
        // Going through c_str() ends the text at the first NUL, which Trim would leave in place
        // because it is not white space.
        if (tree) product = std::string(Trim(std::string_view(tree->c_str())));
    }
    if (product.empty()) return vendor;
    // The vendor is put in front unless the product already begins with it: "Acme" and "Five" give
    // "Acme Five", but "Acme" and "Acme Five" stay "Acme Five". The match is case-sensitive.
    if (vendor.empty() || product.rfind(vendor, 0) == 0) return product;
    return vendor + " " + product;
}

std::string OperatingSystem(const fs::path& root) {
    std::string name;
    for (const char* file : {"etc/os-release", "usr/lib/os-release"})
        if (std::optional<std::string> text = ReadSmall(root / file, 65536)) {
            // A file that can be read but holds neither name does not end the search; the next one
            // is tried. The kernel release is then joined on, as in "Name, Linux 6.1.0", or stands
            // alone when no name was found.
            name = OsReleaseValue(*text, "PRETTY_NAME");
            if (name.empty()) name = OsReleaseValue(*text, "NAME");
            if (!name.empty()) break;
        }
    const std::string kernel = ReadLine(root / "proc/sys/kernel/osrelease");
    const std::string kernelText = kernel.empty() ? std::string() : "Linux " + kernel;
    if (name.empty()) return kernelText;
    if (kernelText.empty()) return name;
    return name + ", " + kernelText;
}

std::string Processor(const fs::path& root) {
    std::optional<std::string> text = ReadSmall(root / "proc/cpuinfo");
    if (!text) return {};
    // In order of preference: the whole text is searched for one key before the next is tried.
    // Case matters, since x86 has "processor : 0" lines that hold only an index. With several
    // cores the first one's line is the answer.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model", "cpu"}) {
        std::string v = ProcValue(*text, key);
        if (!v.empty()) return v;
    }
    return {};
}

int MemoryMegabytes(const fs::path& root) {
    std::optional<std::string> text = ReadSmall(root / "proc/meminfo");
    if (!text) return 0;
    std::string v = ProcValue(*text, "MemTotal");  // "16318412 kB"
    // The unit has to go, because ToInteger refuses trailing text. For "16318412 kB" that leaves
    // 16318412, and dividing by 1024 gives 15935, rounded down.
    if (auto space = v.find(' '); space != std::string::npos) v.resize(space);
    auto kb = ToInteger(v);
    return kb && *kb > 0 ? static_cast<int>(*kb / 1024) : 0;
}

// Graphics memory only where a driver reports it (amdgpu does, in bytes); the largest card.
int VideoMemoryMegabytes(const fs::path& root) {
    long long best = 0;
    for (const fs::path& card : Entries(root / "sys/class/drm")) {
        // Entries without this file read as an empty line, which is no integer, and are passed
        // over. If none has it the result is 0; 8589934592 bytes give 8192.
        auto bytes = ToInteger(ReadLine(card / "device/mem_info_vram_total"));
        if (bytes && *bytes > best) best = *bytes;
    }
    return static_cast<int>(best / (1024 * 1024));
}

// The fields of a line of a /proc table, split at white space.
std::vector<std::string_view> Fields(std::string_view line) {
    // The fields are views into the line, so the text it came from must outlive them. Runs of
    // spaces give no empty fields.
    std::vector<std::string_view> f;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) f.push_back(line.substr(i, j - i));
        i = j;
    }
    return f;
}

std::string UniqueIdentifier(const fs::path& root) {
    for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
        std::string id = ReadLine(root / file);
        // The caller gets a digest, not the machine's raw id. It stays the same as long as the id
        // does; changing the fixed text would change the identifier of every machine.
        if (!id.empty()) return HmacSha256Hex(id, "engine::DeviceInfo.deviceUniqueIdentifier");
    }
    return {};
}

std::string Locale() {
    // The order the C library itself uses for messages; LANGUAGE may list several.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to nothing counts as unset. From a list only the first entry is used:
        // "de:en" gives "de".
        if (!v || !*v) continue;
        std::string_view s = v;
        if (auto colon = s.find(':'); colon != std::string_view::npos) s = s.substr(0, colon);
        if (!s.empty()) return std::string(s);
    }
    return {};
}

// Codes are lower case and the search is linear, so the rows may stand in any order. Keep the size
// equal to the number of rows: spare entries would be empty pairs, and an empty code would match
// one and give an empty name instead of "Unknown".
constexpr std::array<std::pair<std::string_view, std::string_view>, 58> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"az", "Azerbaijani"}, {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"bn", "Bengali"},   {"ca", "Catalan"},     {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},       {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},  {"eu", "Basque"},      {"fa", "Persian"},
    {"fi", "Finnish"},    {"fo", "Faroese"},   {"fr", "French"},      {"ga", "Irish"},
    {"gl", "Galician"},   {"he", "Hebrew"},    {"hi", "Hindi"},       {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"hy", "Armenian"},  {"id", "Indonesian"},  {"is", "Icelandic"},
    {"it", "Italian"},    {"ja", "Japanese"},  {"ka", "Georgian"},    {"kk", "Kazakh"},
    {"ko", "Korean"},     {"ku", "Kurdish"},   {"lt", "Lithuanian"},  {"lv", "Latvian"},
    {"mk", "Macedonian"}, {"ms", "Malay"},     {"nb", "Norwegian"},   {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},      {"ps", "Pashto"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},     {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sq", "Albanian"},  {"sr", "Serbian"},     {"sv", "Swedish"},
    {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"},   {"ur", "Urdu"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},
}};

}  // namespace

std::string DeviceInfo::LanguageName(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::size_t end = locale.find_first_of("_.@-");
    std::string code(locale.substr(0, end));
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code == "fil") return "Filipino";
    for (const auto& [iso, name] : kLanguages)
        if (iso == code) return std::string(name);
    return "Unknown";
}

DeviceInfo& DeviceInfo::Describe() {
    // The files are read on the first call only, so systemRoot and any values to be kept must be
    // set before it.
    if (described_) return *this;
    described_ = true;
    const fs::path& root = systemRoot;
    // The reader is passed as a function so that a field already set costs no file access. An
    // empty string, or 0 for the two sizes below, means "not set"; a fact that cannot be found
    // leaves the field that way.
    auto fill = [](std::string& field, auto read) {
        if (field.empty()) field = read();
    };
    fill(deviceUniqueIdentifier, [&] { return UniqueIdentifier(root); });
    fill(deviceModel, [&] { return DeviceModel(root); });
    fill(operatingSystem, [&] { return OperatingSystem(root); });
    fill(processorType, [&] { return Processor(root); });
    fill(platform, [] {
#if defined(__ANDROID__)
        return std::string("Android");
#elif defined(__linux__)
        return std::string("Linux");
#else
        return std::string("Unknown");
#endif
    });
    fill(systemLanguage, [] { return LanguageName(Locale()); });
    if (systemMemorySize == 0) systemMemorySize = MemoryMegabytes(root);
    if (graphicsMemorySize == 0) graphicsMemorySize = VideoMemoryMegabytes(root);
    return *this;
}

float DeviceInfo::BatteryLevel() const {
    std::optional<fs::path> battery = SystemBattery(systemRoot);
    // Minus one stands for "no battery or no usable reading", apart from the 0..1 of a real level.
    if (!battery) return -1;
    auto percent = ToInteger(ReadLine(*battery / "capacity"));
    if (!percent) {
        // Some batteries give only energy (or charge) now and full.
        for (const auto& [now, full] :
             {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
            auto n = ToInteger(ReadLine(*battery / now));
            auto f = ToInteger(ReadLine(*battery / full));
            // Both files of a pair must parse and full must be above zero, which also rules out
            // dividing by zero; otherwise the charge pair is tried. 30000000 of 40000000 gives
            // 0.75, and a reading above full is held at 1.
            if (n && f && *f > 0)
                return std::clamp(static_cast<float>(*n) / static_cast<float>(*f), 0.0f, 1.0f);
        }
        return -1;
    }
    return std::clamp(static_cast<float>(*percent) / 100.0f, 0.0f, 1.0f);
}

DeviceInfo::BatteryStatus DeviceInfo::Battery() const {
    std::optional<fs::path> battery = SystemBattery(systemRoot);
    if (!battery) return BatteryStatus::Unknown;
    // The texts are matched exactly as the kernel writes them; a missing file or another word ends
    // as Unknown.
    const std::string status = ReadLine(*battery / "status");
    if (status == "Charging") return BatteryStatus::Charging;
    if (status == "Discharging") return BatteryStatus::Discharging;
    if (status == "Not charging") return BatteryStatus::NotCharging;
    if (status == "Full") return BatteryStatus::Full;
    return BatteryStatus::Unknown;
}

DeviceInfo::NetworkReachability DeviceInfo::InternetReachability() const {
    // The interface of the default route, IPv4 first, then IPv6; no default route is no
    // network (a bridge or a cable to nowhere does not make the internet reachable).
    std::string device;
    if (std::optional<std::string> routes = ReadSmall(systemRoot / "proc/net/route")) {
        std::size_t at = routes->find('\n');  // a header line first
        // Here `at` is the newline before the line to be read, hence the + 1 throughout. The loop
        // ends at the first usable route, after a last line without a newline, or when nothing
        // follows the final newline.
        while (device.empty() && at != std::string::npos && at + 1 < routes->size()) {
            std::size_t end = routes->find('\n', at + 1);
            std::string_view line(routes->data() + at + 1,
                                  (end == std::string::npos ? routes->size() : end) - at - 1);
            at = end;
            // Iface Destination Gateway Flags ...; the default route goes to 00000000, and is up.
            const std::vector<std::string_view> f = Fields(line);
            if (f.size() < 4 || f[1] != "00000000") continue;
            unsigned flags = 0;
            // The flags are hexadecimal: "0003" has the lowest bit set, so the route is up. A text
            // that does not parse leaves 0 and the route is not taken.
            std::from_chars(f[3].data(), f[3].data() + f[3].size(), flags, 16);
            if (flags & 1u) device = std::string(f[0]);
        }
    }
    if (device.empty())
        if (std::optional<std::string> routes = ReadSmall(systemRoot / "proc/net/ipv6_route")) {
            // dest prefix-length src src-length next-hop metric refcount use flags iface
            std::size_t at = 0;
            while (device.empty() && at < routes->size()) {
                std::size_t end = routes->find('\n', at);
                if (end == std::string::npos) end = routes->size();
                std::string_view line(routes->data() + at, end - at);
                at = end + 1;
                const std::vector<std::string_view> f = Fields(line);
                // Ten fields are needed because f[9] is read. Address and prefix length must both
                // be zero for a default route, and one on the loopback interface leads nowhere
                // outside.
                if (f.size() < 10 || f[0] != std::string_view("00000000000000000000000000000000") ||
                    f[1] != "00" || f[9] == "lo")
                    continue;
                unsigned flags = 0;
                std::from_chars(f[8].data(), f[8].data() + f[8].size(), flags, 16);
                if ((flags & 1u) && !(flags & 0x200u)) device = std::string(f[9]);  // up, not a reject route
            }
        }
    if (device.empty()) return NetworkReachability::NotReachable;
    const fs::path iface = systemRoot / "sys/class/net" / device;
    // Only an explicit "down" rules the interface out. Tunnels, for one, commonly report "unknown"
    // while they work, and an unreadable state is let through as well.
    if (ReadLine(iface / "operstate") == "down") return NetworkReachability::NotReachable;
    // Mobile broadband modems say so in their device type.
    if (std::optional<std::string> uevent = ReadSmall(iface / "uevent", 65536))
        if (uevent->find("DEVTYPE=wwan") != std::string::npos)
            return NetworkReachability::ReachableViaCarrierDataNetwork;
    // Whatever is not marked as a mobile modem lands here, including an interface whose uevent
    // cannot be read.
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

const DeviceInfo::Changing& DeviceInfo::Recent(double maxAgeSeconds) {
    const auto now = std::chrono::steady_clock::now();
    // An age equal to the limit already counts as too old, so a limit of 0 reads afresh at every
    // call. A changed systemRoot also forces a read, since the kept answers belong to the old one.
    // The steady clock keeps changes of the wall clock out of this.
    if (!recent_ || recentRoot_ != systemRoot ||
        std::chrono::duration<double>(now - recentAt_).count() >= maxAgeSeconds) {
        recent_ = Changing{BatteryLevel(), Battery(), InternetReachability()};
        recentAt_ = now;
        recentRoot_ = systemRoot;
    }
    // The reference is to the kept set itself, so a later refresh changes what the caller sees
    // through it; copy it to hold on to one reading.
    return *recent_;
}

const char* DeviceInfo::ToString(BatteryStatus status) {
    switch (status) {
        case BatteryStatus::Unknown:
            return "Unknown";
        case BatteryStatus::Charging:
            return "Charging";
        case BatteryStatus::Discharging:
            return "Discharging";
        case BatteryStatus::NotCharging:
            return "NotCharging";
        case BatteryStatus::Full:
            return "Full";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "Unknown";
}

const char* DeviceInfo::ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    // A value outside the enumerators is reported as no network.
    return "NotReachable";
}

}  // namespace engine
