/*
 * Retry page: the button asks the adapter to retry the access point and waits in a modal busy
 * popup. On success it sets currentMode to SoftAP and tells the owner.
 */
#include "ui/softap/CChangeRetryDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/WindowTexts.h"

CChangeRetryDlg::CChangeRetryDlg(CWindow* parent, CSoftApOwner& owner)
    : CTDialog(templateId, parent), owner(owner)
{
    Bind(retryButtonId, retryButton);
}

bool CChangeRetryDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    fillBackground = true;
    fillColor = settings.whiteBackColor;
    StyleButton(retryButton, app.skin.btnCancelLong, settings.textOrangeColor);
    return true;
}

void CChangeRetryDlg::OnCommand(int commandId)
{
    if (commandId != retryButtonId) {
        CTDialog::OnCommand(commandId);
        return;
    }
    CApplicationApp& app = App();
    app.adapter.BeginSoftApRetry();
    CChangeWaitDlg wait(120, WaitSharing, TopLevel());
    RunModalPopup(wait);
    // A retry the adapter did not report done leaves the mode and the failure page as they are.
    if (!app.adapter.modeSwitchDone)
        return;
    app.currentMode = ModeSoftAp;
    owner.showShiftOutcome(ModeSoftAp);
}
