#pragma once

#include <functional>
#include <string>

#include "ui/CCardNoDlg.h"
#include "ui/TrayIconChoice.h"
#include "ui/controls/CTButtonPicture.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/framework/CMenu.h"
#include "ui/framework/CTrayIcon.h"
#include "ui/shared/CTDialog.h"
#include "ui/softap/CChangeDlg.h"
#include "ui/softap/CSoftApOwner.h"
#include "ui/station/CModeDlg.h"

// The top-level window: title, title buttons, the Station and SoftAP tabs over
// the panel area, the tray icon and its menus. Timer 1000 polls the adapter
// every 2 s and decides which window shows (main window when ready, the
// no-adapter panel when there is none or it is disabled, nothing while it
// initialises) and which tray icon. Closing only hides; Exit ends the loop.
class CApplicationDlg : public CTDialog {
public:
    static constexpr int templateId = 102;
    static constexpr int pollTimer = 1000;
    static constexpr int softApStartTimer = 3000;
    static constexpr int topMostTimer = 4000;

    CApplicationDlg();
    ~CApplicationDlg() override;

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    void OnTimer(int timerId) override;
    void OnClose() override;
    void OnDeviceChange(uint32_t event, const void* data) override;
    // The tray callback: the mouse message of a press on the icon.
    void OnTrayNotify(int mouseMessage);
    // The desktop's tray came back (a restarted shell): the icon again.
    void OnTaskbarCreated();
    // The program was started again: the window its state calls for comes
    // forward, with the activation token of that start.
    void OnSecondStart(const std::string& activationToken);

    void SelectTab(int tab);
    void ShowForAdapterState(bool show);
    bool UpdateTray(CTrayIcon::Operation operation);
    void ShowMenu(int menuId);
    // The menu translated, with its entries' bitmaps.
    bool LoadMenu(int menuId, CMenu& menu);

    CTButtonPng minimiseButton;
    CTButtonPng infoButton;
    CTButtonPicture stationTabButton;
    CTButtonPicture softApTabButton;
    CModeDlg stationPanel;
    // What the SoftAP panels' pages tell this window.
    CSoftApOwner softApOwner;
    CChangeDlg softApPanel;        // the SoftAP tab's
    CChangeDlg stationSoftApPanel; // the Station tab's while the adapter is not in Station mode
    CCardNoDlg noAdapterPanel;
    CTrayIcon tray;

    std::string currentTrayIcon;
    bool firstTick = true;
    bool shownForState = true;
    bool showWaitOnStart = false;
    bool mainNeverRaised = true;
    bool panelNeverRaised = true;

private:
    // Timer 1000 in its steps: the adapter's state, the link, the first tick.
    void OnPollTimer();
    void FollowAdapterState(int state);
    void FollowLink();
    // Not started hidden, or started so with no tray to come back from.
    static bool StartsShown();
    void ShowFirstWindow(int state);
    void OnSoftApStartTimer();
    // The first wait for the access point once the adapter is ready in
    // SoftAP mode, in the busy panel (invisible unless `show`).
    void StartSoftApWait(bool show);
    // What the SoftAP pages tell it through softApOwner.
    void ShowShifting(int mode);
    void ShowShiftOutcome(int mode);
    void OnTopMostTimer();
    void SetTrayIcon(const TrayReading& reading);
    void HideToTray();
    void PlacePanel(CDialog& panel);
    void PlaceTopMostOnce(CWindow& window, bool& neverRaised);
};
