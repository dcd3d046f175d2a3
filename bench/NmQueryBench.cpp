// The driver calls the windows' polls make, answered by the NetworkManager
// backend from its state: a laptop's NetworkManager as GetManagedObjects
// gives it (a wired port and the USB stick, 30 access points in range, the
// stick linked to one of them with an address), loaded without a bus. The
// link was made through the library as the adapter makes it, so the queries
// also read back what it asked for; the link call itself sends nothing, the
// bus never being started.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "adapter/CAdapterWirelessZadidar.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/CNmSharingService.h"
#include "nm/CNmState.h"
#include "nm/CNmSystemAdapters.h"
#include "nm/NmNames.h"
#include "platform/CLauncher.h"
#include "platform/CLinuxSystem.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"

namespace {

constexpr int AccessPoints = 30;
const std::string Device = "/org/freedesktop/NetworkManager/Devices/3";
const std::string Active = "/org/freedesktop/NetworkManager/ActiveConnection/2";
const std::string Ip4Config = "/org/freedesktop/NetworkManager/IP4Config/5";
const char* const HomeSsid = "Lindqvist Home";
const char* const HomePassphrase = "correct horse battery";

std::string AccessPointPath(int i)
{
    return "/org/freedesktop/NetworkManager/AccessPoint/" + std::to_string(100 + i);
}

// Access point 0 is the home network (WPA2-PSK); the others open, WEP,
// WPA-PSK, WPA2-PSK and mixed in turn, on 2.4 and 5 GHz.
CNmState::Properties AccessPoint(int i)
{
    static const uint32_t wpa[] = {0, 0, 0x144, 0, 0x144};
    static const uint32_t rsn[] = {0x188, 0, 0, 0x188, 0x188};
    static const uint32_t privacy[] = {nm::ApPrivacy, 0, nm::ApPrivacy, nm::ApPrivacy, nm::ApPrivacy};
    const std::string ssid = i == 0 ? HomeSsid : "Nachbar-Netz " + std::to_string(i);
    char bssid[18];
    std::snprintf(bssid, sizeof bssid, "02:00:00:00:00:%02X", i + 1);
    return {{"Flags", sdbus::Variant(privacy[i % 5])},
            {"WpaFlags", sdbus::Variant(wpa[i % 5])},
            {"RsnFlags", sdbus::Variant(rsn[i % 5])},
            {"Ssid", sdbus::Variant(std::vector<uint8_t>(ssid.begin(), ssid.end()))},
            {"Frequency", sdbus::Variant(uint32_t(i % 3 == 2 ? 5180 + 20 * (i % 8) : 2412 + 5 * (i % 13)))},
            {"HwAddress", sdbus::Variant(std::string(bssid))},
            {"Mode", sdbus::Variant(nm::ModeInfrastructure)},
            {"MaxBitrate", sdbus::Variant(uint32_t(270000))},
            {"Strength", sdbus::Variant(uint8_t(i == 0 ? 92 : 88 - 2 * i))}};
}

std::map<sdbus::ObjectPath, CNmState::Interfaces> Objects()
{
    using AddressData = std::vector<std::map<std::string, sdbus::Variant>>;
    std::map<sdbus::ObjectPath, CNmState::Interfaces> objects;
    objects[sdbus::ObjectPath(nm::ManagerPath)][nm::ManagerInterface] = {
        {"WirelessEnabled", sdbus::Variant(true)}, {"WirelessHardwareEnabled", sdbus::Variant(true)}};
    objects[sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1")][nm::DeviceInterface] = {
        {"Interface", sdbus::Variant(std::string("enp0s31f6"))},
        {"Driver", sdbus::Variant(std::string("e1000e"))},
        {"DeviceType", sdbus::Variant(uint32_t(1))},
        {"State", sdbus::Variant(uint32_t(20))}};
    std::vector<sdbus::ObjectPath> points;
    for (int i = 0; i < AccessPoints; ++i) {
        points.emplace_back(AccessPointPath(i));
        objects[sdbus::ObjectPath(AccessPointPath(i))][nm::AccessPointInterface] = AccessPoint(i);
    }
    CNmState::Interfaces& device = objects[sdbus::ObjectPath(Device)];
    device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("wlx00c0ca112233"))},
                                   {"Driver", sdbus::Variant(std::string("kav8812u"))},
                                   {"Path", sdbus::Variant(std::string("pci-0000:00:14.0-usb-0:2:1.0"))},
                                   {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                   {"State", sdbus::Variant(nm::DeviceActivated)},
                                   {"Managed", sdbus::Variant(true)},
                                   {"ActiveConnection", sdbus::Variant(sdbus::ObjectPath(Active))},
                                   {"Ip4Config", sdbus::Variant(sdbus::ObjectPath(Ip4Config))},
                                   {"HwAddress", sdbus::Variant(std::string("00:C0:CA:11:22:33"))}};
    device[nm::WirelessInterface] = {{"PermHwAddress", sdbus::Variant(std::string("00:C0:CA:11:22:33"))},
                                     {"Mode", sdbus::Variant(nm::ModeInfrastructure)},
                                     {"Bitrate", sdbus::Variant(uint32_t(144400))},
                                     {"AccessPoints", sdbus::Variant(points)},
                                     {"ActiveAccessPoint", sdbus::Variant(points.front())},
                                     {"WirelessCapabilities", sdbus::Variant(uint32_t(0x7ff))},
                                     {"LastScan", sdbus::Variant(int64_t(123456))}};
    objects[sdbus::ObjectPath(Active)][nm::ActiveInterface] = {
        {"Id", sdbus::Variant(std::string(HomeSsid))},
        {"Uuid", sdbus::Variant(std::string("5f0d2a64-1c2e-5b1e-9a47-0e7a3c1d2b4f"))},
        {"Type", sdbus::Variant(std::string("802-11-wireless"))},
        {"State", sdbus::Variant(nm::ActiveActivated)},
        {"Devices", sdbus::Variant(std::vector<sdbus::ObjectPath>{sdbus::ObjectPath(Device)})},
        {"Ip4Config", sdbus::Variant(sdbus::ObjectPath(Ip4Config))}};
    objects[sdbus::ObjectPath(Ip4Config)][nm::Ip4ConfigInterface] = {
        {"AddressData", sdbus::Variant(AddressData{{{"address", sdbus::Variant(std::string("192.168.1.23"))},
                                                    {"prefix", sdbus::Variant(uint32_t(24))}}})}};
    return objects;
}

// The backend over the loaded state, and the adapter over it for the polls
// that are several calls; its state folder goes with it.
struct CLoaded {
    CLoaded()
    {
        char pattern[] = "/tmp/zarnwell-bench-XXXXXX";
        if (!mkdtemp(pattern))
            Fail("no temporary folder");
        folder = pattern;
        registry = std::make_unique<CRegistry>(folder);
        adapter = std::make_unique<CAdapterWirelessZadidar>(
            library, CPlatformServices{clock, system, *registry, systemAdapters, launcher, sharing});
        state.Load(Objects());
        if (!library.RT_Initialize(0))
            Fail("no adapter in the state");
        Link();
        Check();
    }
    ~CLoaded()
    {
        adapter.reset();
        registry.reset();
        std::filesystem::remove_all(folder);
    }

    [[noreturn]] static void Fail(const char* why)
    {
        std::fprintf(stderr, "zarnwell_bench_nm: %s\n", why);
        std::exit(1);
    }

    // The home network joined with its passphrase, as the adapter joins it.
    void Link()
    {
        SurveyBuffer survey = {};
        uint8_t flag = 0;
        const int count = library.RT_SiteSurveyEx(survey, flag, 0);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(survey.records[i].ssid, HomeSsid) != 0)
                continue;
            NetworkDescription description = {};
            std::strcpy(description.ssid, HomeSsid);
            description.securityKind = 4;
            std::strcpy(description.passphrase, HomePassphrase);
            description.passphraseLength = uint32_t(std::strlen(HomePassphrase));
            VuvProfile profile;
            adapter->BuildProfileFromNetwork(survey.records[i], description, profile);
            adapter->ApplyProfile(profile);
            return;
        }
        Fail("the home network is not in the survey");
    }

    // Queries that answer nothing would be fast for nothing.
    void Check()
    {
        SurveyBuffer survey = {};
        uint8_t flag = 0;
        if (library.RT_SiteSurveyEx(survey, flag, 0) != AccessPoints)
            Fail("the survey does not list every access point");
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        if (adapter->QueryLink(ssid, bssid) != LinkConnected || std::strcmp(ssid, HomeSsid) != 0)
            Fail("the link is not up");
        int encryption = 0;
        int authentication = 0;
        library.RT_GetStatusSecurityInfo(encryption, authentication);
        if (encryption != 6 || authentication != 7)
            Fail("the link is not the WPA2-PSK one asked for");
    }

    CNmState state;
    CRealClock clock;
    CNmBus bus{clock, ""};
    CNmDriverLibrary library{state, bus, CNmPlaces{"alice", "", NetworkManagerLeaseFolder}};
    CLinuxSystem system;
    CNmSystemAdapters systemAdapters{state};
    CLauncher launcher;
    CNmSharingService sharing{state};
    std::string folder;
    std::unique_ptr<CRegistry> registry;
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

CLoaded& Loaded()
{
    static CLoaded loaded;
    return loaded;
}

template <typename Query>
void Poll(benchmark::State& state, Query query)
{
    CLoaded& loaded = Loaded();
    for (auto _ : state)
        query(loaded);
}

BENCHMARK_CAPTURE(Poll, RT_GetStatusLinkInfo, [](CLoaded& loaded) {
    int link = 0;
    int reserved = 0;
    char ssid[64];
    uint8_t bssid[6];
    loaded.library.RT_GetStatusLinkInfo(link, reserved, ssid, sizeof ssid, bssid);
    benchmark::DoNotOptimize(link);
    benchmark::DoNotOptimize(ssid);
    benchmark::DoNotOptimize(bssid);
});

BENCHMARK_CAPTURE(Poll, RT_GetStatusSignalInfo, [](CLoaded& loaded) {
    int quality = 0;
    int reserved = 0;
    loaded.library.RT_GetStatusSignalInfo(quality, reserved);
    benchmark::DoNotOptimize(quality);
});

BENCHMARK_CAPTURE(Poll, RT_GetStatusSecurityInfo, [](CLoaded& loaded) {
    int encryption = 0;
    int authentication = 0;
    loaded.library.RT_GetStatusSecurityInfo(encryption, authentication);
    benchmark::DoNotOptimize(encryption);
    benchmark::DoNotOptimize(authentication);
});

BENCHMARK_CAPTURE(Poll, RT_GetAdapterList, [](CLoaded& loaded) {
    static AdapterList list;
    loaded.library.RT_GetAdapterList(list, 0);
    benchmark::DoNotOptimize(list.deviceName);
});

// 30 records of 336 bytes, each zeroed and filled.
BENCHMARK_CAPTURE(Poll, RT_SiteSurveyEx_30, [](CLoaded& loaded) {
    static SurveyBuffer survey;
    uint8_t flag = 0;
    benchmark::DoNotOptimize(loaded.library.RT_SiteSurveyEx(survey, flag, 0));
    benchmark::ClobberMemory();
});

// The adapter's link query the windows' timers and every survey make: link
// info, MAC address and IP information, through the gate.
BENCHMARK_CAPTURE(Poll, QueryLink, [](CLoaded& loaded) {
    char ssid[33];
    uint8_t bssid[6];
    benchmark::DoNotOptimize(loaded.adapter->QueryLink(ssid, bssid));
});

// The details window's poll: the link query and signal, rate and security.
BENCHMARK_CAPTURE(Poll, GetConnectionDetails, [](CLoaded& loaded) {
    ConnectionDetails details;
    benchmark::DoNotOptimize(loaded.adapter->GetConnectionDetails(details));
    benchmark::ClobberMemory();
});

} // namespace

BENCHMARK_MAIN();
