#pragma once

#include <string>

#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"

// A risk said plainly before connecting, ending in "Connect anyway?": Connect
// ends it with OK; Cancel, Escape and the close button with cancel. Enter does
// nothing, so that the Enter which asked cannot also agree.
class CModeRiskDlg : public CTDialog {
public:
    static constexpr int templateId = 151;

    // `question` is translated already.
    CModeRiskDlg(std::u16string question, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    bool PreTranslateKey(int key) override;

    CTStaticPng message;
    CTButtonPng connectButton;
    CTButtonPng cancelButton;
    std::u16string question;
};
