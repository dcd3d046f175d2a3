#pragma once

#include <string>

#include "adapter/NetworkDescription.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CEdit.h"
#include "ui/shared/CTDialog.h"

// What the password and manual-add dialogs share: the key with, for WEP, its
// authentication and key index, and OK and Cancel. OK (or Enter) takes the
// entries into the description and ends the dialog with OK, unless one is
// refused (its message shows and the dialog stays); Cancel, Escape and the
// close button end it with cancel and leave the description as it was.
class CModeKeyDlg : public CTDialog {
public:
    static constexpr int okId = 1072;
    static constexpr int cancelId = 1040;

    void OnCommand(int commandId) override;
    bool PreTranslateKey(int key) override;

    CEdit passwordEdit;
    CTStaticPng authenticationLabel;
    CComboBox authenticationList;
    CTStaticPng keyIndexLabel;
    CComboBox keyIndexList;
    CTButtonPng okButton;
    CTButtonPng cancelButton;
    NetworkDescription* description;

protected:
    CModeKeyDlg(int templateId, NetworkDescription* description, CWindow* parent);

    // The skinned window and the shared controls' looks: the labels, OK and
    // Cancel, the key indexes 1 to 4 (the first chosen), a key of at most 64
    // characters.
    void InitKeyControls();
    // The stored key of `kind` into the key controls: WEP's in its slot, with
    // its index and authentication; otherwise the passphrase.
    void ShowStoredKey(int kind);
    // Checks the entries and keeps them in `localPassword` (and the window's
    // own); false after a refusal.
    virtual bool ValidateEntries() = 0;
    // The entries that passed into the description.
    virtual void StoreEntries() = 0;
    // The key of `kind` into the description: WEP's into its slot with its
    // authentication, otherwise as the passphrase.
    void StoreKey(int kind);

    // The key typed, in the local code page.
    std::string localPassword;

private:
    void OnOk();
};
