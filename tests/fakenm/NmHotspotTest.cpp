// The test NetworkManager's access-point mode: a shared hotspot on an adapter
// that can be an access point, phones that join it with its key and lease
// from its range.

#include "tests/fakenm/NmFixture.h"

#include <fstream>
#include <iterator>

namespace {

Settings Hotspot(const std::string& address)
{
    Settings profile = WifiProfile("ZarnwellAP", {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))},
                                                  {"psk", sdbus::Variant(std::string("hotspot pass"))},
                                                  {"proto", sdbus::Variant(std::vector<std::string>{"rsn"})},
                                                  {"pairwise", sdbus::Variant(std::vector<std::string>{"ccmp"})},
                                                  {"group", sdbus::Variant(std::vector<std::string>{"ccmp"})}});
    // WifiProfile named the profile after the SSID; the id is overwritten here, so error messages
    // name it 'Hotspot'.
    profile["connection"]["id"] = sdbus::Variant(std::string("Hotspot"));
    profile["connection"]["autoconnect"] = sdbus::Variant(false);
    profile["802-11-wireless"]["mode"] = sdbus::Variant(std::string("ap"));
    profile["ipv4"] = {{"method", sdbus::Variant(std::string("shared"))}};
    if (!address.empty())
        profile["ipv4"]["address-data"] = sdbus::Variant(std::vector<std::map<std::string, sdbus::Variant>>{
            {{"address", sdbus::Variant(address)}, {"prefix", sdbus::Variant(uint32_t(24))}}});
    profile["ipv6"] = {{"method", sdbus::Variant(std::string("ignore"))}};
    return profile;
}

// Returns the whole file as text, or an empty string when it cannot be opened, since a failed
// stream gives an empty iterator range.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(NmFixture, AHotspotComesUpOnItsFirstAddressAndLeasesToPhonesThatKnowItsKey)
{
    std::string device = Device();
    auto [connection, active] = AddAndActivate(Hotspot("192.168.159.1"));

    // The state is read right after the call, with no wait, so the fake has finished activating by
    // the time it replies.
    ASSERT_EQ(State(device), DeviceActivated);
    EXPECT_EQ(nm.Get<uint32_t>(device, WirelessInterface, "Mode"), 3u);
    EXPECT_EQ(Address(device), "192.168.159.1");
    auto aps = nm.Get<std::vector<sdbus::ObjectPath>>(device, WirelessInterface, "AccessPoints");
    ASSERT_EQ(aps.size(), 1u);  // no scan list in access-point mode: only its own
    // The only listed AP is the adapter itself, so its BSSID is the adapter's MAC from TestWorld.
    EXPECT_EQ(nm.Get<std::string>(aps[0], ApInterface, "HwAddress"), "00:C0:CA:11:22:33");

    // Leases follow join order inside the hotspot's /24: the first phone gets .10 and the second
    // .11.
    EXPECT_EQ(nm.JoinHotspot("AA:BB:CC:00:00:01", "phone-one", "ZarnwellAP", "hotspot pass"), "192.168.159.10");
    EXPECT_EQ(nm.JoinHotspot("AA:BB:CC:00:00:02", "phone-two", "ZarnwellAP", "hotspot pass"), "192.168.159.11");
    try {
        // A wrong key must throw; reaching FAIL means the fake let the phone join, and a refused
        // phone is not counted in the station total below.
        nm.JoinHotspot("AA:BB:CC:00:00:03", "phone-three", "ZarnwellAP", "wrong pass");
        FAIL() << "a wrong key joined";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.kavlo.Zarnwell.TestWorld.Refused");
    }
    EXPECT_EQ(nm.HotspotStations("wlan0").size(), 2u);
    std::string leases = ReadFile(nm.StateFolder() + "/dnsmasq-wlan0.leases");
    // The lease file holds the MACs in lower case although they joined in upper case, and the
    // surrounding spaces pin each field in place.
    EXPECT_NE(leases.find(" aa:bb:cc:00:00:01 192.168.159.10 phone-one "), std::string::npos);
    EXPECT_NE(leases.find(" aa:bb:cc:00:00:02 192.168.159.11 phone-two "), std::string::npos);

    // With no storeResultsTo, the call is sent when the invoker is destroyed at the end of the
    // statement, still synchronously, so the state can be checked on the next line.
    nm.Proxy(NmPath)->callMethod("DeactivateConnection").onInterface(NmInterface).withArguments(sdbus::ObjectPath(active));
    EXPECT_EQ(State(device), DeviceDisconnected);
    EXPECT_TRUE(nm.HotspotStations("wlan0").empty());
    // dnsmasq is gone; a lease alone is not a phone on the hotspot.
    EXPECT_EQ(ReadFile(nm.StateFolder() + "/dnsmasq-wlan0.leases"), leases);
}

TEST_F(NmFixture, AHotspotBoundToItsClientGoesWithItAndLeavesNoProfile)
{
    std::string device = Device();
    {
        // A second bus connection acts as the binding client, so the activation is tied to it
        // rather than to the fixture's own client.
        auto client = sdbus::createSessionBusConnectionWithAddress(nm.BusAddress());
        sdbus::ObjectPath connection, active;
        std::map<std::string, sdbus::Variant> result;
        // persist volatile keeps the profile only while it is in use, and bind-activation ties the
        // activation to this connection, so closing the connection removes both.
        sdbus::createProxy(*client, "org.freedesktop.NetworkManager", NmPath)
            ->callMethod("AddAndActivateConnection2")
            .onInterface(NmInterface)
            .withArguments(Hotspot("192.168.159.1"), sdbus::ObjectPath(device), sdbus::ObjectPath("/"),
                           std::map<std::string, sdbus::Variant>{
                               {"persist", sdbus::Variant(std::string("volatile"))},
                               {"bind-activation", sdbus::Variant(std::string("dbus-client"))}})
            .storeResultsTo(connection, active, result);
        ASSERT_EQ(State(device), DeviceActivated);
    }  // the client leaves the bus, as a program that ends does

    // The fake learns of the closed connection asynchronously, so the disconnect is awaited rather
    // than read straight away.
    ASSERT_TRUE(WaitForState(device, DeviceDisconnected));
    EXPECT_EQ(Reason(device), 38u);  // connection removed
    std::vector<sdbus::ObjectPath> connections;
    nm.Proxy(NmSettingsPath)->callMethod("ListConnections").onInterface(SettingsInterface).storeResultsTo(connections);
    // The volatile profile went with the activation, leaving no connections listed.
    EXPECT_TRUE(connections.empty());
}

TEST_F(NmFixture, WithoutAnAddressTheHotspotTakesNetworkManagersOwn)
{
    std::string device = Device();
    AddAndActivate(Hotspot(""));
    // With no address-data, the hotspot falls back to 10.42.0.1.
    EXPECT_EQ(Address(device), "10.42.0.1");
}

TEST_F(NmFixture, AnAdapterWithoutAccessPointModeRefusesTheHotspot)
{
    // This is a second adapter without AP support; its path is kept because Device() still gives
    // the world's first adapter, as the check below relies on.
    std::string other = nm.AddWifiDevice({{"interface", sdbus::Variant(std::string("wlan1"))},
                                          {"mac", sdbus::Variant(std::string("00:C0:CA:44:55:66"))},
                                          {"ap", sdbus::Variant(false)}});
    // Bit 0x40 of WirelessCapabilities is clear on the adapter added with ap false and set on the
    // world's adapter, and the test reads it as the access-point capability.
    EXPECT_EQ(nm.Get<uint32_t>(other, WirelessInterface, "WirelessCapabilities") & 0x40, 0u);
    EXPECT_NE(nm.Get<uint32_t>(Device(), WirelessInterface, "WirelessCapabilities") & 0x40, 0u);
    Settings profile = Hotspot("192.168.159.1");
    // interface-name binds the profile to wlan1, the adapter that lacks the capability.
    profile["connection"]["interface-name"] = sdbus::Variant(std::string("wlan1"));
    // Saving the profile succeeds, and the refusal comes only at activation.
    std::string connection = AddConnection(profile);

    try {
        // The invoker sends the call at the end of this statement, so the error reply is thrown
        // there and lands in the catch below.
        nm.Proxy(NmPath)->callMethod("ActivateConnection").onInterface(NmInterface)
            .withArguments(sdbus::ObjectPath(connection), sdbus::ObjectPath(other), sdbus::ObjectPath("/"));
        FAIL() << "activated";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.UnknownConnection");
        EXPECT_EQ(e.getMessage(), "Connection 'Hotspot' is not available on device wlan1 because profile is not "
                                  "compatible with device (the device does not support Access Point mode)");
    }
    // The refused activation leaves the adapter in the state it was in.
    EXPECT_EQ(State(other), DeviceDisconnected);
}

TEST_F(NmFixture, AnEthernetPortWithItsCarrierIsTheRouteToShare)
{
    // A port added with only an interface name comes up at once, with carrier, an address and the
    // default wired profile.
    std::string wired = nm.AddEthernetDevice({{"interface", sdbus::Variant(std::string("eth0"))}});
    EXPECT_EQ(State(wired), DeviceActivated);
    EXPECT_EQ(Address(wired), "10.0.2.15");
    auto primary = nm.Get<sdbus::ObjectPath>(NmPath, NmInterface, "PrimaryConnection");
    EXPECT_EQ(nm.Get<std::string>(primary, ActiveInterface, "Id"), "Wired connection 1");
    EXPECT_EQ(nm.Get<uint32_t>(NmPath, NmInterface, "Connectivity"), 4u);  // full

    // Losing carrier makes the device unavailable and resets the primary connection to "/".
    nm.SetDevice("eth0", {{"carrier", sdbus::Variant(false)}});
    EXPECT_EQ(State(wired), DeviceUnavailable);
    EXPECT_EQ(nm.Get<sdbus::ObjectPath>(NmPath, NmInterface, "PrimaryConnection"), "/");
    EXPECT_EQ(nm.Get<uint32_t>(NmPath, NmInterface, "Connectivity"), 1u);  // none
}

TEST_F(NmFixture, WithoutPolkitsYesNothingIsActivatedOrShared)
{
    // Refusing the share permission blocks activating the hotspot profile, even though adding it
    // succeeded.
    nm.SetPermission("org.freedesktop.NetworkManager.wifi.share.protected", "no");
    std::string connection = AddConnection(Hotspot("192.168.159.1"));
    EXPECT_THROW(Activate(connection), sdbus::Error);
    // "auth" is refused as well, with PermissionDenied, here for an ordinary open network.
    nm.SetPermission("org.freedesktop.NetworkManager.network-control", "auth");
    try {
        AddAndActivate(WifiProfile("Open"), ApPath(Device(), "Open"));
        FAIL() << "activated without the permission";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.PermissionDenied");
    }
    // Neither refused attempt moved the device out of disconnected.
    EXPECT_EQ(State(Device()), DeviceDisconnected);
}

} // namespace
