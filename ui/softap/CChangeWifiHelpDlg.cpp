/*
 * Shows how a phone joins the access point: the constructor binds the template's controls,
 * OnInitDialog skins the window, styles the three captions and sets the picture, and only the
 * close command ends the dialog.
 */
#include "ui/softap/CChangeWifiHelpDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/WindowTexts.h"

CChangeWifiHelpDlg::CChangeWifiHelpDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    BindTitleBar();
    Bind(1032, lead);
    Bind(1091, picture);
    Bind(1034, selectCaption);
    Bind(1035, passwordCaption);
}

bool CChangeWifiHelpDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    InitSkinnedWindow(app.skin.connectHelpBack);
    // The three captions get black text and alignment 0; the picture gets no text style.
    for (CTStaticPng* text : {&lead, &selectCaption, &passwordCaption}) {
        ApplyTextStyle(*text, app.settings.textBlackColor, app.settings);
        text->alignment = 0;
    }
    // The same image is given for all three states, so hovering or pressing changes nothing.
    picture.SetImages(app.skin.connectHelp, app.skin.connectHelp, app.skin.connectHelp);
    return true;
}

void CChangeWifiHelpDlg::OnCommand(int commandId)
{
    if (commandId == closeId)
        EndDialog(ResultOk);
}
