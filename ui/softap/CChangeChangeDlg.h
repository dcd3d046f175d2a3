#pragma once

#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"
#include "ui/softap/CSoftApOwner.h"

// The mode-shift page of the SoftAP panel: what the shift does and its one
// button, "Shift to SoftAP Mode" (kind 2) or "Shift to Station Mode" (kind 3).
// The button starts the adapter's switch, shows "Shifting..." and polls the
// switch once a second until it ends (or 60 s towards Station, 120 s towards
// SoftAP); the tabs and the button stay disabled meanwhile.
class CChangeChangeDlg : public CTDialog {
public:
    static constexpr int templateId = 132;
    static constexpr int shiftTimer = 1000;
    static constexpr int shiftButtonId = 1015;

    CChangeChangeDlg(CWindow* parent, CSoftApOwner& owner);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    void OnTimer(int timerId) override;

    void SetShiftKind(int kind);
    void EnableShiftControls(bool enable);

    CTStaticPng message;
    CTButtonPng shiftButton;
    int shiftKind = 2;
    int shiftTicks = 0;

private:
    void Shift();
    // The outcome, judged by the adapter, to the owner.
    void FinishShift();
    CSoftApOwner& owner;
};
