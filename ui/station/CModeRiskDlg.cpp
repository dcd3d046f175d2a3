/*
 * Yes/no question shown before a risky connect. OnInitDialog displays the already-translated
 * question. Connect ends the dialog with OK, while Cancel or close ends it with cancel.
 * PreTranslateKey acts on Escape only and passes every key to the base.
 */
#include "ui/station/CModeRiskDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"

namespace {
// Connect uses the template ID that the key dialogs use for OK.
constexpr int connectId = 1072;
constexpr int cancelId = 1040;
} // namespace

CModeRiskDlg::CModeRiskDlg(std::u16string question, CWindow* parent)
    : CTDialog(templateId, parent), question(std::move(question))
{
    BindTitleBar();
    Bind(1100, message);
    Bind(connectId, connectButton);
    Bind(cancelId, cancelButton);
}

bool CModeRiskDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);
    StyleText(message, settings.textBlackColor, 4);
    message.SetText(question);
    StyleButton(connectButton, app.skin.btnOk, settings.textWhiteColor);
    StyleButton(cancelButton, app.skin.btnCancel, settings.textBlackColor);
    return true;
}

void CModeRiskDlg::OnCommand(int commandId)
{
    // Any other command leaves the dialog open.
    if (commandId == connectId)
        EndDialog(ResultOk);
    else if (commandId == cancelId || commandId == closeId)
        EndDialog(ResultCancel);
}

bool CModeRiskDlg::PreTranslateKey(int key)
{
    if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}
