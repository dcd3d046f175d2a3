#pragma once

#include <string>

#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CEdit.h"
#include "ui/shared/CTDialog.h"

// The WPS window's PIN part: the adapter's PIN with a Copy button, or an
// edit for a PIN typed in (digits only, at most 8).
class CWpsPinDlg : public CTDialog {
public:
    static constexpr int templateId = 140;

    explicit CWpsPinDlg(CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    void SetPin(const std::u16string& text);
    // false: the PIN and Copy shown, the edit hidden; true: the reverse.
    void SetEditMode(bool edit);

    CTStaticPng pinLabel;
    CTStaticPng pinText;
    CTButtonPng copyButton;
    CEdit pinEdit;
    bool pinEditMode = false;
};
