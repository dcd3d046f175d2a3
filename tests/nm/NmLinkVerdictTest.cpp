// The verdict the NetworkManager backend gives on the link asked for before
// NetworkManager has taken the attempt up: an activation that ended before
// the attempt began says nothing about it, while a disconnect made elsewhere
// after it still holds.
#include <gtest/gtest.h>

#include "adapter/driver_library/Records.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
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

TEST(NmLinkVerdictTest, ADisconnectBeforeTheAttemptIsNoVerdictOnIt)
{
    CNmState state;
    CNmState::Interfaces device;
    device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("wlan0"))},
                                   {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                   {"State", sdbus::Variant(nm::DeviceDisconnected)}};
    device[nm::WirelessInterface] = {};
    state.Load({{Device, device}});
    CMockClock clock;
    CNmBus bus{clock, ""}; // never started: NetworkManager has not taken any attempt up
    CNmDriverLibrary library(state, bus, CNmPlaces{"lindqvist", ""});
    ASSERT_TRUE(library.RT_Initialize(0));

    LinkThenDisconnect(state, "/org/freedesktop/NetworkManager/ActiveConnection/1");
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkEndedByUser) << "before any attempt, a disconnect holds";

    VuvProfile profile = {};
    const char none[33] = {};
    const char ssid[33] = "Cafe Amsel Guest";
    library.RT_ACM_LinkVuvProfileNew(profile, none, ssid, 1, 0, 0);
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkFailureNone) << "the attempt is still to be taken up";

    // The user's own network, linked meanwhile and disconnected elsewhere.
    LinkThenDisconnect(state, "/org/freedesktop/NetworkManager/ActiveConnection/2");
    EXPECT_EQ(library.RT_GetLinkFailure(), LinkEndedByUser);
}

} // namespace
