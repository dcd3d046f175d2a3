/*
 * Drives the SoftAP panel's mode-shift page. SetShiftKind picks the text for kind 2 or 3. The
 * button starts the adapter's switch, and a one-second timer polls it until FinishShift reports
 * the result to the owner. Between Shift and the timer's end the button is disabled and the owner
 * holds the tabs, while currentMode already holds the target.
 */
#include "ui/softap/CChangeChangeDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/WindowTexts.h"

using namespace std::chrono_literals;

CChangeChangeDlg::CChangeChangeDlg(CWindow* parent, CSoftApOwner& owner)
    : CTDialog(templateId, parent), owner(owner)
{
    Bind(1014, message);
    Bind(shiftButtonId, shiftButton);
}

bool CChangeChangeDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    fillBackground = true;
    fillColor = settings.whiteBackColor;
    StyleText(message, settings.textGrayColor, 4);
    message.SetFont(settings.btnFontHeight, message.fontFace, message.fontWeight);
    message.lineSpacing = 5;
    // The tabs are left alone: they are the station panel's to enable, and it
    // keeps them disabled while the radio is off.
    StyleButton(shiftButton, app.skin.btnCancelLong, settings.textOrangeColor, app.skin.btnCancelLongDisable);
    SetShiftKind(app.currentMode);
    return true;
}

void CChangeChangeDlg::SetShiftKind(int kind)
{
    const CLanguageCatalog& language = App().language;
    // Any kind other than 2 or 3 leaves both texts as they were but is still stored, and Shift
    // treats it as a shift to SoftAP.
    if (kind == 2) {
        message.SetText(language.Text(u"Shifting to SoftAP mode makes the adapter to be an AP and send out wireless signal."));
        shiftButton.SetText(language.Text(u"Shift to SoftAP Mode"));
    } else if (kind == 3) {
        message.SetText(language.Text(u"Shifting to Station mode makes your PC able to connect to a wireless network."));
        shiftButton.SetText(language.Text(u"Shift to Station Mode"));
    }
    message.Invalidate();
    shiftKind = kind;
}

void CChangeChangeDlg::EnableShiftControls(bool enable)
{
    shiftButton.Enable(enable);
    owner.holdTabs(!enable);
}

void CChangeChangeDlg::OnCommand(int commandId)
{
    if (commandId == shiftButtonId)
        Shift();
    else
        CTDialog::OnCommand(commandId);
}

void CChangeChangeDlg::Shift()
{
    CApplicationApp& app = App();
    const int target = shiftKind == 3 ? ModeStation : ModeSoftAp;
    if (target == ModeStation)
        app.adapter.BeginStationMode();
    else
        app.adapter.BeginSoftApMode();
    app.currentMode = target;
    EnableShiftControls(false);
    owner.showShifting(target);
    // The count restarts at zero so that each shift gets its full time.
    shiftTicks = 0;
    SetTimer(shiftTimer, 1000ms);
}

void CChangeChangeDlg::OnTimer(int timerId)
{
    if (timerId != shiftTimer)
        return;
    CApplicationApp& app = App();
    ++shiftTicks;
    // Counted in ticks of the one-second timer: towards Station the poll ends after 60 ticks,
    // towards SoftAP after 120. It ends sooner as soon as modeSwitching turns false.
    const int limit = app.currentMode == ModeStation ? 60 : 120;
    if (shiftTicks < limit && app.adapter.modeSwitching)
        return;
    shiftTicks = 0;
    KillTimer(shiftTimer);
    EnableShiftControls(true);
    FinishShift();
}

void CChangeChangeDlg::FinishShift()
{
    CApplicationApp& app = App();
    int mode = app.currentMode;
    // A SoftAP shift the adapter did not report done, whether it failed or ran out of ticks, is
    // shown as the access point down.
    if (mode == ModeSoftAp && !app.adapter.modeSwitchDone) {
        mode = ModeSoftApDown;
        app.currentMode = ModeSoftApDown;
    }
    owner.showShiftOutcome(mode);
}
