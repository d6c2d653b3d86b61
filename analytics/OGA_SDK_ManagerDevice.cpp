// The device description sent with every session start.
#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

// Builds the parameters that InternalStartSession attaches to session_start, from the engine's
// device description and the manager's own version. Model, memory and the like come from the
// description itself, while battery and network come from its changing part, fetched once up
// front. Nothing is kept here between calls.
OGA_Parameters OGA_SDK_Manager::GetDeviceMetadata() {
    engine::Engine& e = engine();
    engine::DeviceInfo& d = e.device.Describe();
    const engine::DeviceInfo::Changing& now = d.Recent();
    const float battery = now.batteryLevel;
    // Headless there is no display: the screen the engine lays out and draws for stands in.
    const int width = d.screenWidth > 0 ? d.screenWidth : e.screen.width;
    const int height = d.screenHeight > 0 ? d.screenHeight : e.screen.height;

    OGA_Parameters p;
    p.reserve(14);
    p.Set("device_model", d.deviceModel);
    p.Set("os", d.operatingSystem);
    p.Set("processor_model", d.processorType);
    p.Set("graphics_device", d.graphicsDeviceName);
    p.Set("platform", d.platform);
    p.Set("language", d.systemLanguage);
    p.Set("total_system_memory_mb", d.systemMemorySize);
    p.Set("total_vram_mb", d.graphicsMemorySize);
    // A negative level is sent as -1. Otherwise the fraction is rounded, because a cast alone cuts
    // down: 0.29f is stored slightly below 0.29, so times 100 it gives 28.9999992, which would
    // truncate to 28.
    p.Set("battery_level_percent",
          battery < 0 ? -1
                      : static_cast<int>(OGA_Invariant::RoundHalfEven(static_cast<double>(battery) * 100.0)));
    p.Set("battery_status", engine::DeviceInfo::ToString(now.battery));
    p.Set("screen_resolution", std::to_string(width) + "x" + std::to_string(height));
    p.Set("screen_dpi", d.screenDpi);
    p.Set("connection_type", engine::DeviceInfo::ToString(now.network));
    p.Set("build_version", CurrentVersion());
    return p;
}

}  // namespace OrvoGameAnalytics
