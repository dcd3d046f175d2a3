/*
 * Tests CNmState, which builds its picture of NetworkManager's D-Bus objects from Load and then
 * from the add, remove and property-change signals, and is read back through Lock. Helpers build
 * the interface maps a device object would carry. The fixture records every onDeviceChange call as
 * "arrived" or "removed" plus the device name, so each test can check which adapter was chosen and
 * how often that choice was reported. A parameterized suite replays the end of one activation in
 * three signal orders and expects a single onActivationEnded call, with the same reason, every
 * time.
 */
#include <gtest/gtest.h>

#include "nm/CNmState.h"
#include "nm/NmNames.h"

namespace {

// Builds a Wi-Fi device's Device and Wireless interfaces; udevPath goes into the Path property,
// which the adapter tests vary between a PCI and a USB location.
CNmState::Interfaces WifiDevice(const std::string& iface, const std::string& udevPath, uint32_t state = 30)
{
    CNmState::Interfaces interfaces;
    interfaces[nm::DeviceInterface] = {{"Interface", sdbus::Variant(iface)},
                                       {"Driver", sdbus::Variant(std::string("kav8812u"))},
                                       {"Path", sdbus::Variant(udevPath)},
                                       {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                       {"State", sdbus::Variant(state)},
                                       {"HwAddress", sdbus::Variant(std::string("02:00:00:00:00:01"))}};
    interfaces[nm::WirelessInterface] = {{"LastScan", sdbus::Variant(int64_t(1000))}};
    return interfaces;
}

// A device with only Interface and DeviceType and no Wireless interface; the first test expects it
// never to become the adapter.
CNmState::Interfaces Wired()
{
    CNmState::Interfaces interfaces;
    interfaces[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string("eth0"))},
                                       {"DeviceType", sdbus::Variant(uint32_t(1))}};
    return interfaces;
}

struct CNmStateTest : ::testing::Test {
    CNmStateTest()
    {
        // Each callback is kept as text so that whole sequences, order included, can be compared
        // with one expectation.
        state.onDeviceChange = [this](const std::string& name, bool removed) {
            changes.push_back((removed ? "removed " : "arrived ") + name);
        };
    }
    CNmState state;
    std::vector<std::string> changes;
};

TEST_F(CNmStateTest, TheUsbDeviceIsTheAdapterAndItStaysSoWhileItIsThere)
{
    std::map<sdbus::ObjectPath, CNmState::Interfaces> objects;
    objects[sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1")] = Wired();
    objects[sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/2")] = WifiDevice("wlp2s0", "pci-0000:02:00.0");
    objects[sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/3")] =
        WifiDevice("wlx020000000001", "pci-0000:00:14.0-usb-0:2:1.0");
    // Load sees all three devices at once; the expectations below show that the device whose Path
    // has a usb segment wins over the PCI one, and that one arrival is reported.
    state.Load(objects);
    EXPECT_EQ(state.Lock().DeviceName(), "wlx020000000001 (kav8812u)");
    EXPECT_EQ(changes, std::vector<std::string>{"arrived wlx020000000001 (kav8812u)"});

    // Another USB stick arriving takes nothing from the one in use.
    state.AddInterfaces("/org/freedesktop/NetworkManager/Devices/4", WifiDevice("wlx2", "pci-0000:00:14.0-usb-0:3:1.0"));
    // DevicePath gives the D-Bus object path, while DeviceName gives the interface with its driver
    // in brackets.
    EXPECT_EQ(state.Lock().DevicePath(), "/org/freedesktop/NetworkManager/Devices/3");

    // Pulled: the next one is the adapter, told as one leaving and one arriving.
    changes.clear();
    state.RemoveInterfaces("/org/freedesktop/NetworkManager/Devices/3", {nm::DeviceInterface, nm::WirelessInterface});
    EXPECT_EQ(state.Lock().DevicePath(), "/org/freedesktop/NetworkManager/Devices/4");
    // The removal is reported before the arrival, so a listener never sees two adapters at once.
    EXPECT_EQ(changes, (std::vector<std::string>{"removed wlx020000000001 (kav8812u)", "arrived wlx2 (kav8812u)"}));

    // NetworkManager gone: nothing is known, not even the device.
    changes.clear();
    state.Clear();
    EXPECT_FALSE(state.Lock().Running());
    EXPECT_EQ(state.Lock().Device(), nullptr);
    EXPECT_EQ(changes, std::vector<std::string>{"removed wlx2 (kav8812u)"});
}

TEST_F(CNmStateTest, PropertiesChangeOnlyWhatIsKnownAndTypesFromAnotherVersionAreIgnored)
{
    // Starts from an empty object list, so every object below arrives through AddInterfaces.
    state.Load({});
    const std::string device = "/org/freedesktop/NetworkManager/Devices/7";
    const std::string config = "/org/freedesktop/NetworkManager/IP4Config/9";
    state.AddInterfaces(device, WifiDevice("wlan0", "usb"));
    // Ip4Config names an object that is not added yet; the address is still expected once that
    // object arrives.
    state.ChangeProperties(device, nm::DeviceInterface,
                           {{"State", sdbus::Variant(nm::DeviceActivated)},
                            {"Ip4Config", sdbus::Variant(sdbus::ObjectPath(config))},
                            {"Managed", sdbus::Variant(std::string("yes"))}});
    CNmState::Interfaces ip;
    using AddressData = std::vector<std::map<std::string, sdbus::Variant>>;
    ip[nm::Ip4ConfigInterface] = {
        {"AddressData", sdbus::Variant(AddressData{{{"address", sdbus::Variant(std::string("192.168.1.23"))},
                                                    {"prefix", sdbus::Variant(uint32_t(24))}}})}};
    state.AddInterfaces(config, ip);
    {
        auto s = state.Lock();
        EXPECT_EQ(s.Device()->state, nm::DeviceActivated);
        // Managed comes as a string rather than the type CNmState reads, so it is ignored and
        // managed keeps its default of false.
        EXPECT_FALSE(s.Device()->managed);
        // Address is taken from the address field of the AddressData entry, without its prefix.
        EXPECT_EQ(s.Address(), "192.168.1.23");
    }
    // A late signal of an object already gone does not bring it back.
    state.RemoveInterfaces(config, {nm::Ip4ConfigInterface});
    state.ChangeProperties(config, nm::Ip4ConfigInterface, ip[nm::Ip4ConfigInterface]);
    // An empty string is what Address gives when the device's Ip4Config has no known object.
    EXPECT_EQ(state.Lock().Address(), "");

    // Manager properties are matched by the fixed manager path and interface, and show up in
    // Manager().
    state.ChangeProperties(nm::ManagerPath, nm::ManagerInterface, {{"WirelessEnabled", sdbus::Variant(false)}});
    EXPECT_FALSE(state.Lock().Manager().wirelessEnabled);
}

// An activation's end is seen once, with NetworkManager's reason, however
// NetworkManager sends it: the state, its reason and the activation let go in
// signals of their own (as NetworkManager 1.42 does for a disconnect from
// nmcli), all in one, or batched straight to disconnected.
enum EndingSignals { Separately, Together, StraightToDisconnected };

class CNmStateEndingTest : public CNmStateTest, public ::testing::WithParamInterface<EndingSignals> {};

// A StateReason value is a struct of the new state and the reason code, in that order.
sdbus::Variant Reason(uint32_t state, uint32_t reason)
{
    return sdbus::Variant(sdbus::Struct<uint32_t, uint32_t>(state, reason));
}

TEST_P(CNmStateEndingTest, TheEndIsSeenOnceWithItsReason)
{
    const std::string device = "/org/freedesktop/NetworkManager/Devices/7";
    const std::string active = "/org/freedesktop/NetworkManager/ActiveConnection/3";
    std::vector<std::string> ends;
    // activated tells whether the activation that ended had reached the activated state; this one
    // did.
    state.onActivationEnded = [&](const std::string& path, bool activated) {
        ends.push_back(path + (activated ? " activated" : " never activated"));
    };
    state.Load({});
    state.AddInterfaces(device, WifiDevice("wlan0", "usb"));
    // The device reaches activated holding the active connection whose end is tracked.
    state.ChangeProperties(device, nm::DeviceInterface,
                           {{"State", sdbus::Variant(nm::DeviceActivated)},
                            {"StateReason", Reason(nm::DeviceActivated, 0)},
                            {"ActiveConnection", sdbus::Variant(sdbus::ObjectPath(active))}});
    const auto state110 = sdbus::Variant(nm::DeviceDeactivating);
    const auto reason110 = Reason(nm::DeviceDeactivating, nm::ReasonUserRequested);
    // The root path as ActiveConnection means the device holds no activation any more.
    const auto letGo = sdbus::Variant(sdbus::ObjectPath("/"));
    switch (GetParam()) {
    case Separately:
        state.ChangeProperties(device, nm::DeviceInterface, {{"State", state110}});
        // Ended, but the reason is the last state's until its own signal comes.
        EXPECT_EQ(state.Lock().Device()->endedActive, active);
        EXPECT_EQ(state.Lock().Device()->endedReason, std::nullopt);
        state.ChangeProperties(device, nm::DeviceInterface, {{"StateReason", reason110}});
        EXPECT_EQ(state.Lock().Device()->endedReason, nm::ReasonUserRequested);
        state.ChangeProperties(device, nm::DeviceInterface, {{"ActiveConnection", letGo}});
        break;
    case Together:
        state.ChangeProperties(device, nm::DeviceInterface,
                               {{"State", state110}, {"StateReason", reason110}, {"ActiveConnection", letGo}});
        break;
    case StraightToDisconnected:
        // The only change in this case is the batch below, straight from activated.
        break;
    }
    // Every case ends with this batch; ends must still hold a single entry, so an end already
    // recorded while deactivating is not reported a second time.
    state.ChangeProperties(device, nm::DeviceInterface,
                           {{"State", sdbus::Variant(nm::DeviceDisconnected)},
                            {"StateReason", Reason(nm::DeviceDisconnected, nm::ReasonUserRequested)},
                            {"ActiveConnection", letGo}});
    EXPECT_EQ(ends, std::vector<std::string>{active + " activated"});
    // endedActive and endedReason stay readable after the end, naming the last activation and why
    // it ended.
    EXPECT_EQ(state.Lock().Device()->endedActive, active);
    EXPECT_EQ(state.Lock().Device()->endedReason, nm::ReasonUserRequested);
}

// Names each instance after its case, so the test output shows which signal order failed.
std::string SignalsName(const ::testing::TestParamInfo<EndingSignals>& info)
{
    switch (info.param) {
    case Separately: return "Separately";
    case Together: return "Together";
    default: return "StraightToDisconnected";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CNmStateEndingTest, ::testing::Values(Separately, Together, StraightToDisconnected),
                         SignalsName);

} // namespace
