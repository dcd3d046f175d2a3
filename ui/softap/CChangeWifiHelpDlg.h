#pragma once

#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"

// How a phone joins the access point: a picture by language and two captions
// (select the network, enter the password). Fixed texts: it shows neither the
// SSID nor the password. Only its close button ends it.
class CChangeWifiHelpDlg : public CTDialog {
public:
    static constexpr int templateId = 135;

    explicit CChangeWifiHelpDlg(CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    CTStaticPng lead;
    CTStaticPng picture;
    CTStaticPng selectCaption;
    CTStaticPng passwordCaption;
};
