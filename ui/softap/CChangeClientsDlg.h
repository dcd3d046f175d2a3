#pragma once

#include "ui/controls/CGridCtrl.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"

class CChangeDlg;

// Who is on the access point: one row per device with its MAC, the address
// the DHCP server leased it and how long it has been connected, read again
// every second while the popup is open. Only its close button ends it.
class CChangeClientsDlg : public CTDialog {
public:
    static constexpr int templateId = 160;
    static constexpr int refreshTimer = 1000;

    CChangeClientsDlg(CChangeDlg& panel, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    void OnTimer(int timerId) override;

    void Refresh();

    CGridCtrl grid;
    CTStaticPng emptyText;

private:
    CChangeDlg& panel;
};
