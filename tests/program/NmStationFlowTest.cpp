#include "tests/program/StationFlowFixture.h"
#include "tests/support/nm/DesktopSecretAgent.h"

using namespace std::chrono_literals;

// The Station tab on the computer's own Wi-Fi: the NetworkManager backend
// over the NetworkManager for tests, the whole program in virtual time, driven
// with the mouse and the keyboard as on the simulated adapter.
namespace {

const char* const World = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}],
  "access_points": [
    {"ssid": "Lindqvist Home", "bssid": "02:00:00:00:00:01", "strength": 92, "security": "wpa2-psk",
     "passphrase": "correct horse battery", "network": "192.168.1.0/24", "lease": "192.168.1.23", "dhcp_ms": 1500},
    {"ssid": "Rosewood Office", "bssid": "02:00:00:00:00:02", "strength": 70, "security": "wpa-wpa2-psk",
     "passphrase": "rosewood office"},
    {"ssid": "Workshop WEP", "bssid": "02:00:00:00:00:03", "strength": 60, "security": "wep", "wep_auth": "shared",
     "wep_keys": ["", "", "shop1shop2sh3", ""], "wep_index": 2},
    {"ssid": "Cafe Amsel Guest", "bssid": "02:00:00:00:00:04", "strength": 55},
    {"ssid": "Basement Lab", "bssid": "02:00:00:00:00:05", "strength": 40, "security": "wpa2-psk",
     "passphrase": "basement lab", "hidden": true},
    {"ssid": "Neighbour WPA3", "bssid": "02:00:00:00:00:06", "strength": 30, "security": "sae",
     "passphrase": "neighbour wpa3"}
  ]})";

class NmStationFlowTest : public StationFlowFixture {
protected:
    NmStationFlowTest() : StationFlowFixture(1033, World) {}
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
