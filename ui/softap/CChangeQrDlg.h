#pragma once

#include "adapter/NetworkDescription.h"
#include "ui/controls/CTQrCode.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"

// The access point as a QR code a phone's camera joins by, with its SSID
// written under it. Only its close button ends it.
class CChangeQrDlg : public CTDialog {
public:
    static constexpr int templateId = 161;

    CChangeQrDlg(const NetworkDescription& settings, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    CTStaticPng lead;
    CTQrCode code;
    CTStaticPng ssid;
    std::string joinText;
    std::u16string ssidText;
};
