#pragma once

#include <vector>

#include "adapter/driver_library/Records.h"
#include "ui/controls/CTPicture.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CToolTip.h"
#include "ui/shared/CTDialog.h"
#include "ui/softap/CChangeChangeDlg.h"
#include "ui/softap/CChangeRetryDlg.h"
#include "ui/softap/CChangeWifiDlg.h"
#include "ui/softap/CClientRoster.h"
#include "ui/softap/CSoftApOwner.h"

// What a SoftAP panel shows; 0 to 2 are the values of currentMode.
enum SoftApPanelState { PanelApDown = 0, PanelApUp = 1, PanelOfferSoftAp = 2, PanelOfferStation = 3 };

// The SoftAP panel, on the SoftAP tab and (a second one) on the Station tab
// while the adapter is an access point: the state picture, the sharing result,
// the mode or the number of connected devices, and one of its three pages
// below: the shift, the retry or the access point's settings. While the access
// point runs and its tab shows, timer 1000 counts the clients once a second;
// a click on the count lists them.
class CChangeDlg : public CTDialog {
public:
    static constexpr int templateId = 131;
    static constexpr int clientTimer = 1000;
    static constexpr int countId = 1013;
    // Below the count, high enough that the settings page's last line stays inside the main window.
    static constexpr int subPanelTop = 200;

    // `owner` holds the panel; its pages tell it what they did.
    CChangeDlg(CWindow* parent, CSoftApOwner& owner);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    void OnTimer(int timerId) override;

    void ShowState(int state);
    void ShowSubPanel(int state);
    void ShowShifting();
    void ShowClientCount(int count);
    void RestartClientTimer();
    // The running access point, its client count polled again.
    void ShowAccessPointUp();
    // The access point's clients now, also kept in `roster`.
    std::vector<StationEntry> ReadClients();

    CTStaticPng picture;
    CTStaticPng countText;
    CTStaticPng resultText;
    CTPicture shiftAnimation;
    CChangeChangeDlg shiftPanel;
    CChangeRetryDlg retryPanel;
    CChangeWifiDlg settingsPanel;
    CToolTip tips;
    CClientRoster roster;
    // The count is the running access point's: a click lists its clients.
    bool countOpensList = false;

private:
    void ShowClientList();
};
