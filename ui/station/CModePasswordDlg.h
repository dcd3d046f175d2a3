#pragma once

#include "ui/station/CModeKeyDlg.h"

// The password of a secured network, with authentication and key index for
// WEP. Opens with the stored key when the description is prefilled, and with
// the red failure prompt after a failed attempt. OK (or Enter) checks the
// password and stores it in the description; Cancel, Escape and the close
// button leave it as it was.
class CModePasswordDlg : public CModeKeyDlg {
public:
    static constexpr int templateId = 144;

    CModePasswordDlg(NetworkDescription* description, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    CTStaticPng message;
    CTButtonPng showButton;
    bool passwordShown = false;

private:
    // A refused password shows its message and keeps the dialog open.
    bool ValidateEntries() override;
    void StoreEntries() override;
};
