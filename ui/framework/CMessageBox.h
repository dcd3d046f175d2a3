#pragma once

#include <string>

#include "ui/framework/CDialog.h"

// The system's message box as the windows use it: the (already translated)
// message, an empty caption and one OK button; modal over its owner until OK,
// Enter or Escape, which all end it with OK. The windows run it as a popup
// (ShowMessagePopup), so that it closes with the window it was opened from.
class CMessageBox : public CDialog {
public:
    static constexpr int templateId = 65535;
    static constexpr int messageId = 65535;

    CMessageBox(CWindow* owner, const std::u16string& message) : CDialog(templateId, owner), message(message) {}

    bool OnInitDialog() override;
    bool PreTranslateKey(int key) override;
    void OnCommand(int commandId) override;

private:
    std::u16string message;
};
