#pragma once

#include <string>
#include <vector>

#include "adapter/driver_library/EapSettings.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CEdit.h"
#include "ui/shared/CTDialog.h"

// Signing in to an 802.1X (enterprise) network: the method (PEAP, TTLS with
// its inner method, TLS), the identities, the password or the client
// certificate and key, and how the server is checked. Only the rows of the
// chosen method and server check show, closed up from the top, and the
// window is as tall as they need. Opens with the settings given; with
// `saved`, an empty password or key password keeps the one the network
// manager holds, until the method or the server check changes. OK (or Enter)
// checks the entries, asks before a server check that proves little, stores
// them and ends with OK; Cancel, Escape and the close button leave the
// settings as they were.
class CModeEnterpriseDlg : public CTDialog {
public:
    static constexpr int templateId = 150;
    static constexpr int okId = 1072;
    static constexpr int cancelId = 1040;
    // Secrets longer than this many UTF-8 bytes are refused.
    static constexpr std::size_t maxSecretBytes = 256;

    CModeEnterpriseDlg(const std::u16string& networkName, EapSettings* settings, bool retryAfterFailure, bool saved,
                       CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    bool PreTranslateKey(int key) override;

    // Shows the rows of the chosen method and server check, closed up, with
    // the buttons below them and the window as tall as they need.
    void ApplyChoices();
    int SelectedMethod() const;
    int SelectedServerCheck() const;
    // Whether an empty password or key password box keeps the secret the
    // network manager holds: saved, and sent the way it was before.
    bool PasswordKept() const;
    bool KeyPasswordKept() const;

    CTStaticPng message;
    CTStaticPng methodLabel;
    CComboBox methodList;
    CTStaticPng innerLabel;
    CComboBox innerList;
    CTStaticPng identityLabel;
    CEdit identityEdit;
    CTStaticPng anonymousLabel;
    CEdit anonymousEdit;
    CTStaticPng passwordLabel;
    CEdit passwordEdit;
    CTButtonPng showButton;
    CTStaticPng certificateLabel;
    CEdit certificateEdit;
    CTButtonPng certificateBrowse;
    CTStaticPng keyLabel;
    CEdit keyEdit;
    CTButtonPng keyBrowse;
    CTStaticPng keyPasswordLabel;
    CEdit keyPasswordEdit;
    CTStaticPng caLabel;
    CComboBox caList;
    CEdit caEdit;
    CTButtonPng caBrowse;
    CTStaticPng domainLabel;
    CEdit domainEdit;
    CTButtonPng okButton;
    CTButtonPng cancelButton;

    std::u16string networkName;
    EapSettings* settings;
    bool retryAfterFailure;
    bool saved;
    bool passwordShown = false;

private:
    struct Row {
        std::vector<CWindow*> controls; // the first one's top is the row's
        bool shown = true;
    };
    std::vector<Row> Rows();
    void OnOk();
    // A refused entry shows its message and focuses its box; false then.
    bool ValidateEntries();
    // The questions about a weak server check; false when the user went back.
    bool ConfirmServerCheck();
    void StoreEntries();
    void ShowSavedHints();
    void Browse(CEdit& edit);
    void Refuse(CEdit& edit, const std::u16string& message);

    CWindow* openedOver;
    // The settings it opened with, which a kept secret belongs to.
    EapSettings opened;
    // Dialog units, from the template.
    int firstRowTop = 0;
    int buttonsToBottom = 0;
};
