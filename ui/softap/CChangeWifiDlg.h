#pragma once

#include <vector>

#include "adapter/NetworkDescription.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CEdit.h"
#include "ui/framework/CToolTip.h"
#include "ui/shared/CTDialog.h"

// The access point's settings under the SoftAP panel while it runs. View mode
// shows SSID, security and password with "Change"; edit mode gives the SSID
// and password fields and the security list with "OK" and "Cancel". OK checks
// the input and hands it to the adapter, which stores it and reconfigures the
// access point; Cancel puts back what was loaded or applied last. The link
// below explains how a phone joins; the one under it shows the QR code.
// Where the adapter runs its access point on 5 GHz too, a fourth row offers
// the band (2.4 or 5 GHz), and the rows above move up to make room.
class CChangeWifiDlg : public CTDialog {
public:
    static constexpr int templateId = 134;
    static constexpr int changeId = 1026;
    static constexpr int cancelId = 1040;
    static constexpr int showPasswordId = 1030;
    static constexpr int securityListId = 1024;
    static constexpr int helpLinkId = 1095;
    static constexpr int qrLinkId = 1096;
    static constexpr int bandListId = 1033;

    explicit CChangeWifiDlg(CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    void LoadSettings();
    void SetEditMode(bool edit);
    void ApplyPasswordVisibility(bool shown);
    void UpdatePasswordText(bool shown);
    bool ValidateSettings();
    void BuildSettings(NetworkDescription& out);
    // The band's row and the rows moved for it, or the three written rows.
    void OfferBand(bool offer);

    CTStaticPng ssidLabel;
    CTStaticPng securityLabel;
    CTStaticPng passwordLabel;
    CTStaticPng ssidValue;
    CTStaticPng securityValue;
    CTStaticPng passwordValue;
    CEdit ssidEdit;
    CEdit passwordEdit;
    CComboBox securityList;
    CTStaticPng bandLabel;
    CTStaticPng bandValue;
    CComboBox bandList;
    CTButtonPng changeButton;
    CTButtonPng cancelButton;
    CTButtonPng showButton;
    CTStaticPng helpLink;
    CTStaticPng qrLink;
    CToolTip tips;
    bool editMode = false;
    bool passwordShown = true;
    NetworkDescription apSettings = {};
    bool bandOffered = false;

private:
    struct CMovedControl {
        CWindow* control;
        CRect written; // where the template puts it
        int shift;     // how far up it moves for the band's row, in dialog units
    };
    // The values of view mode, or the fields of edit mode.
    void ShowFields(bool edit);
    void OnCancel();
    void OnSecurityChange();
    // The edit fields from apSettings.
    void FillEditFields();
    void ShowHelp();
    void ShowQrCode();
    std::vector<CMovedControl> movedControls;
};
