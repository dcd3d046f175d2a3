/*
 * Builds the exit confirmation from its dialog template and skins it from the application's skin
 * and settings. It turns its commands and the Escape key into an OK or cancel ending of the modal
 * dialog.
 */
#include "ui/CExitDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"

CExitDlg::CExitDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    BindTitleBar();
    Bind(1038, question);
    Bind(1039, exitButton);
    Bind(1040, cancelButton);
}

bool CExitDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.exitBack);

    StyleText(question, settings.textBlackColor, 4);
    StyleButton(exitButton, app.skin.btnOk, settings.textWhiteColor);
    StyleButton(cancelButton, app.skin.btnCancel, settings.textBlackColor);
    return true;
}

void CExitDlg::OnCommand(int commandId)
{
    // Only the Exit button ends with OK. Ids 1001 and 1040 end with cancel, and every other
    // command id is ignored.
    if (commandId == 1039)
        EndDialog(ResultOk);
    else if (commandId == 1001 || commandId == 1040)
        EndDialog(ResultCancel);
}

bool CExitDlg::PreTranslateKey(int key)
{
    // Escape ends the dialog here, but the key still goes on to the base class, whose answer is
    // returned.
    if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}
