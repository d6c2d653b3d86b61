/*
 * Runs the start-up work of the intro scene and the step out of it. The raw device id goes from
 * RawDeviceId through DeviceIdentifier, and only the resulting hash reaches the preferences. The
 * sound switches are read from the same store and applied to the authored players, where unset
 * references are skipped.
 */
#include "shell/Intro.h"

#include "analytics/published/PublishedSdk.h"
#include "engine/AudioSource.h"
#include "engine/Digest.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "shell/PrefKeys.h"

namespace game {

std::optional<std::string> Intro::ReadMachineId(const std::filesystem::path& path) {
    std::optional<std::string> text = engine::files::ReadText(path);
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

std::string Intro::DeviceIdentifier(std::string_view rawId) {
    return engine::HmacSha256Hex(rawId, kAppName);
}

// A set deviceIdSource replaces the machine id file outright, with no fallback to it; an empty
// string counts as no id, so OnEnable does not hash it.
std::optional<std::string> Intro::RawDeviceId() const {
    std::optional<std::string> raw = deviceIdSource ? deviceIdSource() : ReadMachineId(kMachineIdPath);
    if (raw && raw->empty()) return std::nullopt;
    return raw;
}

void Intro::Awake() {
    published::PublishedSdk::Initialize(engine());
}

void Intro::OnEnable() {
    engine::Engine& e = engine();
    e.app.targetFrameRate = kTargetFrameRate;

    // An ID once stored is kept, even if the raw id later changes.
    if (!e.prefs.HasKey(PrefKeys::ID)) {
        if (std::optional<std::string> raw = RawDeviceId())
            e.prefs.SetString(PrefKeys::ID, DeviceIdentifier(*raw));
        else
            e.log.Warning("Intro: no device identifier; \"ID\" is written on a later launch");
    }

    e.prefs.SetInt(PrefKeys::NumberOfEnteries, e.prefs.GetInt(PrefKeys::NumberOfEnteries, 0) + 1);

    const bool effects = e.prefs.GetInt(PrefKeys::AudioEffects, PrefKeys::kDefaultSwitch) == 1;
    // Set both ways, so a player authored as disabled is turned on when the switch is on.
    for (const auto& player : effectPlayers)
        if (engine::AudioSource* p = player.get()) p->SetEnabled(effects);
    if (engine::AudioSource* m = music.get();
        m && e.prefs.GetInt(PrefKeys::Music, PrefKeys::kDefaultSwitch) == 1)
        m->Play();
}

void Intro::LoadMainPage() {
    engine().prefs.SetInt(PrefKeys::ShowFullCurtain, 0);
    engine().LoadScene(kMainPage);
}

}  // namespace game
