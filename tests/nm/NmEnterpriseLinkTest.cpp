// An 802.1X link on the NetworkManager backend, against the test
// NetworkManager and its wpa_supplicant: the link call joins with the
// enterprise settings, and a failed join tells why, the server's certificate
// and name as wpa_supplicant reported them, a refused password as a key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adapter/driver_library/ProfileSecurity.h"
#include "nm/BusConnection.h"
#include "nm/CNmMachine.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/nm/FakeNetworkManager.h"

using namespace std::chrono_literals;

namespace {

// The device whose State the tests read. World lists one Wi-Fi device.
constexpr char DevicePath[] = "/org/freedesktop/NetworkManager/Devices/1";

// The CA files are placeholders, not real certificates. World describes one WPA2-EAP access point
// accepting PEAP and TTLS for a single user, validated against campus-ca.pem under the given
// server name.
struct Campus {
    Campus()
    {
        for (const char* name : {"campus-ca.pem", "other-ca.pem"})
            std::ofstream(files.File(name)) << "-----BEGIN TEST-----\n" << name << "\n-----END TEST-----\n";
    }
    std::string World() const
    {
        return R"({"wifi_devices": [{"interface": "wlan0"}], "access_points": [
          {"ssid": "Campus", "bssid": "02:00:00:00:01:01", "security": "wpa2-eap", "eap_methods": ["peap", "ttls"],
           "eap_users": {"a.lindqvist@campus.example": "Vinter 2026!"},
           "eap_ca_cert": ")" + files.File("campus-ca.pem") + R"(", "eap_server_name": "radius.campus.example"}]})";
    }
    CTempDir files;
};

// `settings` is a factory taking the temporary folder, so file paths resolve per test. `failure`
// is the verdict expected after the join gives up.
struct Join {
    const char* name;
    EapSettings (*settings)(const CTempDir& files);
    int failure;
};

// Lets gtest print a parameter by its name.
std::ostream& operator<<(std::ostream& out, const Join& join)
{
    return out << join.name;
}

// The settings that succeed: the right password, the campus CA, and domain "campus.example", under
// which "radius.campus.example" falls. Each refusal below changes one field of these.
EapSettings Peap(const CTempDir& files)
{
    EapSettings eap;
    eap.method = EapPeap;
    eap.identity = "a.lindqvist@campus.example";
    eap.anonymousIdentity = "anonymous@campus.example";
    eap.password = "Vinter 2026!";
    eap.serverCheck = CheckCaFile;
    eap.caCertificate = files.File("campus-ca.pem");
    eap.domain = "campus.example";
    return eap;
}

class NmEnterpriseLink : public testing::Test {
protected:
    // The machine is started in the constructor, so it runs even for tests that SetUp then skips.
    NmEnterpriseLink() : nm(campus.World()), machine(clock, system, registry, nm.BusAddress(), nm.StateFolder())
    {
        std::string problem;
        EXPECT_TRUE(machine.Start(problem)) << problem;
        // The device's state changes wake the test's waits.
        wake = nm.Client().addMatch("type='signal',sender='org.freedesktop.NetworkManager',member='StateChanged'",
                                    [](sdbus::Message&) {});
    }

    void SetUp() override
    {
        if (!CFakeNetworkManager::MayAskSupplicant())
            GTEST_SKIP() << "wpa_supplicant's policy lets only root and the group netdev ask it";
    }

    // Settle after initialising and again after linking, so the backend has finished its bus work
    // before the test looks.
    void Link(const EapSettings& eap)
    {
        CDriverLibrary& library = machine.Library();
        ASSERT_TRUE(library.RT_Initialize(0));
        machine.Settle();
        SetModernSecurity(library, AuthModeEap, &eap);
        VuvProfile profile = {};
        const char name[33] = "Campus";
        const char ssid[33] = "Campus";
        library.RT_ACM_LinkVuvProfileNew(profile, name, ssid, 1, 0, 0);
        machine.Settle();
    }

    // Settles first, so state changes still queued on the bus are seen before the failure is read.
    int Failure()
    {
        machine.Settle();
        return machine.Library().RT_GetLinkFailure();
    }

    // Order matters: campus's files exist before nm reads World, nm exists before machine takes
    // its bus address, and state comes before registry uses its path.
    Campus campus;
    CFakeNetworkManager nm;
    CTempDir state;
    CRegistry registry{state.Path()};
    CRealClock clock;
    CQuietSystem system;
    CNmMachine machine;
    sdbus::Slot wake;
};

class NmEnterpriseLinkTest : public NmEnterpriseLink, public testing::WithParamInterface<Join> {};

TEST_P(NmEnterpriseLinkTest, AFailedJoinTellsWhatTheServerOrTheSupplicantRefused)
{
    // The join must be under way and not yet failed before time is moved on.
    Link(GetParam().settings(campus.files));
    ASSERT_EQ(nm.Get<uint32_t>(DevicePath, "org.freedesktop.NetworkManager.Device", "State"), 50u);
    EXPECT_EQ(Failure(), LinkFailureNone) << "still trying";

    // NetworkManager gives up after 25 s and asks Zarnwell's agent, which cancels: NO_SECRETS.
    nm.AdvanceTime(25s);
    // Waits up to 5 s for the backend to record a failure after the timeout.
    EXPECT_TRUE(WaitOnBus(nm.Client(), 5s, [&] { return Failure() != LinkFailureNone; }));
    EXPECT_EQ(Failure(), GetParam().failure);
}

// Each case names its test after Join::name.
INSTANTIATE_TEST_SUITE_P(
    EachRefusal, NmEnterpriseLinkTest,
    testing::Values(Join{"WrongPassword",
                         [](const CTempDir& files) {
                             EapSettings eap = Peap(files);
                             eap.password = "Sommar 2026!";
                             return eap;
                         },
                         LinkFailureKey},
                    Join{"TtlsWrongPassword",
                         [](const CTempDir& files) {
                             EapSettings eap = Peap(files);
                             eap.method = EapTtls;
                             eap.inner = InnerPap;
                             eap.password = "Sommar 2026!";
                             return eap;
                         },
                         LinkFailureKey},
                    Join{"UnknownCa",
                         [](const CTempDir& files) {
                             // A CA that did not sign the server's certificate.
                             EapSettings eap = Peap(files);
                             eap.caCertificate = files.File("other-ca.pem");
                             return eap;
                         },
                         LinkFailureCertificate},
                    Join{"SystemCasDoNotKnowTheCampusCa",
                         [](const CTempDir& files) {
                             // The system store does not hold the placeholder campus CA.
                             EapSettings eap = Peap(files);
                             eap.serverCheck = CheckSystemCas;
                             return eap;
                         },
                         LinkFailureCertificate},
                    Join{"ServerOutsideTheDomain",
                         [](const CTempDir& files) {
                             // "radius.campus.example" does not end in "campus.example.org", so
                             // the domain check fails.
                             EapSettings eap = Peap(files);
                             eap.domain = "campus.example.org";
                             return eap;
                         },
                         LinkFailureDomain}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program on the bus says, in wpa_supplicant's name, that the server
// is outside the domain: not believed, the refused password is the failure.
TEST_F(NmEnterpriseLink, AServerRefusalForgedByAnotherProgramIsNotBelieved)
{
    // A wrong password, so the true failure is a key failure.
    EapSettings wrong = Peap(campus.files);
    wrong.password = "Sommar 2026!";
    Link(wrong);
    // A separate connection, so the forged signals come from a sender other than the test's own
    // client.
    auto stranger = ConnectToBus(nm.BusAddress());
    std::vector<std::string> names;
    sdbus::createProxy(*stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("ListNames")
        .onInterface("org.freedesktop.DBus")
        .storeResultsTo(names);
    names.push_back(""); // and to everybody
    auto supplicant = sdbus::createObject(*stranger, "/fi/w1/wpa_supplicant1/Interfaces/0");
    for (const std::string& name : names) {
        // Only unique names, those starting with ':', and the empty entry are used. With no
        // destination set, the signal is broadcast.
        if (!name.empty() && name[0] != ':')
            continue;
        sdbus::Signal eap = supplicant->createSignal("fi.w1.wpa_supplicant1.Interface", "EAP");
        if (!name.empty())
            eap.setDestination(name);
        // The arguments mimic a failed server certificate check with a domain mismatch.
        eap << std::string("remote certificate verification") << std::string("Domain mismatch");
        supplicant->emitSignal(eap);
    }
    // The forged signals are handled before time moves on, so they could take effect if believed.
    machine.Settle();

    nm.AdvanceTime(25s);
    EXPECT_TRUE(WaitOnBus(nm.Client(), 5s, [&] { return Failure() != LinkFailureNone; }));
    EXPECT_EQ(Failure(), LinkFailureKey);
}

// After reaching the awaited state, advancing past the 25 s timeout must still record no failure.
TEST_F(NmEnterpriseLink, TheRightPasswordLinksWithNoFailure)
{
    Link(Peap(campus.files));
    EXPECT_TRUE(WaitOnBus(nm.Client(), 5s, [&] {
        return nm.Get<uint32_t>(DevicePath, "org.freedesktop.NetworkManager.Device", "State") == 100u;
    }));
    nm.AdvanceTime(25s);
    EXPECT_EQ(Failure(), LinkFailureNone);
}

} // namespace
