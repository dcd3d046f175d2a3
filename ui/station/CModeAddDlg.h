#pragma once

#include <string>

#include "ui/station/CModeKeyDlg.h"

// A network entered by hand, typically one that hides its name: SSID,
// security mode, password, and authentication (WEP: open or shared; WPA:
// AES or TKIP) and key index. Beside the modes of the chip maker's kinds it
// offers those the adapter joins beyond them (WPA3-SAE, Enhanced Open, the
// enterprise kinds, whose sign-in comes after it). OK (or Enter) checks the
// entries and stores them in the description; reopened after a failed
// attempt it shows the red line and the values typed last.
class CModeAddDlg : public CModeKeyDlg {
public:
    static constexpr int templateId = 149;

    CModeAddDlg(NetworkDescription* description, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    void ApplySecurityMode();

    CTStaticPng failureMessage;
    CTStaticPng labels[3];
    CEdit ssidEdit;
    CComboBox securityList;

private:
    // A refused entry shows its message and focuses its box.
    bool ValidateEntries() override;
    void StoreEntries() override;
    // The security kind of the selected mode.
    int SelectedKind() const;
    std::string localSsid;
};
