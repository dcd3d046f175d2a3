#include "tests/program/NmStationWorld.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/support/nm/DesktopSecretAgent.h"

using namespace std::chrono_literals;

// The Station tab on the computer's own Wi-Fi: the NetworkManager backend
// over the NetworkManager for tests, the whole program in virtual time, driven
// with the mouse and the keyboard as on the simulated adapter.
namespace {



class NmStationFlowTest : public StationFlowFixture {
protected:
    explicit NmStationFlowTest(const char* world = NmStationWorld) : StationFlowFixture(1033, world) {}
};

TEST_F(NmStationFlowTest, TheListFillsFromNetworkManagersScanAndAWrongThenTheRightKeyLinks)
{
    // The desktop's own agent is there, as in any session: it must never be asked.
    CDesktopSecretAgent desktop(networkManager->BusAddress());
    At(15002ms, [&] {
        CGridCtrl& grid = Panel().networkGrid;
        ASSERT_TRUE(grid.IsVisible());
        EXPECT_EQ(grid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        EXPECT_GT(RowOf(grid, "Workshop WEP"), 0);
        EXPECT_GT(RowOf(grid, "Neighbour WPA3"), 0);
    });
    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"wrong horse battery"); });
        WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Lindqvist Home");
            EXPECT_EQ(dialog->passwordEdit.Text(), u"wrong horse battery");
            EXPECT_EQ(LastProfileSsid(), "");
            EnterPassword(u"correct horse battery");
        });
        ClickNetwork("Lindqvist Home");
        EXPECT_NE(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
    });
    At(60000ms, [&] {
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_TRUE(Panel().connectedGrid.IsVisible());
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        driver->After(500ms, [&] {
            auto* details = Open<CModeDisconnectDlg>();
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->status.text, u"Connected");
            EXPECT_EQ(details->ipAddress.text, u"192.168.1.23");
            EXPECT_EQ(details->macAddress.text, u"02:00:00:00:00:01");
            driver->Click(details->closeButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    End(62000ms);
    Run();
    EXPECT_TRUE(desktop.Requests().empty()) << "the desktop's password prompt would have popped up";
}

} // namespace

namespace {

class NmStationMoreFlowsTest : public NmStationFlowTest {
protected:
    using NmStationFlowTest::NmStationFlowTest;
    // `then` once the link is up, looked for every half second, at most `looks` times.
    void WhenLinked(std::function<void()> then, int looks = 240)
    {
        if (Link() == LinkConnected || looks == 0) {
            then();
            return;
        }
        driver->After(500ms, [this, then, looks] { WhenLinked(then, looks - 1); });
    }
    // The device's state as NetworkManager reports it.
    uint32_t DeviceState()
    {
        return networkManager->Get<uint32_t>("/org/freedesktop/NetworkManager/Devices/1",
                                             "org.freedesktop.NetworkManager.Device", "State");
    }
};

TEST_F(NmStationMoreFlowsTest, AWepKeyAtIndexThreeWithSharedAuthenticationLinksAndComesBackPrefilled)
{
    At(20000ms, [&] {
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
            EXPECT_TRUE(dialog->keyIndexList.IsVisible());
            dialog->keyIndexList.SetCurrentSelection(2);
            dialog->authenticationList.SetCurrentSelection(1);
            EnterPassword(u"shop1shop2sh3");
        });
        ClickNetwork("Workshop WEP");
        EXPECT_EQ(LastProfileSsid(), "Workshop WEP");
    });
    At(40000ms, [&] {
        EXPECT_EQ(Link(), LinkConnected);
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            EXPECT_EQ(details->security.text, u"WEP");
            driver->Click(details->disconnectButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    At(50000ms, [&] {
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
            EXPECT_EQ(dialog->passwordEdit.Text(), u"shop1shop2sh3");
            EXPECT_EQ(dialog->keyIndexList.CurrentSelection(), 2);
            EXPECT_EQ(dialog->authenticationList.CurrentSelection(), 1);
            driver->PressKey(*dialog, KeyEscape);
        });
        ClickNetwork("Workshop WEP");
    });
    End(52000ms);
    Run();
}

TEST_F(NmStationMoreFlowsTest, AHiddenNetworkJoinsByManualAddAndItsNameIsAskedFor)
{
    At(20000ms, [&] {
        AddWpa2ByHand(u"Basement Lab", u"basement lab");
        EXPECT_EQ(LastProfileSsid(), "Basement Lab");
    });
    At(40000ms, [&] {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_EQ(Adapter().QueryLink(ssid, bssid), LinkConnected);
        EXPECT_STREQ(ssid, "Basement Lab");
    });
    End(40100ms);
    Run();
}

// A hidden WPA3-Personal network, entered by hand, joins with its password.
TEST_F(NmStationMoreFlowsTest, AHiddenWpa3NetworkJoinsByManualAdd)
{
    networkManager->AddAccessPoint({{"ssid", sdbus::Variant(std::string("Attic WPA3"))},
                                    {"bssid", sdbus::Variant(std::string("02:00:00:00:00:09"))},
                                    {"security", sdbus::Variant(std::string("sae"))},
                                    {"passphrase", sdbus::Variant(std::string("attic wpa3 key"))},
                                    {"hidden", sdbus::Variant(true)}});
    At(20000ms, [&] { AddByHand(u"Attic WPA3", u"WPA3-SAE", u"attic wpa3 key"); });
    At(40000ms, [&] {
        EXPECT_TRUE(ShowsLinkTo("Attic WPA3"));
        EXPECT_EQ(LastProfileSsid(), "Attic WPA3");
    });
    End(40100ms);
    Run();
}

// The user's Disconnect holds: NetworkManager does not join again behind
// Zarnwell's back, however long it waits, and nothing asks it to scan while
// the list is on screen but the periodic survey.
TEST_F(NmStationMoreFlowsTest, DisconnectHoldsAndNetworkManagerDoesNotJoinAgainAlone)
{
    At(20000ms, [&] {
        JoinWithKey("Lindqvist Home", u"correct horse battery");
    });
    At(40000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            driver->Click(details->disconnectButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    At(45000ms, [&] { EXPECT_EQ(Link(), LinkDisconnected); });
    At(200000ms, [&] {
        EXPECT_EQ(Link(), LinkDisconnected);
        EXPECT_EQ(DeviceState(), 30u);
        EXPECT_GT(RowOf(Panel().networkGrid, "Lindqvist Home"), 0);
    });
    End(200100ms);
    Run();
}

// Linked with a strong signal NetworkManager does not scan by itself: the
// user's Refresh asks it to.
TEST_F(NmStationMoreFlowsTest, RefreshWhileLinkedListsANetworkThatCameMeanwhile)
{
    At(20000ms, [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    At(40000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        networkManager->AddAccessPoint({{"ssid", sdbus::Variant(std::string("Tern Street Cafe"))},
                                        {"bssid", sdbus::Variant(std::string("02:00:00:00:00:09"))}});
    });
    At(70000ms, [&] {
        EXPECT_EQ(RowOf(Panel().networkGrid, "Tern Street Cafe"), -1);
        driver->Click(Panel().refreshButton);
    });
    At(90000ms, [&] {
        EXPECT_GT(RowOf(Panel().networkGrid, "Tern Street Cafe"), 0);
        EXPECT_EQ(Link(), LinkConnected);
    });
    End(90100ms);
    Run();
}

TEST_F(NmStationMoreFlowsTest, TheRadioOffEmptiesTheListAndOnScansAgain)
{
    At(20000ms, [&] { driver->Click(Panel().radioButton); });
    At(24001ms, [&] {
        EXPECT_FALSE(Panel().radioShownOn);
        EXPECT_EQ(Panel().networkGrid.RowCount(), 1);
        EXPECT_FALSE(networkManager->Get<bool>("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                               "WirelessEnabled"));
        EXPECT_EQ(program->app.shownAdapterState, AdapterReady) << "a radio switched off is no disabled adapter";
        driver->Click(Panel().radioButton);
    });
    At(45000ms, [&] {
        EXPECT_TRUE(Panel().radioShownOn);
        EXPECT_EQ(program->app.shownAdapterState, AdapterReady);
        EXPECT_GT(RowOf(Panel().networkGrid, "Lindqvist Home"), 0);
    });
    End(45100ms);
    Run();
}

TEST_F(NmStationMoreFlowsTest, TheStickPulledWhileConnectingEndsTheFlowAndPluggedAgainItIsTheAdapterAgain)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"correct horse battery"); });
        driver->After(600ms, [&] { networkManager->RemoveDevice("wlx00c0ca112233"); });
        ClickNetwork("Lindqvist Home");
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_EQ(LastProfileSsid(), "");
    });
    At(25000ms, [&] {
        EXPECT_FALSE(AnyFlowWindowOpen());
        EXPECT_EQ(program->app.shownAdapterState, AdapterNone);
        networkManager->AddWifiDevice({{"interface", sdbus::Variant(std::string("wlx00c0ca112233"))},
                                       {"driver", sdbus::Variant(std::string("kav8812u"))},
                                       {"mac", sdbus::Variant(std::string("00:c0:ca:11:22:33"))},
                                       {"usb", sdbus::Variant(true)}});
    });
    At(45000ms, [&] {
        EXPECT_EQ(program->app.shownAdapterState, AdapterReady);
        EXPECT_GT(RowOf(Panel().networkGrid, "Lindqvist Home"), 0);
    });
    End(45100ms);
    Run();
}

// NetworkManager restarting: no adapter while it is away, the adapter again
// when it is back, and the network joined before is joined again on its own.
TEST_F(NmStationMoreFlowsTest, NetworkManagerRestartingTakesTheAdapterAwayAndBringsItBackConnected)
{
    At(20000ms, [&] {
        JoinWithKey("Lindqvist Home", u"correct horse battery");
    });
    At(40000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        networkManager->Stop();
    });
    At(45000ms, [&] {
        EXPECT_EQ(program->app.shownAdapterState, AdapterNone);
        networkManager->Start();
    });
    At(120000ms, [&] {
        EXPECT_EQ(program->app.shownAdapterState, AdapterReady);
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
    });
    End(120100ms);
    Run();
}

// NetworkManager takes its name before it exports its agent manager: after a
// restart Zarnwell's secret agent is registered again once that comes, and a
// wrong key brings Zarnwell's own prompt, never the desktop's.
TEST_F(NmStationMoreFlowsTest, AfterARestartTheAgentIsRegisteredAgainOnceTheAgentManagerComes)
{
    std::unique_ptr<CDesktopSecretAgent> desktop;
    bool askedAgain = false;
    std::function<void()> joinWhenListed = [&] {
        if (!ClickableInList("Lindqvist Home")) {
            driver->After(500ms, joinWhenListed);
            return;
        }
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg*) {
            EnterPassword(u"wrong horse battery");
            WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg* dialog) {
                EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Lindqvist Home");
                askedAgain = true;
                driver->Click(dialog->cancelButton);
                driver->After(1s, [&] { window->EndDialog(CDialog::ResultCancel); });
            });
        });
        ClickNetwork("Lindqvist Home");
    };
    At(16000ms, [&] {
        networkManager->SetTiming({{"agent_manager_ms", sdbus::Variant(int32_t(3000))}});
        networkManager->Stop();
    });
    At(20000ms, [&] { networkManager->Start(); });
    At(30000ms, [&] {
        // The desktop's agent, registered again as a desktop's is.
        desktop = std::make_unique<CDesktopSecretAgent>(networkManager->BusAddress());
        // The adapter went and came back: its window from the tray.
        window->tray.Press(false);
        joinWhenListed();
    });
    End(120000ms); // whatever failed, the program ends
    Run();
    EXPECT_TRUE(askedAgain);
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(desktop->Requests().empty()) << "the desktop's password prompt would have popped up";
}

} // namespace

namespace {

// A WPA3-only network asks for its password as WPA2 does, an Enhanced Open
// one only whether to join; each links and is named in the details.
TEST_F(NmStationMoreFlowsTest, WpaThreeAndEnhancedOpenNetworksJoinAndAreNamedInTheDetails)
{
    auto detailsSay = [&](const char16_t* security) {
        ASSERT_EQ(Link(), LinkConnected);
        WhenOpen<CModeDisconnectDlg>(500ms, [&, security](CModeDisconnectDlg* details) {
            EXPECT_EQ(details->security.text, security);
            driver->Click(details->disconnectButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    };
    // A wrong password stops SAE before it associates, which NetworkManager
    // ends as "not found": it is still the password to try again.
    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"neighbour wpa2"); });
        WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Neighbour WPA3");
            EXPECT_EQ(MessageBox(), nullptr);
            EnterPassword(u"neighbour wpa3");
        });
        ClickNetwork("Neighbour WPA3");
        EXPECT_EQ(LastProfileSsid(), "Neighbour WPA3");
        WhenLinked([&] {
            detailsSay(u"WPA3-SAE");
            driver->After(5s, [&] {
                EXPECT_EQ(Link(), LinkDisconnected);
                WhenOpen<CModeConnectAckDlg>(500ms, [&](CModeConnectAckDlg* ask) { driver->Click(ask->okButton); });
                ClickNetwork("Tram Stop");
                EXPECT_EQ(Open<CModePasswordDlg>(), nullptr);
                EXPECT_EQ(LastProfileSsid(), "Tram Stop");
                WhenLinked([&] {
                    detailsSay(u"Enhanced Open");
                    driver->After(2s, [&] { window->EndDialog(CDialog::ResultCancel); });
                });
            });
        });
    });
    End(300000ms); // whatever failed, the program ends
    Run();
}

} // namespace

namespace {

class NmStationConnectionsTest : public NmStationMoreFlowsTest {
protected:
    using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

    // Every connection NetworkManager keeps for `ssid`: its id and its key.
    std::vector<std::pair<std::string, std::string>> ConnectionsFor(const std::string& ssid)
    {
        std::vector<sdbus::ObjectPath> paths;
        networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
            ->callMethod("ListConnections")
            .onInterface("org.freedesktop.NetworkManager.Settings")
            .storeResultsTo(paths);
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& path : paths) {
            Settings settings;
            auto connection = networkManager->Proxy(path);
            connection->callMethod("GetSettings")
                .onInterface("org.freedesktop.NetworkManager.Settings.Connection")
                .storeResultsTo(settings);
            auto wireless = settings.find("802-11-wireless");
            if (wireless == settings.end())
                continue;
            auto bytes = wireless->second["ssid"].get<std::vector<uint8_t>>();
            if (std::string(bytes.begin(), bytes.end()) != ssid)
                continue;
            Settings secrets;
            connection->callMethod("GetSecrets")
                .onInterface("org.freedesktop.NetworkManager.Settings.Connection")
                .withArguments(std::string("802-11-wireless-security"))
                .storeResultsTo(secrets);
            found.emplace_back(settings["connection"]["id"].get<std::string>(),
                               secrets["802-11-wireless-security"]["psk"].get<std::string>());
        }
        return found;
    }
};

// One connection per network, made once and used again; the user's own
// connection to the same network, made elsewhere, is never touched.
TEST_F(NmStationConnectionsTest, OneConnectionPerNetworkIsReusedAndTheUsersOwnStaysAsItWas)
{
    Settings own = {{"connection", {{"id", sdbus::Variant(std::string("Home"))},
                                    {"type", sdbus::Variant(std::string("802-11-wireless"))},
                                    {"autoconnect", sdbus::Variant(false)}}},
                    {"802-11-wireless", {{"ssid", sdbus::Variant(std::vector<uint8_t>{'L', 'i', 'n', 'd', 'q', 'v', 'i',
                                                                                       's', 't', ' ', 'H', 'o', 'm',
                                                                                       'e'})},
                                         {"security", sdbus::Variant(std::string("802-11-wireless-security"))}}},
                    {"802-11-wireless-security", {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))},
                                                  {"psk", sdbus::Variant(std::string("an old key of mine"))}}}};
    sdbus::ObjectPath path;
    networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
        ->callMethod("AddConnection")
        .onInterface("org.freedesktop.NetworkManager.Settings")
        .withArguments(own)
        .storeResultsTo(path);

    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"wrong horse battery"); });
        WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg*) { EnterPassword(u"correct horse battery"); });
        ClickNetwork("Lindqvist Home");
    });
    At(60000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        EXPECT_EQ(ConnectionsFor("Lindqvist Home"),
                  (std::vector<std::pair<std::string, std::string>>{{"Home", "an old key of mine"},
                                                                    {"Zarnwell Lindqvist Home", "correct horse battery"}}));
    });
    End(60100ms);
    Run();
}

// NetworkManager refusing what this user may do is no hang: the attempt
// ends at once, says why, and the flow goes on.
TEST_F(NmStationConnectionsTest, RefusedByPolkitTheAttemptFailsAndTheFlowGoesOn)
{
    networkManager->SetPermission("org.freedesktop.NetworkManager.settings.modify.own", "no");
    networkManager->SetPermission("org.freedesktop.NetworkManager.settings.modify.system", "no");
    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"correct horse battery"); });
        driver->After(2000ms, [&] {
            CDialog* box = MessageBox();
            ASSERT_NE(box, nullptr) << "the refusal is said at once";
            EXPECT_EQ(box->Control(CMessageBox::messageId)->Text(), u"You are not allowed to join Lindqvist Home");
            EXPECT_EQ(Open<CModePasswordDlg>(), nullptr);
            driver->PressKey(*box, KeyReturn);
        });
        ClickNetwork("Lindqvist Home");
        EXPECT_EQ(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "");
        EXPECT_FALSE(AnyFlowWindowOpen());
    });
    End(60000ms);
    Run();
}

} // namespace

namespace {

using Kind = StationKind;

class NmStationKindsTest : public NmStationFlowTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(NmStationKindsTest, ItJoinsAndIsSaved)
{
    const Kind& kind = GetParam();
    At(20000ms, [&] {
        JoinByClick(kind);
        EXPECT_EQ(LastProfileSsid(), kind.ssid);
    });
    At(50000ms, [&] {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_NE(Adapter().QueryLink(ssid, bssid), LinkDisconnected);
        EXPECT_STREQ(ssid, kind.ssid);
    });
    End(50100ms);
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Networks, NmStationKindsTest,
    ::testing::Values(Kind{"Cafe Amsel Guest", nullptr, 0, false}, Kind{"Garage WEP", u"g4r4g", 0, false},
                      Kind{"Workshop WEP", u"shop1shop2sh3", 2, true}, Kind{"Old Router", u"old router 2009", 0, false},
                      Kind{"Lindqvist Home", u"correct horse battery", 0, false},
                      Kind{"Rosewood Office", u"rosewood office", 0, false}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.ssid; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace

namespace {

// A network named in the local code page (CP1252 here) and one whose key is
// typed in it: neither the name nor the key is UTF-8, which no D-Bus string
// may carry. The name is one the list shows as its bytes; the key of the
// second is the one "T\xEBst1234" derives to with its SSID (Python's
// hashlib.pbkdf2_hmac).
inline const char* const CodePageWorld = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}],
  "access_points": [
    {"ssid": {"hex": "4c616220f0808080"}, "bssid": "02:00:00:00:00:11", "strength": 80},
    {"ssid": "Amsel Hof", "bssid": "02:00:00:00:00:12", "strength": 70, "security": "wpa2-psk",
     "passphrase": "98addcea9158a0b522865ba11a9b2114f5591183687a660c56f1b17ae16e08e5"}
  ]})";

struct CodePageNetwork {
    const char* name;
    const char16_t* shown; // the name in the list
    const char* ssid;      // its bytes
    const char16_t* key;   // none: an open network
};

class NmStationCodePageTest : public StationFlowFixture, public ::testing::WithParamInterface<CodePageNetwork> {
protected:
    NmStationCodePageTest() : StationFlowFixture(1033, CodePageWorld) { SetLocalCodePage("CP1252"); }
    ~NmStationCodePageTest() override { SetLocalCodePage(""); }
};

TEST_P(NmStationCodePageTest, ANetworkNamedOrKeyedInTheLocalCodePageLinks)
{
    const CodePageNetwork& network = GetParam();
    At(20000ms, [&] {
        if (network.key)
            // Put in as an input method would: the test driver types only ASCII keys.
            WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
                dialog->passwordEdit.SetText(network.key);
                driver->Click(dialog->okButton);
            });
        else
            WhenOpen<CModeConnectAckDlg>(500ms, [&](CModeConnectAckDlg* ask) { driver->Click(ask->okButton); });
        ClickNetwork(Utf16ToUtf8(network.shown));
        EXPECT_EQ(LastProfileSsid(), network.ssid);
    });
    At(50000ms, [&] {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_EQ(Adapter().QueryLink(ssid, bssid), LinkConnected);
        EXPECT_STREQ(ssid, network.ssid);
    });
    End(50100ms);
    Run();
}

INSTANTIATE_TEST_SUITE_P(Networks, NmStationCodePageTest,
                         ::testing::Values(CodePageNetwork{"OverlongName", u"Lab \u00F0\u20AC\u20AC\u20AC",
                                                           "Lab \xF0\x80\x80\x80", nullptr},
                                           CodePageNetwork{"Cp1252Key", u"Amsel Hof", "Amsel Hof", u"T\u00EBst1234"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Zarnwell is one client of NetworkManager among the desktop's: the user's
// own connections, their autoconnect, a disconnect made elsewhere and the
// desktop's secret agent are theirs, and a failure says what went wrong.
class NmStationCitizenTest : public NmStationMoreFlowsTest {
protected:
    using NmStationMoreFlowsTest::NmStationMoreFlowsTest;
    using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

    // A connection the user made elsewhere (nmcli, the desktop's panel); its
    // key left to the user's agent when `psk` is empty.
    sdbus::ObjectPath AddOwnConnection(const std::string& id, const std::string& ssid, const std::string& psk,
                                       bool autoconnect)
    {
        Settings own = {{"connection", {{"id", sdbus::Variant(id)},
                                        {"type", sdbus::Variant(std::string("802-11-wireless"))},
                                        {"autoconnect", sdbus::Variant(autoconnect)}}},
                        {"802-11-wireless", {{"ssid", sdbus::Variant(std::vector<uint8_t>(ssid.begin(), ssid.end()))},
                                             {"security", sdbus::Variant(std::string("802-11-wireless-security"))}}},
                        {"802-11-wireless-security", {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))}}}};
        if (psk.empty())
            own["802-11-wireless-security"]["psk-flags"] = sdbus::Variant(uint32_t(1)); // the agent keeps it
        else
            own["802-11-wireless-security"]["psk"] = sdbus::Variant(psk);
        sdbus::ObjectPath path;
        networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
            ->callMethod("AddConnection")
            .onInterface("org.freedesktop.NetworkManager.Settings")
            .withArguments(own)
            .storeResultsTo(path);
        return path;
    }
    // Every connection NetworkManager keeps, by id and path.
    std::map<std::string, sdbus::ObjectPath> Connections()
    {
        std::vector<sdbus::ObjectPath> paths;
        networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
            ->callMethod("ListConnections")
            .onInterface("org.freedesktop.NetworkManager.Settings")
            .storeResultsTo(paths);
        std::map<std::string, sdbus::ObjectPath> found;
        for (const auto& path : paths) {
            Settings settings;
            networkManager->Proxy(path)
                ->callMethod("GetSettings")
                .onInterface("org.freedesktop.NetworkManager.Settings.Connection")
                .storeResultsTo(settings);
            found[settings["connection"]["id"].get<std::string>()] = path;
        }
        return found;
    }
    sdbus::ObjectPath ConnectionPath(const std::string& id)
    {
        auto all = Connections();
        auto found = all.find(id);
        return found == all.end() ? sdbus::ObjectPath() : found->second;
    }
    // The network the device is linked to, as Zarnwell reads it; empty when none.
    std::string LinkedSsid()
    {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        return IsLinked(Adapter().QueryLink(ssid, bssid)) ? ssid : "";
    }
    // Activates a connection as nmcli does, from a client of its own.
    void ActivateElsewhere(const sdbus::ObjectPath& connection)
    {
        sdbus::ObjectPath active;
        networkManager->Proxy("/org/freedesktop/NetworkManager")
            ->callMethod("ActivateConnection")
            .onInterface("org.freedesktop.NetworkManager")
            .withArguments(connection, sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1"),
                           sdbus::ObjectPath("/"))
            .storeResultsTo(active);
    }
    // Runs `action` on the message box once it is on screen, looking every 500 ms.
    void WhenMessage(std::chrono::milliseconds after, std::function<void(CDialog*)> action, int looks = 120)
    {
        driver->After(after, [this, action, looks] {
            if (CDialog* box = MessageBox())
                action(box);
            else if (looks > 0)
                WhenMessage(500ms, action, looks - 1);
            else
                ADD_FAILURE() << "no message";
        });
    }
};

// What NetworkManager reported as the reason ends the attempt at once, with
// the reason in words; nothing is stored, the connection made for it goes, and
// the user's own network, up before, comes back by NetworkManager's autoconnect.
struct Failure {
    const char* name;
    std::function<void(CFakeNetworkManager&)> prepare; // before the click
    uint32_t stateMidway; // the device's state 10 s into the attempt; 0: not looked at
    const char16_t* message;
};

class NmStationFailureTest : public NmStationCitizenTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(NmStationFailureTest, TheAttemptEndsWithItsReasonAndLeavesTheUsersSetupAsItWas)
{
    const Failure& failure = GetParam();
    AddOwnConnection("Rosewood", "Rosewood Office", "rosewood office", true);
    At(19000ms, [&] {
        ASSERT_EQ(LinkedSsid(), "Rosewood Office");
        failure.prepare(*networkManager);
    });
    bool shown = false;
    At(20000ms, [&] {
        WhenOpen<CModeConnectAckDlg>(500ms, [&](CModeConnectAckDlg* ask) { driver->Click(ask->okButton); });
        WhenMessage(1000ms, [&](CDialog* box) {
            shown = true;
            EXPECT_EQ(box->Control(CMessageBox::messageId)->Text(), failure.message);
            driver->PressKey(*box, KeyReturn);
        });
        ClickNetwork("Cafe Amsel Guest");
        EXPECT_FALSE(AnyFlowWindowOpen()) << "no retry: another try cannot help";
    });
    At(31000ms, [&] {
        EXPECT_NE(Adapter().QueryConnectLink(), LinkConnected);
        if (failure.stateMidway) {
            EXPECT_EQ(DeviceState(), failure.stateMidway);
        }
    });
    At(70000ms, [&] {
        EXPECT_TRUE(shown);
        EXPECT_EQ(LastProfileSsid(), "");
        EXPECT_EQ(Connections().count("Zarnwell Cafe Amsel Guest"), 0u)
            << "a connection made for a join that never linked goes with it";
        EXPECT_EQ(LinkedSsid(), "Rosewood Office") << "the user's own network is back";
    });
    End(70100ms);
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, NmStationFailureTest,
    ::testing::Values(
        Failure{"NoAddress",
                [](CFakeNetworkManager& nm) { nm.SetAccessPoint("02:00:00:00:00:04", {{"dhcp_ms", sdbus::Variant(-1)}}); },
                70, u"Cafe Amsel Guest gave no IP address"},
        Failure{"NotFound",
                [](CFakeNetworkManager& nm) {
                    nm.SetAccessPoint("02:00:00:00:00:04", {{"in_range", sdbus::Variant(false)}});
                },
                50, u"Cafe Amsel Guest was not found"},
        Failure{"RefusedByPolkit",
                [](CFakeNetworkManager& nm) {
                    nm.SetPermission("org.freedesktop.NetworkManager.network-control", "no");
                },
                0, u"You are not allowed to join Cafe Amsel Guest"}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrong key in Zarnwell: its own prompt, at once, and once the user gives
// up, NetworkManager brings the user's own network back by itself.
TEST_F(NmStationCitizenTest, AfterAWrongKeyTheUsersOwnNetworkComesBackByItself)
{
    AddOwnConnection("Rosewood", "Rosewood Office", "rosewood office", true);
    bool asked = false;
    At(20000ms, [&] {
        ASSERT_EQ(LinkedSsid(), "Rosewood Office");
        driver->After(500ms, [&] { EnterPassword(u"wrong horse battery"); });
        WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg* dialog) {
            asked = true;
            EXPECT_LT(networkManager->Now(), 25000ms) << "the key was refused: no wait for a time-out";
            EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Lindqvist Home");
            driver->Click(dialog->cancelButton);
        });
        ClickNetwork("Lindqvist Home");
    });
    At(50000ms, [&] {
        EXPECT_EQ(LinkedSsid(), "Rosewood Office");
        EXPECT_EQ(LastProfileSsid(), "");
    });
    End(50100ms);
    Run();
    EXPECT_TRUE(asked);
}

// Wi-Fi switched off by the user stays off when Zarnwell starts: the switch
// is the PC's own.
TEST_F(NmStationCitizenTest, StartingLeavesTheRadioAsTheUserLeftIt)
{
    networkManager->Proxy("/org/freedesktop/NetworkManager")
        ->callMethod("Set")
        .onInterface("org.freedesktop.DBus.Properties")
        .withArguments(std::string("org.freedesktop.NetworkManager"), std::string("WirelessEnabled"),
                       sdbus::Variant(false));
    At(20000ms, [&] {
        EXPECT_FALSE(networkManager->Get<bool>("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                               "WirelessEnabled"));
        EXPECT_FALSE(Panel().radioShownOn);
        // Switched on in Zarnwell, by the user: then it is on.
        driver->Click(Panel().radioButton);
    });
    At(30000ms, [&] {
        EXPECT_TRUE(networkManager->Get<bool>("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                              "WirelessEnabled"));
        EXPECT_TRUE(Panel().radioShownOn);
    });
    End(30100ms);
    Run();
}

// A disconnect made in the desktop's panel or with nmcli holds as the
// panel's own does: the automatic connect does not join again.
TEST_F(NmStationCitizenTest, ADisconnectMadeElsewhereHolds)
{
    At(20000ms, [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    At(45000ms, [&] {
        ASSERT_EQ(LinkedSsid(), "Lindqvist Home");
        ASSERT_EQ(LastProfileSsid(), "Lindqvist Home");
        networkManager->Proxy("/org/freedesktop/NetworkManager/Devices/1")
            ->callMethod("Disconnect")
            .onInterface("org.freedesktop.NetworkManager.Device");
    });
    At(200000ms, [&] {
        EXPECT_EQ(Link(), LinkDisconnected);
        EXPECT_EQ(DeviceState(), 30u);
    });
    End(200100ms);
    Run();
}

// NetworkManager answering late (polkit slow to answer its check) never
// holds the windows: the panel's Disconnect is back at once, and the link
// ends once NetworkManager answers.
TEST_F(NmStationCitizenTest, DisconnectNeverWaitsForNetworkManagersAnswer)
{
    // Polkit answers only once NetworkManager has been asked and the windows'
    // thread is free to say so: a thread waiting for the answer would give up first.
    std::function<void(int)> answerOnceAsked = [&](int looks) {
        bool asked = false;
        for (const auto& call : networkManager->CallLog())
            asked = asked || call.member == "Disconnect";
        if (asked || looks == 0)
            networkManager->HoldPolkit(false);
        else
            driver->Post([&, looks] { answerOnceAsked(looks - 1); });
    };
    At(20000ms, [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    At(40000ms, [&] {
        ASSERT_EQ(LinkedSsid(), "Lindqvist Home");
        networkManager->ClearCallLog();
        networkManager->HoldPolkit(true);
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            driver->Click(details->disconnectButton);
            driver->Post([&] { answerOnceAsked(10000); });
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    At(45000ms, [&] {
        EXPECT_EQ(DeviceState(), 30u);
        EXPECT_EQ(Link(), LinkDisconnected);
    });
    End(45100ms);
    testing::internal::CaptureStderr();
    Run();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("did not disconnect"), std::string::npos) << said;
}

// Zarnwell's agent answers only for the joins it started: its own connection
// started elsewhere, and the user's own, reach the desktop's agent.
TEST_F(NmStationCitizenTest, TheDesktopsAgentIsAskedForActivationsZarnwellDidNotStart)
{
    // The desktop's agent runs from the login on; Zarnwell starts later, and
    // NetworkManager asks the agent of the later process first.
    program.reset();
    nmMachine.reset();
    CDesktopSecretAgent desktop(networkManager->BusAddress());
    nmMachine = std::make_unique<CNmMachine>(clock, system, registry, networkManager->BusAddress(),
                                             networkManager->StateFolder());
    std::string problem;
    ASSERT_TRUE(nmMachine->Start(problem)) << problem;
    program = std::make_unique<CZarnwellProgram>(*nmMachine);
    desktop.Answer(CDesktopSecretAgent::AnswerUserCanceled);
    sdbus::ObjectPath own = AddOwnConnection("Home", "Lindqvist Home", "", false);
    At(20000ms, [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    At(45000ms, [&] {
        ASSERT_EQ(LinkedSsid(), "Lindqvist Home");
        ActivateElsewhere(own);
        EXPECT_TRUE(desktop.WaitForRequests(1)) << "the user's own connection asks the desktop";
    });
    At(50000ms, [&] {
        sdbus::ObjectPath zarnwell = ConnectionPath("Zarnwell Lindqvist Home");
        networkManager->Proxy(zarnwell)
            ->callMethod("ClearSecrets")
            .onInterface("org.freedesktop.NetworkManager.Settings.Connection");
        ActivateElsewhere(zarnwell);
        EXPECT_TRUE(desktop.WaitForRequests(2)) << "Zarnwell's connection started elsewhere asks the desktop too";
    });
    End(55000ms);
    Run();
}

} // namespace

namespace {

// A network whose name goes on after a NUL byte: the list shows its name up
// to there, which alone names another network. It is refused with a message,
// never joined as that other, hidden network.
inline const char* const NulNameWorld = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}],
  "access_points": [{"ssid": {"hex": "4c616200416e6e6578"}, "bssid": "02:00:00:00:00:21", "strength": 80}]})";

class NmStationNulNameTest : public NmStationCitizenTest {
protected:
    NmStationNulNameTest() : NmStationCitizenTest(NulNameWorld) {}
};

TEST_F(NmStationNulNameTest, ANameCutAtANulByteIsRefusedNotJoinedAsAnother)
{
    bool shown = false;
    At(20000ms, [&] {
        WhenOpen<CModeConnectAckDlg>(500ms, [&](CModeConnectAckDlg* ask) { driver->Click(ask->okButton); });
        WhenMessage(1000ms, [&](CDialog* box) {
            shown = true;
            EXPECT_EQ(box->Control(CMessageBox::messageId)->Text(), u"The adapter cannot join Lab");
            EXPECT_EQ(DeviceState(), 30u) << "nothing was activated";
            EXPECT_EQ(Connections().count("Zarnwell Lab"), 0u);
            driver->PressKey(*box, KeyReturn);
        });
        ClickNetwork("Lab");
        EXPECT_EQ(LastProfileSsid(), "");
    });
    End(22000ms);
    Run();
    EXPECT_TRUE(shown) << "refused at once";
}

} // namespace

namespace {

// A dual-band router under one name, a 6 GHz network on its channel 1, and a
// 2.4 GHz one on channel 1.
inline const char* const ThreeBandsWorld = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}],
  "access_points": [
    {"ssid": "Lindqvist Home", "bssid": "02:00:00:00:00:01", "strength": 60, "frequency": 2437,
     "security": "wpa2-psk", "passphrase": "correct horse battery", "network": "192.168.1.0/24",
     "lease": "192.168.1.23"},
    {"ssid": "Lindqvist Home", "bssid": "02:00:00:00:00:11", "strength": 85, "frequency": 5180,
     "security": "wpa2-psk", "passphrase": "correct horse battery", "network": "192.168.1.0/24",
     "lease": "192.168.1.23"},
    {"ssid": "Attic 6E", "bssid": "02:00:00:00:00:16", "strength": 70, "frequency": 5955, "security": "sae",
     "passphrase": "attic six e"},
    {"ssid": "Cafe Amsel Guest", "bssid": "02:00:00:00:00:04", "strength": 50, "frequency": 2412}
  ]})";

class NmStationBandsTest : public NmStationFlowTest {
protected:
    NmStationBandsTest() : NmStationFlowTest(ThreeBandsWorld) {}
    std::u16string Badge(const std::string& ssid)
    {
        return Panel().networkGrid.GetCell(RowOf(Panel().networkGrid, ssid), nameColumn)->badge;
    }
};

TEST_F(NmStationBandsTest, TheListMarksTheBandsAndOneNameIsOneRowJoinedWhereTheDetailsSay)
{
    At(15002ms, [&] {
        CGridCtrl& grid = Panel().networkGrid;
        // By signal, one row a name: the dual-band router's strongest stands for it.
        ASSERT_EQ(grid.RowCount(), 4);
        EXPECT_EQ(grid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        EXPECT_EQ(grid.GetCell(2, nameColumn)->text, u"Attic 6E");
        EXPECT_EQ(grid.GetCell(3, nameColumn)->text, u"Cafe Amsel Guest");
        EXPECT_EQ(Badge("Lindqvist Home"), u"2.4/5 GHz");
        EXPECT_EQ(Badge("Attic 6E"), u"6 GHz");
        EXPECT_EQ(Badge("Cafe Amsel Guest"), u"");
        EXPECT_EQ(grid.AccessibleItemName(0), u"Lindqvist Home, 2.4/5 GHz, signal 3 of 3, secured");
    });
    At(16000ms, [&] {
        // 6 GHz's channel 1 is never 2.4 GHz's.
        WhenOpen<CModeConnectDlg>(500ms, [&](CModeConnectDlg* details) {
            EXPECT_EQ(details->channel.text, u"1 (6 GHz)");
            driver->Click(details->closeButton);
        });
        ClickNetwork("Attic 6E", infoColumn);
    });
    At(18000ms, [&] {
        WhenOpen<CModeConnectDlg>(500ms, [&](CModeConnectDlg* details) {
            EXPECT_EQ(details->channel.text, u"1 (2.4 GHz)");
            driver->Click(details->closeButton);
        });
        ClickNetwork("Cafe Amsel Guest", infoColumn);
    });
    At(20000ms, [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    At(60000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        // The other access point of the name is the same network: no row of its own.
        EXPECT_EQ(RowOf(Panel().networkGrid, "Lindqvist Home"), -1);
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->badge, u"5 GHz");
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            EXPECT_EQ(details->channel.text, u"36 (5 GHz)");
            driver->Click(details->closeButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    End(62000ms);
    Run();
}

} // namespace
