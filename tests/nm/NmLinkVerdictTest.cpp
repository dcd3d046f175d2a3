// What the NetworkManager backend says of the link asked for: before
// NetworkManager has taken the attempt up, an activation that ended before it
// says nothing about it, while a disconnect made elsewhere after it still
// holds; once linked, it is the network asked for, under whatever name its
// access point goes.
#include <gtest/gtest.h>

#include "adapter/driver_library/Records.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
#include "nm/NmSettings.h"
#include "platform/MockClock.h"

namespace {

const sdbus::ObjectPath Device("/org/freedesktop/NetworkManager/Devices/1");

sdbus::Variant Reason(uint32_t state, uint32_t reason)
{
    return sdbus::Variant(sdbus::Struct<uint32_t, uint32_t>(state, reason));
}

// The device linked by `active`, then let go of it by a disconnect.
void LinkThenDisconnect(CNmState& state, const std::string& active)
{
    state.ChangeProperties(Device, nm::DeviceInterface,
                           {{"State", sdbus::Variant(nm::DeviceActivated)},
                            {"StateReason", Reason(nm::DeviceActivated, 0)},
                            {"ActiveConnection", sdbus::Variant(sdbus::ObjectPath(active))}});
    state.ChangeProperties(Device, nm::DeviceInterface,
                           {{"State", sdbus::Variant(nm::DeviceDisconnected)},
                            {"StateReason", Reason(nm::DeviceDisconnected, nm::ReasonUserRequested)},
                            {"ActiveConnection", sdbus::Variant(sdbus::ObjectPath("/"))}});
}

// A station on a disconnected device, beside a backend whose bus never
// started: NetworkManager has not taken any attempt up.
class NmLinkVerdictTest : public testing::Test {
protected:
    NmLinkVerdictTest()
    {
        CNmState::Interfaces device;
        device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("wlan0"))},
                                       {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                       {"State", sdbus::Variant(nm::DeviceDisconnected)}};
        device[nm::WirelessInterface] = {};
        state.Load({{Device, device}});
        EXPECT_TRUE(library.RT_Initialize(0));
    }
    void Link(const std::string& name)
    {
        VuvProfile profile = {};
        const char none[33] = {};
        char ssid[33] = {};
        name.copy(ssid, 32);
        library.RT_ACM_LinkVuvProfileNew(profile, none, ssid, 1, 0, 0);
    }
    // The device activated by `uuid`'s connection on an access point named `ssid`.
    void Activated(const std::string& uuid, const std::string& ssid)
    {
        const std::string active = "/org/freedesktop/NetworkManager/ActiveConnection/" + std::to_string(++activations);
        const std::string point = "/org/freedesktop/NetworkManager/AccessPoint/" + std::to_string(activations);
        state.AddInterfaces(active, {{nm::ActiveInterface, {{"Uuid", sdbus::Variant(uuid)}}}});
        state.AddInterfaces(point, {{nm::AccessPointInterface,
                                     {{"Ssid", sdbus::Variant(std::vector<uint8_t>(ssid.begin(), ssid.end()))},
                                      {"HwAddress", sdbus::Variant(std::string("02:00:00:00:05:01"))}}}});
        state.ChangeProperties(Device, nm::WirelessInterface,
                               {{"ActiveAccessPoint", sdbus::Variant(sdbus::ObjectPath(point))}});
        state.ChangeProperties(Device, nm::DeviceInterface,
                               {{"State", sdbus::Variant(nm::DeviceActivated)},
                                {"ActiveConnection", sdbus::Variant(sdbus::ObjectPath(active))}});
    }
    std::string LinkedSsid()
    {
        int link = 0;
        int reserved = 0;
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        library.RT_GetStatusLinkInfo(link, reserved, ssid, sizeof ssid, bssid);
        return ssid;
    }

    CNmState state;
    CMockClock clock;
    CNmBus bus{clock, ""};
    CNmDriverLibrary library{state, bus, CNmPlaces{"lindqvist", ""}};
    int activations = 0;
};

TEST_F(NmLinkVerdictTest, ADisconnectBeforeTheAttemptIsNoVerdictOnIt)
{

    LinkThenDisconnect(state, "/org/freedesktop/NetworkManager/ActiveConnection/91");
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkEndedByUser) << "before any attempt, a disconnect holds";

    Link("Cafe Amsel Guest");
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkFailureNone) << "the attempt is still to be taken up";

    // The user's own network, linked meanwhile and disconnected elsewhere.
    LinkThenDisconnect(state, "/org/freedesktop/NetworkManager/ActiveConnection/92");
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkEndedByUser);
}

// An Enhanced Open transition's open side is listed and asked for; the link is
// on its hidden side, whose access point has a name of its own.
TEST_F(NmLinkVerdictTest, ZarnwellsOwnLinkIsTheNetworkAskedFor)
{
    Link("Harbour Library");
    Activated(IdentityFor("Harbour Library", true, "lindqvist").uuid, "Harbour Library-owe");
    EXPECT_EQ(LinkedSsid(), "Harbour Library");

    // The user's own network, joined elsewhere meanwhile, is that network.
    Activated("4f7c1b7e-0d1f-4c55-9d35-8a3e2f6b7c10", "Brenlo 5G");
    EXPECT_EQ(LinkedSsid(), "Brenlo 5G");
}

} // namespace
