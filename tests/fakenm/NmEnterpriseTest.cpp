// 802.1X networks in the test NetworkManager: the access point's authentication
// server and the supplicant judge the credentials, wpa_supplicant's EAP
// signals tell the way, and a failure ends as NetworkManager 1.42 ends it.

#include <grp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fakenm/NmFixture.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wakeups.h"
#include "tests/support/nm/DesktopSecretAgent.h"

using namespace std::chrono_literals;

namespace {

// Bits of the flags a secret agent receives with a GetSecrets request. The tests compare them ORed
// together: all three give 0x7, and AllowInteraction with UserRequested gives 0x5.
enum GetSecretsFlags : uint32_t { AllowInteraction = 0x1, RequestNew = 0x2, UserRequested = 0x4 };

using Eap = std::vector<std::pair<std::string, std::string>>;
using Dot1x = std::map<std::string, sdbus::Variant>;

// Certificates and keys as small files: the server compares their bytes.
struct Pki {
    // Writes six small text files into the temporary folder, each holding its own name between
    // marker lines, so no two files have the same bytes.
    Pki()
    {
        for (const char* name : {"campus-ca.pem", "other-ca.pem", "alice.pem", "alice.key", "mallory.pem", "mallory.key"})
            std::ofstream(dir.File(name)) << "-----BEGIN TEST-----\n" << name << "\n-----END TEST-----\n";
    }
    // Gives the full path of a name in the folder. The file need not exist, as "gone.pem" shows
    // below.
    std::string File(const std::string& name) const { return dir.File(name); }
    // The folder belongs to the Pki, so its files last as long as the fixture does.
    CTempDir dir;
};

// Campus speaks PEAP, TTLS and TLS with a CA of its own; Eduroam only TTLS,
// with a CA the system trusts.
std::string World(const Pki& pki)
{
    // The fixture's world as JSON text: wlan0 and two wpa2-eap access points, with Pki paths
    // spliced between raw string pieces. Eduroam's CA path does not exist; eap_ca_in_system
    // instead marks its CA as one the system trusts.
    return R"({"wifi_devices": [{"interface": "wlan0"}], "access_points": [
      {"ssid": "Campus", "bssid": "02:00:00:00:01:01", "security": "wpa2-eap", "eap_methods": ["peap", "ttls", "tls"],
       "eap_users": {"alice": "Vinter 2026!"}, "eap_ca_cert": ")" + pki.File("campus-ca.pem") + R"(",
       "eap_server_name": "radius.campus.example",
       "eap_client_certs": [{"cert": ")" + pki.File("alice.pem") + R"(", "key": ")" + pki.File("alice.key") + R"(",
                             "key_password": "key secret"}]},
      {"ssid": "Eduroam", "bssid": "02:00:00:00:01:02", "security": "wpa2-eap", "eap_methods": ["ttls"],
       "eap_users": {"alice": "Vinter 2026!"}, "eap_ca_cert": "/nonexistent/eduroam-ca.pem", "eap_ca_in_system": true,
       "eap_server_name": "radius.eduroam.example"}]})";
}

// Wraps text as a D-Bus string Variant.
sdbus::Variant Text(const std::string& text)
{
    return sdbus::Variant(text);
}

// A file as NetworkManager takes one: "file://" and the path, ending in a NUL.
sdbus::Variant FileScheme(const std::string& path)
{
    return sdbus::Variant(Bytes("file://" + path + '\0'));
}

// Inner-method credentials for alice: eap is the outer method and inner the phase 2 method. The
// password goes in as text with password-flags 0.
Dot1x Inner(const char* eap, const char* inner, const char* password)
{
    return {{"eap", sdbus::Variant(std::vector<std::string>{eap})}, {"identity", Text("alice")},
            {"phase2-auth", Text(inner)}, {"password", Text(password)}, {"password-flags", sdbus::Variant(uint32_t(0))}};
}

Dot1x Tls(const Pki& pki, const char* cert, const char* key, const char* password)
{
    return {{"eap", sdbus::Variant(std::vector<std::string>{"tls"})}, {"identity", Text("alice")},
            {"client-cert", FileScheme(pki.File(cert))}, {"private-key", FileScheme(pki.File(key))},
            {"private-key-password", Text(password)}, {"private-key-password-flags", sdbus::Variant(uint32_t(0))}};
}

// dot1x is taken by value, so the caller's map stays untouched. The call adds or overwrites one
// key, and nesting With(With(...)) sets two.
Dot1x With(Dot1x dot1x, const std::string& key, sdbus::Variant value)
{
    dot1x[key] = std::move(value);
    return dot1x;
}

// Builds a WPA-EAP profile and puts the given 802-1x setting in place of any WifiProfile made.
Settings EnterpriseProfile(const std::string& ssid, const Dot1x& dot1x)
{
    Settings profile = WifiProfile(ssid, {{"key-mgmt", Text("wpa-eap")}});
    profile["802-1x"] = dot1x;
    return profile;
}

// Pki is listed before NmFixture, so it is built first: its files exist when World(*this) is
// evaluated for NmFixture's constructor.
class NmEnterpriseTest : protected Pki, public NmFixture {
protected:
    NmEnterpriseTest() : NmFixture(World(*this))
    {
        // Subscribes the fixture's bus client to wpa_supplicant's EAP signal. Each signal's two
        // strings go to eap and its object path to eapPaths, in order of arrival, for as long as
        // eapMatch lives.
        eapMatch = nm.Client().addMatch(
            "type='signal',sender='fi.w1.wpa_supplicant1',interface='fi.w1.wpa_supplicant1.Interface',member='EAP'",
            [this](sdbus::Message& m) {
                std::string status, parameter;
                m >> status >> parameter;
                eap.emplace_back(status, parameter);
                eapPaths.push_back(m.getPath());
            });
    }

    // Skips every test built on this fixture, EnterpriseJoinTest's instances included, when
    // MayAskSupplicant says no.
    void SetUp() override
    {
        if (!CFakeNetworkManager::MayAskSupplicant())
            GTEST_SKIP() << "wpa_supplicant's policy lets only root and the group netdev ask it";
    }

    // Pumps the bus first, so signals already sent reach the handler. It then returns every signal
    // collected so far, not only new ones.
    Eap Signalled()
    {
        Pump();
        return eap;
    }

    // Asks wpa_supplicant for the object path it uses for ifname. For a name it does not run, the
    // call throws sdbus::Error.
    std::string SupplicantInterface(const std::string& ifname)
    {
        sdbus::ObjectPath path;
        sdbus::createProxy(nm.Client(), "fi.w1.wpa_supplicant1", "/fi/w1/wpa_supplicant1")
            ->callMethod("GetInterface")
            .onInterface("fi.w1.wpa_supplicant1")
            .withArguments(ifname)
            .storeResultsTo(path);
        return path;
    }

    // True if the pair appears anywhere in the device's history, not only at its end.
    bool Changed(const std::string& device, uint32_t state, uint32_t reason)
    {
        auto changes = Changes(device);
        return std::find(changes.begin(), changes.end(), std::pair<uint32_t, uint32_t>{state, reason}) != changes.end();
    }

    sdbus::Slot eapMatch;
    Eap eap;
    std::vector<std::string> eapPaths;
};

// What wpa_supplicant 2.10 signalled against hostapd 2.10's EAP server.
const Eap PeapAccepted = {{"started", ""}, {"accept proposed method", "PEAP"},
                          {"remote certificate verification", "success"}, {"completion", "success"}};
// The same as PeapAccepted up to completion, which is failure: the server's certificate was
// verified, and only the inner credentials were refused.
const Eap PeapRefused = {{"started", ""}, {"accept proposed method", "PEAP"},
                         {"remote certificate verification", "success"}, {"completion", "failure"}};
// For profiles that do not offer PEAP: the PEAP that the server proposes first is refused, then
// method is accepted. AfterPeapRefused("TLS", "success") gives five signals.
Eap AfterPeapRefused(const std::string& method, const std::string& completion)
{
    return {{"started", ""}, {"refuse proposed method", "PEAP"}, {"accept proposed method", method},
            {"remote certificate verification", "success"}, {"completion", completion}};
}
// The chain check fails at a self-signed certificate, and the supplicant sends an unknown-CA alert
// before completing with failure.
const Eap UnknownCa = {{"started", ""}, {"accept proposed method", "PEAP"},
                       {"remote certificate verification", "self-signed certificate in certificate chain"},
                       {"local TLS alert", "unknown CA"}, {"completion", "failure"}};
// The certificate chain may be fine, but the server's name falls outside domain-suffix-match,
// which ends in an internal-error alert.
const Eap OutsideTheDomain = {{"started", ""}, {"accept proposed method", "PEAP"},
                              {"remote certificate verification", "Domain suffix mismatch"},
                              {"local TLS alert", "internal error"}, {"completion", "failure"}};

// One 802.1X outcome. dot1x builds the setting from the fixture's Pki, links says whether the
// first attempt ends activated, and eap is the exact signal sequence of one attempt.
struct Join {
    const char* name;
    std::string ssid;
    Dot1x (*dot1x)(const Pki&);
    bool links;
    Eap eap;
    // A failure where the secrets held look right (a key password that opens the key):
    // NetworkManager hands them again, asking no agent, until connection.auth-retries run out.
    bool secretsLookRight = false;
};

std::ostream& operator<<(std::ostream& out, const Join& join)
{
    return out << join.name;
}

class EnterpriseJoinTest : public NmEnterpriseTest, public testing::WithParamInterface<Join> {};

// The first attempt's EAP signals must match exactly. A link must follow at once; a failure must
// repeat its signals after 12 s and then end in NO_SECRETS, either with or without asking the
// agent.
TEST_P(EnterpriseJoinTest, LinksOrFailsAsTheServerAndTheSupplicantJudgeAndSignalsTheWay)
{
    const Join& join = GetParam();
    // As Zarnwell's own agent answers for its attempts.
    CDesktopSecretAgent agent(nm.BusAddress());
    // The agent is set to answer any request as cancelled by the user.
    agent.Answer(CDesktopSecretAgent::AnswerUserCanceled);
    std::string device = Device();
    AddAndActivate(EnterpriseProfile(join.ssid, join.dot1x(*this)), ApPath(device, join.ssid));

    // The first signal must come from the interface wpa_supplicant runs for wlan0.
    EXPECT_EQ(Signalled(), join.eap);
    ASSERT_FALSE(eapPaths.empty());
    EXPECT_EQ(eapPaths[0], SupplicantInterface("wlan0"));
    if (join.links) {
        EXPECT_EQ(State(device), DeviceActivated);
        EXPECT_EQ(Address(device), "192.168.1.100");
        return;
    }
    // A failed attempt leaves the device in config; it has not failed yet.
    EXPECT_EQ(State(device), DeviceConfig);
    // wpa_supplicant tries again once it has waited 2 s and left the network alone for 10 s.
    nm.AdvanceTime(12s - 1ms);
    // At 12 s less 1 ms only one attempt's signals have arrived. At 12 s, the sequence is join.eap
    // followed by a second copy of itself.
    EXPECT_EQ(Signalled().size(), join.eap.size());
    nm.AdvanceTime(1ms);
    Eap twice = join.eap;
    twice.insert(twice.end(), join.eap.begin(), join.eap.end());
    EXPECT_EQ(Signalled(), twice);

    if (join.secretsLookRight) {
        // Three more attempts of 25 s each (auth-retries -1 means 3), then NO_SECRETS.
        nm.AdvanceTime(88s - 1ms);
        // With the 12 s already passed, the clock now stands at 100 s less 1 ms, four 25 s
        // attempts counting the first. NO_SECRETS is due at exactly 100 s.
        EXPECT_FALSE(Changed(device, DeviceFailed, ReasonNoSecrets));
        nm.AdvanceTime(1ms);
        EXPECT_TRUE(Changed(device, DeviceFailed, ReasonNoSecrets));
        // In this path the agent is never asked.
        EXPECT_TRUE(agent.Requests().empty());
        return;
    }
    // NetworkManager gives up at 25 s and asks for new secrets; the agent cancels.
    nm.AdvanceTime(13s);
    // At 25 s a single request for 802-1x reaches the agent carrying all three flags, 0x7. The
    // failure that follows its cancel may take bus round trips, so WaitOnBus allows 5 s.
    ASSERT_TRUE(agent.WaitForRequests(1));
    EXPECT_EQ(agent.Requests()[0].settingName, "802-1x");
    EXPECT_EQ(agent.Requests()[0].flags, AllowInteraction | RequestNew | UserRequested);
    EXPECT_TRUE(WaitOnBus(nm.Client(), 5s, [&] { return Changed(device, DeviceFailed, ReasonNoSecrets); }));
    EXPECT_TRUE(Changed(device, DeviceNeedAuth, ReasonNone));
    EXPECT_FALSE(Changed(device, DeviceActivated, ReasonNone));
}

INSTANTIATE_TEST_SUITE_P(
    EachOutcome, EnterpriseJoinTest,
    testing::Values(
        Join{"PeapRightPassword", "Campus",
             [](const Pki& pki) {
                 // Checks both the CA file and the server's domain suffix.
                 return With(With(Inner("peap", "mschapv2", "Vinter 2026!"), "ca-cert", FileScheme(pki.File("campus-ca.pem"))),
                             "domain-suffix-match", Text("campus.example"));
             },
             true, PeapAccepted},
        Join{"TtlsPapRightPasswordUnchecked", "Campus", [](const Pki&) { return Inner("ttls", "pap", "Vinter 2026!"); },
             true, AfterPeapRefused("TTLS", "success")},
        Join{"TlsRightCertificate", "Campus",
             [](const Pki& pki) {
                 // The right certificate, key and key password, with the campus CA checked.
                 return With(Tls(pki, "alice.pem", "alice.key", "key secret"), "ca-cert", FileScheme(pki.File("campus-ca.pem")));
             },
             true, AfterPeapRefused("TLS", "success")},
        Join{"SystemCasTrustTheirOwn", "Eduroam",
             [](const Pki&) { return With(Inner("ttls", "mschapv2", "Vinter 2026!"), "system-ca-certs", sdbus::Variant(true)); },
             true,
             {{"started", ""}, {"accept proposed method", "TTLS"}, {"remote certificate verification", "success"},
              {"completion", "success"}}},
        Join{"PeapWrongPassword", "Campus",
             [](const Pki& pki) { return With(Inner("peap", "mschapv2", "Sommar 2026!"), "ca-cert", FileScheme(pki.File("campus-ca.pem"))); },
             false, PeapRefused},
        Join{"PeapUnknownUser", "Campus",
             [](const Pki&) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "identity", Text("bob")); }, false,
             PeapRefused},
        Join{"TtlsPapWrongPassword", "Campus", [](const Pki&) { return Inner("ttls", "pap", "vinter 2026!"); }, false,
             AfterPeapRefused("TTLS", "failure")},
        Join{"UnknownCa", "Campus",
             [](const Pki& pki) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "ca-cert", FileScheme(pki.File("other-ca.pem"))); },
             false, UnknownCa},
        Join{"SystemCasDoNotTrustTheCampusCa", "Campus",
             [](const Pki&) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "system-ca-certs", sdbus::Variant(true)); },
             false, UnknownCa},
        Join{"DomainMismatch", "Campus",
             [](const Pki&) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "domain-suffix-match", Text("campus.example.org")); },
             false, OutsideTheDomain},
        // A suffix ends on a label: "pus.example" is not "campus.example".
        Join{"DomainOnlyPartOfALabel", "Campus",
             [](const Pki&) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "domain-suffix-match", Text("pus.example")); },
             false, OutsideTheDomain},
        // domain-match wants the whole name.
        Join{"DomainMatchOfASuffix", "Campus",
             [](const Pki&) { return With(Inner("peap", "mschapv2", "Vinter 2026!"), "domain-match", Text("campus.example")); },
             false,
             {{"started", ""}, {"accept proposed method", "PEAP"}, {"remote certificate verification", "Domain mismatch"},
              {"local TLS alert", "internal error"}, {"completion", "failure"}}},
        Join{"TlsCertificateTheServerDoesNotKnow", "Campus",
             [](const Pki& pki) { return Tls(pki, "mallory.pem", "mallory.key", "whatever"); }, false,
             AfterPeapRefused("TLS", "failure"), true},
        // The key opens, the file it names is not there: the method never starts, the server gives up.
        Join{"TlsCaFileMissing", "Campus",
             [](const Pki& pki) {
                 // gone.pem is never written by Pki, so the path points at nothing.
                 return With(Tls(pki, "alice.pem", "alice.key", "key secret"), "ca-cert", FileScheme(pki.File("gone.pem")));
             },
             false,
             {{"started", ""}, {"refuse proposed method", "PEAP"}, {"accept proposed method", "TLS"}, {"completion", "failure"}},
             true},
        Join{"NoMethodInCommon", "Eduroam", [](const Pki&) { return Inner("peap", "mschapv2", "Vinter 2026!"); }, false,
             {{"started", ""}, {"refuse proposed method", "TTLS"}, {"completion", "failure"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Key password "not it" does not open alice.key. The agent is asked with AllowInteraction and
// UserRequested but without RequestNew, answers "key secret", and the device then links after a
// single TLS attempt.
TEST_F(NmEnterpriseTest, AKeyPasswordThatDoesNotOpenTheKeyIsAskedForBeforeAnyAttempt)
{
    CDesktopSecretAgent agent(nm.BusAddress());
    // The agent's answer holds only the key password, under the 802-1x setting.
    agent.AnswerWith({{"802-1x", {{"private-key-password", Text("key secret")}}}});
    std::string device = Device();
    AddAndActivate(EnterpriseProfile("Campus", Tls(*this, "alice.pem", "alice.key", "not it")), ApPath(device, "Campus"));

    ASSERT_TRUE(agent.WaitForRequests(1));
    EXPECT_EQ(agent.Requests()[0].settingName, "802-1x");
    EXPECT_EQ(agent.Requests()[0].flags, AllowInteraction | UserRequested);
    ASSERT_TRUE(WaitForState(device, DeviceActivated));
    EXPECT_EQ(Signalled(), AfterPeapRefused("TLS", "success"));
}

// A password given when the profile was added survives an update that omits it, while the update's
// other changes take effect.
TEST_F(NmEnterpriseTest, AnUpdateWithoutThePasswordKeepsTheOneNetworkManagerHolds)
{
    Dot1x withPassword = With(Inner("peap", "mschapv2", "Vinter 2026!"), "ca-cert", FileScheme(File("campus-ca.pem")));
    Dot1x withoutPassword = withPassword;
    // Erasing the key makes the update carry no password at all, which is different from sending
    // an empty one.
    withoutPassword.erase("password");
    std::string connection = AddConnection(EnterpriseProfile("Campus", withPassword));

    Settings update = EnterpriseProfile("Campus", withoutPassword);
    update["802-1x"]["domain-suffix-match"] = Text("campus.example");
    // The update adds domain-suffix-match and leaves out the password. GetSecrets below still
    // returns the first password, and GetSettings shows the new suffix.
    nm.Proxy(connection)->callMethod("Update").onInterface(ConnectionInterface).withArguments(update);

    Settings secrets;
    nm.Proxy(connection)->callMethod("GetSecrets").onInterface(ConnectionInterface)
        .withArguments(std::string("802-1x")).storeResultsTo(secrets);
    EXPECT_EQ(secrets.at("802-1x").at("password").get<std::string>(), "Vinter 2026!");
    Settings settings;
    nm.Proxy(connection)->callMethod("GetSettings").onInterface(ConnectionInterface).storeResultsTo(settings);
    EXPECT_EQ(settings.at("802-1x").at("domain-suffix-match").get<std::string>(), "campus.example");
    std::string device = Device();
    // This activation uses the held password and the new suffix, and it must link.
    Activate(connection, ApPath(device, "Campus"));
    EXPECT_EQ(State(device), DeviceActivated);

    // A secret given replaces the one held.
    nm.Proxy(connection)->callMethod("Update").onInterface(ConnectionInterface)
        .withArguments(EnterpriseProfile("Campus", With(withoutPassword, "password", Text("Sommar 2026!"))));
    // After an update that carries a password, GetSecrets returns the new one.
    Settings replaced;
    nm.Proxy(connection)->callMethod("GetSecrets").onInterface(ConnectionInterface)
        .withArguments(std::string("802-1x")).storeResultsTo(replaced);
    EXPECT_EQ(replaced.at("802-1x").at("password").get<std::string>(), "Sommar 2026!");
}

TEST_F(NmEnterpriseTest, WpaSupplicantRunsAnInterfaceWhileNetworkManagerCanUseTheDevice)
{
    // The first interface is numbered 0, and a name wpa_supplicant does not run gives
    // InterfaceUnknown with an exact message.
    EXPECT_EQ(SupplicantInterface("wlan0"), "/fi/w1/wpa_supplicant1/Interfaces/0");
    try {
        SupplicantInterface("wlan1");
        ADD_FAILURE() << "answered for an interface it does not run";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "fi.w1.wpa_supplicant1.InterfaceUnknown");
        EXPECT_EQ(e.getMessage(), "wpa_supplicant knows nothing about this interface.");
    }

    // Unavailable, NetworkManager lets its interface go; usable again, it makes a new one.
    nm.SetDevice("wlan0", {{"available", sdbus::Variant(false)}});
    EXPECT_THROW(SupplicantInterface("wlan0"), sdbus::Error);
    nm.SetDevice("wlan0", {{"available", sdbus::Variant(true)}});
    // After wlan0 has been unavailable and then usable again, the new interface is numbered 1: the
    // old number is not reused.
    EXPECT_EQ(SupplicantInterface("wlan0"), "/fi/w1/wpa_supplicant1/Interfaces/1");
}

// What dbus-send says when user nobody, in `groups` (ids, comma-separated),
// asks wpa_supplicant for wlan0's interface on the bus at `address`.
std::string AskAsNobody(const std::string& address, const std::string& groups)
{
    CTempDir out;
    CWakeups wakeups;
    // Runs dbus-send through setpriv as uid and gid 65534, with no supplementary groups or exactly
    // the ones given, and PATH set to /usr/bin:/bin. The output goes to the file "said".
    CSpawnedProcess ask({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                         groups.empty() ? "--clear-groups" : "--groups=" + groups, "/usr/bin/dbus-send",
                         "--bus=" + address, "--print-reply", "--dest=fi.w1.wpa_supplicant1", "/fi/w1/wpa_supplicant1",
                         "fi.w1.wpa_supplicant1.GetInterface", "string:wlan0"},
                        {"PATH=/usr/bin:/bin"}, out.File("said"));
    // The child's exit is watched, and Until waits up to 10 s for it to stop running before the
    // output is read.
    wakeups.Exit(ask.Pid());
    EXPECT_TRUE(wakeups.Until([&] { return !ask.Running(); }, 10s));
    std::ifstream said(out.File("said"));
    // Reads the whole output file into one string for the caller to search.
    return {std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>()};
}

// With no supplementary groups, nobody gets AccessDenied; with netdev's gid, it gets wlan0's
// interface path. The test's own client still gets the path too.
TEST_F(NmEnterpriseTest, OnlyRootAndTheGroupNetdevMayAskWpaSupplicant)
{
    const group* netdev = getgrnam("netdev");
    if (!netdev)
        GTEST_SKIP() << "no group netdev on this machine";
    // Another user reaches the bus's socket through its folder.
    std::filesystem::path socket = nm.BusAddress().substr(std::string("unix:path=").size());
    // The socket path is taken by stripping "unix:path=" from the address. Only execute permission
    // for others is added to its folder, and the folder's other bits stay as they were.
    std::filesystem::permissions(socket.parent_path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);

    EXPECT_NE(AskAsNobody(nm.BusAddress(), "").find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos);
    EXPECT_NE(AskAsNobody(nm.BusAddress(), std::to_string(netdev->gr_gid)).find("/fi/w1/wpa_supplicant1/Interfaces/0"),
              std::string::npos);
    EXPECT_EQ(SupplicantInterface("wlan0"), "/fi/w1/wpa_supplicant1/Interfaces/0");  // root
}

} // namespace
