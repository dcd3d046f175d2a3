// The survey on the NetworkManager backend: what NetworkManager lists, the
// strongest first when there are more than the list holds. No bus is needed:
// the survey answers from the state NetworkManager's signals keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
#include "platform/MockClock.h"

namespace {

constexpr char DevicePath[] = "/org/freedesktop/NetworkManager/Devices/1";

// A device that lists `strengths.size()` access points in that order, with
// LastScan as NetworkManager sent it, or none (before 1.12).
std::map<sdbus::ObjectPath, CNmState::Interfaces> Objects(const std::vector<uint8_t>& strengths,
                                                          std::optional<int64_t> lastScan)
{
    // Access points get paths numbered from 1 and SSIDs "Net 0", "Net 1" and so on. The MAC
    // spreads the index over its last two bytes, so index 1 gives 02:00:00:00:00:01 and index 300
    // gives 02:00:00:00:01:2C, keeping every point distinct.
    std::map<sdbus::ObjectPath, CNmState::Interfaces> objects;
    std::vector<sdbus::ObjectPath> paths;
    for (size_t i = 0; i < strengths.size(); ++i) {
        sdbus::ObjectPath path("/org/freedesktop/NetworkManager/AccessPoint/" + std::to_string(i + 1));
        std::string name = "Net " + std::to_string(i);
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:%02X:%02X", unsigned(i >> 8), unsigned(i & 0xff));
        objects[path][nm::AccessPointInterface] = {
            {"Ssid", sdbus::Variant(std::vector<uint8_t>(name.begin(), name.end()))},
            {"HwAddress", sdbus::Variant(std::string(mac))},
            {"Strength", sdbus::Variant(strengths[i])},
            {"Frequency", sdbus::Variant(uint32_t(2412))},
            {"Mode", sdbus::Variant(nm::ModeInfrastructure)}};
        paths.push_back(path);
    }
    // The device is disconnected and lists every point's path in order. LastScan is set only when
    // one is given.
    CNmState::Interfaces& device = objects[sdbus::ObjectPath(DevicePath)];
    device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("wlan0"))},
                                   {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                   {"State", sdbus::Variant(nm::DeviceDisconnected)}};
    device[nm::WirelessInterface] = {{"AccessPoints", sdbus::Variant(paths)}};
    if (lastScan)
        device[nm::WirelessInterface]["LastScan"] = sdbus::Variant(*lastScan);
    return objects;
}

// The state is loaded directly and read through the driver library. The bus, built with an empty
// address, is never started, so every answer comes from the state.
struct Survey {
    CNmState state;
    CMockClock clock;
    CNmBus bus{clock, ""}; // never started
    CNmDriverLibrary library{state, bus, CNmPlaces{"user", ""}};

    std::vector<int> Qualities()
    {
        EXPECT_TRUE(library.RT_Initialize(0));
        // The survey returns a count of records written into the buffer, and only those are read,
        // in the order the survey gives them.
        auto buffer = std::make_unique<SurveyBuffer>();
        uint8_t flag = 0;
        int count = library.RT_SiteSurveyEx(*buffer, flag, 0);
        std::vector<int> qualities;
        for (int i = 0; i < count; ++i)
            qualities.push_back(buffer->records[i].quality);
        return qualities;
    }
};

TEST(NmSurveyTest, WhatNetworkManagerListsIsShownWithOrWithoutLastScan)
{
    // Found as 40, 90, 60 and listed as 90, 60, 40, whether LastScan is present or not.
    for (std::optional<int64_t> lastScan : {std::optional<int64_t>(31000), std::optional<int64_t>()}) {
        SCOPED_TRACE(lastScan ? "LastScan" : "no LastScan");
        Survey survey;
        survey.state.Load(Objects({40, 90, 60}, lastScan));
        EXPECT_EQ(survey.Qualities(), (std::vector<int>{90, 60, 40}));
    }
}

TEST(NmSurveyTest, InACrowdedPlaceTheStrongestAreKept)
{
    // 200 networks, found weakest first: the list keeps the 128 strongest.
    std::vector<uint8_t> strengths;
    // i / 2 gives each strength from 0 to 99 twice. The 128 kept are 64 pairs, from 99 down to 99
    // − 63 = 36.
    for (int i = 0; i < 200; ++i)
        strengths.push_back(uint8_t(i / 2));
    Survey survey;
    survey.state.Load(Objects(strengths, 31000));
    std::vector<int> qualities = survey.Qualities();
    ASSERT_EQ(qualities.size(), size_t(MaxNetworks));
    EXPECT_EQ(qualities.front(), 99);
    EXPECT_EQ(qualities.back(), 36);
}

} // namespace
