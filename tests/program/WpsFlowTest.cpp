#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/CodePage.h"
#include "tests/program/ProgramFixture.h"
#include "ui/framework/CDesktop.h"
#include "ui/framework/CMessageBox.h"
#include "ui/shared/ModalPopup.h"
#include "ui/wps/CWpsDlg.h"

using namespace std::chrono_literals;

// WPS over the shipped world, the whole program in virtual time: the window
// opened from the menu, the adapter's own button, and the routers of the
// world ("Lindqvist Home" and "Rosewood Office" run WPS) driven as
// zarnwell-sim drives them.
namespace {

constexpr int commandWps = 32774;
constexpr char home[] = "Lindqvist Home";
constexpr char office[] = "Rosewood Office";

class WpsFlowTest : public ProgramFixture {
protected:
    CAdapterWirelessZadidar& Adapter() { return program->app.adapter; }
    CWpsDlg* Wps() { return dynamic_cast<CWpsDlg*>(driver->FindWindow(CWpsDlg::templateId)); }

    // Opens the WPS window from the menu at `when`; `steps` run while it is
    // open, each at its time after the opening. The last step closes it.
    void WithWpsWindow(std::chrono::milliseconds when,
                       std::vector<std::pair<std::chrono::milliseconds, std::function<void(CWpsDlg&)>>> steps)
    {
        At(when, [this, steps] {
            for (const auto& [after, step] : steps)
                driver->After(after, [this, step] {
                    CWpsDlg* dialog = Wps();
                    ASSERT_NE(dialog, nullptr);
                    step(*dialog);
                });
            window->OnCommand(commandWps);
        });
    }
    void PressRouter(const char* ssid)
    {
        std::string error;
        EXPECT_TRUE(machine.world.PressRouterWps(ssid, error)) << error;
    }
    void EnterPinAtRouter(const char* ssid, const std::string& pin)
    {
        std::string error;
        EXPECT_TRUE(machine.world.EnterRouterPin(ssid, pin, error)) << error;
    }
    LinkState Link()
    {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        return Adapter().QueryLink(ssid, bssid);
    }
    std::string LinkedSsid() { return machine.world.Status().ssid; }
    std::string LastProfileSsid()
    {
        VuvProfile profile = {};
        if (!Adapter().LoadProfile("Profile", profile))
            return "";
        return std::string(profile.ssid, strnlen(profile.ssid, sizeof profile.ssid));
    }
    bool AutoSaved(const char* ssid)
    {
        VuvProfile saved = {};
        bool found = false, full = false;
        std::string oldest, matched;
        Adapter().FindAutoSavedProfile(ssid, saved, found, full, oldest, matched);
        return found;
    }
    static void ExpectFailure(CWpsDlg& dialog, const std::u16string& reason)
    {
        EXPECT_EQ(dialog.connectPanel.headline.text, u"Connection failed");
        EXPECT_TRUE(dialog.connectPanel.reason.IsVisible());
        EXPECT_EQ(dialog.connectPanel.reason.text, reason);
        EXPECT_EQ(dialog.connectButton.text, u"Back");
        EXPECT_TRUE(dialog.modeRadios[0].IsEnabled());
        ExpectRoomAround(dialog, dialog.connectPanel);
        // The red reason inside the part's border, clear of the button below.
        EXPECT_LE(dialog.connectPanel.reason.Rect().Bottom(), dialog.connectPanel.ClientSize().height - 3);
    }
    // The button below the part shown, clear of its border, and inside the window.
    static void ExpectRoomAround(CWpsDlg& dialog, CWindow& part)
    {
        const CRect button = dialog.connectButton.Rect();
        EXPECT_GE(button.y, part.Rect().Bottom() + 4);
        EXPECT_LE(button.Bottom(), dialog.ClientSize().height - 4);
    }
    void End(std::chrono::milliseconds when)
    {
        At(when, [this] { window->EndDialog(CDialog::ResultCancel); });
    }
};

TEST_F(WpsFlowTest, PushButtonFromTheWindowConnectsSavesAndRefreshesTheList)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             EXPECT_TRUE(dialog.modeRadios[0].IsChecked());
             EXPECT_FALSE(dialog.modeRadios[2].IsVisible());
             PressRouter(home);
             driver->Click(dialog.connectButton);
             EXPECT_EQ(dialog.connectButton.text, u"Cancel");
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connecting...");
             EXPECT_TRUE(dialog.connectPanel.animation.IsVisible());
             EXPECT_FALSE(dialog.modeRadios[1].IsEnabled());
             EXPECT_FALSE(Adapter().scanAllowed);
         }},
        {6s, [&](CWpsDlg& dialog) {
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connected");
             EXPECT_TRUE(dialog.connectPanel.result.IsVisible());
             EXPECT_FALSE(dialog.connectButton.IsVisible());
             EXPECT_EQ(Link(), LinkConnected);
             // Once the window has closed, the list is scanned again for the
             // new connection.
             driver->After(100ms, [&] {
                 EXPECT_EQ(Wps(), nullptr);
                 EXPECT_TRUE(window->stationPanel.scanning);
                 EXPECT_TRUE(Adapter().scanAllowed);
                 EXPECT_EQ(program->app.wpsListRefresh, 0);
             });
             driver->Click(dialog.closeButton);
         }},
    });
    At(40s, [&] {
        EXPECT_EQ(LinkedSsid(), home);
        EXPECT_EQ(LastProfileSsid(), home);
        EXPECT_TRUE(AutoSaved(home));
    });
    End(41s);
    Run();
}

TEST_F(WpsFlowTest, TheAdaptersOwnButtonConnectsAndSaves)
{
    At(20s, [&] {
        PressRouter(office);
        machine.world.PressWpsButton();
    });
    At(22s, [&] { EXPECT_EQ(Adapter().wpsStatus, WpsSucceeded); });
    At(30s, [&] {
        EXPECT_EQ(LinkedSsid(), office);
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LastProfileSsid(), office);
    });
    End(31s);
    Run();
}

TEST_F(WpsFlowTest, TheNetworkJoinedByWpsIsJoinedAgainAfterARestartWithoutAWindow)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             PressRouter(office);
             driver->Click(dialog.connectButton);
         }},
        {6s, [&](CWpsDlg& dialog) {
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connected");
             driver->Click(dialog.closeButton);
         }},
    });
    At(30s, [&] { ASSERT_EQ(LinkedSsid(), office); });
    End(30100ms);
    Run();

    RestartComputer();
    At(31s, [&] { EXPECT_EQ(Link(), LinkDisconnected); });
    At(70s, [&] {
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LinkedSsid(), office);
        EXPECT_EQ(ActivePopup(), nullptr);
    });
    End(70100ms);
    Run();
}

// A WPS join is the user's own choice of network, as a click in the list is:
// after an earlier Disconnect it is stored for the password dialog and joined
// again when the access point drops it.
TEST_F(WpsFlowTest, AWpsJoinAfterADisconnectIsJoinedAgainWhenItsLinkDrops)
{
    const std::array<uint8_t, 6> officeBssid = {0x00, 0x1f, 0x33, 0x8a, 0x02, 0xc4};
    At(20s, [&] {
        Adapter().Disconnect();
        PressRouter(office);
        machine.world.PressWpsButton();
    });
    At(30s, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        EXPECT_TRUE(AutoSaved(office));
        std::string error;
        ASSERT_TRUE(machine.world.SetNetwork(officeBssid, {{"in_range", "no"}}, error)) << error;
    });
    At(35s, [&] {
        EXPECT_EQ(Link(), LinkDisconnected);
        std::string error;
        ASSERT_TRUE(machine.world.SetNetwork(officeBssid, {{"in_range", "yes"}}, error)) << error;
    });
    At(80s, [&] {
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LinkedSsid(), office);
    });
    End(80100ms);
    Run();
}

// The window and the engine count the same two minutes from the same instant:
// the engine polls 0.3 s into each second and ends 0.3 s after its last poll's
// pause, so the window's limit always comes first and shows the failure; a
// credential in the engine's last poll still comes before the window's last
// tick and shows as a success.
TEST_F(WpsFlowTest, TheWindowsLimitComesJustAfterTheEnginesLastPoll)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) { driver->Click(dialog.connectButton); }},
        {120500ms, [&](CWpsDlg& dialog) {
             EXPECT_EQ(Adapter().wpsCountdown, 0);
             EXPECT_EQ(Adapter().wpsStatus, WpsRunning);
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connecting...");
         }},
        {121100ms, [&](CWpsDlg& dialog) {
             ExpectFailure(dialog, u"Please check the WPS status");
             EXPECT_EQ(Adapter().wpsStatus, WpsRunning);
         }},
        {121500ms, [&](CWpsDlg& dialog) {
             // The engine's own failure, after the window has shown its own.
             EXPECT_EQ(Adapter().wpsStatus, WpsFailed);
             EXPECT_FALSE(machine.world.Status().wpsRunning);
             ExpectFailure(dialog, u"Please check the WPS status");
             driver->Click(dialog.closeButton);
         }},
    });
    WithWpsWindow(150s, {
        {1s, [&](CWpsDlg& dialog) { driver->Click(dialog.connectButton); }},
        {120s, [&](CWpsDlg&) { PressRouter(home); }},
        {120500ms, [&](CWpsDlg& dialog) {
             EXPECT_EQ(Adapter().wpsStatus, WpsSucceeded);
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connecting...");
             EXPECT_EQ(dialog.wpsSeconds, 1);
         }},
        {121100ms, [&](CWpsDlg& dialog) {
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connected");
             driver->Click(dialog.closeButton);
         }},
    });
    End(280s);
    Run();
}

// The adapter's button pressed during an attempt from the window starts its
// 120 polls again; with nothing answering it then fails once they are over.
TEST_F(WpsFlowTest, NothingAnsweringFailsWithTheWpsStatusAndTheButtonRestartsThePolls)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) { driver->Click(dialog.connectButton); }},
        {61s, [&](CWpsDlg&) {
             EXPECT_LT(Adapter().wpsCountdown, 70);
             machine.world.PressWpsButton();
         }},
        {62s, [&](CWpsDlg&) { EXPECT_GE(Adapter().wpsCountdown, 118); }},
        // The window's own 120 s run out first: its failure.
        {122s, [&](CWpsDlg& dialog) {
             ExpectFailure(dialog, u"Please check the WPS status");
             EXPECT_EQ(Adapter().wpsStatus, WpsRunning);
             driver->Click(dialog.connectButton); // Back: the engine stops
             EXPECT_EQ(Adapter().wpsStatus, WpsIdle);
             EXPECT_EQ(dialog.connectButton.text, u"Connect");
             EXPECT_FALSE(dialog.connectPanel.IsVisible());
             EXPECT_FALSE(machine.world.Status().wpsRunning);
             driver->Click(dialog.closeButton);
         }},
    });
    End(145s);
    Run();
}

TEST_F(WpsFlowTest, TwoRoutersInPushButtonModeAreAnOverlap)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             PressRouter(home);
             PressRouter(office);
             driver->Click(dialog.connectButton);
         }},
        {4s, [&](CWpsDlg& dialog) {
             ExpectFailure(dialog, u"Multiple device PBC connection leads to failure");
             EXPECT_EQ(Link(), LinkDisconnected);
             driver->Click(dialog.closeButton);
         }},
    });
    End(30s);
    Run();
}

TEST_F(WpsFlowTest, TheAdaptersPinCopiedAndEnteredAtTheRouterConnects)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             driver->Click(dialog.modeRadios[1]);
             EXPECT_TRUE(dialog.pinPanel.IsVisible());
             ExpectRoomAround(dialog, dialog.pinPanel);
             std::u16string first = dialog.pinPanel.pinText.text;
             EXPECT_EQ(first.size(), 8u);
             // Choosing the mode again makes a new PIN; Copy takes the one shown.
             driver->Click(dialog.modeRadios[0]);
             driver->Click(dialog.modeRadios[1]);
             EXPECT_NE(dialog.pinPanel.pinText.text, first);
             driver->Click(dialog.pinPanel.copyButton);
             EXPECT_EQ(CDesktop::ClipboardText(), dialog.pinPanel.pinText.text);
             driver->Click(dialog.connectButton);
         }},
        {10s, [&](CWpsDlg&) {
             EXPECT_EQ(Adapter().wpsStatus, WpsRunning);
             EnterPinAtRouter(home, Utf16ToUtf8(CDesktop::ClipboardText()));
         }},
        {13s, [&](CWpsDlg& dialog) {
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connected");
             driver->Click(dialog.closeButton);
         }},
    });
    At(40s, [&] {
        EXPECT_EQ(LinkedSsid(), home);
        EXPECT_EQ(LastProfileSsid(), home);
    });
    End(41s);
    Run();
}

TEST_F(WpsFlowTest, AnotherPinAtTheRouterNeverConnects)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             driver->Click(dialog.modeRadios[1]);
             driver->Click(dialog.connectButton);
             EnterPinAtRouter(home, "12345670");
         }},
        {122s, [&](CWpsDlg& dialog) {
             ExpectFailure(dialog, u"Please check the PIN code");
             EXPECT_NE(Link(), LinkConnected);
             driver->Click(dialog.closeButton);
         }},
    });
    End(145s);
    Run();
}

// The router's PIN mode is hidden; its edit still takes only what it should.
TEST_F(WpsFlowTest, APinOfTheWrongLengthIsRefused)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             dialog.modeRadios[2].SetCheck(true);
             dialog.OnCommand(1051);
             EXPECT_TRUE(dialog.pinPanel.pinEdit.IsVisible());
             driver->Type(dialog.pinPanel.pinEdit, u"12a345");
             EXPECT_EQ(dialog.pinPanel.pinEdit.Text(), u"12345");
             driver->After(500ms, [&] {
                 auto* box = dynamic_cast<CMessageBox*>(driver->FindWindow(CMessageBox::templateId));
                 ASSERT_NE(box, nullptr);
                 EXPECT_EQ(box->Control(CMessageBox::messageId)->Text(), u"Please input correct PIN Code!");
                 box->EndDialog(CDialog::ResultOk);
             });
             driver->Click(dialog.connectButton);
             EXPECT_EQ(Adapter().wpsStatus, WpsIdle);
             EXPECT_FALSE(dialog.wpsRunning);
             EXPECT_EQ(dialog.connectButton.text, u"Connect");
             driver->Click(dialog.closeButton);
         }},
    });
    End(30s);
    Run();
}

// The adapter goes while the message box refuses a PIN: both windows close.
TEST_F(WpsFlowTest, UnpluggedUnderThePinMessageBoxClosesItWithTheWindow)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             dialog.modeRadios[2].SetCheck(true);
             dialog.OnCommand(1051);
             driver->Type(dialog.pinPanel.pinEdit, u"123");
             driver->After(500ms, [&] {
                 ASSERT_NE(driver->FindWindow(CMessageBox::templateId), nullptr);
                 machine.world.Unplug();
             });
             driver->Click(dialog.connectButton);
             EXPECT_EQ(driver->FindWindow(CMessageBox::templateId), nullptr);
             EXPECT_EQ(Adapter().wpsStatus, WpsIdle);
         }},
    });
    At(25s, [&] {
        EXPECT_EQ(Wps(), nullptr);
        EXPECT_EQ(driver->FindWindow(CMessageBox::templateId), nullptr);
        EXPECT_EQ(ActivePopup(), nullptr);
    });
    End(26s);
    Run();
}

TEST_F(WpsFlowTest, ClosingTheWindowDuringAnAttemptStopsIt)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) { driver->Click(dialog.connectButton); }},
        {5s, [&](CWpsDlg& dialog) {
             EXPECT_TRUE(machine.world.Status().wpsRunning);
             driver->After(100ms, [&] {
                 EXPECT_EQ(Wps(), nullptr);
                 EXPECT_EQ(Adapter().wpsStatus, WpsIdle);
                 EXPECT_FALSE(machine.world.Status().wpsRunning);
             });
             driver->Click(dialog.closeButton);
         }},
    });
    At(27s, [&] {
        // No poll after the stop: the router's partner is gone.
        int left = Adapter().wpsCountdown;
        PressRouter(home);
        driver->After(10s, [&, left] {
            EXPECT_EQ(Adapter().wpsCountdown, left);
            EXPECT_NE(LinkedSsid(), home);
        });
    });
    End(40s);
    Run();
}

// Closed at the instant after Connect, before the engine has even begun:
// the attempt the window started ends all the same.
TEST_F(WpsFlowTest, ClosingTheWindowRightAfterConnectStopsTheAttempt)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) {
             // As the two clicks come, with nothing run between them.
             dialog.OnCommand(dialog.connectButton.Id());
             dialog.OnCommand(dialog.closeButton.Id());
         }},
    });
    At(22s, [&] {
        EXPECT_EQ(Wps(), nullptr);
        EXPECT_EQ(Adapter().wpsStatus, WpsIdle);
        EXPECT_FALSE(machine.world.Status().wpsRunning);
        int left = Adapter().wpsCountdown;
        PressRouter(home);
        driver->After(10s, [&, left] {
            EXPECT_EQ(Adapter().wpsCountdown, left);
            EXPECT_FALSE(machine.world.Status().wpsRunning);
            EXPECT_NE(LinkedSsid(), home);
        });
    });
    End(40s);
    Run();
}

TEST_F(WpsFlowTest, ASuccessInTheTickThatWouldTimeOutIsASuccess)
{
    WithWpsWindow(20s, {
        {1s, [&](CWpsDlg& dialog) { driver->Click(dialog.connectButton); }},
        // The engine polls at 0.3 s past each second, the window ticks on it.
        {6500ms, [&](CWpsDlg&) { PressRouter(home); }},
        {7500ms, [&](CWpsDlg& dialog) {
             EXPECT_EQ(Adapter().wpsStatus, WpsSucceeded);
             dialog.wpsSeconds = 1;
         }},
        {10s, [&](CWpsDlg& dialog) {
             EXPECT_EQ(dialog.connectPanel.headline.text, u"Connected");
             driver->Click(dialog.closeButton);
         }},
    });
    End(30s);
    Run();
}

TEST_F(WpsFlowTest, UnavailableWithTheRadioOff)
{
    At(20s, [&] { driver->Click(window->stationPanel.radioButton); });
    WithWpsWindow(25s, {
        {1s, [&](CWpsDlg& dialog) {
             EXPECT_FALSE(dialog.wpsAvailable);
             EXPECT_FALSE(dialog.modeRadios[0].IsEnabled());
             EXPECT_FALSE(dialog.modeRadios[1].IsEnabled());
             EXPECT_FALSE(dialog.connectButton.IsEnabled());
             EXPECT_EQ(dialog.connectButton.disabledImage, program->app.skin.btnCancelLongDisable);
             driver->Click(dialog.closeButton);
         }},
    });
    End(30s);
    Run();
}

class WpsSoftApTest : public WpsFlowTest {};

TEST_F(WpsSoftApTest, UnavailableInSoftApMode)
{
    const char* root = "Software\\Kavlo\\Zarnwell";
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, root));
    ASSERT_TRUE(registry.SetNumber(HiveLocalMachine, root, "NetworkMode", 1));
    WithWpsWindow(30s, {
        {1s, [&](CWpsDlg& dialog) {
             EXPECT_FALSE(dialog.wpsAvailable);
             EXPECT_FALSE(dialog.connectButton.IsEnabled());
             driver->Click(dialog.closeButton);
         }},
    });
    // The adapter's button in access-point mode is not acted on.
    At(35s, [&] { machine.world.PressWpsButton(); });
    At(38s, [&] { EXPECT_EQ(Adapter().wpsStatus, WpsIdle); });
    End(40s);
    Run();
}

} // namespace
