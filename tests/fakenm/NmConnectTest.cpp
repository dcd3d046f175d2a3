// The test NetworkManager joins networks by their real keys and fails the way
// NetworkManager 1.42 fails, with its states and reasons.

#include "tests/fakenm/NmFixture.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

using Security = std::map<std::string, sdbus::Variant>;

// Builds the WEP part of a profile. It sets key-mgmt "none", stores the key under wep-key<index>
// with wep-tx-keyidx naming that same slot, and sets wep-key-type 1. For example,
// Wep("shared-key-13", 2, "shared") yields wep-key2, wep-tx-keyidx 2 and auth-alg "shared".
Security Wep(const std::string& key, uint32_t index = 0, const std::string& auth = "")
{
    // The index parameter is uint32_t, so wep-tx-keyidx goes over D-Bus as an unsigned 32-bit
    // value. The key's name is built from the same number, so the two cannot disagree.
    Security s{{"key-mgmt", sdbus::Variant(std::string("none"))},
               {"wep-key" + std::to_string(index), sdbus::Variant(key)},
               {"wep-tx-keyidx", sdbus::Variant(index)},
               {"wep-key-type", sdbus::Variant(uint32_t(1))}};
    // auth-alg is written only when one is given. An empty auth leaves the key out of the setting
    // instead of sending an empty string.
    if (!auth.empty())
        s["auth-alg"] = sdbus::Variant(auth);
    return s;
}

// Builds a setting from key-mgmt alone and adds psk only when it is non-empty. KeyMgmt("owe")
// therefore carries no psk key at all, and KeyMgmt("wpa-eap") leaves the credentials to an 802-1x
// setting.
Security KeyMgmt(const std::string& keyMgmt, const std::string& psk = "")
{
    Security s{{"key-mgmt", sdbus::Variant(keyMgmt)}};
    if (!psk.empty())
        s["psk"] = sdbus::Variant(psk);
    return s;
}

// Parameters hold a way to make the setting: D-Bus values must not outlive main().
using MakeSecurity = Security (*)();

// One network that should be joined. name becomes the instance's suffix, ssid picks the access
// point, and security builds the profile's security setting while the test runs.
struct Join {
    const char* name;
    std::string ssid;
    // A plain function pointer, which the captureless lambdas in the instantiation convert to.
    MakeSecurity security;
};

// Lets gtest print a parameter by its name rather than by its raw bytes.
std::ostream& operator<<(std::ostream& out, const Join& join)
{
    return out << join.name;
}

// Each instance gets a fresh fixture and one Join.
class RightKeyTest : public NmFixture, public testing::WithParamInterface<Join> {};

// Passes only when the device ends up activated with the expected address, its active access point
// carries the SSID asked for, and the manager's global state is 70.
TEST_P(RightKeyTest, LinksAndGetsTheNetworksAddress)
{
    const Join& join = GetParam();
    std::string device = Device();
    // ApPath looks up the access point the device sees for this SSID. An empty result stops the
    // test here, because activating without an access point would take a different path.
    std::string ap = ApPath(device, join.ssid);
    ASSERT_FALSE(ap.empty());

    // security() is called here, inside the test body, so its Variants are created and destroyed
    // within the test.
    AddAndActivate(WifiProfile(join.ssid, join.security()), ap);

    // Nothing advances the clock after AddAndActivate, so with default timing the whole
    // activation, address included, completes within that call.
    EXPECT_EQ(State(device), DeviceActivated);
    EXPECT_EQ(Address(device), "192.168.1.100");
    // The SSID is read back from the active access point object as raw bytes and compared with
    // Bytes of the expected name.
    auto active = nm.Get<sdbus::ObjectPath>(device, WirelessInterface, "ActiveAccessPoint");
    EXPECT_EQ(nm.Get<std::vector<uint8_t>>(active, ApInterface, "Ssid"), Bytes(join.ssid));
    EXPECT_EQ(nm.Get<uint32_t>(NmPath, NmInterface, "State"), 70u);  // connected, global
}

// The last argument names each instance after its Join, for example
// EverySecurity/RightKeyTest.LinksAndGetsTheNetworksAddress/Wpa3.
INSTANTIATE_TEST_SUITE_P(
    EverySecurity, RightKeyTest,
    testing::Values(Join{"Open", "Open", [] { return Security{}; }},
                    Join{"WepOpenSystem", "WepOpen", [] { return Wep("0123456789"); }},
                    Join{"WepSharedKeyIndex2", "WepShared", [] { return Wep("shared-key-13", 2, "shared"); }},
                    Join{"WpaPassphrase", "Wpa", [] { return Psk("wpa passphrase"); }},
                    // PBKDF2-HMAC-SHA1 of "wpa2 passphrase" over "Wpa2": the key itself.
                    Join{"Wpa2HexKey", "Wpa2",
                         [] { return Psk("2b62a5098053cc50e6af2945edc3b143a1f8b3a970582aa25b0b748a033506da"); }},
                    Join{"Mixed", "Mixed", [] { return Psk("mixed passphrase"); }},
                    Join{"Wpa3", "Wpa3", [] { return KeyMgmt("sae", "wpa3 passphrase"); }},
                    Join{"Owe", "Owe", [] { return KeyMgmt("owe"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One attempt that must fail. after is the moment the failure is due, and reason is the reason
// expected alongside DeviceFailed.
struct Failure {
    const char* name;
    std::string ssid;
    MakeSecurity security;
    std::chrono::milliseconds after;  // when NetworkManager gives up
    uint32_t reason;
    bool addFirst = false;  // added with AddConnection and activated without an access point
};

std::ostream& operator<<(std::ostream& out, const Failure& failure)
{
    return out << failure.name;
}

class WrongKeyTest : public NmFixture, public testing::WithParamInterface<Failure> {};

// Passes when the history holds (DeviceFailed, reason), never reaches DeviceActivated, and the
// device ends up without an address.
TEST_P(WrongKeyTest, FailsWithNetworkManagersReasonAndNeverLinks)
{
    const Failure& f = GetParam();
    std::string device = Device();
    // With addFirst set, the profile is stored and then activated without naming an access point,
    // so NetworkManager has to look for a matching network itself. The cases that use this have
    // none that fits.
    if (f.addFirst)
        Activate(AddConnection(WifiProfile(f.ssid, f.security())));
    else
        AddAndActivate(WifiProfile(f.ssid, f.security()), ApPath(device, f.ssid));

    // When after is zero the failure is due at once and the clock is not moved. Otherwise the
    // clock stops 1 ms short to show the device has not yet disconnected, then the last
    // millisecond brings the failure. For 25s, the early check runs at 24.999 s.
    if (f.after > 0ms) {
        nm.AdvanceTime(f.after - 1ms);
        EXPECT_NE(State(device), DeviceDisconnected) << "gave up early";
        nm.AdvanceTime(1ms);
    }

    // The whole history of (state, reason) pairs is searched, because the failure may be followed
    // by further transitions such as the drop to disconnected.
    auto changes = Changes(device);
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair<uint32_t, uint32_t>{DeviceFailed, f.reason}),
              changes.end());
    // Every recorded transition is checked, not just the last, so a brief activation before
    // failing would also be caught.
    for (const auto& change : changes)
        EXPECT_NE(change.first, uint32_t(DeviceActivated));
    EXPECT_EQ(Address(device), "");
}

// Named after each Failure's name, as with the instantiation above.
INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, WrongKeyTest,
    testing::Values(
        // The 4-way handshake fails at once: NEED_AUTH, no agent to ask, no secrets.
        Failure{"WpaPskHandshake", "Wpa2", [] { return Psk("not the passphrase"); }, 0ms, ReasonNoSecrets},
        // Open system associates anybody; a wrong WEP key only never gets an address.
        Failure{"WepOpenSystemNoAddress", "WepOpen", [] { return Wep("9876543210"); }, 45s, ReasonIpConfigUnavailable},
        // Shared key and SAE are refused while authenticating: to NetworkManager the SSID never showed.
        Failure{"WepSharedKeyRefused", "WepShared", [] { return Wep("wrong-key-131", 2, "shared"); }, 25s,
                ReasonSsidNotFound},
        Failure{"WepWrongAuthentication", "WepShared", [] { return Wep("shared-key-13", 2, "open"); }, 25s,
                ReasonSsidNotFound},
        Failure{"Wpa3Password", "Wpa3", [] { return KeyMgmt("sae", "not the passphrase"); }, 25s, ReasonSsidNotFound},
        Failure{"PskProfileOnWpa3Network", "Wpa3", [] { return Psk("wpa3 passphrase"); }, 25s, ReasonSsidNotFound,
                true},
        Failure{"OpenProfileOnSecuredNetwork", "Wpa2", [] { return Security{}; }, 25s, ReasonSsidNotFound, true},
        Failure{"OutOfRange", "Far", [] { return Psk("far passphrase"); }, 25s, ReasonSsidNotFound, true},
        Failure{"NotThere", "Nowhere", [] { return Psk("any passphrase"); }, 25s, ReasonSsidNotFound, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An EAP profile with an identity but no password. The history must pass through NEED_AUTH, hold a
// failure with NO_SECRETS and end disconnected with reason none.
TEST_F(NmFixture, EnterpriseWithoutCredentialsAsksForThemAndFailsWithNoSecrets)
{
    Settings profile = WifiProfile("Enterprise", KeyMgmt("wpa-eap"));
    // Assigning the whole map replaces any 802-1x setting WifiProfile may have made.
    profile["802-1x"] = {{"eap", sdbus::Variant(std::vector<std::string>{"peap"})},
                         {"identity", sdbus::Variant(std::string("user"))},
                         {"phase2-auth", sdbus::Variant(std::string("mschapv2"))}};
    std::string device = Device();
    AddAndActivate(profile, ApPath(device, "Enterprise"));

    auto changes = Changes(device);
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair<uint32_t, uint32_t>{DeviceNeedAuth, ReasonNone}),
              changes.end());
    // The last transition carries ReasonNone even though an earlier one carried NO_SECRETS, so the
    // device's current Reason reads none as well.
    EXPECT_EQ(changes.back(), (std::pair<uint32_t, uint32_t>{DeviceDisconnected, ReasonNone}));
    EXPECT_EQ(Reason(device), ReasonNone);
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair<uint32_t, uint32_t>{DeviceFailed, ReasonNoSecrets}),
              changes.end());
}

// A profile whose key management the chosen access point does not offer must be refused at once
// with an exact D-Bus error, and the device must stay where it was.
TEST_F(NmFixture, AddAndActivateRefusesAKeyTheAccessPointDoesNotOffer)
{
    std::string device = Device();
    try {
        // A PSK profile aimed at the WPA3 network. The call must throw, and reaching the next line
        // fails the test.
        AddAndActivate(WifiProfile("Wpa3", Psk("wpa3 passphrase")), ApPath(device, "Wpa3"));
        FAIL() << "accepted";
    } catch (const sdbus::Error& e) {
        // Both the error name and the message are compared as exact strings.
        EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.Settings.Connection.InvalidProperty");
        EXPECT_EQ(e.getMessage(),
                  "802-11-wireless-security.key-mgmt: Access point does not support PSK but setting requires it");
    }
    // The refused call leaves the device in the state it started in, disconnected.
    EXPECT_EQ(State(device), DeviceDisconnected);
}

// The same network fails while the profile lacks hidden and links once the profile says it.
TEST_F(NmFixture, AHiddenNetworkLinksOnlyWhenTheProfileSaysHidden)
{
    std::string device = Device();
    Settings profile = WifiProfile("Hidden", Psk("hidden passphrase"));
    // Without hidden, the activation fails after 25 s with SSID_NOT_FOUND and then drops to
    // disconnected. end()[-2] is the transition just before the last.
    std::string connection = AddConnection(profile);
    Activate(connection);
    nm.AdvanceTime(25s);
    EXPECT_EQ(Changes(device).back(), (std::pair<uint32_t, uint32_t>{DeviceDisconnected, ReasonNone}));
    EXPECT_EQ(Changes(device).end()[-2], (std::pair<uint32_t, uint32_t>{DeviceFailed, ReasonSsidNotFound}));

    // Update sends the whole settings map, so the profile built earlier is edited locally and sent
    // again in full.
    profile["802-11-wireless"]["hidden"] = sdbus::Variant(true);
    profile["connection"]["autoconnect"] = sdbus::Variant(false);
    nm.Proxy(connection)->callMethod("Update").onInterface(ConnectionInterface).withArguments(profile);
    // No time is advanced after this activation, so the hidden network must link within the call.
    Activate(connection);

    EXPECT_EQ(State(device), DeviceActivated);
    auto active = nm.Get<sdbus::ObjectPath>(device, WirelessInterface, "ActiveAccessPoint");
    // The active access point's hardware address shows which BSS was joined.
    EXPECT_EQ(nm.Get<std::string>(active, ApInterface, "HwAddress"), "02:00:00:00:00:0A");
    EXPECT_EQ(nm.Get<std::vector<uint8_t>>(active, ApInterface, "Ssid"), Bytes("Hidden"));
}

TEST_F(NmFixture, TheProfilesBssidChoosesTheAccessPoint)
{
    // A second Wpa2 access point at 02:00:00:00:01:05 with strength 20. The profile's bssid must
    // make the device choose it over any other Wpa2 access point.
    nm.AddAccessPoint({{"ssid", sdbus::Variant(std::string("Wpa2"))},
                       {"bssid", sdbus::Variant(std::string("02:00:00:00:01:05"))},
                       {"security", sdbus::Variant(std::string("wpa2-psk"))},
                       {"passphrase", sdbus::Variant(std::string("wpa2 passphrase"))},
                       {"strength", sdbus::Variant(uint32_t(20))}});
    std::string device = Device();
    Settings profile = WifiProfile("Wpa2", Psk("wpa2 passphrase"));
    // NetworkManager takes the bssid as six raw bytes, 2,0,0,0,1,5, not as the colon-separated
    // text that AddAccessPoint uses.
    profile["802-11-wireless"]["bssid"] = sdbus::Variant(std::vector<uint8_t>{2, 0, 0, 0, 1, 5});
    // No access point path is passed, so the choice rests on the bssid alone.
    Activate(AddConnection(profile));

    ASSERT_EQ(State(device), DeviceActivated);
    auto active = nm.Get<sdbus::ObjectPath>(device, WirelessInterface, "ActiveAccessPoint");
    EXPECT_EQ(nm.Get<std::string>(active, ApInterface, "HwAddress"), "02:00:00:00:01:05");
}

// The address arrives only after the access point's configured DHCP delay, or the attempt fails if
// none ever comes.
TEST_F(NmFixture, TheAddressComesAfterTheNetworksDhcpDelayOrNever)
{
    std::string device = Device();
    // With dhcp_ms 3000 on the Wpa2 access point, the device is still in IP config at 2999 ms and
    // activated at 3000 ms.
    nm.SetAccessPoint("02:00:00:00:00:05", {{"dhcp_ms", sdbus::Variant(int32_t(3000))}});
    AddAndActivate(WifiProfile("Wpa2", Psk("wpa2 passphrase")), ApPath(device, "Wpa2"));
    EXPECT_EQ(State(device), DeviceIpConfig);
    nm.AdvanceTime(2999ms);
    EXPECT_EQ(State(device), DeviceIpConfig);
    EXPECT_EQ(Address(device), "");
    nm.AdvanceTime(1ms);
    EXPECT_EQ(State(device), DeviceActivated);
    EXPECT_EQ(Address(device), "192.168.1.100");

    // With dhcp_ms -1, the Open network never gives an address. The device is still in IP config
    // at 44999 ms and fails with IP_CONFIG_UNAVAILABLE 1 ms later, at 45 s.
    nm.SetAccessPoint("02:00:00:00:00:01", {{"dhcp_ms", sdbus::Variant(int32_t(-1))}});
    // This activation moves the device off Wpa2, which linked above, and onto Open.
    AddAndActivate(WifiProfile("Open"), ApPath(device, "Open"));
    nm.AdvanceTime(44999ms);
    EXPECT_EQ(State(device), DeviceIpConfig);
    nm.AdvanceTime(1ms);
    auto changes = Changes(device);
    EXPECT_NE(std::find(changes.begin(), changes.end(),
                        std::pair<uint32_t, uint32_t>{DeviceFailed, ReasonIpConfigUnavailable}),
              changes.end());
}

TEST_F(NmFixture, DisconnectKeepsNetworkManagerFromReconnectingUntilTheNextActivation)
{
    std::string device = Device();
    // AddAndActivate yields the connection path and the active connection. Only the connection is
    // used again, below.
    auto [connection, active] = AddAndActivate(WifiProfile("Wpa2", Psk("wpa2 passphrase")), ApPath(device, "Wpa2"));
    ASSERT_EQ(State(device), DeviceActivated);

    // After Disconnect, the last two transitions must be deactivating and then disconnected, both
    // with USER_REQUESTED, and the device's Autoconnect must read false.
    nm.Proxy(device)->callMethod("Disconnect").onInterface(DeviceInterface);
    auto changes = Changes(device);
    EXPECT_EQ(std::vector(changes.end() - 2, changes.end()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{DeviceDeactivating, ReasonUserRequested},
                                                          {DeviceDisconnected, ReasonUserRequested}}));
    EXPECT_FALSE(nm.Get<bool>(device, DeviceInterface, "Autoconnect"));
    nm.AdvanceTime(10min);  // scans come and go, the network stays in range
    // Even after ten minutes the device is still disconnected, although the profile and the
    // network are unchanged.
    EXPECT_EQ(State(device), DeviceDisconnected);

    // An explicit activation links again and sets the device's Autoconnect back to true.
    Activate(connection);
    EXPECT_EQ(State(device), DeviceActivated);
    EXPECT_TRUE(nm.Get<bool>(device, DeviceInterface, "Autoconnect"));
}

TEST_F(NmFixture, WithoutDisconnectNetworkManagerReconnectsOnItsOwn)
{
    std::string device = Device();
    AddAndActivate(WifiProfile("Wpa2", Psk("wpa2 passphrase")), ApPath(device, "Wpa2"));
    // Taking this access point out of range, with nothing else called, drops the link after 15 s.
    nm.SetAccessPoint("02:00:00:00:00:05", {{"in_range", sdbus::Variant(false)}});
    nm.AdvanceTime(15s);  // the link timeout
    EXPECT_EQ(State(device), DeviceDisconnected);
    // A lost link ends with reason none, unlike the USER_REQUESTED that Disconnect leaves.
    EXPECT_EQ(Changes(device).back(), (std::pair<uint32_t, uint32_t>{DeviceDisconnected, ReasonNone}));

    // Once the access point is back in range, nothing calls Activate: the device rejoins within
    // two minutes on its own.
    nm.SetAccessPoint("02:00:00:00:00:05", {{"in_range", sdbus::Variant(true)}});
    nm.AdvanceTime(2min);  // the next periodic scan finds it
    EXPECT_EQ(State(device), DeviceActivated);
}

TEST_F(NmFixture, TheRadioSwitchesTakeTheDeviceAndItsNetworksAway)
{
    std::string device = Device();
    AddAndActivate(WifiProfile("Wpa2", Psk("wpa2 passphrase")), ApPath(device, "Wpa2"));
    auto manager = nm.Proxy(NmPath);

    // Turning the software switch off makes the device unavailable with reason none. It also
    // empties the access point list and the active connections, and makes RequestScan fail with
    // NotAllowed.
    manager->setProperty("WirelessEnabled").onInterface(NmInterface).toValue(false);
    EXPECT_EQ(State(device), DeviceUnavailable);
    EXPECT_EQ(Reason(device), ReasonNone);
    EXPECT_TRUE(nm.Get<std::vector<sdbus::ObjectPath>>(device, WirelessInterface, "AccessPoints").empty());
    EXPECT_TRUE(nm.Get<std::vector<sdbus::ObjectPath>>(NmPath, NmInterface, "ActiveConnections").empty());
    try {
        // RequestScan takes an options dictionary, and an empty one is passed here.
        nm.Proxy(device)->callMethod("RequestScan").onInterface(WirelessInterface).withArguments(
            std::map<std::string, sdbus::Variant>{});
        FAIL() << "scanned with the radio off";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.Device.NotAllowed");
    }

    // Switched back on, the device returns to disconnected with SUPPLICANT_AVAILABLE and rejoins
    // on its own within 1500 ms.
    manager->setProperty("WirelessEnabled").onInterface(NmInterface).toValue(true);
    EXPECT_EQ(State(device), DeviceDisconnected);
    EXPECT_EQ(Reason(device), ReasonSupplicantAvailable);
    nm.AdvanceTime(1500ms);  // scans are at least this far apart
    EXPECT_EQ(State(device), DeviceActivated);

    // With the hardware switch off, WirelessEnabled reads false and setting it to true changes
    // nothing. Once the hardware switch is back on, it reads true again and the device returns to
    // disconnected.
    nm.SetHardwareRadio(false);
    EXPECT_FALSE(nm.Get<bool>(NmPath, NmInterface, "WirelessHardwareEnabled"));
    EXPECT_FALSE(nm.Get<bool>(NmPath, NmInterface, "WirelessEnabled"));
    manager->setProperty("WirelessEnabled").onInterface(NmInterface).toValue(true);
    EXPECT_FALSE(nm.Get<bool>(NmPath, NmInterface, "WirelessEnabled"));
    EXPECT_EQ(State(device), DeviceUnavailable);
    nm.SetHardwareRadio(true);
    EXPECT_TRUE(nm.Get<bool>(NmPath, NmInterface, "WirelessEnabled"));
    EXPECT_EQ(State(device), DeviceDisconnected);
}

// Each of the two device flags drops the link when cleared and brings the device back to
// disconnected when set again.
TEST_F(NmFixture, AnUnmanagedOrUnavailableDeviceDropsItsLinkAndComesBack)
{
    std::string device = Device();
    AddAndActivate(WifiProfile("Open"), ApPath(device, "Open"));

    nm.SetDevice("wlan0", {{"available", sdbus::Variant(false)}});  // the supplicant lost the interface
    EXPECT_EQ(State(device), DeviceUnavailable);
    EXPECT_EQ(Reason(device), 10u);  // supplicant failed
    // Once available again, the device becomes disconnected with SUPPLICANT_AVAILABLE, the same
    // reason the radio switch gives.
    nm.SetDevice("wlan0", {{"available", sdbus::Variant(true)}});
    EXPECT_EQ(State(device), DeviceDisconnected);
    EXPECT_EQ(Reason(device), ReasonSupplicantAvailable);

    // While unmanaged, activating a profile must fail with UnknownConnection and a message that
    // names the connection's id and wlan0.
    nm.SetDevice("wlan0", {{"managed", sdbus::Variant(false)}});
    EXPECT_EQ(State(device), DeviceUnmanaged);
    EXPECT_EQ(Reason(device), 3u);  // now unmanaged
    try {
        // The try covers both AddConnection and Activate. Only the error name and its exact
        // message decide the outcome.
        Activate(AddConnection(WifiProfile("Wpa2", Psk("wpa2 passphrase"))));
        FAIL() << "activated on an unmanaged device";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.UnknownConnection");
        EXPECT_EQ(e.getMessage(), "Connection 'Wpa2' is not available on device wlan0 because device is strictly "
                                  "unmanaged");
    }
    // Managed again, the device becomes disconnected.
    nm.SetDevice("wlan0", {{"managed", sdbus::Variant(true)}});
    EXPECT_EQ(State(device), DeviceDisconnected);
}

TEST_F(NmFixture, ADeviceRemovedMidActivationTakesItsActivationAlong)
{
    // An association_ms of 5000 slows the attempt, so the device is still in config when it is
    // removed.
    nm.SetTiming({{"association_ms", sdbus::Variant(int32_t(5000))}});
    std::string device = Device();
    auto [connection, active] = AddAndActivate(WifiProfile("Wpa2", Psk("wpa2 passphrase")), ApPath(device, "Wpa2"));
    ASSERT_EQ(State(device), DeviceConfig);

    nm.RemoveDevice("wlan0");

    // With no Wi-Fi device left, Device() returns an empty string.
    EXPECT_EQ(Device(), "");
    // The removed device's last recorded transition is to unmanaged with REMOVED.
    EXPECT_EQ(Changes(device).back(), (std::pair<uint32_t, uint32_t>{DeviceUnmanaged, ReasonRemoved}));
    // activeChanges is the fixture's record of active connection state changes, and its last entry
    // must belong to this active connection.
    ASSERT_FALSE(activeChanges.empty());
    EXPECT_EQ(activeChanges.back(), (StateChange{active, 4, 0, 3}));  // deactivated, the device disconnected
    EXPECT_TRUE(nm.Get<std::vector<sdbus::ObjectPath>>(NmPath, NmInterface, "ActiveConnections").empty());
    // The device's object is gone from the bus, so reading its State throws.
    EXPECT_THROW(nm.Get<uint32_t>(device, DeviceInterface, "State"), sdbus::Error);
    nm.AdvanceTime(30s);  // what was pending for the device has gone with it

    // Plugged again, it is a new device that finds the network and joins it on its own.
    std::string again = nm.AddWifiDevice({{"interface", sdbus::Variant(std::string("wlan0"))}});
    // The device plugged in again gets a new object path rather than reusing the old one.
    EXPECT_NE(again, device);
    // Within 5 s, with no call to Activate, the new device joins using the stored profile.
    nm.AdvanceTime(5s);
    EXPECT_EQ(State(again), DeviceActivated);
}

} // namespace
