#include "ui/softap/CChangeRetryDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/CApplicationDlg.h"
#include "ui/ModalPopup.h"
#include "ui/WindowTexts.h"
#include "ui/softap/CChangeWaitDlg.h"

CChangeRetryDlg::CChangeRetryDlg(CWindow* parent, CApplicationDlg& mainWindow)
    : CTDialog(templateId, parent), mainWindow(mainWindow)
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
    retryButton.SetFont(settings.staticFontHeight, settings.fontName, settings.staticFontWeight);
    retryButton.SetImages(app.skin.btnCancelLong, app.skin.btnCancelLong, app.skin.btnCancelLong);
    retryButton.normalColor = retryButton.hoverColor = retryButton.pressedColor = settings.textOrangeColor;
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
    CChangeWaitDlg wait(120, WaitSharing, &mainWindow);
    RunModalPopup(wait);
    if (!app.adapter.modeSwitchDone)
        return;
    app.currentMode = ModeSoftAp;
    mainWindow.softApPanel.ShowState(PanelApUp);
    mainWindow.softApPanel.RestartClientTimer();
}
