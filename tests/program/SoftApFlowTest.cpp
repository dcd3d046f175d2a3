/*
 * Tests the SoftAP tab end to end on the simulated machine in virtual time. Each test nests
 * callbacks through At (absolute time), driver->After (relative time) and the fixture's When
 * (polls every 250 ms), then calls Run to play them. A shift starts with a click on a shift button
 * and counts as ended once the SoftAP tab button is enabled again. Its outcome is read from the
 * panel's result and count texts and from the world's status. Modal popups (wait, message box,
 * client list, QR code, help) run inside the click that opens them, so a callback scheduled just
 * before that click reads and closes the popup, and the click returns only afterwards.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "sim/SimVerbs.h"
#include "tests/program/SoftApFlowFixture.h"
#include "ui/framework/CMessageBox.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "ui/softap/CChangeClientsDlg.h"
#include "ui/softap/CChangeQrDlg.h"
#include "ui/softap/CChangeWifiHelpDlg.h"

using namespace std::chrono_literals;

// The SoftAP tab driven with the mouse over the shipped world, the whole
// program in virtual time: the shift in both directions, its failure and
// retry, the access point's settings and the phones that join it.
namespace {

// Registry key that holds NetworkMode, read back after Run to see which mode the program stored.
const char* const root = SoftApRoot;

class SoftApFlowTest : public SoftApFlowFixture {
protected:
    explicit SoftApFlowTest(uint32_t locale = 1033) : SoftApFlowFixture(locale) {}

    // EXPECT rather than ASSERT: a refused add is recorded as a failure with the world's error
    // text, and the scenario still goes on.
    void AddPhone(const std::string& name, const std::string& passphrase)
    {
        SimPhone phone;
        phone.name = name;
        phone.passphrase = passphrase;
        std::string error;
        EXPECT_TRUE(machine.world.AddPhone(phone, error)) << error;
    }
    // Looks a phone up by name, and the first match wins. An unknown name reads as PhoneAway, so a
    // phone that was removed and one that was never added look the same.
    SimPhoneState PhoneState(const std::string& name)
    {
        for (const SimPhoneView& view : machine.world.Phones())
            if (view.phone.name == name)
                return view.state;
        return PhoneAway;
    }
    // The shift ends in "Sharing failure" with Retry; `mend` puts right what
    // broke it, and Retry succeeds.
    void ShiftFailsAndRetrySucceedsOnce(std::function<void()> mend)
    {
        // All callbacks capture by reference, including mend. Run is called inside this method so
        // those references stay alive while the callbacks fire.
        At(16000ms, [&] {
            ShiftToSoftAp();
            // The failure is seen once the tab button is enabled again, and ModeSoftApDown marks a
            // shift that ended without the access point.
            When(1ms, [&] { return !ShiftRunning(); }, [&] {
                EXPECT_EQ(app.currentMode, ModeSoftApDown);
                EXPECT_EQ(Panel().resultText.Text(), u"Sharing failure");
                EXPECT_TRUE(Panel().resultText.IsVisible());
                EXPECT_FALSE(Panel().countText.IsVisible());
                EXPECT_TRUE(Panel().retryPanel.IsVisible());
                EXPECT_FALSE(Panel().settingsPanel.IsVisible());
                // The count stays idle while the access point is down.
                driver->After(3s, [&] {
                    EXPECT_FALSE(Panel().countText.IsVisible());
                    // Mends the world first, then starts polling for the wait popup. The poll runs
                    // from inside the modal wait that the Retry click below opens.
                    mend();
                    When(1ms, [&] { auto* wait = driver->FindWindow(CChangeWaitDlg::templateId); return wait && wait->IsVisible(); },
                         [&] { EXPECT_EQ(static_cast<CChangeWaitDlg*>(ActivePopup())->text.Text(), u"Sharing..."); });
                    // Returns only when the wait has closed, so the checks below see the final
                    // state of the retried shift.
                    driver->Click(Panel().retryPanel.retryButton); // the wait runs inside
                    EXPECT_EQ(app.currentMode, ModeSoftAp);
                    EXPECT_TRUE(ShowsSuccess());
                    EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 0");
                    EXPECT_TRUE(Panel().settingsPanel.IsVisible());
                    // Closing the main window ends the program, and with it Run.
                    End();
                });
            });
        });
        Run();
    }
};

TEST_F(SoftApFlowTest, ShiftToSoftApShowsShiftingThenSuccessAndCountsThePhonesThatJoin)
{
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, root)); // as installed
    // Holds the virtual time of the click, so the shift's end can be placed on the panel timer's
    // grid.
    std::chrono::milliseconds clicked{};
    // While the Station tab's first scan still runs: its end leaves the tabs disabled.
    At(3000ms, [&] {
        ShiftToSoftAp();
        // The shift click is not modal, so Now() right after it is the click time.
        clicked = clock.Now();
        EXPECT_EQ(app.currentMode, ModeSoftAp);
        EXPECT_EQ(Panel().resultText.Text(), u"Shifting...");
        EXPECT_TRUE(Panel().resultText.IsVisible());
        EXPECT_TRUE(Panel().shiftAnimation.IsVisible());
        EXPECT_TRUE(Panel().shiftAnimation.IsPlaying());
        EXPECT_FALSE(Panel().picture.IsVisible());
        // Neither tab nor a second shift while it runs.
        EXPECT_FALSE(window->stationTabButton.IsEnabled());
        EXPECT_FALSE(window->softApTabButton.IsEnabled());
        EXPECT_FALSE(Panel().shiftPanel.shiftButton.IsEnabled());
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            EXPECT_FALSE(Adapter().modeSwitching);
            EXPECT_FALSE(window->stationPanel.scanning); // ended while the shift ran
            // The end falls on a whole tick of the shift panel's timer, seen 1 ms later.
            EXPECT_EQ((clock.Now() - clicked) % 1000ms, 1ms);
            EXPECT_TRUE(ShowsSuccess());
            EXPECT_FALSE(Panel().shiftAnimation.IsPlaying()) << "nothing plays out of sight";
            EXPECT_FALSE(window->stationSoftApPanel.shiftAnimation.IsPlaying());
            EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 0");
            EXPECT_TRUE(Panel().settingsPanel.IsVisible());
            EXPECT_FALSE(Panel().shiftPanel.IsVisible());
            EXPECT_TRUE(window->stationTabButton.IsEnabled());
            EXPECT_TRUE(machine.world.Status().softApRunning);
            AddPhone("Talvo", Passphrase());
            When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, [&] {
                AddPhone("Orrin", Passphrase());
                // The wrong passphrase must be refused, so the count should stop at 2.
                AddPhone("Stranger", "not-the-password");
                When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 2"; }, [&] {
                    // Ten more seconds prove that the refused phone never raises the count.
                    driver->After(10s, [&] {
                        EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 2");
                        EXPECT_EQ(PhoneState("Stranger"), PhoneRefused);
                        End();
                    });
                });
            });
        });
    });
    Run();
    // Starts at 7 so that a query which writes nothing fails the check for 1, the mode the
    // successful shift stores.
    uint32_t mode = 7;
    EXPECT_TRUE(registry.QueryNumber(HiveLocalMachine, root, "NetworkMode", mode));
    EXPECT_EQ(mode, 1u);
}

TEST_F(SoftApFlowTest, AShiftWithoutInternetFailsAndRetrySucceedsOnceTheConnectionIsUp)
{
    // The shared connection is taken down before the program starts, so the first shift has no
    // Internet to share.
    ASSERT_TRUE(machine.world.SetConnectionUp("Local Area Connection", false));
    ShiftFailsAndRetrySucceedsOnce([&] { ASSERT_TRUE(machine.world.SetConnectionUp("Local Area Connection", true)); });
}

// Sharing the system never lets take is a failure, not a success without Internet.
TEST_F(SoftApFlowTest, AShiftWhoseSharingTheSystemRefusesFailsAndRetrySucceedsOnceItIsAllowed)
{
    // A text verb to the simulated world; the exact reply confirms it was understood before the
    // program runs.
    EXPECT_EQ(SimAnswer(machine.world, "sharing refuse"), "ok sharing refused");
    ShiftFailsAndRetrySucceedsOnce([&] { EXPECT_EQ(SimAnswer(machine.world, "sharing allow"), "ok sharing allowed"); });
}

TEST_F(SoftApFlowTest, ShiftBackToStationFromTheStationTabEndsAtTheFirstTickOnTheListWithAScan)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return ShowsSuccess() && !ShiftRunning(); }, [&] {
            driver->Click(window->stationTabButton);
            // Clicking the Station tab while in SoftAP mode shows the Station tab's own SoftAP
            // panel instead of the network list.
            EXPECT_EQ(app.softApTabActive, 0);
            EXPECT_TRUE(StationTabPanel().IsVisible());
            EXPECT_FALSE(window->stationPanel.IsVisible());
            EXPECT_EQ(StationTabPanel().countText.Text(), u"Current Mode: SoftAP Mode");
            EXPECT_EQ(StationTabPanel().shiftPanel.shiftButton.Text(), u"Shift to Station Mode");
            driver->Click(StationTabPanel().shiftPanel.shiftButton);
            EXPECT_EQ(app.currentMode, ModeStation);
            EXPECT_EQ(StationTabPanel().resultText.Text(), u"Shifting...");
            // The switch to Station takes no time; the shift still ends only at the first tick.
            driver->After(999ms, [&] {
                EXPECT_FALSE(Adapter().modeSwitching);
                EXPECT_TRUE(ShiftRunning());
                EXPECT_TRUE(StationTabPanel().IsVisible());
            });
            driver->After(1001ms, [&] {
                EXPECT_FALSE(ShiftRunning());
                EXPECT_TRUE(window->stationPanel.IsVisible());
                EXPECT_FALSE(StationTabPanel().IsVisible());
                // Landing back on the network list starts a scan straight away.
                EXPECT_TRUE(window->stationPanel.scanning);
                EXPECT_FALSE(machine.world.Status().apMode);
                // The SoftAP tab offers the shift again.
                EXPECT_EQ(Panel().countText.Text(), u"Current Mode: Station Mode");
                EXPECT_EQ(Panel().shiftPanel.shiftKind, 2);
                End();
            });
        });
    });
    Run();
}

// A switch that says it is over within the first second: the shift still
// ends only at the first tick of the panel's timer.
TEST_F(SoftApFlowTest, AShiftToSoftApWhoseSwitchEndsWithinASecondEndsAtTheFirstTick)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        driver->After(400ms, [&] {
            // Forces the adapter to report its switch as done at 400 ms, well before the panel
            // timer's first tick.
            Adapter().modeSwitchDone = true;
            Adapter().modeSwitching = false;
        });
        driver->After(999ms, [&] {
            EXPECT_TRUE(ShiftRunning());
            EXPECT_EQ(Panel().resultText.Text(), u"Shifting...");
        });
        driver->After(1001ms, [&] {
            EXPECT_FALSE(ShiftRunning());
            EXPECT_TRUE(ShowsSuccess());
            EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 0");
        });
        // The adapter's own switch runs on to its end.
        When(1001ms, [&] { return machine.world.Status().softApRunning && Adapter().modeSwitchDone; },
             [&] { End(); });
    });
    Run();
}

// A switch that never says it is over: the shift gives up after its limit.
TEST_F(SoftApFlowTest, AShiftEndsByItsTickLimitSixtyTowardsStationAndOneHundredTwentyTowardsSoftAp)
{
    std::chrono::milliseconds clicked{};
    // Holds the adapter's flag up half a second after every tick until the shift ends.
    std::function<void()> holdSwitching = [&] {
        Adapter().modeSwitching = true;
        if (ShiftRunning())
            driver->After(1000ms, holdSwitching);
    };
    At(16000ms, [&] {
        ShiftToSoftAp();
        clicked = clock.Now();
        driver->After(500ms, holdSwitching);
        // Towards SoftAP the limit is 120 ticks: still running at 119 999 ms, ended at 120 001 ms.
        driver->After(119999ms, [&] { EXPECT_TRUE(ShiftRunning()); });
        driver->After(120001ms, [&] {
            EXPECT_FALSE(ShiftRunning());
            // Lowers the flag that the last hold raised, so the program no longer sees a switch
            // running.
            Adapter().modeSwitching = false;
            EXPECT_TRUE(ShowsSuccess()); // the switch itself came up long before
            driver->Click(window->stationTabButton);
            // Starts the shift back to Station right away, which then runs into the 60-tick limit
            // checked below.
            driver->Click(StationTabPanel().shiftPanel.shiftButton);
            driver->After(500ms, holdSwitching);
            driver->After(59999ms, [&] { EXPECT_TRUE(ShiftRunning()); });
            driver->After(60001ms, [&] {
                EXPECT_FALSE(ShiftRunning());
                Adapter().modeSwitching = false;
                // Ended by its limit, the shift towards Station still lands on the network list.
                EXPECT_TRUE(window->stationPanel.IsVisible());
                End();
            });
        });
    });
    Run();
}

TEST_F(SoftApFlowTest, TheClientCountStandsStillWhileTheStationTabShowsAndCatchesUpOnTheSoftApTab)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return ShowsSuccess() && !ShiftRunning(); }, [&] {
            driver->Click(window->stationTabButton);
            // softApTabActive is 0 while the Station tab shows; the count on the SoftAP panel must
            // not move during that time.
            ASSERT_EQ(app.softApTabActive, 0);
            AddPhone("Pixel", Passphrase());
            When(1ms, [&] { return PhoneState("Pixel") == PhoneJoined; }, [&] {
                // Five seconds after the phone joined, the hidden panel still shows 0.
                driver->After(5s, [&] {
                    EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 0");
                    driver->Click(window->softApTabButton);
                    // After returning to the tab, the panel timer's next tick (within 1001 ms)
                    // brings the count up to date.
                    driver->After(1001ms, [&] {
                        EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 1");
                        End();
                    });
                });
            });
        });
    });
    Run();
}

TEST_F(SoftApFlowTest, ARestartInSoftApModeShowsTheWaitAndBringsTheAccessPointBack)
{
    // Written before the program starts, so its start restores SoftAP mode.
    StoreSoftApMode();
    // The mode is restored while the adapter initialises: the window shows at
    // its second tick, and the wait half a second later, visible.
    At(4502ms, [&] {
        // dynamic_cast yields null if no popup or a popup of another type is active, and the
        // ASSERT then ends this lambda.
        auto* wait = dynamic_cast<CChangeWaitDlg*>(ActivePopup());
        ASSERT_NE(wait, nullptr);
        EXPECT_TRUE(wait->IsVisible());
        EXPECT_EQ(wait->waitKind, WaitSharing);
        // The main window stays disabled while the modal wait runs.
        EXPECT_FALSE(window->IsEnabled());
        EXPECT_FALSE(Panel().resultText.IsVisible());
    });
    At(4600ms, [&] {
        // Polls from 4600 ms until the wait has closed and nothing is modal any more.
        When(1ms, [&] { return ActivePopup() == nullptr; }, [&] {
            EXPECT_TRUE(window->IsEnabled());
            EXPECT_TRUE(ShowsSuccess());
            EXPECT_EQ(app.currentMode, ModeSoftAp);
            EXPECT_TRUE(machine.world.Status().softApRunning);
            AddPhone("Talvo", Passphrase());
            When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, [&] { End(); });
        });
    });
    Run();
}

TEST_F(SoftApFlowTest, ShiftedToSoftApAndStartedAgainOnTheSameStoreTheAccessPointIsBackOnItsTab)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return ShowsSuccess() && !ShiftRunning(); }, [&] { End(); });
    });
    Run();

    // Starts a second program on the same registry store, which the first run left in SoftAP mode.
    RestartComputer();
    ASSERT_FALSE(machine.world.Status().softApRunning);
    // At is absolute and the clock ran on through the first run, so the schedule is made relative
    // to Now().
    At(clock.Now() + 1ms, [&] {
        When(1ms, [&] { return dynamic_cast<CChangeWaitDlg*>(ActivePopup()) != nullptr; }, [&] {
            EXPECT_EQ(static_cast<CChangeWaitDlg*>(ActivePopup())->text.Text(), u"Sharing...");
            When(1ms, [&] { return ActivePopup() == nullptr; }, [&] {
                // Reads program->app, because the fixture's app reference still points at the
                // first program's app.
                EXPECT_EQ(program->app.currentMode, ModeSoftAp);
                EXPECT_NE(program->app.softApTabActive, 0);
                EXPECT_TRUE(Panel().IsVisible());
                EXPECT_TRUE(ShowsSuccess());
                EXPECT_EQ(Panel().countText.Text(), u"Current Connection: 0");
                EXPECT_TRUE(Panel().settingsPanel.IsVisible());
                EXPECT_TRUE(machine.world.Status().softApRunning);
                AddPhone("Talvo", Passphrase());
                When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, [&] { End(); });
            });
        });
    });
    Run();
}

TEST_F(SoftApFlowTest, StartedHiddenInSoftApModeTheWaitRunsUnseenUntilTheTrayShowsIt)
{
    StoreSoftApMode();
    At(4502ms, [&] {
        auto* wait = dynamic_cast<CChangeWaitDlg*>(ActivePopup());
        ASSERT_NE(wait, nullptr);
        // Started hidden, the wait exists but is invisible; the tray press shows the window and
        // the wait with it.
        EXPECT_FALSE(wait->IsVisible());
        EXPECT_FALSE(window->IsVisible());
        window->tray.Press(false);
        EXPECT_TRUE(window->IsVisible());
        EXPECT_TRUE(wait->IsVisible());
        When(1ms, [&] { return ActivePopup() == nullptr; }, [&] {
            EXPECT_TRUE(ShowsSuccess());
            End();
        });
    });
    // The "hide" argument starts the program with its main window hidden.
    Run({"hide"});
}

// Same fixture; a separate name groups the settings editor tests.
class SoftApSettingsTest : public SoftApFlowTest {};

TEST_F(SoftApSettingsTest, ANewPasswordReconfiguresTheAccessPointTheOldPhoneDropsTheNewOneJoins)
{
    OnceUp([&] {
        // The editor's read-only rows are compared with what the adapter reports, with the SSID
        // and passphrase converted from UTF-8.
        const std::string ssid = Adapter().SoftApProfile().ssid;
        EXPECT_EQ(Editor().ssidValue.Text(), Utf8ToUtf16(ssid));
        EXPECT_EQ(Editor().securityValue.Text(), u"WPA-PSK");
        EXPECT_EQ(Editor().passwordValue.Text(), Utf8ToUtf16(Passphrase()));
        EXPECT_FALSE(Editor().ssidEdit.IsVisible());
        // The stick's 2.4 GHz is no choice: the written three rows alone.
        EXPECT_FALSE(Editor().bandLabel.IsVisible());
        AddPhone("Old", Passphrase());
        When(1ms, [&] { return PhoneState("Old") == PhoneJoined; }, [&] {
            // A Change click enters edit mode: the edits appear, Cancel shows, and the button
            // becomes OK.
            driver->Click(Editor().changeButton);
            EXPECT_TRUE(Editor().editMode);
            EXPECT_TRUE(Editor().ssidEdit.IsVisible());
            EXPECT_FALSE(Editor().bandList.IsVisible());
            EXPECT_TRUE(Editor().cancelButton.IsVisible());
            EXPECT_EQ(Editor().changeButton.Text(), u"OK");
            Retype(Editor().ssidEdit, u"Kavlo Lounge");
            // Index 2 of the security list is WPA2-PSK, as the next line checks.
            driver->Choose(Editor().securityList, 2);
            EXPECT_EQ(Editor().securityList.Text(), u"WPA2-PSK");
            Retype(Editor().passwordEdit, u"new-secret-42");
            // OK applies the new settings to the running access point and leaves edit mode.
            driver->Click(Editor().changeButton);
            EXPECT_FALSE(Editor().editMode);
            EXPECT_EQ(Editor().ssidValue.Text(), u"Kavlo Lounge");
            EXPECT_EQ(Editor().securityValue.Text(), u"WPA2-PSK");
            EXPECT_EQ(Editor().passwordValue.Text(), u"new-secret-42");
            EXPECT_EQ(Editor().changeButton.Text(), u"Change");
            AddPhone("New", "new-secret-42");
            When(1ms, [&] { return PhoneState("New") == PhoneJoined; }, [&] {
                // After the reconfiguration, the phone that still holds the old passphrase is no
                // longer joined.
                EXPECT_NE(PhoneState("Old"), PhoneJoined);
                SimStatus status = machine.world.Status();
                EXPECT_EQ(status.softApSsid, "Kavlo Lounge");
                EXPECT_EQ(status.softApSecurity, SecurityWpa2Psk);
                EXPECT_EQ(status.softApChannel, 1);
                When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, [&] {
                    // Shown again, the editor reads what the adapter stored.
                    Editor().LoadSettings();
                    EXPECT_EQ(Editor().ssidValue.Text(), u"Kavlo Lounge");
                    EXPECT_EQ(Editor().passwordValue.Text(), u"new-secret-42");
                    End();
                });
            });
        });
    });
    Run();
}

TEST_F(SoftApSettingsTest, RefusedInputStaysInEditModeAndCancelPutsBackTheLoadedValues)
{
    OnceUp([&] {
        const std::u16string ssid = Editor().ssidValue.Text();
        const std::u16string password = Editor().passwordValue.Text();
        driver->Click(Editor().changeButton);
        // With each Chinese character counted as 3, ten of them plus "abc" make 30 + 3 = 33, over
        // the 32 limit. The later "ab" makes exactly 32, which passes.
        Retype(Editor().ssidEdit, std::u16string(10, u'\u4E2D') + u"abc");
        // Five ASCII characters, below the 8 minimum, so the password check fails once the SSID
        // passes.
        Retype(Editor().passwordEdit, u"short");
        std::u16string shown;
        // Scheduled before the click because the message box runs inside it; it copies the message
        // text and closes the box with OK.
        driver->After(10ms, [&] {
            auto* box = driver->FindWindow(CMessageBox::templateId);
            ASSERT_NE(box, nullptr);
            shown = box->Control(CMessageBox::messageId)->Text();
            box->EndDialog(CDialog::ResultOk);
        });
        driver->Click(Editor().changeButton); // the message box runs inside
        EXPECT_EQ(shown, u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)");
        EXPECT_TRUE(Editor().editMode);
        // After a refusal, focus goes to the field that was refused.
        EXPECT_TRUE(Editor().ssidEdit.HasFocus());
        Retype(Editor().ssidEdit, std::u16string(10, u'\u4E2D') + u"ab");
        driver->After(10ms, [&] {
            auto* box = driver->FindWindow(CMessageBox::templateId);
            ASSERT_NE(box, nullptr);
            shown = box->Control(CMessageBox::messageId)->Text();
            box->EndDialog(CDialog::ResultOk);
        });
        driver->Click(Editor().changeButton);
        EXPECT_EQ(shown, u"Password must be 64 Hexadecimal or 8 to 63 ASCII characters!");
        EXPECT_TRUE(Editor().passwordEdit.HasFocus());
        // "None" empties and disables the password.
        driver->Choose(Editor().securityList, 0);
        EXPECT_FALSE(Editor().passwordEdit.IsEnabled());
        EXPECT_EQ(Editor().passwordEdit.Text(), u"");
        // Cancel leaves edit mode and puts the values loaded before editing back into both the
        // rows and the edits.
        driver->Click(Editor().cancelButton);
        EXPECT_FALSE(Editor().editMode);
        EXPECT_EQ(Editor().ssidValue.Text(), ssid);
        EXPECT_EQ(Editor().passwordValue.Text(), password);
        EXPECT_EQ(Utf16ToUtf8(Editor().ssidEdit.Text()), Utf16ToUtf8(ssid));
        EXPECT_EQ(Editor().passwordEdit.Text(), password);
        EXPECT_TRUE(Editor().passwordEdit.IsEnabled());
        // Hidden, the password reads as stars of its length.
        driver->Click(Editor().showButton);
        // One star per UTF-16 unit of the password; a second click shows the password again.
        EXPECT_EQ(Editor().passwordValue.Text(), std::u16string(password.size(), u'*'));
        driver->Click(Editor().showButton);
        EXPECT_EQ(Editor().passwordValue.Text(), password);
        End();
    });
    Run();
}

// The adapter goes while the message box refuses the input: the box closes,
// nothing is applied.
TEST_F(SoftApSettingsTest, UnpluggedUnderARefusalClosesTheMessageBox)
{
    OnceUp([&] {
        const std::string passphrase = Passphrase();
        driver->Click(Editor().changeButton);
        Retype(Editor().passwordEdit, u"short");
        // The box opened by the click below is the active popup by then, and the unplug lands
        // while it is showing.
        driver->After(500ms, [&] {
            ASSERT_NE(driver->FindWindow(CMessageBox::templateId), nullptr);
            EXPECT_EQ(ActivePopup(), driver->FindWindow(CMessageBox::templateId));
            machine.world.Unplug();
        });
        const auto clicked = clock.Now();
        driver->Click(Editor().changeButton);
        // The click returns within 2 virtual seconds, so the box was closed by the unplug and not
        // by a click.
        EXPECT_LT(clock.Now(), clicked + 2s); // closed from outside, not by a click
        EXPECT_EQ(driver->FindWindow(CMessageBox::templateId), nullptr);
        EXPECT_EQ(ActivePopup(), nullptr);
        // The passphrase is unchanged, so nothing from the refused edit was applied.
        EXPECT_EQ(Passphrase(), passphrase);
        driver->After(5s, [&] { End(); });
    });
    Run();
}

TEST_F(SoftApSettingsTest, TheClientListShowsTheJoinedPhonesAndLosesOneThatLeaves)
{
    OnceUp([&] {
        AddPhone("Talvo", Passphrase());
        AddPhone("Orrin", Passphrase());
        When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 2"; }, [&] {
            // The hand cursor marks the count as clickable; clicking it opens the client list.
            EXPECT_TRUE(Panel().countText.ShowsHandCursor());
            std::vector<std::u16string> macs;
            for (const SimPhoneView& view : machine.world.Phones())
                macs.push_back(MacText(view.phone.mac));
            // Scheduled before the click on the count because the list runs inside that click.
            driver->After(3s, [&] {
                auto* list = dynamic_cast<CChangeClientsDlg*>(ActivePopup());
                ASSERT_NE(list, nullptr);
                // One header row plus one row per joined phone.
                EXPECT_EQ(list->grid.RowCount(), 3);
                EXPECT_EQ(list->grid.GetCell(0, 0)->text, u"MAC address");
                EXPECT_EQ(list->grid.GetCell(0, 2)->text, u"Connected for"); // how long, not a state
                for (int row = 1; row < list->grid.RowCount(); ++row) {
                    EXPECT_NE(std::find(macs.begin(), macs.end(), list->grid.GetCell(row, 0)->text), macs.end());
                    // Each client's address lies in the access point's subnet.
                    EXPECT_EQ(list->grid.GetCell(row, 1)->text.rfind(u"192.168.159.", 0), 0u);
                }
                const std::u16string before = list->grid.GetCell(1, 2)->text;
                ASSERT_TRUE(machine.world.RemovePhone("Talvo"));
                // list and before are copied because this lambda returns before the callback
                // fires; a reference to its locals would dangle.
                driver->After(2s, [&, list, before] {
                    EXPECT_EQ(list->grid.RowCount(), 2);
                    // With the first phone gone, the single data row is the second phone's, in the
                    // order the world listed them.
                    EXPECT_EQ(list->grid.GetCell(1, 0)->text, macs[1]);
                    // The time in the Connected for column keeps growing while the list is open.
                    EXPECT_NE(list->grid.GetCell(1, 2)->text, before); // counting on
                    driver->Click(list->closeButton);
                });
            });
            driver->Click(Panel().countText); // the list runs inside
            EXPECT_EQ(ActivePopup(), nullptr);
            End();
        });
    });
    Run();
}

// Since when each phone is connected, as the list shows it: a phone that
// rejoins counts from its return, also after a shift to Station and back.
TEST_F(SoftApSettingsTest, APhoneThatRejoinsCountsFromItsReturnAlsoAfterAShiftToStationAndBack)
{
    // The time the list shows for its one phone, read in the list opened by a click.
    auto listedTime = [this](std::u16string& time) {
        // Scheduled before the click below because the list is modal. It reads the one phone's
        // time and closes the list.
        driver->After(1500ms, [this, &time] {
            auto* list = dynamic_cast<CChangeClientsDlg*>(ActivePopup());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->grid.RowCount(), 2);
            // An empty string when the row count is wrong, so GetCell is never asked for a row
            // that is missing.
            time = list->grid.RowCount() == 2 ? list->grid.GetCell(1, 2)->text : u"";
            driver->Click(list->closeButton);
        });
        driver->Click(Panel().countText);
    };
    auto joined = [this] { return Panel().countText.Text() == u"Current Connection: 1"; };
    std::u16string time;
    OnceUp([&] {
        AddPhone("Talvo", Passphrase());
        When(1ms, joined, [&] {
            driver->After(40s, [&] {
                listedTime(time);
                // A text comparison of equal-format times, e.g. "0:00:43" ≥ "0:00:40"; this holds
                // while the hours are a single digit.
                EXPECT_GE(time, u"0:00:40");
                ASSERT_TRUE(machine.world.RemovePhone("Talvo"));
                When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 0"; }, [&] {
                    AddPhone("Talvo", Passphrase());
                    When(1ms, joined, [&] {
                        listedTime(time);
                        EXPECT_LT(time, u"0:00:05") << "counts from its return";
                        driver->After(40s, [&] {
                            driver->Click(window->stationTabButton);
                            driver->Click(StationTabPanel().shiftPanel.shiftButton);
                            When(1ms, [&] { return !ShiftRunning(); }, [&] {
                                ShiftToSoftAp();
                                When(1ms, [&] { return ShowsSuccess() && !ShiftRunning(); }, [&] {
                                    // A fresh access point starts with an empty roster, and the
                                    // phone still in the world joins it again.
                                    EXPECT_TRUE(Panel().roster.clients.empty()) << "the list starts empty";
                                    When(1ms, joined, [&] {
                                        listedTime(time);
                                        EXPECT_LT(time, u"0:00:05") << "counts from the new access point";
                                        End();
                                    });
                                });
                            });
                        });
                    });
                });
            });
        });
    });
    Run();
}

TEST_F(SoftApSettingsTest, TheQrCodeCarriesTheAccessPointAndItsSsidShowsUnderIt)
{
    OnceUp([&] {
        const std::string ssid = Adapter().SoftApProfile().ssid;
        // ssid is copied because this lambda returns before the QR check fires.
        driver->After(1s, [&, ssid] {
            auto* qr = dynamic_cast<CChangeQrDlg*>(ActivePopup());
            ASSERT_NE(qr, nullptr);
            // The standard Wi-Fi join text, in which the access point's WPA-PSK security appears
            // as T:WPA.
            EXPECT_EQ(qr->joinText, "WIFI:T:WPA;S:" + ssid + ";P:" + Passphrase() + ";;");
            EXPECT_GT(qr->code.matrix.size, 20);
            // Each QR module must get at least 4 pixels at the control's client size.
            EXPECT_GE(qr->code.ModulePixels(qr->code.ClientSize().width, qr->code.ClientSize().height), 4);
            EXPECT_EQ(qr->ssid.Text(), Utf8ToUtf16(ssid));
            driver->Click(qr->closeButton);
        });
        driver->Click(Editor().qrLink);
        EXPECT_EQ(ActivePopup(), nullptr);
        End();
    });
    Run();
}

} // namespace

// The phone help picture by language, with its fixed captions.
class SoftApHelpLanguageTest : public ProgramFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    // The test parameter becomes the locale the program starts with.
    SoftApHelpLanguageTest() : ProgramFixture(GetParam()) {}
};

TEST_P(SoftApHelpLanguageTest, ThePhoneHelpShowsThePictureOfTheLanguage)
{
    At(16000ms, [&] {
        driver->Click(window->softApTabButton);
        driver->Click(window->softApPanel.shiftPanel.shiftButton);
    });
    // By 60 s the shift started at 16 s has ended and the settings editor shows.
    At(60000ms, [&] {
        CChangeWifiDlg& editor = window->softApPanel.settingsPanel;
        ASSERT_TRUE(editor.IsVisible());
        driver->After(1s, [&] {
            auto* help = dynamic_cast<CChangeWifiHelpDlg*>(ActivePopup());
            ASSERT_NE(help, nullptr);
            // The locale 2052 selects the Chinese picture and captions; any other locale gets the
            // other picture.
            const bool chinese = GetParam() == 2052;
            EXPECT_TRUE(help->picture.normalImage.ends_with(chinese ? "/connect_help_chinese.png"
                                                                    : "/connect_help_other.png"))
                << help->picture.normalImage;
            EXPECT_EQ(help->selectCaption.Text(), chinese ? u"选择 Kavlo_xxxxxx" : u"Select Kavlo_xxxxxx");
            EXPECT_EQ(help->passwordCaption.Text(), chinese ? u"输入密码" : u"Enter the password");
            // Escape leaves the help open; only its close button closes it.
            driver->PressKey(*help, KeyEscape);
            EXPECT_TRUE(help->IsVisible());
            driver->Click(help->closeButton);
        });
        driver->Click(editor.helpLink);
        EXPECT_EQ(ActivePopup(), nullptr);
        window->EndDialog(CDialog::ResultCancel);
    });
    Run();
}

// Runs the help check once for each of the two locales.
INSTANTIATE_TEST_SUITE_P(Languages, SoftApHelpLanguageTest, ::testing::Values(1033u, 2052u));
