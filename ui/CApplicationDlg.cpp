/*
 * Runs the top-level window together with its tray icon. The constructor wires the SoftAP panels
 * back to this window through softApOwner's three callbacks and routes the tray to OnTrayNotify.
 * OnInitDialog creates the panels, adds the tray icon and starts the 2-second poll timer. Each
 * tick follows the tray host and copies a changed adapter state into app.shownAdapterState. It
 * reads the link while the station panel is idle and, on the first tick only, decides what shows.
 * ShowForAdapterState chooses between the main window, the no-adapter panel or neither, and
 * commands from the buttons and both menus all arrive in OnCommand.
 */
#include "ui/CApplicationDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/CAboutNewDlg.h"
#include "ui/CExitDlg.h"
#include "ui/TrayIconChoice.h"
#include "ui/framework/CDesktop.h"
#include "ui/framework/CMenu.h"
#include "ui/framework/CUi.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/WindowTexts.h"
#include "ui/wps/CWpsDlg.h"

using namespace std::chrono_literals;

namespace {

// LoadMenu puts bitmaps on the 327xx ids, so they are menu entries. OnCommand handles them
// alongside the title and tab buttons' ids.
constexpr int commandClose = 1001;
constexpr int commandMinimise = 1002;
constexpr int commandInfo = 1004;
constexpr int commandStationTab = 1005;
constexpr int commandSoftApTab = 1006;
constexpr int commandExit = 32772;
constexpr int commandLaunch = 32773;
constexpr int commandWps = 32774;
constexpr int commandAbout = 32775;
constexpr int commandInfoExit = 32776;
constexpr int trayMenu = 129;
constexpr int infoMenu = 136;
constexpr char16_t productName[] = u"Kavlo Network Adapter";

// Raising restores a minimised window: one the user put away while it was
// on top stays where it went.
void EndTopMost(CWindow& window)
{
    window.SetTopMost(false);
    // A hidden or minimised window is only demoted, so this call never brings one back.
    if (window.IsVisible() && !window.IsMinimised())
        window.Raise();
}

} // namespace

// Members are built in declaration order. The tab buttons therefore exist before stationPanel
// takes them, and softApOwner exists before the two CChangeDlg panels that take it. The owner's
// lambdas capture this and forward to stationPanel.HoldTabs, ShowShifting and ShowShiftOutcome.
CApplicationDlg::CApplicationDlg()
    : CTDialog(templateId, nullptr), stationPanel(this, stationTabButton, softApTabButton),
      softApOwner{[this](bool hold) { stationPanel.HoldTabs(hold); }, [this](int mode) { ShowShifting(mode); },
                  [this](int mode) { ShowShiftOutcome(mode); }},
      softApPanel(this, softApOwner), stationSoftApPanel(this, softApOwner), noAdapterPanel(this),
      tray([this](int message) { OnTrayNotify(message); })
{
    BindTitleBar();
    Bind(1002, minimiseButton);
    Bind(1004, infoButton);
    Bind(1005, stationTabButton);
    Bind(1006, softApTabButton);
    // Until the first adapter reading picks another, the tray shows the disconnected station icon.
    currentTrayIcon = App().skin.trayStaDisconnect;
}

CApplicationDlg::~CApplicationDlg()
{
    UpdateTray(CTrayIcon::TrayDelete);
}

bool CApplicationDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    CUi::Instance().SetApplicationIdentity(app.language.Text(productName), app.skin.mainIcon);
    InitSkinnedWindow(app.skin.mainBack);

    // stationSoftApPanel shares the Station Mode name because it fills the Station tab.
    struct Panel { CDialog& panel; const char16_t* name; };
    for (Panel p : {Panel{stationPanel, u"Station Mode"}, {softApPanel, u"SoftAP Mode"},
                    {stationSoftApPanel, u"Station Mode"}}) {
        // Each panel is created, then placed hidden by PlacePanel; the tab command below decides
        // which one shows.
        p.panel.Create();
        p.panel.SetAccessibleName(app.language.Text(p.name));
        PlacePanel(p.panel);
    }
    // This panel skips PlacePanel: ShowForAdapterState moves it to the work area's bottom-right
    // corner whenever it shows.
    noAdapterPanel.Create();
    UpdateTray(CTrayIcon::TrayAdd);
    // Handed over even with no host to draw it: one may come later.
    if (CMenu menu; LoadMenu(trayMenu, menu))
        tray.SetHostMenu(menu, *this);

    minimiseButton.SetImages(app.skin.btnMinNormal, app.skin.btnMinMove, "");
    minimiseButton.Show(false);
    minimiseButton.SetAccessibleName(app.language.Text(u"Minimize"));
    infoButton.SetImages(app.skin.btnInfoNormal, app.skin.btnInfoMove, "");
    infoButton.SetAccessibleName(app.language.Text(u"About"));
    struct Tab { CTButtonPicture& button; const std::string& normal; const std::string& down; };
    for (Tab tab : {Tab{stationTabButton, app.skin.btnModeNormal, app.skin.btnModeDown},
                    Tab{softApTabButton, app.skin.btnWifiNormal, app.skin.btnWifiDown}}) {
        // The normal face serves three of the four states; only the third gets the down bitmap.
        tab.button.SetBitmaps(tab.normal, tab.normal, tab.down, tab.normal);
        tab.button.fontFace = settings.fontName;
        tab.button.fontWeight = settings.btnFontWeight;
        tab.button.fontHeight = settings.btnFontHeight;
        tab.button.normalColor = settings.textBlackColor;
        tab.button.hotColor = settings.textOrangeColor;
        tab.button.textAlign = 0x100;
        tab.button.textMargin = 40;
        tab.button.SetAccessibleRole(RoleTab);
    }

    // Running the tab command marks the right tab button selected and shows its panel, using the
    // mode the application is in.
    OnCommand(app.currentMode == ModeStation ? commandStationTab : commandSoftApTab);

    // Made where it will show, and mapped only when the first tick decides
    // what shows: a window mapped off the visible area flashes in the task
    // bar and takes the focus, window managers pull it onto the screen
    // wherever they like, and Xwayland may leave it off-screen for good.
    CRect area = CDesktop::WorkArea();
    CSize size = ClientSize();
    // Worked example: with a 300-pixel-wide client and a work area from x 0 to 1920, the left edge
    // lands at 1920 - 300 - 80 = 1540. That puts the window 80 pixels in from the right and 80
    // below the top.
    Move({area.Right() - size.width - 80, area.y + 80, size.width, size.height});
    // Keeps the modal run from mapping the window itself; ShowFirstWindow on the first tick does
    // that.
    visibleWhenModal = false;
    // The first tick comes 2 s later, and firstTick stays true until it has run.
    SetTimer(pollTimer, 2000ms);
    return true;
}

void CApplicationDlg::OnCommand(int commandId)
{
    CApplicationApp& app = App();
    switch (commandId) {
    case commandClose:
    case commandMinimise:
        // Close and minimise both hide to the tray rather than ending the program.
        HideToTray();
        break;
    case commandInfo:
        ShowMenu(infoMenu);
        break;
    case commandStationTab:
        stationTabButton.selected = true;
        softApTabButton.selected = false;
        stationTabButton.Invalidate();
        softApTabButton.Invalidate();
        // SelectTab shows stationPanel, or stationSoftApPanel offering Station when the adapter is
        // in either SoftAP mode.
        SelectTab(2);
        break;
    case commandSoftApTab:
        softApTabButton.selected = true;
        stationTabButton.selected = false;
        stationTabButton.Invalidate();
        softApTabButton.Invalidate();
        // Same steps as SelectTab(3): all three panels are hidden, softApTabActive becomes 1 and
        // softApPanel is shown.
        for (CWindow* panel : std::initializer_list<CWindow*>{&stationPanel, &softApPanel, &stationSoftApPanel})
            panel->Show(false);
        app.softApTabActive = 1;
        softApPanel.Show(true);
        break;
    case commandLaunch:
        // Launch acts exactly as a left press on the tray icon.
        OnTrayNotify(CTrayIcon::LeftButtonDown);
        break;
    case commandExit:
    case commandInfoExit: {
        CExitDlg exitDialog(this);
        // Only a confirmed exit ends this dialog. Cancelling the exit popup leaves everything
        // running.
        if (RunModalPopup(exitDialog) == ResultOk)
            EndDialog(ResultOk);
        break;
    }
    case commandWps: {
        const bool station = app.currentMode == ModeStation;
        // The WPS dialog receives true only in Station mode with the station panel's radio shown
        // on.
        CWpsDlg wps(station && stationPanel.radioShownOn, this);
        RunModalPopup(wps);
        // A WPS connection changed what the list shows.
        if (app.currentMode == ModeStation && app.wpsListRefresh == 1) {
            stationPanel.StartScan();
            app.wpsListRefresh = 0;
        }
        break;
    }
    case commandAbout: {
        CAboutNewDlg about(this);
        RunModalPopup(about);
        break;
    }
    default:
        break;
    }
}

void CApplicationDlg::OnClose()
{
    // The window manager's close goes the same way as the close button.
    HideToTray();
}

void CApplicationDlg::HideToTray()
{
    // Without a tray on the desktop a hidden window could never come back;
    // the task bar still brings back a minimised one.
    if (!CTrayIcon::Available()) {
        Minimise();
        return;
    }
    Show(false);
    UpdateTray(CTrayIcon::TrayModify);
}

void CApplicationDlg::SelectTab(int tab)
{
    CApplicationApp& app = App();
    for (CWindow* panel : std::initializer_list<CWindow*>{&stationPanel, &softApPanel, &stationSoftApPanel})
        panel->Show(false);
    // stationPanel is the default for tab 2 in Station mode and for any tab other than 2 or 3.
    CWindow* shown = &stationPanel;
    if (tab == 2) {
        app.softApTabActive = 0;
        // In either SoftAP mode, the Station tab shows stationSoftApPanel set to offer going back
        // to Station.
        if (app.currentMode == ModeSoftAp || app.currentMode == ModeSoftApDown) {
            stationSoftApPanel.ShowState(PanelOfferStation);
            shown = &stationSoftApPanel;
        }
    } else if (tab == 3) {
        app.softApTabActive = 1;
        shown = &softApPanel;
    } else {
        app.softApTabActive = 0;
    }
    shown->Show(true);
}

// Below the tabs, a little smaller than its template.
void CApplicationDlg::PlacePanel(CDialog& panel)
{
    const CSize size = panel.Template().size;
    // Worked example: a template of 200 by 100 dialog units is converted to pixels and then loses
    // 1 pixel of width and 5 of height. The panel sits 1 pixel in and 82 down, under the tabs.
    panel.Move({1, 82, DluToPixelsX(size.width) - 1, DluToPixelsY(size.height) - 5});
    // Created hidden; SelectTab decides which panel shows.
    panel.Show(false);
}

void CApplicationDlg::PlaceTopMostOnce(CWindow& window, bool& neverRaised)
{
    // The window is raised every time but made topmost only on its first raise. topMostTimer drops
    // the topmost flag again 500 ms later.
    window.Raise();
    if (!neverRaised)
        return;
    neverRaised = false;
    window.SetTopMost(true);
    // One timer serves both windows: OnTopMostTimer demotes whichever has been raised at least
    // once.
    SetTimer(topMostTimer, 500ms);
}

void CApplicationDlg::ShowForAdapterState(bool show)
{
    CApplicationApp& app = App();
    // Uses the state last shown, set by FollowAdapterState, not the adapter's current reading.
    const int state = app.shownAdapterState;
    CRect area = CDesktop::WorkArea();
    // While the adapter initialises, neither window shows and only the tray remains.
    if (!show || state == AdapterInitialising) {
        Show(false);
        UpdateTray(CTrayIcon::TrayModify);
        noAdapterPanel.Show(false);
        return;
    }
    // When ready, the main window sits in the work area's top-right corner and the no-adapter
    // panel is hidden.
    if (state == AdapterReady) {
        CSize size = ClientSize();
        Move({area.Right() - size.width - 80, area.y + 80, size.width, size.height});
        Show(true);
        PlaceTopMostOnce(*this, mainNeverRaised);
        noAdapterPanel.Show(false);
        return;
    }
    // Any other state, such as none or disabled, shows the no-adapter panel flush with the work
    // area's bottom-right corner in place of the main window.
    Show(false);
    UpdateTray(CTrayIcon::TrayModify);
    CSize size = noAdapterPanel.ClientSize();
    noAdapterPanel.Move({area.Right() - size.width, area.Bottom() - size.height, size.width, size.height});
    noAdapterPanel.SetCardState(state);
    noAdapterPanel.Show(true);
    PlaceTopMostOnce(noAdapterPanel, panelNeverRaised);
}

bool CApplicationDlg::UpdateTray(CTrayIcon::Operation operation)
{
    // Passes currentTrayIcon, last set by SetTrayIcon or OnTaskbarCreated, with the translated
    // Application text.
    return tray.Update(operation, currentTrayIcon, App().language.Text(u"Application"));
}

void CApplicationDlg::OnTrayNotify(int mouseMessage)
{
    CApplicationApp& app = App();
    if (mouseMessage == CTrayIcon::LeftButtonDown) {
        // A left press brings forward whatever window the shown adapter state calls for.
        ShowForAdapterState(true);
        // An open popup is re-centred over the main window and shown, but only when the adapter is
        // ready and not in Station mode.
        if (CDialog* popup = ActivePopup();
            popup && app.shownAdapterState == AdapterReady && app.currentMode != ModeStation) {
            popup->CentreOver(this);
            popup->Show(true);
        }
    } else if (mouseMessage == CTrayIcon::RightButtonDown) {
        ShowMenu(trayMenu);
    }
}

void CApplicationDlg::OnSecondStart(const std::string& activationToken)
{
    CUi::Instance().SetActivationToken(activationToken);
    // Clearing startHidden lets later adapter changes in FollowAdapterState show the window too.
    App().startHidden = 0;
    // Before the first tick, that tick shows it.
    if (!firstTick)
        OnTrayNotify(CTrayIcon::LeftButtonDown);
}

void CApplicationDlg::OnTaskbarCreated()
{
    CApplicationApp& app = App();
    // Delete then Add re-registers the icon with the returned host. The icon is chosen afresh from
    // the shown adapter state and mode.
    UpdateTray(CTrayIcon::TrayDelete);
    currentTrayIcon =
        ChooseTrayIcon(app.skin, {TrayHostReturned, app.shownAdapterState, app.currentMode == ModeStation});
    UpdateTray(CTrayIcon::TrayAdd);
    // Both windows are then hidden, leaving the new tray icon as the way back.
    Show(false);
    UpdateTray(CTrayIcon::TrayModify);
    noAdapterPanel.Show(false);
}

bool CApplicationDlg::LoadMenu(int menuId, CMenu& menu)
{
    CApplicationApp& app = App();
    // Fails when the menu cannot be loaded from the template folder; ShowMenu then shows nothing.
    if (!menu.Load(CUi::Instance().TemplateFolder(), menuId))
        return false;
    TranslateMenu(menu, app.language);
    // The windows' face, not the desktop's menu font.
    menu.font = CFont(app.settings.staticFontHeight, app.settings.staticFontWeight, app.settings.fontName);
    menu.SetBitmap(commandLaunch, app.skin.menuOpen);
    menu.SetBitmap(commandExit, app.skin.menuClose);
    menu.SetBitmap(commandWps, app.skin.menuWps);
    menu.SetBitmap(commandAbout, app.skin.menuAbout);
    // Both exit entries share the close bitmap.
    menu.SetBitmap(commandInfoExit, app.skin.menuClose);
    return true;
}

void CApplicationDlg::ShowMenu(int menuId)
{
    // The cursor position is read first, so the menu opens where the press happened.
    CPoint at = CDesktop::CursorPos();
    CMenu menu;
    if (!LoadMenu(menuId, menu))
        return;
    Raise();
    menu.TrackPopup(*this, at);
}

void CApplicationDlg::OnDeviceChange(uint32_t event, const void* data)
{
    // Device events go straight to the adapter; the window only picks up a resulting state change
    // on the next poll tick.
    App().adapter.OnDeviceChange(event, data);
}

void CApplicationDlg::OnTimer(int timerId)
{
    switch (timerId) {
    case pollTimer:
        OnPollTimer();
        break;
    case softApStartTimer:
        OnSoftApStartTimer();
        break;
    case topMostTimer:
        OnTopMostTimer();
        break;
    default:
        break;
    }
}

void CApplicationDlg::OnPollTimer()
{
    switch (tray.FollowHost()) {
    case CTrayIcon::HostBack:
        OnTaskbarCreated();
        break;
    case CTrayIcon::HostGone:
        // Hidden into a tray that is gone, nothing would bring it back.
        if (!IsVisible() && !noAdapterPanel.IsVisible() && !firstTick)
            ShowForAdapterState(true);
        break;
    case CTrayIcon::HostSteady:
        break;
    }
    const int state = App().adapter.adapterState;
    // A change of state reaches the windows and tray once, on the tick that first sees it.
    if (state != App().shownAdapterState)
        FollowAdapterState(state);
    // The link is read only while the adapter is ready and the station panel is idle.
    if (state == AdapterReady && stationPanel.idle)
        FollowLink();
    // The first-tick step runs after the state checks, so ShowFirstWindow works from an up-to-date
    // shownAdapterState.
    if (firstTick)
        ShowFirstWindow(state);
}

void CApplicationDlg::FollowAdapterState(int state)
{
    CApplicationApp& app = App();
    app.shownAdapterState = state;
    // Everything is hidden first; whatever should show is shown again below.
    Show(false);
    UpdateTray(CTrayIcon::TrayModify);
    noAdapterPanel.Show(false);
    // Without a tray nothing could bring a window back: show it at once.
    if ((!shownForState || !CTrayIcon::Available()) && app.startHidden == 0 && state != AdapterInitialising) {
        ShowForAdapterState(true);
        shownForState = true;
        // The next SoftAP wait after this showing is made visible instead of running unseen.
        showWaitOnStart = true;
    }
    if (state == AdapterNone) {
        // With no adapter, a pending SoftAP start is cancelled.
        KillTimer(softApStartTimer);
    } else if (app.currentMode == ModeStation) {
        if (state == AdapterReady)
            stationPanel.StartScan();
    } else if (state == AdapterReady) {
        // Ready outside Station mode: the access-point wait starts 500 ms later, from
        // OnSoftApStartTimer.
        SetTimer(softApStartTimer, 500ms);
    }
    SetTrayIcon({TrayAdapterChanged, state, app.currentMode == ModeStation});
    // Any active popup is closed once the adapter is gone or disabled.
    if (state == AdapterNone || state == AdapterDisabled)
        CloseActivePopup();
}

void CApplicationDlg::FollowLink()
{
    CApplicationApp& app = App();
    stationPanel.CheckRadio();
    const int link = stationPanel.CheckLink();
    const bool station = app.currentMode == ModeStation;
    // The tray changes on a link transition only, compared against shownLinkState.
    if (link != app.shownLinkState) {
        app.shownLinkState = link;
        SetTrayIcon({TrayLinkChanged, AdapterReady, station, link});
    }
    // Signal quality is read on every tick while linked in Station mode, so the icon follows it.
    if (IsLinked(link) && station) {
        int quality = 0;
        app.adapter.GetSignalQuality(quality);
        SetTrayIcon({TraySignalRead, AdapterReady, station, link, quality});
    }
}

bool CApplicationDlg::StartsShown()
{
    // Worked example: startHidden 1 with no tray available still gives true, because hiding would
    // strand the window.
    return App().startHidden == 0 || !CTrayIcon::Available();
}

void CApplicationDlg::ShowFirstWindow(int state)
{
    CApplicationApp& app = App();
    if (StartsShown()) {
        // startHidden is cleared on both branches, so later adapter changes may show the window.
        app.startHidden = 0;
        ShowForAdapterState(true);
        // Showing while initialising displayed nothing. Resetting shownForState lets the first
        // real state show the window.
        if (state == AdapterInitialising)
            shownForState = false;
    } else {
        app.startHidden = 0;
        Show(false);
        noAdapterPanel.Show(false);
        UpdateTray(CTrayIcon::TrayModify);
    }
    // Cleared last; until now OnSecondStart and the HostGone branch leave showing to this tick.
    firstTick = false;
}

void CApplicationDlg::OnSoftApStartTimer()
{
    // Killed first so it fires only once, even while the modal wait below runs.
    KillTimer(softApStartTimer);
    StartSoftApWait(showWaitOnStart);
    // Only the first wait after a state change is shown; later ones run unseen.
    showWaitOnStart = false;
}

void CApplicationDlg::OnTopMostTimer()
{
    KillTimer(topMostTimer);
    // Each window raised at least once loses topmost; a never-raised window is left as it is.
    if (!mainNeverRaised)
        EndTopMost(*this);
    if (!panelNeverRaised)
        EndTopMost(noAdapterPanel);
}

void CApplicationDlg::SetTrayIcon(const TrayReading& reading)
{
    currentTrayIcon = ChooseTrayIcon(App().skin, reading);
    UpdateTray(CTrayIcon::TrayModify);
}

void CApplicationDlg::StartSoftApWait(bool show)
{
    // The result text stays hidden during the wait and is replaced by the outcome shown
    // afterwards.
    softApPanel.resultText.Show(false);
    CChangeWaitDlg wait(120, WaitSharing, this);
    wait.visibleWhenModal = show;
    // The main window is disabled for the modal wait and re-enabled once RunModalPopup returns.
    Enable(false);
    RunModalPopup(wait);
    Enable(true);
    // modeSwitchDone decides between the access-point-up page and the down state.
    if (App().adapter.modeSwitchDone)
        softApPanel.ShowAccessPointUp();
    else
        softApPanel.ShowState(PanelApDown);
}

void CApplicationDlg::ShowShifting(int mode)
{
    (mode == ModeStation ? stationSoftApPanel : softApPanel).ShowShifting();
}

void CApplicationDlg::ShowShiftOutcome(int mode)
{
    // SoftAP is up: the up page shows and nothing else changes.
    if (mode == ModeSoftAp) {
        softApPanel.ShowAccessPointUp();
        return;
    }
    softApPanel.ShowState(mode);
    // Back in Station mode, the SoftAP panel's client timer stops, the Station tab shows and a
    // scan starts.
    if (mode == ModeStation) {
        softApPanel.KillTimer(CChangeDlg::clientTimer);
        SelectTab(2);
        stationPanel.StartScan();
    }
}
