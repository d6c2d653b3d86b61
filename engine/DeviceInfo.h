#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the platform tells of the device the game runs on (for the analytics session start and
// health reports).
//
// The operating system's facts are read from files of the kernel and the system under
// `systemRoot` ("/", or a test's fixture folder) the first time Describe() is called, and kept;
// a field that is already set then (the desktop backend sets what only the window knows: the
// renderer's name and the display) is left as it is. Battery and network are read again at
// every call: they change while the game runs. Nothing here blocks: only small files of the
// kernel's own file systems are read, and what is missing is reported as unknown.
struct DeviceInfo {
    enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
    enum class NetworkReachability {
        NotReachable,
        ReachableViaCarrierDataNetwork,
        ReachableViaLocalAreaNetwork
    };

    // Stable for the device, yet never the machine's own id (which other software uses to know
    // the machine): a keyed hash of it. Empty when the system has none.
    std::string deviceUniqueIdentifier;
    std::string deviceModel;
    std::string operatingSystem;  // name and version
    std::string processorType;
    std::string graphicsDeviceName;
    std::string platform;
    std::string systemLanguage;  // English name ("Persian"), "Unknown" when the locale says none
    int systemMemorySize = 0;    // megabytes
    int graphicsMemorySize = 0;  // megabytes; 0 when the system does not tell
    int screenWidth = 0;         // pixels of the display; 0 when no display is known
    int screenHeight = 0;
    float screenDpi = 0;  // 0 when unknown

    std::filesystem::path systemRoot = "/";

    // Fills what is still unknown from the system, once.
    DeviceInfo& Describe();
    bool Described() const { return described_; }

    // The charge from 0 to 1, or -1 when the device has no battery (or says nothing of it).
    float BatteryLevel() const;
    BatteryStatus Battery() const;
    // By the interface that carries the default route.
    NetworkReachability InternetReachability() const;

    // The three above as read at most `maxAgeSeconds` of wall time ago (from the same
    // systemRoot): for a caller that may ask many times a second, such as the session start
    // of a bot playing game after game, which cannot tell a second's difference.
    struct Changing {
        float batteryLevel = -1;
        BatteryStatus battery = BatteryStatus::Unknown;
        NetworkReachability network = NetworkReachability::NotReachable;
    };
    const Changing& Recent(double maxAgeSeconds = 1.0);

    // The English name of a locale's language ("fa_IR.UTF-8" -> "Persian"); "Unknown" for
    // "C", "POSIX", an empty text or a language not in the list.
    static std::string LanguageName(std::string_view locale);
    static const char* ToString(BatteryStatus status);
    static const char* ToString(NetworkReachability reachability);

private:
    bool described_ = false;
    std::optional<Changing> recent_;
    std::chrono::steady_clock::time_point recentAt_;
    std::filesystem::path recentRoot_;
};

}  // namespace engine
