// The link and the access point on the NetworkManager backend when D-Bus
// refuses a value of their settings: they fail, saying so, and the program
// goes on. No bus is needed: the settings are built before anything is sent.
#include <gtest/gtest.h>

#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
#include "platform/MockClock.h"

namespace {

TEST(NmLinkSettingsTest, ASettingDBusRefusesFailsTheLinkAndTheAccessPointWithALine)
{
    CNmState state;
    CNmState::Interfaces device;
    device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("wlan0"))},
                                   {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                   {"State", sdbus::Variant(nm::DeviceDisconnected)}};
    device[nm::WirelessInterface] = {{"WirelessCapabilities", sdbus::Variant(nm::WifiCapAccessPoint)}};
    state.Load({{sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1"), device}});
    CMockClock clock;
    CNmBus bus{clock, ""}; // never started
    // The owner's name comes from the user database, which may hold any bytes.
    CNmDriverLibrary library(state, bus, CNmPlaces{"\xC0\x80", ""});
    ASSERT_TRUE(library.RT_Initialize(0));

    VuvProfile profile = {};
    const char none[33] = {};
    const char ssid[33] = "Lab";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(library.RT_ACM_LinkVuvProfileNew(profile, none, ssid, 1, 0, 0));
    library.RT_AP_SwitchToAPMode();
    EXPECT_NO_THROW(library.RT_ACM_LinkVuvProfileNew(profile, none, ssid, 1, 1, 1));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("NetworkManager did not connect to Zarnwell Lab: "), std::string::npos) << said;
    EXPECT_NE(said.find("NetworkManager did not start the access point on wlan0: "), std::string::npos) << said;
}

} // namespace
