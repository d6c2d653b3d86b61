#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace game {

// The first scene's component: it prepares the app when the intro starts and loads
// "MainPage" when the intro ends.
//
// The stored "ID" is derived from the device's own identifier, never the identifier itself:
// an HMAC-SHA-256 keyed by the raw id over the app's name, in hex, so it is stable on one
// device, differs between apps on it and does not give the machine id away. The desktop reads
// the raw id from the machine id file; another platform (or a test) sets `deviceIdSource`.
// Without a raw id nothing is stored and a later launch tries again.
class Intro : public engine::Component {
  public:
    static constexpr const char* kMainPage = "MainPage";
    static constexpr int kTargetFrameRate = 120;
    static constexpr const char* kAppName = "Qandan";
    static constexpr const char* kMachineIdPath = "/etc/machine-id";

    // Editor fields.
    std::vector<engine::Ref<engine::AudioSource>> effectPlayers;
    // The title music: played when the intro starts, only with the music switch on.
    engine::Ref<engine::AudioSource> music;

    // The device's raw identifier, or nullopt when it has none. Empty: the machine id file.
    std::function<std::optional<std::string>()> deviceIdSource;

    template <class C>
    static void Describe(C& c) {
        c.Field("effectPlayers", &Intro::effectPlayers);
        c.Field("music", &Intro::music);
        c.Call("LoadMainPage", &Intro::LoadMainPage);
    }

    // Initialises the published analytics SDK.
    void Awake() override;
    // Frame rate, the device id once, the launch count, the effect players, the title music.
    void OnEnable() override;

    // The intro's end: the main page is told it comes from the intro, then loaded.
    void LoadMainPage();

    // The identifier in a machine id file, trimmed; nullopt when the file is missing,
    // unreadable or blank.
    static std::optional<std::string> ReadMachineId(const std::filesystem::path& path);
    // What is stored under "ID" for a raw device identifier.
    static std::string DeviceIdentifier(std::string_view rawId);

  private:
    std::optional<std::string> RawDeviceId() const;
};

}  // namespace game
