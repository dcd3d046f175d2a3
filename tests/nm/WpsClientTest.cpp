// WPS for real, without a radio: a router's registrar (hostapd, wired) on
// one end of a veth pair, wpa_supplicant (wired, its D-Bus interface on a
// private bus) on the other, and Zarnwell's WPS client asking wpa_supplicant
// for the router's network as the adapter's WPS engine does.
#include <gmock/gmock.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nm/CWpsClient.h"
#include "nm/BusConnection.h"
#include "tests/nm/WpsLab.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// The client starts with this PIN and the registrar is told it; the wrong-PIN test types a
// different one at the router.
const char* const AdapterPin = "12345670";
const char* const Adapter = CWpsLab::Adapter;
const char* const RouterSsid = CWpsLab::RouterSsid;
const char* const Passphrase = CWpsLab::Passphrase;

class WpsClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = CNetworkLab::Unsupported(); !why.empty())
            GTEST_SKIP() << why;
        wps = std::make_unique<CWpsLab>();
    }

    // The router's registrar, wpa_supplicant as NetworkManager runs it, and
    // the client; fresh ones each time.
    void Start(LabRouterSecurity security, const std::vector<std::string>& refused = {})
    {
        // The old client goes before the lab restarts, because the lab wants whoever uses the bus
        // gone before the bus is replaced.
        client.reset();
        wps->Start(security, refused);
        client = std::make_unique<CWpsClient>(wps->bus->Address(), Adapter);
    }

    // What the engine's polls would see.
    bool Received(CWpsReceived& received)
    {
        // TakeCredential is tried at once and again after each wpa_supplicant signal, within the
        // lab's default limit.
        return wps->AfterSupplicantSignals([&] { return client->TakeCredential(received); });
    }

    // Reads wpa_supplicant's own ProcessCredentials setting for the adapter's interface over a
    // connection of its own, so the test sees that setting apart from the client.
    bool ProcessCredentials()
    {
        auto connection = ConnectToBus(wps->bus->Address());
        sdbus::ObjectPath path;
        // GetInterface turns the interface name into the object path whose WPS interface holds the
        // property.
        auto supplicantProxy = sdbus::createProxy(*connection, "fi.w1.wpa_supplicant1", "/fi/w1/wpa_supplicant1");
        supplicantProxy->callMethod("GetInterface")
            .onInterface("fi.w1.wpa_supplicant1")
            .withArguments(std::string(Adapter))
            .storeResultsTo(path);
        return sdbus::createProxy(*connection, "fi.w1.wpa_supplicant1", path)
            ->getProperty("ProcessCredentials")
            .onInterface("fi.w1.wpa_supplicant1.Interface.WPS")
            .get<bool>();
    }

    std::string Logs() const { return wps->Logs(); }

    std::unique_ptr<CWpsLab> wps;
    std::unique_ptr<CWpsClient> client;
};

} // namespace

TEST_F(WpsClientTest, PushButtonsHandOverTheRoutersNetworkAsItsSecurityIs)
{
    const struct {
        const char* what;
        LabRouterSecurity security;
        uint32_t authType;
        uint32_t encryptionType;
        std::string key;
    } rows[] = {
        {"WPA2-PSK with AES", LabRouterWpa2Psk, WpsAuthWpa2Psk, WpsEncryptionAes, Passphrase},
        // WPS 2.0 hands a mixed router's enrollee its strongest pair only; WPS 1.0 both.
        {"WPA and WPA2 with TKIP and AES", LabRouterWpaWpa2Psk, WpsAuthWpa2Psk, WpsEncryptionAes, Passphrase},
        {"the same by WPS 1.0", LabRouterWpaWpa2PskWps1, WpsAuthWpaPsk | WpsAuthWpa2Psk,
         WpsEncryptionTkip | WpsEncryptionAes, Passphrase},
        {"open", LabRouterOpen, WpsAuthOpen, WpsEncryptionNone, ""},
    };
    // Each row restarts the lab, so every row gets a fresh registrar, supplicant and client, and
    // no credential from an earlier row can be taken.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Start(row.security);
        ASSERT_TRUE(client->StartPushButton().Ok());
        wps->registrar->PushButton();

        CWpsReceived received;
        ASSERT_TRUE(Received(received)) << Logs();
        const WpsCredential& c = received.credential;
        // A full 32-byte SSID need not end in a zero byte, so strnlen bounds it by the array size.
        EXPECT_EQ(std::string(c.ssid, strnlen(c.ssid, sizeof c.ssid)), RouterSsid);
        EXPECT_EQ(c.authType, row.authType);
        EXPECT_EQ(c.encryptionType, row.encryptionType);
        EXPECT_EQ(std::string(c.networkKey), row.key);
        EXPECT_EQ(c.wepKeyTextLength, 0u);
        // A wired registrar has no BSSID to name.
        EXPECT_EQ(received.bssid, (std::array<uint8_t, 6>{}));
        // One button pressed at one registrar should give neither a session overlap nor a failed
        // attempt.
        EXPECT_FALSE(client->Overlap());
        EXPECT_EQ(client->Failures(), 0);
    }
}

// Another program on the bus hands over a network of its choice in
// wpa_supplicant's name, to everybody and to each connection by its name,
// while the attempt runs: not taken, the router's is.
TEST_F(WpsClientTest, ACredentialForgedByAnotherProgramIsNotTaken)
{
    Start(LabRouterWpa2Psk);
    ASSERT_TRUE(client->StartPushButton().Ok());
    wps->registrar->PushButton();
    auto stranger = ConnectToBus(wps->bus->Address());
    sdbus::ObjectPath path;
    sdbus::createProxy(*stranger, "fi.w1.wpa_supplicant1", "/fi/w1/wpa_supplicant1")
        ->callMethod("GetInterface")
        .onInterface("fi.w1.wpa_supplicant1")
        .withArguments(std::string(Adapter))
        .storeResultsTo(path);
    // A forged Credentials signal goes to every unique name on the bus, and the empty entry added
    // below stands for a broadcast with no destination.
    std::vector<std::string> names;
    sdbus::createProxy(*stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("ListNames")
        .onInterface("org.freedesktop.DBus")
        .storeResultsTo(names);
    names.push_back("");
    // The forger's object sits at wpa_supplicant's own interface path, so its signal carries the
    // right path and interface but a different sender.
    auto forger = sdbus::createObject(*stranger, path);
    const std::string evil = "Free Airport WiFi";
    for (const std::string& name : names) {
        // Well-known names are skipped, because only a unique name starting with ':' reaches one
        // connection directly.
        if (!name.empty() && name[0] != ':')
            continue;
        sdbus::Signal credentials = forger->createSignal("fi.w1.wpa_supplicant1.Interface.WPS", "Credentials");
        if (!name.empty())
            credentials.setDestination(name);
        credentials << std::map<std::string, sdbus::Variant>{
            {"SSID", sdbus::Variant(std::vector<uint8_t>(evil.begin(), evil.end()))},
            {"AuthType", sdbus::Variant(std::vector<std::string>{"wpa2-psk"})},
            {"EncrType", sdbus::Variant(std::vector<std::string>{"aes"})},
            {"Key", sdbus::Variant(std::vector<uint8_t>{'s', 'n', 'o', 'o', 'p', 'i', 'n', 'g'})}};
        forger->emitSignal(credentials);
    }
    CWpsReceived received;
    ASSERT_TRUE(Received(received)) << Logs();
    EXPECT_EQ(std::string(received.credential.ssid), RouterSsid);
    // After the barrier every forged signal has been handled, so a second TakeCredential returning
    // false shows that none was queued behind the real one.
    wps->bus->Barrier();
    EXPECT_FALSE(client->TakeCredential(received)) << "taken: " << received.credential.ssid;
}

TEST_F(WpsClientTest, TheAdaptersPinTypedAtTheRouterHandsOverItsNetwork)
{
    Start(LabRouterWpa2Psk);
    ASSERT_TRUE(client->StartPin(AdapterPin).Ok());
    wps->registrar->EnterPin(AdapterPin);

    CWpsReceived received;
    ASSERT_TRUE(Received(received)) << Logs();
    EXPECT_EQ(std::string(received.credential.ssid), RouterSsid);
    EXPECT_EQ(received.credential.authType, WpsAuthWpa2Psk);
    EXPECT_EQ(std::string(received.credential.networkKey), Passphrase);
}

TEST_F(WpsClientTest, AWrongPinAtTheRouterGivesNoCredential)
{
    Start(LabRouterWpa2Psk);
    ASSERT_TRUE(client->StartPin(AdapterPin).Ok());
    wps->registrar->EnterPin("87654325");

    // Failures counts the registrar's rejection; with no credential to take, Cancel still ends the
    // attempt.
    ASSERT_TRUE(wps->AfterSupplicantSignals([&] { return client->Failures() > 0; })) << Logs();
    CWpsReceived received;
    EXPECT_FALSE(client->TakeCredential(received));
    EXPECT_TRUE(client->Cancel().Ok());
}

TEST_F(WpsClientTest, LeavesWpaSupplicantHandlingCredentialsAsItFoundIt)
{
    Start(LabRouterWpa2Psk);
    // ProcessCredentials is true before the attempt, false while it runs and true again after
    // Cancel, so the client puts back the setting it changed.
    ASSERT_TRUE(ProcessCredentials());
    ASSERT_TRUE(client->StartPushButton().Ok());
    // Only handed over, so that the network is joined through NetworkManager.
    EXPECT_FALSE(ProcessCredentials());
    EXPECT_TRUE(client->Cancel().Ok());
    EXPECT_TRUE(ProcessCredentials());
}

TEST_F(WpsClientTest, SaysWhyWpaSupplicantCannotBeAsked)
{
    // With calls to wpa_supplicant's name refused by the bus, the error is access denied and the
    // message names root.
    Start(LabRouterWpa2Psk, {"fi.w1.wpa_supplicant1"});
    CWpsClientResult refused = client->StartPushButton();
    EXPECT_EQ(refused.error, WpsClientAccessDenied);
    EXPECT_THAT(refused.message, HasSubstr("root"));

    Start(LabRouterWpa2Psk);
    // The supplicant runs but does not manage wlan9, so the result is NoInterface with that name
    // in the message.
    CWpsClient elsewhere(wps->bus->Address(), "wlan9");
    CWpsClientResult unknown = elsewhere.StartPin(AdapterPin);
    EXPECT_EQ(unknown.error, WpsClientNoInterface);
    EXPECT_THAT(unknown.message, HasSubstr("wlan9"));

    // A bus where no supplicant runs gives NoSupplicant.
    CLabBus empty(wps->lab, "empty");
    CWpsClient alone(empty.Address(), Adapter);
    EXPECT_EQ(alone.StartPushButton().error, WpsClientNoSupplicant);

    // A socket path that was never made gives NoBus.
    CWpsClient nowhere("unix:path=" + wps->lab.File("no-bus.sock"), Adapter);
    EXPECT_EQ(nowhere.StartPushButton().error, WpsClientNoBus);
}

TEST_F(WpsClientTest, StopEndsAStartThatWpaSupplicantKeepsWaitingAndCancelPutsItBackLater)
{
    Start(LabRouterWpa2Psk);
    // Its calls wait a minute: only Stop can end the start soon.
    CWpsClient slow(wps->bus->Address(), Adapter, 60s);
    wps->supplicant->Freeze();
    auto started = std::async(std::launch::async, [&] { return slow.StartPushButton(); });
    // The frozen supplicant keeps the start waiting past 300 ms, which shows it is blocked.
    ASSERT_EQ(started.wait_for(300ms), std::future_status::timeout);

    slow.Stop();
    ASSERT_EQ(started.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(started.get().error, WpsClientStopped);
    // Once stopped, the client refuses later starts too, with the same Stopped error.
    EXPECT_EQ(slow.StartPin(AdapterPin).error, WpsClientStopped);

    wps->supplicant->Thaw();
    // After the thaw, Cancel reaches wpa_supplicant and ProcessCredentials reads true again.
    EXPECT_TRUE(slow.Cancel().Ok());
    EXPECT_TRUE(ProcessCredentials());
}
