/*
 * Checks the main window, its no-adapter panel and its tray icon by running the window's modal
 * loop in virtual time. Each test first schedules actions and checks at virtual instants through
 * the fixture's driver, then calls Run. Run ends the loop with Cancel at a given time unless
 * something ends it sooner. The window ticks every two seconds from 2000 ms, and Check runs 1 ms
 * after its instant so that a tick due then has already run. State comes from the application's
 * adapter state and the fixture library's link, quality and radio, set by hand and picked up by
 * the window at its ticks.
 */
#include <gtest/gtest.h>

#include "ui/CApplicationDlg.h"
#include "ui/CExitDlg.h"
#include "ui/framework/CDesktop.h"
#include "ui/framework/CMenu.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "tests/ui/AppFixture.h"

using namespace std::chrono_literals;

namespace {

// The main window's loop in virtual time; the test acts inside it.
class ApplicationDlgTest : public AppFixture {
protected:
    // Runs the main window until `end` (virtual time), then asks it to end.
    int Run(std::chrono::milliseconds end)
    {
        // Cancel at `end` is what stops DoModal. Run returns Cancel unless something ended the
        // loop earlier; a confirmed exit ends it with Ok.
        driver->At(end, [this] { window.EndDialog(CDialog::ResultCancel); });
        return window.DoModal();
    }
    void SetState(std::chrono::milliseconds when, AdapterState state)
    {
        // Set from inside the loop, so the window only learns of it at one of its own later ticks.
        driver->At(when, [this, state] { app->adapter.adapterState = state; });
    }
    // Just after `when`, so the window's own timers due then have run.
    void Check(std::chrono::milliseconds when, std::function<void()> check)
    {
        // For example, Check(2000ms) runs at 2001 ms, after the tick due at 2000 ms, while
        // Check(1998ms) runs at 1999 ms, before it.
        driver->At(when + 1ms, std::move(check));
    }

    // The main window sits 80 px in from the work area's right edge and 80 px below its top. With
    // a 1920-wide work area at x 0 and a 400-wide window, x is 1920 - 400 - 80 = 1440.
    bool MainShown() const
    {
        CRect area = CDesktop::WorkArea();
        CRect r = window.ScreenRect();
        return window.IsVisible() && r.x == area.Right() - r.width - 80 && r.y == area.y + 80;
    }
    // The panel sits flush with the work area's bottom-right corner.
    bool PanelShown() const
    {
        CRect area = CDesktop::WorkArea();
        CRect r = window.noAdapterPanel.ScreenRect();
        return window.noAdapterPanel.IsVisible() && r.Right() == area.Right() && r.Bottom() == area.Bottom();
    }

    // Made after the fixture's application. Members are destroyed before the base, so the window
    // goes before the application.
    CApplicationDlg window;
    // An alias of the library's atomic, so a test writes link = LinkConnected directly.
    std::atomic<int>& link = library.link;
};

TEST_F(ApplicationDlgTest, ReadyAtStartShowsTheMainWindowAtTheFirstTickTopMostForHalfASecond)
{
    // With the adapter ready before the loop, the first tick shows the main window: hidden at 1999
    // ms, shown at 2001 ms.
    app->adapter.adapterState = AdapterReady;
    Check(1998ms, [&] { EXPECT_FALSE(MainShown()); });
    Check(2000ms, [&] {
        EXPECT_TRUE(MainShown());
        EXPECT_TRUE(window.IsTopMost());
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
        EXPECT_TRUE(window.tray.IsAdded());
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayStaDisconnect);
        EXPECT_EQ(window.tray.Tooltip(), u"Kavlo Network Adapter");
    });
    // Topmost lasts half a second: still set at 2499 ms and cleared by the 2500 ms step, so false
    // at 2501 ms.
    Check(2498ms, [&] { EXPECT_TRUE(window.IsTopMost()); });
    Check(2500ms, [&] { EXPECT_FALSE(window.IsTopMost()); });
    Run(3000ms);
    EXPECT_TRUE(window.stationTabButton.selected);
    EXPECT_FALSE(window.softApTabButton.selected);
}

TEST_F(ApplicationDlgTest, NoAdapterAtStartShowsTheNoAdapterPanelBottomRightAndTheNoAdapterIcon)
{
    // With no adapter, the first tick shows the panel instead of the main window and records the
    // state in shownAdapterState.
    app->adapter.adapterState = AdapterNone;
    Check(2000ms, [&] {
        EXPECT_TRUE(PanelShown());
        EXPECT_FALSE(window.IsVisible());
        EXPECT_EQ(window.noAdapterPanel.message.Text(), u"Please insert the network adapter");
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayCardNo);
        EXPECT_EQ(app->shownAdapterState, AdapterNone);
    });
    // Disabled later: both windows hide until the tray brings the panel back.
    SetState(3000ms, AdapterDisabled);
    // The Disabled state set at 3000 ms is acted on at the 4000 ms tick. A press without the menu
    // flag then brings the panel back showing the disabled-card picture.
    Check(4000ms, [&] {
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayStaDisconnect);
        window.tray.Press(false);
        EXPECT_TRUE(PanelShown());
        EXPECT_EQ(window.noAdapterPanel.picture.normalImage, app->skin.cardDisable);
    });
    Run(4500ms);
}

TEST_F(ApplicationDlgTest, InitialisingAtTheFirstTickShowsTheRightWindowOnceTheAdapterSettles)
{
    // Initialising shows neither window at the first tick; shownForState stays false until a
    // settled state arrives.
    app->adapter.adapterState = AdapterInitialising;
    Check(2000ms, [&] {
        EXPECT_FALSE(window.IsVisible());
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
        EXPECT_FALSE(window.shownForState);
    });
    SetState(3000ms, AdapterReady);
    // The Ready set at 3000 ms is acted on at the 4000 ms tick: the main window appears, the start
    // wait is flagged and the station panel scans.
    Check(4000ms, [&] {
        EXPECT_TRUE(MainShown());
        EXPECT_TRUE(window.showWaitOnStart);
        EXPECT_TRUE(window.stationPanel.scanning);
    });
    // Once only: the next change hides it again.
    SetState(5000ms, AdapterNone);
    Check(6000ms, [&] {
        EXPECT_FALSE(window.IsVisible());
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
    });
    Run(6500ms);
}

TEST_F(ApplicationDlgTest, UnplugWhileAModalWindowIsOpenClosesItAndHidesTheMainWindow)
{
    app->adapter.adapterState = AdapterReady;
    int aboutEnded = -1;
    // OnCommand runs a popup's own modal loop nested inside this check. The next line runs only
    // when that popup ends, so aboutEnded records the virtual time it closed.
    Check(2100ms, [&] {
        ASSERT_TRUE(MainShown());
        window.OnCommand(32775);
        aboutEnded = int(clock.Now().count());
    });
    // This check fires inside the nested loop at 3001 ms; the state it sets is acted on at the
    // 4000 ms tick.
    Check(3000ms, [&] {
        EXPECT_NE(ActivePopup(), nullptr);
        EXPECT_NE(driver->FindWindow(138), nullptr);
        app->adapter.adapterState = AdapterNone;
    });
    // By 4101 ms the tick has closed the popup, hidden the main window and switched to the no-card
    // icon; the tray press then shows the panel.
    Check(4100ms, [&] {
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_EQ(driver->FindWindow(138), nullptr);
        EXPECT_FALSE(window.IsVisible());
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayCardNo);
        window.tray.Press(false);
        EXPECT_TRUE(PanelShown());
    });
    Run(4500ms);
    // 4000 is the tick after the unplug, which proves the popup was closed by that tick and not by
    // the scheduled end.
    EXPECT_EQ(aboutEnded, 4000);
}

TEST_F(ApplicationDlgTest, HiddenStartShowsNothingButTheTrayIcon)
{
    app->adapter.adapterState = AdapterReady;
    // startHidden is read once at the first tick and cleared there, so only the tray can show the
    // window.
    app->startHidden = 1;
    Check(2000ms, [&] {
        EXPECT_FALSE(window.IsVisible());
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
        EXPECT_TRUE(window.tray.IsAdded());
        EXPECT_EQ(app->startHidden, 0);
        window.tray.Press(false);
        EXPECT_TRUE(MainShown());
    });
    Run(2500ms);
}

TEST_F(ApplicationDlgTest, WithoutATrayClosingMinimisesAndNoWindowHidesForGood)
{
    // With no tray host there is nowhere to hide to, so the window still shows despite
    // startHidden, and closing only minimises.
    ui->virtualTrayHost = false;
    app->adapter.adapterState = 3;
    app->startHidden = 1;
    Check(2000ms, [&] {
        EXPECT_TRUE(MainShown());
        driver->Click(window.closeButton);
        EXPECT_TRUE(window.IsVisible());
        EXPECT_TRUE(window.IsMinimised());
        window.OnClose(); // as the window manager asks
        EXPECT_TRUE(window.IsMinimised());
        app->adapter.adapterState = 0;
    });
    // Through the state change the main window went away and the panel took its place; the panel's
    // close button minimises it too.
    Check(4000ms, [&] {
        EXPECT_FALSE(window.IsVisible());
        EXPECT_TRUE(PanelShown());
        driver->Click(window.noAdapterPanel.closeButton);
        EXPECT_TRUE(PanelShown());
        EXPECT_TRUE(window.noAdapterPanel.IsMinimised());
        app->adapter.adapterState = 3;
    });
    Check(6000ms, [&] {
        // Shown again, out of the task bar.
        EXPECT_TRUE(MainShown());
        EXPECT_FALSE(window.IsMinimised());
    });
    Run(6500ms);
}

// The same check runs for each adapter state the first tick can show a window for.
class FirstTickTest : public ApplicationDlgTest, public testing::WithParamInterface<AdapterState> {};

TEST_P(FirstTickTest, WithoutATrayAWindowClosedInItsFirstHalfSecondStaysInTheTaskBar)
{
    // The first tick keeps the window it shows on top for half a second;
    // the end of that must not bring back what the user put away meanwhile.
    ui->virtualTrayHost = false;
    app->adapter.adapterState = GetParam();
    // The window the first tick shows for the parameter: the main window for AdapterReady,
    // otherwise the panel.
    CTDialog& shown = GetParam() == AdapterReady ? static_cast<CTDialog&>(window) : window.noAdapterPanel;
    // Closed at 2101 ms, inside the top-most span that ends at 2500 ms; at 3001 ms it must still
    // be minimised.
    Check(2100ms, [&] {
        ASSERT_TRUE(shown.IsVisible());
        driver->Click(shown.closeButton);
        EXPECT_TRUE(shown.IsMinimised());
    });
    Check(3000ms, [&] { EXPECT_TRUE(shown.IsMinimised()); });
    Run(3500ms);
}

// Two cases: Ready, which shows the main window, and None, which shows the panel.
INSTANTIATE_TEST_SUITE_P(MainWindowAndNoAdapterPanel, FirstTickTest, testing::Values(AdapterReady, AdapterNone));

TEST_F(ApplicationDlgTest, TopLevelWindowsAnnounceTheirOneSize)
{
    // A tiling compositor floats a window whose least and largest sizes are
    // one; it stretches any other over the output, and the skin breaks.
    app->adapter.adapterState = AdapterReady;
    Check(2000ms, [&] {
        // Switching to None while both windows still exist lets the loop check both at their
        // current sizes: minimum and maximum must both equal that size.
        app->adapter.adapterState = AdapterNone;
        for (CWindow* window : std::initializer_list<CWindow*>{&this->window, &this->window.noAdapterPanel}) {
            const CSize size{window->ScreenRect().width, window->ScreenRect().height};
            EXPECT_EQ(driver->SizeLimits(*window), std::make_pair(size, size)) << window->Id();
        }
    });
    Check(4000ms, [&] {
        // The panel the 4000 ms tick left hidden is placed on the press, and its limits must still
        // match its placed size.
        window.tray.Press(false); // placed and shown
        ASSERT_TRUE(PanelShown());
        const CSize size{window.noAdapterPanel.ScreenRect().width, window.noAdapterPanel.ScreenRect().height};
        EXPECT_EQ(driver->SizeLimits(window.noAdapterPanel), std::make_pair(size, size));
    });
    Run(4500ms);
}

TEST_F(ApplicationDlgTest, DragsFromTheTitleTextAsFromTheBareTitleBar)
{
    app->adapter.adapterState = AdapterReady;
    // Two grab points: (4, 4) in the bare title bar, and one inside the title text's rectangle.
    Check(2000ms, [&] {
        const CRect text = window.title.Rect();
        for (CPoint at : {CPoint{4, 4}, CPoint{text.x + 12, text.y + 6}}) {
            const CRect before = window.ScreenRect();
            driver->Press(window, at);
            driver->MoveMouse(window, {at.x - 30, at.y + 20});
            driver->Release(window, at); // where the pointer is over the moved window
            // Dragging 30 left and 20 down moves the window by the same amount; for example, an x
            // of 1440 becomes 1410.
            EXPECT_EQ(window.ScreenRect().x, before.x - 30) << at.x;
            EXPECT_EQ(window.ScreenRect().y, before.y + 20) << at.x;
        }
    });
    Run(2500ms);
}

TEST_F(ApplicationDlgTest, TheTrayGoingAwayShowsTheWindowThatWasHiddenInIt)
{
    app->adapter.adapterState = AdapterReady;
    app->startHidden = 1;
    Check(2000ms, [&] {
        EXPECT_FALSE(window.IsVisible());
        // The tray host vanishes at 2001 ms. The window stays hidden at 3999 ms and is shown by
        // the 4000 ms tick.
        ui->virtualTrayHost = false; // a panel restarting
    });
    Check(3998ms, [&] { EXPECT_FALSE(window.IsVisible()); });
    Check(4000ms, [&] {
        EXPECT_TRUE(MainShown());
        // The host returning at 4001 ms is noticed at a later tick, which re-adds the icon and
        // hides the window again.
        ui->virtualTrayHost = true;
    });
    Check(6000ms, [&] {
        // Back in the tray the restarted panel shows, as after any restart.
        EXPECT_TRUE(window.tray.IsAdded());
        EXPECT_FALSE(window.IsVisible());
        ui->virtualTrayHost = false; // and that tray goes too
    });
    Check(8000ms, [&] { EXPECT_TRUE(MainShown()); });
    Run(8500ms);
}

TEST_F(ApplicationDlgTest, RadioOffAtStartKeepsBothTabsDisabledThoughThePanelsAfterTheStationsAreMade)
{
    app->adapter.adapterState = AdapterReady;
    // The radio is off before the loop starts, so the first poll already finds it off.
    library.radioOff = true;
    auto disabled = [&] {
        EXPECT_FALSE(window.stationPanel.radioShownOn);
        EXPECT_FALSE(window.stationPanel.refreshButton.IsEnabled());
        EXPECT_FALSE(window.stationPanel.manualAddLink.IsEnabled());
        EXPECT_FALSE(window.stationTabButton.IsEnabled());
        EXPECT_FALSE(window.softApTabButton.IsEnabled());
    };
    // At 1 ms, before the first tick, the panels already exist and must start out disabled.
    Check(0ms, disabled);
    Check(2000ms, [&] {
        ASSERT_TRUE(MainShown());
        disabled();
    });
    Run(2500ms);
}

// A shift holds both tabs; when it ends they follow the radio, not the
// shift: switched off meanwhile (the adapter's own switch), it leaves them
// disabled.
TEST_F(ApplicationDlgTest, AShiftThatEndsWithTheRadioOffLeavesBothTabsDisabled)
{
    // On shifting, the station tab is disabled at once; turning the radio off then must keep both
    // tabs disabled when the shift ends.
    app->adapter.adapterState = AdapterReady;
    // After the first scan's five empty ticks.
    Check(30000ms, [&] {
        ASSERT_TRUE(window.softApTabButton.IsEnabled());
        driver->Click(window.softApTabButton);
        driver->Click(window.softApPanel.shiftPanel.shiftButton);
        EXPECT_FALSE(window.stationTabButton.IsEnabled());
        library.radioOff = true;
    });
    // The silent library's shift fails: no sharing, no address.
    Check(160000ms, [&] {
        // By 160001 ms the failed shift has left SoftApDown with the retry panel. Both tabs follow
        // the radio, which is off.
        EXPECT_EQ(app->currentMode, ModeSoftApDown);
        EXPECT_TRUE(window.softApPanel.retryPanel.IsVisible());
        EXPECT_FALSE(window.stationPanel.radioShownOn);
        EXPECT_FALSE(window.stationTabButton.IsEnabled());
        EXPECT_FALSE(window.softApTabButton.IsEnabled());
    });
    Run(160500ms);
}

// The radio switched off elsewhere (the desktop's own switch) is found by
// the main window's poll: the panel then offers what it offers after its own
// switch, nothing to add and no tab to shift with; back on, a scan brings
// them back.
TEST_F(ApplicationDlgTest, TheRadioSwitchedOffElsewhereDisablesTheTabsUntilItIsBack)
{
    // Both tabs and the manual-add link must be enabled first, so the later disabled states come
    // from the radio alone.
    app->adapter.adapterState = AdapterReady;
    // After the first scan's five empty ticks.
    Check(30000ms, [&] {
        ASSERT_TRUE(window.stationTabButton.IsEnabled());
        ASSERT_TRUE(window.stationPanel.manualAddLink.IsEnabled());
        library.radioOff = true;
    });
    // Within three seconds the poll finds the radio off.
    Check(33000ms, [&] {
        EXPECT_FALSE(window.stationPanel.radioShownOn);
        EXPECT_FALSE(window.stationPanel.manualAddLink.IsEnabled());
        EXPECT_FALSE(window.stationTabButton.IsEnabled());
        EXPECT_FALSE(window.softApTabButton.IsEnabled());
        library.radioOff = false;
    });
    // By 70 s, after it is switched back on, a scan has brought everything back.
    Check(70000ms, [&] {
        EXPECT_TRUE(window.stationPanel.radioShownOn);
        EXPECT_TRUE(window.stationPanel.manualAddLink.IsEnabled());
        EXPECT_TRUE(window.stationTabButton.IsEnabled());
        EXPECT_TRUE(window.softApTabButton.IsEnabled());
    });
    Run(70500ms);
}

TEST_F(ApplicationDlgTest, TrayIconFollowsTheLinkStateAndTheMode)
{
    app->adapter.adapterState = AdapterReady;
    Check(2000ms, [&] { link = LinkConnected; });
    // Connected in Station mode: the signal level of the quality, every tick.
    struct Level { int quality; const std::string& icon; };
    // Quality thresholds: 0 to 35 give level 1, 36 to 60 give level 2, and 61 to 100 give level 3.
    // Each boundary value appears on both sides.
    const std::vector<Level> levels = {{0, app->skin.trayStaConnect1}, {35, app->skin.trayStaConnect1},
                                       {36, app->skin.trayStaConnect2}, {60, app->skin.trayStaConnect2},
                                       {61, app->skin.trayStaConnect3}, {100, app->skin.trayStaConnect3}};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Quality is set just after one tick and checked just after the next. For i = 2, 36 is set
        // at 6001 ms and level 2 is expected at 8001 ms.
        driver->At(std::chrono::milliseconds(2001 + 2000 * i), [&, i] { library.quality = levels[i].quality; });
        Check(std::chrono::milliseconds(4000 + 2000 * i), [&, i] {
            EXPECT_EQ(app->shownLinkState, LinkConnected);
            EXPECT_EQ(window.tray.IconPath(), levels[i].icon) << levels[i].quality;
        });
    }
    Check(14000ms, [&] {
        // A link without an address still shows the level for its quality: 50 gives level 2.
        link = LinkNoAddress;
        library.quality = 50;
    });
    Check(16000ms, [&] {
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayStaConnect2);
        link = LinkDisconnected;
    });
    Check(18000ms, [&] {
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayStaDisconnect);
        // In SoftAP mode the icon ignores quality. Any link other than disconnected shows the
        // connected wifi icon.
        app->currentMode = ModeSoftAp;
        link = LinkNoAddress;
    });
    Check(20000ms, [&] {
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayWifiConnect);
        link = LinkDisconnected;
    });
    Check(22000ms, [&] { EXPECT_EQ(window.tray.IconPath(), app->skin.trayWifiDisconnect); });
    Run(22500ms);
}

TEST_F(ApplicationDlgTest, ARestartedTrayGetsTheIconOfTheStateBackAndBothWindowsHide)
{
    app->adapter.adapterState = AdapterNone;
    Check(2000ms, [&] {
        ASSERT_TRUE(PanelShown());
        // A re-created taskbar re-adds the icon for the shown state and hides the panel.
        window.OnTaskbarCreated();
        EXPECT_TRUE(window.tray.IsAdded());
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayCardNo);
        EXPECT_FALSE(window.noAdapterPanel.IsVisible());
        app->shownAdapterState = AdapterReady;
        app->currentMode = ModeSoftAp;
        // The icon comes from shownAdapterState and currentMode as they stand, with no new poll.
        window.OnTaskbarCreated();
        EXPECT_EQ(window.tray.IconPath(), app->skin.trayWifiConnect);
    });
    Run(2500ms);
}

TEST_F(ApplicationDlgTest, CloseHidesAndOnlyAConfirmedExitEndsTheLoop)
{
    app->adapter.adapterState = AdapterReady;
    Check(2100ms, [&] {
        driver->Click(window.closeButton);
        EXPECT_FALSE(window.IsVisible());
        EXPECT_TRUE(window.tray.IsAdded());
        // Escape on the hidden window must not show it. Once it is shown, neither Return nor
        // Escape closes it.
        driver->PressKey(window, KeyEscape);
        window.tray.Press(false);
        EXPECT_TRUE(MainShown());
        driver->PressKey(window, KeyReturn);
        driver->PressKey(window, KeyEscape);
        EXPECT_TRUE(window.IsVisible());
    });
    // Exit from the tray menu, cancelled, then confirmed from the info menu.
    Check(2200ms, [&] {
        // Scheduled before the press, so it runs while the menu opened by that press is shown.
        driver->After(10ms, [&] {
            ASSERT_NE(CMenu::Shown(), nullptr);
            EXPECT_EQ(CMenu::Shown()->items[1].text, u"Exit");
            EXPECT_EQ(CMenu::Shown()->items[1].bitmap, app->skin.menuClose);
            CMenu::ChooseShown(32772);
        });
        window.tray.Press(true);
    });
    Check(2300ms, [&] {
        // The exit choice opens a confirmation; cancelling it must leave the window and the loop
        // running.
        CDialog* confirm = driver->FindWindow(CExitDlg::templateId);
        ASSERT_NE(confirm, nullptr);
        driver->Click(static_cast<CExitDlg*>(confirm)->cancelButton);
    });
    Check(2400ms, [&] {
        EXPECT_TRUE(window.Exists());
        driver->After(10ms, [&] { CMenu::ChooseShown(32776); });
        driver->Click(window.infoButton);
    });
    Check(2500ms, [&] {
        CDialog* confirm = driver->FindWindow(CExitDlg::templateId);
        ASSERT_NE(confirm, nullptr);
        driver->Click(static_cast<CExitDlg*>(confirm)->exitButton);
    });
    EXPECT_EQ(Run(60000ms), CDialog::ResultOk);
    // The confirmation is answered at 2501 ms, and the loop ends at once with Ok.
    EXPECT_EQ(clock.Now(), 2501ms);
}

TEST_F(ApplicationDlgTest, TheTrayMenuOpensWhetherTheMainWindowShowsOrNot)
{
    app->adapter.adapterState = 3;
    std::vector<std::string> menus;
    // A right click on the tray icon; `choose` then picks from the menu shown.
    auto rightClick = [&](int choose) {
        // Records the shown menu's name, or "none" if no menu is shown, then makes the choice.
        driver->After(10ms, [&, choose] {
            CMenu* shown = CMenu::Shown();
            menus.push_back(shown ? shown->name : "none");
            CMenu::ChooseShown(choose);
        });
        window.tray.Press(true);
    };
    Check(2100ms, [&] {
        ASSERT_TRUE(MainShown());
        rightClick(0);
        driver->Click(window.closeButton);
        rightClick(32773); // Launch UI
    });
    Check(2200ms, [&] {
        EXPECT_TRUE(MainShown());
        rightClick(32773);
    });
    Check(2300ms, [&] {
        EXPECT_TRUE(MainShown());
        rightClick(32772); // Exit: the confirmation runs, and the tray still answers
    });
    Check(2400ms, [&] {
        ASSERT_NE(driver->FindWindow(CExitDlg::templateId), nullptr);
        rightClick(0);
        driver->Click(static_cast<CExitDlg*>(driver->FindWindow(CExitDlg::templateId))->exitButton);
    });
    EXPECT_EQ(Run(60000ms), CDialog::ResultOk);
    // The last check runs at 2401 ms. Its right click returns only when the menu choice is made at
    // 2411 ms, and the exit click then ends the loop.
    EXPECT_EQ(clock.Now(), 2411ms);
    // Five right clicks, each showing the tray menu whether the window is shown, hidden, or under
    // the exit confirmation.
    EXPECT_EQ(menus, (std::vector<std::string>{"tray", "tray", "tray", "tray", "tray"}));
}

TEST_F(ApplicationDlgTest, BothMenusAreDrawnInTheWindowsFace)
{
    app->adapter.adapterState = 3;
    // The face the title font is drawn in, for comparison with each menu's face.
    const std::u16string windowsFace = window.title.font.DrawnFace();
    std::vector<std::u16string> faces;
    auto readFace = [&] {
        faces.push_back(CMenu::ShownFace());
        CMenu::ChooseShown(0);
    };
    Check(2100ms, [&] {
        // Three menus: the tray's, the info button's, and the tray's again after close has hidden
        // the window.
        driver->After(10ms, readFace);
        window.tray.Press(true);
        driver->After(10ms, readFace);
        driver->Click(window.infoButton);
        driver->Click(window.closeButton);
        driver->After(10ms, readFace);
        window.tray.Press(true);
    });
    Run(2500ms);
    // Compared by drawn face, so the check holds whichever face the font lookup ends on.
    EXPECT_EQ(windowsFace, CFont(18, 0, u"Microsoft YaHei").DrawnFace());
    EXPECT_EQ(faces, (std::vector<std::u16string>{windowsFace, windowsFace, windowsFace}));
}

TEST_F(ApplicationDlgTest, SoftApModeStartsOnTheSoftApTabAndAsksForTheWaitHalfASecondAfterReady)
{
    app->currentMode = ModeSoftAp;
    app->adapter.adapterState = AdapterInitialising;
    // The silent library never leaves SoftAP mode switching: the wait ends by its 120 s.
    app->adapter.modeSwitching = true;
    SetState(2500ms, AdapterReady);
    bool waitShown = false;
    // Ready set at 2500 ms is acted on at the 4000 ms tick, and the wait comes half a second
    // later: none at 4499 ms, one at 4501 ms.
    driver->At(4499ms, [&] { EXPECT_EQ(ActivePopup(), nullptr); });
    driver->At(4501ms, [&] {
        auto* wait = dynamic_cast<CChangeWaitDlg*>(ActivePopup());
        ASSERT_NE(wait, nullptr);
        waitShown = wait->IsVisible();
        EXPECT_FALSE(window.IsEnabled());
    });
    // 4500 ms plus the 120 s limit gives 124500 ms: the wait is still there at 124499 ms and gone
    // at 124502 ms.
    driver->At(124499ms, [&] { EXPECT_NE(ActivePopup(), nullptr); });
    driver->At(124502ms, [&] {
        EXPECT_EQ(ActivePopup(), nullptr);
        EXPECT_TRUE(window.IsEnabled());
    });
    Run(125000ms);
    EXPECT_TRUE(waitShown);
    EXPECT_TRUE(window.softApTabButton.selected);
    EXPECT_EQ(app->softApTabActive, 1);
    // The start wait is flagged only until it has run once.
    EXPECT_FALSE(window.showWaitOnStart);
}

} // namespace
