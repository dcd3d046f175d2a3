// Saved profiles in the test NetworkManager: refused when NetworkManager
// would refuse them, kept across its restart when saved, their secrets apart.

#include "tests/fakenm/NmFixture.h"

using namespace std::chrono_literals;

namespace {

// Returns the paths of every saved and unsaved profile, as plain strings for comparison.
std::vector<std::string> ListConnections(CFakeNetworkManager& nm)
{
    std::vector<sdbus::ObjectPath> paths;
    nm.Proxy(NmSettingsPath)->callMethod("ListConnections").onInterface(SettingsInterface).storeResultsTo(paths);
    return {paths.begin(), paths.end()};
}

Settings GetSettings(CFakeNetworkManager& nm, const std::string& connection)
{
    Settings settings;
    // The tests show that this reply leaves secrets such as psk out.
    nm.Proxy(connection)->callMethod("GetSettings").onInterface(ConnectionInterface).storeResultsTo(settings);
    return settings;
}

// Asks only for the 802-11-wireless-security setting's secrets, and callers read the psk from the
// returned map.
Settings GetSecrets(CFakeNetworkManager& nm, const std::string& connection)
{
    Settings secrets;
    nm.Proxy(connection)->callMethod("GetSecrets").onInterface(ConnectionInterface)
        .withArguments(std::string("802-11-wireless-security")).storeResultsTo(secrets);
    return secrets;
}

// Describes one refused profile: spoil turns the valid Wpa2 profile into the bad one, error is the
// suffix after the Settings.Connection error prefix, and message is the exact text expected.
struct Malformed {
    const char* name;
    void (*spoil)(Settings&);
    std::string error, message;
};

// Lets gtest print a parameter by its name in failure output.
std::ostream& operator<<(std::ostream& out, const Malformed& m)
{
    return out << m.name;
}

class MalformedProfileTest : public NmFixture, public testing::WithParamInterface<Malformed> {};

// The profile made an 802.1X one with `dot1x` as its 802-1x setting.
void Enterprise(Settings& s, std::map<std::string, sdbus::Variant> dot1x)
{
    // Replaces the whole security setting, so the base profile's psk is dropped and only wpa-eap
    // remains.
    s["802-11-wireless-security"] = {{"key-mgmt", sdbus::Variant(std::string("wpa-eap"))}};
    s["802-1x"] = std::move(dot1x);
}

sdbus::Variant Text(const char* text)
{
    return sdbus::Variant(std::string(text));
}

// A complete PEAP setting; each enterprise case spoils a single part, so the fake's error names
// that part alone.
std::map<std::string, sdbus::Variant> Peap()
{
    return {{"eap", sdbus::Variant(std::vector<std::string>{"peap"})}, {"identity", Text("alice")},
            {"phase2-auth", Text("mschapv2")}};
}

// TLS with only an identity: the certificate and the key are left out on purpose, and the cases
// add them one at a time.
std::map<std::string, sdbus::Variant> Tls()
{
    return {{"eap", sdbus::Variant(std::vector<std::string>{"tls"})}, {"identity", Text("alice")}};
}

TEST_P(MalformedProfileTest, IsRefusedWithNetworkManagersErrorAndNothingIsAdded)
{
    // Every case starts from this valid profile, so the only fault is the one that spoil adds.
    Settings profile = WifiProfile("Wpa2", Psk("wpa2 passphrase"));
    GetParam().spoil(profile);
    // Both add methods are tried, and ADD_FAILURE rather than FAIL lets the loop go on to the
    // second method even after the first one wrongly accepts.
    for (const char* method : {"AddConnection", "AddConnectionUnsaved"}) {
        try {
            AddConnection(profile, method);
            ADD_FAILURE() << method << " accepted it";
        } catch (const sdbus::Error& e) {
            EXPECT_EQ(e.getName(), "org.freedesktop.NetworkManager.Settings.Connection." + GetParam().error);
            EXPECT_EQ(e.getMessage(), GetParam().message);
        }
    }
    // A refused add must leave no profile behind from either call.
    EXPECT_TRUE(ListConnections(nm).empty());
}

// Each Malformed value is one test instance, named by the final lambda after its name field.
INSTANTIATE_TEST_SUITE_P(
    AsNetworkManagerVerifies, MalformedProfileTest,
    testing::Values(
        Malformed{"SevenCharacterPsk", [](Settings& s) { s["802-11-wireless-security"]["psk"] = sdbus::Variant(std::string("1234567")); },
                  "InvalidProperty", "802-11-wireless-security.psk: property is invalid"},
        Malformed{"NineDigitWepKey",
                  [](Settings& s) {
                      // Replaces the PSK security with WEP whose first key has nine digits, a
                      // length the fake rejects.
                      s["802-11-wireless-security"] = {{"key-mgmt", sdbus::Variant(std::string("none"))},
                                                       {"wep-key0", sdbus::Variant(std::string("123456789"))},
                                                       {"wep-key-type", sdbus::Variant(uint32_t(1))}};
                  },
                  "InvalidProperty", "802-11-wireless-security.wep-key0: property is invalid"},
        Malformed{"UnknownKeyManagement", [](Settings& s) { s["802-11-wireless-security"]["key-mgmt"] = sdbus::Variant(std::string("wpa-foo")); },
                  "InvalidProperty", "802-11-wireless-security.key-mgmt: 'wpa-foo' is not a valid value for the property"},
        Malformed{"SsidOf33Bytes", [](Settings& s) { s["802-11-wireless"]["ssid"] = sdbus::Variant(std::vector<uint8_t>(33, 'x')); },
                  "InvalidProperty", "802-11-wireless.ssid: SSID length is out of range <1-32> bytes"},
        Malformed{"SharedKeyWithWpa", [](Settings& s) { s["802-11-wireless-security"]["auth-alg"] = sdbus::Variant(std::string("shared")); },
                  "InvalidProperty", "802-11-wireless-security.auth-alg: 'shared' can only be used with 'key-mgmt=none' (WEP)"},
        Malformed{"AChannelOfAnotherBand",
                  [](Settings& s) {
                      // Channel 36 is paired with the bg band, and the fake reports the channel as
                      // invalid.
                      s["802-11-wireless"]["band"] = Text("bg");
                      s["802-11-wireless"]["channel"] = sdbus::Variant(uint32_t(36));
                  },
                  "InvalidProperty", "802-11-wireless.channel: '36' is not a valid channel"},
        Malformed{"NoId", [](Settings& s) { s["connection"].erase("id"); }, "MissingProperty",
                  "connection.id: property is missing"},
        Malformed{"UnknownProperty", [](Settings& s) { s["802-11-wireless"]["colour"] = sdbus::Variant(std::string("blue")); },
                  "InvalidProperty", "802-11-wireless.colour: unknown property"},
        Malformed{"WrongType", [](Settings& s) { s["802-11-wireless"]["hidden"] = sdbus::Variant(std::string("yes")); },
                  "InvalidProperty", "802-11-wireless.hidden: can't set property of type 'b' from value of type 's'"},
        Malformed{"EapWithoutItsSetting",
                  [](Settings& s) { s["802-11-wireless-security"] = {{"key-mgmt", Text("wpa-eap")}}; },
                  "MissingSetting", "802-1x: 'wpa-eap' security requires '802-1x' setting presence"},
        Malformed{"UnknownEapMethod",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      // eke is not an EAP method the fake accepts, so the list fails even with
                      // peap first.
                      dot1x["eap"] = sdbus::Variant(std::vector<std::string>{"peap", "eke"});
                      Enterprise(s, dot1x);
                  },
                  "InvalidProperty", "802-1x.eap: property is invalid"},
        Malformed{"PeapWithEmptyIdentity",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      // A present but empty identity gets its own "property is empty" error.
                      dot1x["identity"] = Text("");
                      Enterprise(s, dot1x);
                  },
                  "InvalidProperty", "802-1x.identity: property is empty"},
        Malformed{"PeapWithoutInnerMethod",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      // Without phase2-auth or phase2-autheap, PEAP has no inner method; the
                      // message names both because exactly one of them must be set.
                      dot1x.erase("phase2-auth");
                      Enterprise(s, dot1x);
                  },
                  "MissingProperty", "802-1x.phase2-auth, 802-1x.phase2-autheap: exactly one property must be set"},
        Malformed{"UnknownInnerMethod",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      dot1x["phase2-auth"] = Text("sha256");
                      Enterprise(s, dot1x);
                  },
                  "InvalidProperty", "802-1x.phase2-auth: 'sha256' is not a valid value for the property"},
        Malformed{"CaCertPathWithoutItsNul",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      // A file URI must end with a NUL byte, and Bytes adds none, so this one is
                      // rejected.
                      dot1x["ca-cert"] = sdbus::Variant(Bytes("file:///etc/campus-ca.pem"));
                      Enterprise(s, dot1x);
                  },
                  "InvalidProperty", "802-1x.ca-cert: certificate is invalid: URI not NUL terminated"},
        Malformed{"CaCertPathEmpty",
                  [](Settings& s) {
                      auto dot1x = Peap();
                      dot1x["ca-cert"] = sdbus::Variant(Bytes(std::string("file://") + '\0'));
                      Enterprise(s, dot1x);
                  },
                  "InvalidProperty", "802-1x.ca-cert: certificate is invalid: URI is empty"},
        Malformed{"TlsWithoutClientCertificate", [](Settings& s) { Enterprise(s, Tls()); }, "MissingProperty",
                  "802-1x.client-cert: property is missing"},
        Malformed{"TlsWithoutPrivateKey",
                  [](Settings& s) {
                      auto dot1x = Tls();
                      // The client certificate is given correctly here, so the next missing field,
                      // private-key, is the one reported.
                      dot1x["client-cert"] = sdbus::Variant(Bytes(std::string("file:///etc/me.pem") + '\0'));
                      Enterprise(s, dot1x);
                  },
                  "MissingProperty", "802-1x.private-key: property is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NmFixture, GetSettingsLeavesTheSecretsOutAndGetSecretsGivesThem)
{
    // AddConnection saves the profile with its psk included.
    std::string connection = AddConnection(WifiProfile("Wpa2", Psk("wpa2 passphrase")));
    Settings settings = GetSettings(nm, connection);
    // The secret is stored but not shown by GetSettings.
    EXPECT_EQ(settings.at("802-11-wireless-security").count("psk"), 0u);
    EXPECT_EQ(settings.at("802-11-wireless-security").at("key-mgmt").get<std::string>(), "wpa-psk");
    EXPECT_EQ(settings.at("connection").at("uuid").get<std::string>().size(), 36u);  // made up, as normalizing does
    // ipv4 was never set in the profile, so method auto is a filled-in default.
    EXPECT_EQ(settings.at("ipv4").at("method").get<std::string>(), "auto");
    EXPECT_EQ(GetSecrets(nm, connection).at("802-11-wireless-security").at("psk").get<std::string>(), "wpa2 passphrase");
}

TEST_F(NmFixture, SavedProfilesOutliveARestartUnsavedOnesDoNot)
{
    // One profile goes through each add method, to show which of them survives.
    std::string saved = AddConnection(WifiProfile("Wpa2", Psk("wpa2 passphrase")));
    std::string unsaved = AddConnection(WifiProfile("Open"), "AddConnectionUnsaved");
    EXPECT_FALSE(nm.Get<bool>(saved, ConnectionInterface, "Unsaved"));
    // A saved profile has a non-empty Filename, while the unsaved one is flagged Unsaved instead.
    EXPECT_NE(nm.Get<std::string>(saved, ConnectionInterface, "Filename"), "");
    EXPECT_TRUE(nm.Get<bool>(unsaved, ConnectionInterface, "Unsaved"));
    // An access point added to the world before the restart, to check afterwards that restarting
    // the fake does not reset the world.
    nm.AddAccessPoint({{"ssid", sdbus::Variant(std::string("Added"))}, {"bssid", sdbus::Variant(std::string("02:00:00:00:01:01"))}});
    const std::string uuid = GetSettings(nm, saved).at("connection").at("uuid").get<std::string>();

    // The unsaved profile is lost here; the saved one comes back with the same uuid and its
    // secret.
    nm.Restart();

    auto connections = ListConnections(nm);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(GetSettings(nm, connections[0]).at("connection").at("uuid").get<std::string>(), uuid);
    EXPECT_EQ(GetSecrets(nm, connections[0]).at("802-11-wireless-security").at("psk").get<std::string>(),
              "wpa2 passphrase");
    // The world is not NetworkManager's: what was added to it is still around.
    nm.AdvanceTime(1500ms);
    // After time is advanced, the device lists the added AP again.
    EXPECT_NE(ApPath(Device(), "Added"), "");
}

TEST_F(NmFixture, DeletingTheActiveProfileDisconnectsWithConnectionRemoved)
{
    std::string device = Device();
    auto [connection, active] = AddAndActivate(WifiProfile("Open"), ApPath(device, "Open"));
    ASSERT_EQ(State(device), DeviceActivated);

    // Delete is sent when the invoker is destroyed at the end of the statement.
    nm.Proxy(connection)->callMethod("Delete").onInterface(ConnectionInterface);

    // Changes pumps first, so the deactivation signals are recorded before they are read.
    auto changes = Changes(device);
    // Only the last two changes are compared, since the activation before them produced earlier
    // ones; both carry reason 38.
    EXPECT_EQ(std::vector(changes.end() - 2, changes.end()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{DeviceDeactivating, 38}, {DeviceDisconnected, 38}}));
    EXPECT_TRUE(ListConnections(nm).empty());
    // Ten minutes later the device is still disconnected: with the profile gone, nothing is
    // activated again.
    nm.AdvanceTime(10min);
    EXPECT_EQ(State(device), DeviceDisconnected);
}

TEST_F(NmFixture, AddAndActivateNamesTheProfileAfterTheNetworkAndMakesANewOneEachTime)
{
    std::string device = Device();
    auto [first, active] = AddAndActivate(WifiProfile("Open"), ApPath(device, "Open"));
    // Besides the id taken from the profile, AddAndActivate fills in interface-name from the
    // device and the infrastructure mode.
    Settings settings = GetSettings(nm, first);
    EXPECT_EQ(settings.at("connection").at("id").get<std::string>(), "Open");
    EXPECT_EQ(settings.at("connection").at("interface-name").get<std::string>(), "wlan0");
    EXPECT_EQ(settings.at("802-11-wireless").at("mode").get<std::string>(), "infrastructure");

    Settings again = WifiProfile("Open");
    // Without an id, the fake names the profile after the SSID, and since "Open" is taken it adds
    // a number.
    again["connection"].erase("id");
    auto [second, active2] = AddAndActivate(again, ApPath(device, "Open"));
    EXPECT_NE(second, first);
    EXPECT_EQ(GetSettings(nm, second).at("connection").at("id").get<std::string>(), "Open 1");
    // Each AddAndActivate made its own profile, and the first one was not reused.
    EXPECT_EQ(ListConnections(nm).size(), 2u);
}

} // namespace
