#include <gtest/gtest.h>

#include <cstring>

#include "tests/program/StationFlowFixture.h"

using namespace std::chrono_literals;

// The Station tab driven with the mouse and the keyboard over the shipped
// world, the whole program in virtual time. The panel's first scan has its
// list by 15 s (the world's first survey is empty).
namespace {

class StationFlowTest : public StationFlowFixture {
protected:
    explicit StationFlowTest(uint32_t locale = 1033) : StationFlowFixture(locale) {}
};

TEST_F(StationFlowTest, AScanListsTheNetworksStrongestFirstWithoutTheHiddenOne)
{
    At(3000ms, [&] {
        EXPECT_TRUE(Panel().scanning);
        EXPECT_TRUE(Panel().scanAnimation.IsVisible());
        EXPECT_FALSE(Panel().networkGrid.IsVisible());
    });
    At(15002ms, [&] {
        EXPECT_FALSE(Panel().scanning);
        EXPECT_TRUE(Panel().networkGrid.IsVisible());
        CGridCtrl& grid = Panel().networkGrid;
        // Ten access points around, one of them hidden.
        ASSERT_EQ(grid.RowCount(), 1 + 9);
        EXPECT_EQ(grid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        EXPECT_EQ(RowOf(grid, "Basement Lab"), -1);
        EXPECT_EQ(grid.GetCell(RowOf(grid, "Lindqvist Home"), 3)->image, 4);
        EXPECT_EQ(grid.GetCell(RowOf(grid, "Cafe Amsel Guest"), 3)->image, -1);
        EXPECT_EQ(grid.GetCell(RowOf(grid, "Cafe Amsel Guest"), infoColumn)->image, 5);
        EXPECT_TRUE(window->stationTabButton.IsEnabled());
    });
    End(15100ms);
    Run();
}

TEST_F(StationFlowTest, AWpa2NetworkConnectedAtTheFirstTryIsSavedAndShownInItsOwnRow)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] {
            auto* dialog = Open<CModePasswordDlg>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(Panel().idle);
            EXPECT_FALSE(Adapter().scanAllowed);
            EXPECT_EQ(dialog->message.text, u"Enter the password of Lindqvist Home");
            EXPECT_FALSE(dialog->keyIndexList.IsVisible());
            EnterPassword(u"correct horse battery");
        });
        driver->After(1500ms, [&] {
            auto* busy = Open<CChangeWaitDlg>();
            ASSERT_NE(busy, nullptr);
            EXPECT_EQ(busy->text.text, u"Connecting...");
        });
        ClickNetwork("Lindqvist Home");
        EXPECT_NE(Link(), LinkDisconnected); // its address may still be on its way
        EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
        VuvProfile saved = {};
        EXPECT_EQ(Adapter().IsSavedNetwork(Panel().scanSnapshot.records[0], saved), 1);
        EXPECT_TRUE(Panel().idle);
        EXPECT_TRUE(Adapter().scanAllowed);
    });
    At(30000ms, [&] {
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_TRUE(Panel().connectedGrid.IsVisible());
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, 1)->image, 6);
        EXPECT_EQ(RowOf(Panel().networkGrid, "Lindqvist Home"), -1);
        EXPECT_GT(RowOf(Panel().networkGrid, "Rosewood Office"), 0);
        EXPECT_FALSE(AnyFlowWindowOpen());
    });
    End(30100ms);
    Run();
}

TEST_F(StationFlowTest, AWrongKeyGivesTheRedPromptWithItThenTheRightOneLinksAndTheNextVisitIsPrefilled)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] { EnterPassword(u"wrong horse battery"); });
        // The failure: 12 s, then the grace of the busy panel.
        WhenOpen<CModePasswordDlg>(1000ms, [&](CModePasswordDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Lindqvist Home");
            EXPECT_EQ(dialog->message.normalColor, program->app.settings.textRedColor);
            EXPECT_EQ(dialog->passwordEdit.Text(), u"wrong horse battery");
            EXPECT_EQ(LastProfileSsid(), "");
            EnterPassword(u"correct horse battery");
        });
        ClickNetwork("Lindqvist Home");
        EXPECT_NE(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
    });
    // Disconnect from the details, then the network again: the saved key.
    At(60000ms, [&] {
        driver->After(500ms, [&] {
            auto* details = Open<CModeDisconnectDlg>();
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->ssid.text, u"Lindqvist Home");
            EXPECT_EQ(details->status.text, u"Connected");
            EXPECT_EQ(details->ipAddress.text, u"192.168.1.23");
            EXPECT_EQ(details->macAddress.text, u"9c:c7:a6:12:40:01");
            driver->Click(details->disconnectButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
        EXPECT_EQ(clock.Now(), 60500ms);
        EXPECT_FALSE(Adapter().autoConnectEnabled);
        EXPECT_FALSE(Panel().connectedGrid.IsVisible());
    });
    // The user's own disconnect is not answered with a rescan: the tick that
    // sees the link gone (62001 ms) arms nothing, so there is no survey 3 s
    // later and no redraw 5 s after that, where a dropped link has them.
    At(62002ms, [&] {
        EXPECT_EQ(program->app.shownLinkState, LinkDisconnected);
        EXPECT_FALSE(Panel().userDisconnected);
        EXPECT_FALSE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkScanTimer));
    });
    At(65000ms, [&] { EXPECT_FALSE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkScanTimer)); });
    At(70000ms, [&] {
        EXPECT_FALSE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkRedrawTimer));
        EXPECT_FALSE(Adapter().autoConnectEnabled);
        EXPECT_EQ(Link(), LinkDisconnected);
        EXPECT_GT(RowOf(Panel().networkGrid, "Lindqvist Home"), 0);
        driver->After(500ms, [&] {
            auto* dialog = Open<CModePasswordDlg>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->message.text, u"Enter the password of Lindqvist Home");
            EXPECT_EQ(dialog->passwordEdit.Text(), u"correct horse battery");
            driver->Click(dialog->cancelButton);
        });
        ClickNetwork("Lindqvist Home");
    });
    End(72000ms);
    Run();
}

TEST_F(StationFlowTest, AnOpenNetworkAsksFirstButNotFromItsDetails)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] {
            auto* ask = Open<CModeConnectAckDlg>();
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->message.text, u"Connect to Cafe Amsel Guest ?");
            driver->Click(ask->okButton);
        });
        ClickNetwork("Cafe Amsel Guest");
        EXPECT_NE(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "Cafe Amsel Guest");
    });
    At(40000ms, [&] {
        driver->After(500ms, [&] {
            auto* details = Open<CModeConnectDlg>();
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->ssid.text, u"City Library");
            EXPECT_EQ(details->security.text, u"None");
            EXPECT_EQ(details->channel.text, u"1");
            driver->Click(details->connectButton);
        });
        driver->After(1500ms, [&] { EXPECT_EQ(Open<CModeConnectAckDlg>(), nullptr); });
        ClickNetwork("City Library", infoColumn);
        EXPECT_EQ(LastProfileSsid(), "City Library");
    });
    End(45000ms);
    Run();
}

TEST_F(StationFlowTest, UnpluggedDuringThePasswordOrTheWaitEndsTheFlowWithNothingSavedAndNoWindowOpen)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] { machine.world.Unplug(); });
        ClickNetwork("Lindqvist Home");
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_EQ(LastProfileSsid(), "");
    });
    At(40000ms, [&] { machine.world.Plug(); });
    At(60000ms, [&] {
        window->ShowForAdapterState(true); // as the tray icon brings it back
        driver->After(500ms, [&] { EnterPassword(u"correct horse battery"); });
        driver->After(600ms, [&] { machine.world.Unplug(); });
        ClickNetwork("Lindqvist Home");
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_EQ(LastProfileSsid(), "");
        EXPECT_TRUE(Panel().idle);
    });
    // The main window's next tick sees the adapter gone and closes the wait.
    At(62002ms, [&] {
        EXPECT_FALSE(AnyFlowWindowOpen());
        EXPECT_EQ(LastProfileSsid(), "");
    });
    End(62100ms);
    Run();
}

TEST_F(StationFlowTest, UnpluggedUnderAMessageBoxClosesItWithItsDialogAndTheProgramGoesOn)
{
    // The flow a click started is over, closed by the main window's next tick
    // (not by a click), with its message box and nothing saved.
    auto flowEndedBy = [&](std::chrono::milliseconds tick) {
        EXPECT_LE(clock.Now(), tick);
        EXPECT_EQ(MessageBox(), nullptr);
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_EQ(LastProfileSsid(), "");
        EXPECT_TRUE(Panel().idle);
    };
    // The password dialog refuses a short key; the adapter goes while it says so.
    At(20000ms, [&] {
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg*) { EnterPassword(u"short"); });
        driver->After(1500ms, [&] {
            ASSERT_NE(MessageBox(), nullptr);
            machine.world.Unplug();
        });
        ClickNetwork("Lindqvist Home");
        flowEndedBy(22001ms);
    });
    At(24000ms, [&] {
        EXPECT_FALSE(AnyFlowWindowOpen());
        EXPECT_EQ(MessageBox(), nullptr);
        machine.world.Plug();
    });
    // Manual add refuses an empty name; the adapter goes again.
    At(45000ms, [&] {
        window->ShowForAdapterState(true); // as the tray icon brings it back
        WhenOpen<CModeAddDlg>(500ms, [&](CModeAddDlg* dialog) { driver->Click(dialog->okButton); });
        driver->After(1500ms, [&] {
            ASSERT_NE(MessageBox(), nullptr);
            EXPECT_EQ(MessageBox()->Control(CMessageBox::messageId)->Text(), u"SSID can not be empty");
            machine.world.Unplug();
        });
        driver->Click(Panel().manualAddLink);
        flowEndedBy(48001ms);
    });
    // Plugged in again, the program lists the networks and connects as before.
    At(50000ms, [&] {
        EXPECT_FALSE(AnyFlowWindowOpen());
        machine.world.Plug();
    });
    At(75000ms, [&] {
        window->ShowForAdapterState(true);
        JoinWithKey("Lindqvist Home", u"correct horse battery");
        EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
    });
    End(90000ms);
    Run();
}

TEST_F(StationFlowTest, TheRadioSwitchedOffEmptiesTheListAndDisablesTheTabsAndOnScansAgain)
{
    At(20000ms, [&] {
        driver->After(500ms, [&] {
            auto* busy = Open<CChangeWaitDlg>();
            ASSERT_NE(busy, nullptr);
            EXPECT_EQ(busy->text.text, u"Closing...");
        });
        driver->Click(Panel().radioButton);
    });
    At(24001ms, [&] {
        EXPECT_FALSE(Panel().radioShownOn);
        EXPECT_EQ(Panel().networkGrid.RowCount(), 1);
        EXPECT_FALSE(window->stationTabButton.IsEnabled());
        EXPECT_FALSE(window->softApTabButton.IsEnabled());
        EXPECT_FALSE(Panel().refreshButton.IsEnabled());
        EXPECT_FALSE(Panel().manualAddLink.IsEnabled());
        EXPECT_FALSE(AnyFlowWindowOpen());
        driver->Click(Panel().radioButton);
    });
    At(28002ms, [&] {
        EXPECT_TRUE(Panel().radioShownOn);
        EXPECT_TRUE(Panel().scanning);
        EXPECT_TRUE(window->stationTabButton.IsEnabled());
    });
    End(28100ms);
    Run();
}

// With nothing in range the scan asks five times, five seconds apart, then
// gives up on an empty list with every control back. The panel starts its
// scan as it is made, at 1 ms, so its ticks fall at 5001 ms, 10001 ms ...
TEST_F(StationFlowTest, AScanThatFindsNothingGivesUpAfterFiveEmptyTicks)
{
    machine.world.RemoveAllNetworks();
    At(25001ms, [&] {
        EXPECT_TRUE(Panel().scanning);
        EXPECT_EQ(Panel().scanTicks, 4);
        EXPECT_TRUE(Panel().scanAnimation.IsVisible());
        EXPECT_FALSE(Panel().refreshButton.IsEnabled());
    });
    At(25002ms, [&] {
        EXPECT_FALSE(Panel().scanning);
        EXPECT_FALSE(Panel().scanAnimation.IsVisible());
        EXPECT_TRUE(Panel().networkGrid.IsVisible());
        EXPECT_EQ(Panel().networkGrid.RowCount(), 1);
        EXPECT_EQ(Panel().statusLabel.Text(), u"Select a network...");
        EXPECT_TRUE(Panel().refreshButton.IsEnabled());
        EXPECT_TRUE(Panel().manualAddLink.IsEnabled());
        EXPECT_TRUE(window->stationTabButton.IsEnabled());
        EXPECT_TRUE(window->softApTabButton.IsEnabled());
    });
    End(25100ms);
    Run();
}

// The radio switched off behind the panel's back (the adapter's own switch):
// the first empty tick reads the radio and ends the scan at once, leaving
// scan, manual add and the tabs disabled.
TEST_F(StationFlowTest, TheFirstEmptyTickFindingTheRadioOffEndsTheScan)
{
    machine.world.RemoveAllNetworks();
    At(3000ms, [&] { machine.world.Lock().SetRadio(false); });
    At(5001ms, [&] { EXPECT_TRUE(Panel().scanning); });
    At(5002ms, [&] {
        EXPECT_FALSE(Panel().scanning);
        EXPECT_FALSE(Panel().scanAnimation.IsVisible());
        EXPECT_FALSE(Adapter().radioOn);
        EXPECT_FALSE(Panel().refreshButton.IsEnabled());
        EXPECT_FALSE(Panel().manualAddLink.IsEnabled());
        EXPECT_FALSE(window->stationTabButton.IsEnabled());
        EXPECT_FALSE(window->softApTabButton.IsEnabled());
    });
    End(5100ms);
    Run();
}

} // namespace

namespace {

class StationMoreFlowsTest : public StationFlowTest {};

TEST_F(StationMoreFlowsTest, AWepKeyAtIndexFourWithSharedAuthenticationComesBackPrefilled)
{
    machine.world.RemoveNetworks("Workshop WEP");
    SimNetwork printer;
    printer.ssid = "Workshop WEP";
    printer.bssid = {0x00, 0x14, 0xbf, 0x3c, 0x55, 0x09};
    printer.quality = 41;
    printer.security = SecurityWep;
    printer.wepKeys[3] = "OldPrinter!13";
    printer.wepIndex = 3;
    printer.wepShared = true;
    printer.address = "192.168.0.77";
    std::string error;
    ASSERT_TRUE(machine.world.AddNetwork(printer, error)) << error;
    At(20000ms, [&] {
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
            EXPECT_TRUE(dialog->keyIndexList.IsVisible());
            EXPECT_TRUE(dialog->authenticationList.IsVisible());
            dialog->keyIndexList.SetCurrentSelection(3);
            dialog->authenticationList.SetCurrentSelection(1);
            EnterPassword(u"OldPrinter!13");
        });
        ClickNetwork("Workshop WEP");
        EXPECT_NE(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "Workshop WEP");
    });
    At(40000ms, [&] {
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            EXPECT_EQ(details->security.text, u"WEP");
            driver->PressKey(*details, KeyReturn); // Enter disconnects
        });
        ClickCell(Panel().connectedGrid, 1, 4);
        EXPECT_FALSE(Adapter().autoConnectEnabled);
    });
    At(50000ms, [&] {
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
            EXPECT_EQ(dialog->passwordEdit.Text(), u"OldPrinter!13");
            EXPECT_EQ(dialog->keyIndexList.CurrentSelection(), 3);
            EXPECT_EQ(dialog->authenticationList.CurrentSelection(), 1);
            driver->PressKey(*dialog, KeyEscape);
        });
        ClickNetwork("Workshop WEP");
    });
    End(52000ms);
    Run();
}

TEST_F(StationMoreFlowsTest, AHiddenNetworkJoinsByManualAddAfterOneFailure)
{
    // Chooses a security mode as a person would, then the entries.
    auto fill = [this](CModeAddDlg* dialog, const std::u16string& key) {
        dialog->securityList.SetCurrentSelection(3);
        dialog->OnCommand(1024);
        EXPECT_FALSE(dialog->keyIndexList.IsVisible());
        EXPECT_EQ(dialog->authenticationList.Item(0), u"AES");
        dialog->passwordEdit.SetText(u"");
        driver->Type(dialog->passwordEdit, key);
        driver->Click(dialog->okButton);
    };
    At(20000ms, [&] {
        WhenOpen<CModeAddDlg>(500ms, [&](CModeAddDlg* dialog) {
            EXPECT_FALSE(dialog->failureMessage.IsVisible());
            driver->Type(dialog->ssidEdit, u"Basement Lab");
            fill(dialog, u"lab-bench-00");
        });
        WhenOpen<CModeAddDlg>(2000ms, [&](CModeAddDlg* dialog) {
            EXPECT_TRUE(dialog->failureMessage.IsVisible());
            EXPECT_EQ(dialog->ssidEdit.Text(), u"Basement Lab");
            EXPECT_EQ(dialog->passwordEdit.Text(), u"lab-bench-00");
            EXPECT_EQ(dialog->securityList.CurrentSelection(), 3);
            fill(dialog, u"lab-bench-42");
        });
        driver->Click(Panel().manualAddLink);
        EXPECT_NE(Link(), LinkDisconnected);
        EXPECT_EQ(LastProfileSsid(), "Basement Lab");
    });
    End(60000ms);
    Run();
}

TEST_F(StationMoreFlowsTest, ALinkTheAccessPointDropsIsRescannedAfterThreeSecondsAndRedrawnFiveLater)
{
    At(20000ms, [&] {
        JoinWithKey("Lindqvist Home", u"correct horse battery");
    });
    At(30000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        std::string error;
        ASSERT_TRUE(machine.world.SetNetwork({0x9c, 0xc7, 0xa6, 0x12, 0x40, 0x01}, {{"in_range", "no"}}, error))
            << error;
    });
    // The next poll (30001 ms) sees the link gone: a survey 3 s later, a
    // redraw 5 s after that; the adapter still joins again by itself.
    At(32002ms, [&] {
        EXPECT_EQ(program->app.shownLinkState, LinkDisconnected);
        EXPECT_TRUE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkScanTimer));
        EXPECT_FALSE(Panel().connectedGrid.IsVisible());
        EXPECT_TRUE(Adapter().autoConnectEnabled);
    });
    At(33000ms, [&] { EXPECT_TRUE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkScanTimer)); });
    At(33002ms, [&] {
        EXPECT_FALSE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkScanTimer));
        EXPECT_TRUE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkRedrawTimer));
    });
    At(38000ms, [&] { EXPECT_TRUE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkRedrawTimer)); });
    At(38002ms, [&] {
        EXPECT_FALSE(CUi::Instance().HasTimer(&Panel(), CModeDlg::lostLinkRedrawTimer));
        EXPECT_TRUE(Adapter().autoConnectEnabled);
    });
    End(40100ms);
    Run();
}

TEST_F(StationMoreFlowsTest, AHundredAndTwentyEightNetworksAreListedAndScrollToTheLast)
{
    machine.world.RemoveAllNetworks();
    for (int i = 0; i < 130; ++i) {
        SimNetwork network;
        network.ssid = "Net " + std::to_string(i);
        network.bssid = {0x02, 0, 0, 0, uint8_t(i >> 8), uint8_t(i)};
        network.quality = 100 - i % 100;
        std::string error;
        ASSERT_TRUE(machine.world.AddNetwork(network, error)) << error;
    }
    At(20000ms, [&] {
        CGridCtrl& grid = Panel().networkGrid;
        EXPECT_EQ(grid.RowCount(), 1 + 128);
        EXPECT_TRUE(grid.HasVerticalScrollBar());
        // The info column stays in sight beside the scroll bar.
        int right = 0;
        for (int column = 0; column < 6; ++column)
            right += grid.ColumnWidth(column);
        EXPECT_LE(right, grid.ClientSize().width);
        // Scrolled to the end, the last network is the last row in sight.
        const int top = grid.TopRow();
        grid.OnVScroll(128 - 6);
        EXPECT_GT(grid.TopRow(), top);
        EXPECT_EQ(grid.CellFromPoint({100, 5 * 31 + 15}).row, 128);
    });
    End(20100ms);
    Run();
}

} // namespace

namespace {

// Each secured network of the shipped world joined by a click on its row and
// its key as the world file gives it, in the locale a person may have: the
// name shown, the link, the profiles saved.
struct SecuredNetwork {
    const char* label;
    std::string ssid;            // as the access point announces it
    std::u16string shown;        // the row's text in the code page
    std::u16string key;
    int keyIndex;                // WEP: the key index and authentication chosen
    int authentication;
    const char* codePage;
    uint32_t locale;
};

class StationSecuredNetworkTest : public StationFlowTest, public ::testing::WithParamInterface<SecuredNetwork> {
protected:
    StationSecuredNetworkTest() : StationFlowTest(GetParam().locale) { SetLocalCodePage(GetParam().codePage); }
    ~StationSecuredNetworkTest() override { SetLocalCodePage(""); }
};

// "家庭网络" in GBK, as the Chinese routers of the time announced it.
const std::string gbkHome = "\xBC\xD2\xCD\xA5\xCD\xF8\xC2\xE7";

TEST_P(StationSecuredNetworkTest, ARowClickedAndItsKeyTypedLinksAndIsSaved)
{
    const SecuredNetwork& network = GetParam();
    At(20000ms, [&] {
        CGridCtrl& grid = Panel().networkGrid;
        int row = -1;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.GetCell(r, nameColumn)->text == network.shown)
                row = r;
        ASSERT_GT(row, 0) << Utf16ToUtf8(network.shown) << " is not listed";
        WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg* dialog) {
            EXPECT_NE(dialog->message.text.find(network.shown), std::u16string::npos);
            if (dialog->keyIndexList.IsVisible()) {
                dialog->keyIndexList.SetCurrentSelection(network.keyIndex);
                dialog->authenticationList.SetCurrentSelection(network.authentication);
            }
            EnterPassword(network.key);
        });
        ClickCell(grid, row, nameColumn);
        EXPECT_EQ(LastProfileSsid(), network.ssid);
        NetworkRecord record = {};
        for (int i = 0; i < Panel().snapshotCount; ++i)
            if (std::string(Panel().scanSnapshot.records[i].ssid) == network.ssid)
                record = Panel().scanSnapshot.records[i];
        VuvProfile saved = {};
        EXPECT_EQ(Adapter().IsSavedNetwork(record, saved), 1);
    });
    At(30000ms, [&] {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_EQ(Adapter().QueryLink(ssid, bssid), LinkConnected);
        EXPECT_EQ(std::string(ssid), network.ssid);
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->text, network.shown);
        EXPECT_FALSE(AnyFlowWindowOpen());
    });
    End(30100ms);
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    World, StationSecuredNetworkTest,
    ::testing::Values(
        SecuredNetwork{"Wpa2", "Lindqvist Home", u"Lindqvist Home", u"correct horse battery", 0, 0, "CP1252", 1033},
        SecuredNetwork{"WpaWpa2", "Rosewood Office", u"Rosewood Office", u"Rosewood-2026!", 0, 0, "CP1252", 1033},
        SecuredNetwork{"WepShared", "Workshop WEP", u"Workshop WEP", u"OldPrinter!13", 0, 1, "CP1252", 1033},
        SecuredNetwork{"WpaGbkInChinese", gbkHome, u"\u5BB6\u5EAD\u7F51\u7EDC", u"jiating888", 0, 0, "CP936", 2052},
        // Elsewhere its bytes read as the local code page's (UTF-8 marks what
        // does not decode): unreadable, but a row of its own that joins.
        SecuredNetwork{"WpaGbkInEnglish", gbkHome, u"\u00BC\u00D2\u00CD\u00A5\u00CD\u00F8\u00C2\u00E7",
                       u"jiating888", 0, 0, "CP1252", 1033},
        SecuredNetwork{"WpaGbkInUtf8", gbkHome, u"\uFFFD\uFFFD\u0365\uFFFD\uFFFD\uFFFD\uFFFD", u"jiating888", 0, 0,
                       "UTF-8", 1033},
        SecuredNetwork{"Wpa2Utf8InChinese", "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86\xE6\x97\xA0\xE7\xBA\xBF\xE7\xBD\x91\xE7\xBB\x9C",
                       u"\u5496\u5561\u9986\u65E0\u7EBF\u7F51\u7EDC", u"12345678abc", 0, 0, "CP936", 2052},
        SecuredNetwork{"Wpa2Utf8InUtf8", "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86\xE6\x97\xA0\xE7\xBA\xBF\xE7\xBD\x91\xE7\xBB\x9C",
                       u"\u5496\u5561\u9986\u65E0\u7EBF\u7F51\u7EDC", u"12345678abc", 0, 0, "UTF-8", 1033}),
    [](const ::testing::TestParamInfo<SecuredNetwork>& info) { return std::string(info.param.label); });

} // namespace
