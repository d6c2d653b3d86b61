/*
 * Builds small fake system trees in temporary folders and checks what DeviceInfo reports from
 * them. Each test writes the text files a Linux kernel or distribution would provide, points
 * systemRoot at the folder and compares the answers with values worked out from those files. Two
 * kinds of answers are told apart: the facts filled in by Describe(), which stay as first read,
 * and the battery and network, which are queried directly or through Recent() with an age limit.
 * Since files are rewritten between queries, the order of writes and reads within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/DeviceInfo.h"
#include "tests/support/TestEngine.h"

using engine::DeviceInfo;
namespace fs = std::filesystem;

namespace {

// Later calls on the same path replace the whole content, because an output stream opened without
// append mode truncates; the tests rely on this to change a reading midway.
void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next read sees the full text.
    std::ofstream(file, std::ios::binary) << text;
}

// A laptop as its kernel describes it: DMI, os-release, cpuinfo, meminfo, an amdgpu card, a
// battery beside a mouse's battery and the mains, and a default route over Wi-Fi.
void Laptop(const fs::path& root) {
    Put(root / "sys/class/dmi/id/sys_vendor", "LENOVO\n");
    Put(root / "sys/class/dmi/id/product_name", "20XW0055GE\n");
    Put(root / "etc/os-release",
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    Put(root / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    // Two processors carry the same model name, yet the name is expected once in processorType.
    Put(root / "proc/cpuinfo",
        "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 PRO 5850U with Radeon "
        "Graphics\n\n"
        "processor\t: 1\nmodel name\t: AMD Ryzen 7 PRO 5850U with Radeon Graphics\n");
    // 15728640 kB / 1024 = 15360, the size in megabytes that the test expects.
    Put(root / "proc/meminfo", "MemTotal:       15728640 kB\nMemFree:         1000000 kB\n");
    // This value is in bytes: 536870912 / 1048576 = 512 megabytes.
    Put(root / "sys/class/drm/card0/device/mem_info_vram_total", "536870912\n");
    // A connector's folder also begins with "card0" but holds no memory size, so it must not
    // disturb the search for the card.
    Put(root / "sys/class/drm/card0-eDP-1/status", "connected\n");
    Put(root / "etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    Put(root / "sys/class/power_supply/AC/type", "Mains\n");
    Put(root / "sys/class/power_supply/BAT0/type", "Battery\n");
    Put(root / "sys/class/power_supply/BAT0/capacity", "83\n");
    Put(root / "sys/class/power_supply/BAT0/status", "Not charging\n");
    // The name sorts before BAT0, so taking the first battery by name would report 0.05. Only the
    // scope "Device" tells this one from the laptop's own battery, which has no scope file.
    Put(root / "sys/class/power_supply/AAA_mouse/type", "Battery\n");
    Put(root / "sys/class/power_supply/AAA_mouse/scope", "Device\n");
    Put(root / "sys/class/power_supply/AAA_mouse/capacity", "5\n");
    // The docker0 row comes first and is no default route, as its destination and mask are not
    // zero. The search has to go on to wlp2s0, where both are zero.
    Put(root / "proc/net/route",
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "docker0\t0011A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "wlp2s0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n");
    Put(root / "sys/class/net/wlp2s0/operstate", "up\n");
    Put(root / "sys/class/net/wlp2s0/uevent", "DEVTYPE=wlan\nINTERFACE=wlp2s0\n");
}

}  // namespace

TEST(DeviceInfo, DescribesTheMachineFromItsSystemFiles) {
    testing_support::TempDir root;
    Laptop(root.path());
    DeviceInfo d;
    d.systemRoot = root.path();
    d.graphicsDeviceName = "opengl";  // set by the window before the first read: kept
    d.Describe();
    EXPECT_EQ(d.deviceModel, "LENOVO 20XW0055GE");
    // PRETTY_NAME is used without its quotes, rather than NAME, and the kernel release follows
    // after ", Linux ".
    EXPECT_EQ(d.operatingSystem, "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    EXPECT_EQ(d.processorType, "AMD Ryzen 7 PRO 5850U with Radeon Graphics");
    EXPECT_EQ(d.graphicsDeviceName, "opengl");
    EXPECT_EQ(d.platform, "Linux");
    EXPECT_EQ(d.systemMemorySize, 15360);
    EXPECT_EQ(d.graphicsMemorySize, 512);
    // Never the machine's own id, and stable.
    EXPECT_EQ(d.deviceUniqueIdentifier.size(), 64u);
    // The machine id is this 16-character run written twice, so the search would find either half
    // of it in the result.
    EXPECT_EQ(d.deviceUniqueIdentifier.find("0123456789abcdef"), std::string::npos);
    // A second object has nothing kept from the first, so equal identifiers show that the value
    // comes from the files and not from the object or from chance.
    DeviceInfo again;
    again.systemRoot = root.path();
    EXPECT_EQ(again.Describe().deviceUniqueIdentifier, d.deviceUniqueIdentifier);

    EXPECT_FLOAT_EQ(d.BatteryLevel(), 0.83f) << "the system's battery, not the mouse's";
    EXPECT_EQ(d.Battery(), DeviceInfo::BatteryStatus::NotCharging);
    // Wi-Fi counts as a local area network; only a mobile data link is reported as a carrier
    // network.
    EXPECT_EQ(d.InternetReachability(), DeviceInfo::NetworkReachability::ReachableViaLocalAreaNetwork);

    // The facts are read once; the battery every time.
    Put(root.path() / "proc/meminfo", "MemTotal: 1024 kB\n");
    Put(root.path() / "sys/class/power_supply/BAT0/capacity", "82\n");
    Put(root.path() / "sys/class/power_supply/BAT0/status", "Discharging\n");
    // The rewritten file would now give 1024 / 1024 = 1 megabyte, so 15360 can only be the value
    // kept from the first Describe().
    EXPECT_EQ(d.Describe().systemMemorySize, 15360);
    EXPECT_FLOAT_EQ(d.BatteryLevel(), 0.82f);
    EXPECT_EQ(d.Battery(), DeviceInfo::BatteryStatus::Discharging);
}

TEST(DeviceInfo, AMachineThatTellsNothingIsReportedAsUnknownWithoutBlocking) {
    testing_support::TempDir root;
    DeviceInfo d;
    d.systemRoot = root.path();
    // The test writes nothing under the root, so every source is absent. Texts then stay empty and
    // sizes zero, and no identifier is made up.
    d.Describe();
    EXPECT_EQ(d.deviceModel, "");
    EXPECT_EQ(d.operatingSystem, "");
    EXPECT_EQ(d.deviceUniqueIdentifier, "");
    EXPECT_EQ(d.systemMemorySize, 0);
    EXPECT_EQ(d.graphicsMemorySize, 0);
    // -1 lies outside the 0 to 1 range of real levels, so an unknown battery cannot be mistaken
    // for an empty one.
    EXPECT_EQ(d.BatteryLevel(), -1.0f);
    EXPECT_EQ(d.Battery(), DeviceInfo::BatteryStatus::Unknown);
    EXPECT_EQ(d.InternetReachability(), DeviceInfo::NetworkReachability::NotReachable);
}

TEST(DeviceInfo, BatteriesAndNetworksInTheirVariousForms) {
    struct Case {
        const char* name;
        // A std::function lets lambdas with and without a capture sit in the same table.
        std::function<void(const fs::path&)> write;
        float level;
        DeviceInfo::BatteryStatus status;
        DeviceInfo::NetworkReachability network;
    };
    using S = DeviceInfo::BatteryStatus;
    using N = DeviceInfo::NetworkReachability;
    // The first line of the route table holds column titles and is not a route. The titles here
    // lack the padding used in the laptop's table, so both spacings have to be read.
    const char* header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    const Case cases[] = {
        {"energy instead of capacity, charging",
         [](const fs::path& r) {
             Put(r / "sys/class/power_supply/BAT1/type", "Battery\n");
             // Without a capacity file the level is the ratio of the two energies: 25000000 /
             // 50000000 = 0.5.
             Put(r / "sys/class/power_supply/BAT1/energy_now", "25000000\n");
             Put(r / "sys/class/power_supply/BAT1/energy_full", "50000000\n");
             Put(r / "sys/class/power_supply/BAT1/status", "Charging\n");
         },
         0.5f, S::Charging, N::NotReachable},
        {"full, wired",
         [header](const fs::path& r) {
             Put(r / "sys/class/power_supply/BAT0/type", "Battery\n");
             Put(r / "sys/class/power_supply/BAT0/capacity", "100\n");
             Put(r / "sys/class/power_supply/BAT0/status", "Full\n");
             Put(r / "proc/net/route",
                 std::string(header) + "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
             Put(r / "sys/class/net/eth0/operstate", "up\n");
         },
         1.0f, S::Full, N::ReachableViaLocalAreaNetwork},
        {"only a mouse's battery, a mobile modem",
         [header](const fs::path& r) {
             Put(r / "sys/class/power_supply/hid-mouse/type", "Battery\n");
             Put(r / "sys/class/power_supply/hid-mouse/scope", "Device\n");
             // A default route need not have a gateway: the destination and mask are zero here,
             // and so is the gateway. No operstate file is written either, and the link still
             // counts as reachable.
             Put(r / "proc/net/route",
                 std::string(header) + "wwan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
             Put(r / "sys/class/net/wwan0/uevent", "DEVTYPE=wwan\n");
         },
         -1.0f, S::Unknown, N::ReachableViaCarrierDataNetwork},
        {"a default route on a link that is down",
         [header](const fs::path& r) {
             // The route row is the same as in the wired case; only the operstate differs, so a
             // default route alone is not enough.
             Put(r / "proc/net/route",
                 std::string(header) + "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
             Put(r / "sys/class/net/eth0/operstate", "down\n");
         },
         -1.0f, S::Unknown, N::NotReachable},
        {"only a route that is not the default",
         [header](const fs::path& r) {
             // The destination and mask are both non-zero, so this row covers one network only and
             // gives no way out to others.
             Put(r / "proc/net/route",
                 std::string(header) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n");
         },
         -1.0f, S::Unknown, N::NotReachable},
        {"an IPv6 default route only",
         [](const fs::path& r) {
             // The first row is a link-local network with prefix length 40 in hexadecimal, that is
             // 64, and must be passed over. The second has an all-zero destination with prefix
             // length 0, which is the default route. There is no IPv4 table at all in this case.
             Put(r / "proc/net/ipv6_route",
                 "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                 "00000000000000000000000000000000 00000100 00000001 00000000 00000001   eth0\n"
                 "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                 "fe800000000000000000000000000001 00000400 00000002 00000000 00000003   eth0\n");
         },
         -1.0f, S::Unknown, N::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, as a battery or route left by an earlier case would change
        // the answers.
        testing_support::TempDir root;
        c.write(root.path());
        DeviceInfo d;
        d.systemRoot = root.path();
        // Describe() is not called here: the battery and network answers must not depend on it.
        EXPECT_FLOAT_EQ(d.BatteryLevel(), c.level);
        EXPECT_EQ(d.Battery(), c.status);
        EXPECT_EQ(d.InternetReachability(), c.network);
    }
}

// The recent battery and network: read again once they are older than asked, or when the
// system root is another; kept otherwise.
TEST(DeviceInfo, TheRecentBatteryAndNetworkAreReadAgainOnceTooOldOrFromAnotherSystem) {
    testing_support::TempDir first, second;
    // The type is written without a final newline, unlike in the other tests, and must be
    // recognised all the same.
    for (const fs::path& r : {first.path(), second.path()}) Put(r / "sys/class/power_supply/BAT0/type", "Battery");
    Put(first.path() / "sys/class/power_supply/BAT0/capacity", "50\n");
    Put(second.path() / "sys/class/power_supply/BAT0/capacity", "20\n");
    DeviceInfo d;
    d.systemRoot = first.path();
    // Nothing has been kept yet, so the first call reads the files whatever the age limit.
    EXPECT_FLOAT_EQ(d.Recent().batteryLevel, 0.5f);
    Put(first.path() / "sys/class/power_supply/BAT0/capacity", "40\n");
    EXPECT_FLOAT_EQ(d.Recent(3600).batteryLevel, 0.5f) << "kept while young enough";
    EXPECT_FLOAT_EQ(d.Recent(0).batteryLevel, 0.4f) << "read again once too old";
    // The kept reading belongs to the root it was read from. With the same generous limit that
    // kept 0.5 above, the changed root alone must force a new read.
    d.systemRoot = second.path();
    EXPECT_FLOAT_EQ(d.Recent(3600).batteryLevel, 0.2f) << "another system is read at once";
    EXPECT_EQ(d.Recent(3600).network, DeviceInfo::NetworkReachability::NotReachable);
}

TEST(DeviceInfo, TheLanguageIsTheEnglishNameOfTheLocalesLanguage) {
    // The language is the part before any "_", "-", "." or "@", compared without regard to case.
    // "C", "POSIX", an empty locale and an unlisted code all give "Unknown" rather than a guess.
    const std::pair<const char*, const char*> cases[] = {
        {"fa_IR.UTF-8", "Persian"},  {"en_US.UTF-8", "English"},
        {"de_DE@euro", "German"},    {"ar", "Arabic"},
        {"zh_CN.GB2312", "Chinese"}, {"pt-BR", "Portuguese"},
        {"FA_ir", "Persian"},        {"C", "Unknown"},
        {"POSIX", "Unknown"},        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(DeviceInfo::LanguageName(locale), name) << locale;
}
