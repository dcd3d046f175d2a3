/*
 * Shows the access point's join details as a QR code with the SSID written under it. Both texts
 * are computed when the dialog is built, so later changes to the settings do not reach an open
 * popup.
 */
#include "ui/softap/CChangeQrDlg.h"

#include <cstring>

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ShownTexts.h"
#include "ui/shared/WindowTexts.h"
#include "ui/softap/WifiQrCode.h"

CChangeQrDlg::CChangeQrDlg(const NetworkDescription& settings, CWindow* parent) : CTDialog(templateId, parent)
{
    BindTitleBar();
    Bind(1114, lead);
    Bind(1112, code);
    Bind(1113, ssid);
    // strnlen keeps each view inside its fixed field when the field has no terminator.
    const std::string_view name(settings.ssid, strnlen(settings.ssid, sizeof settings.ssid));
    const std::string_view password(settings.passphrase, strnlen(settings.passphrase, sizeof settings.passphrase));
    ssidText = LocalText(settings.ssid, sizeof settings.ssid);
    joinText = WifiJoinText(name, int(settings.securityKind), password);
}

bool CChangeQrDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.connectHelpBack);
    StyleText(lead, settings.textBlackColor, 4);
    StyleText(ssid, settings.textBlackColor, 4);
    ssid.SetFont(settings.staticFontHeight, settings.fontName, 700);
    ssid.SetText(ssidText);
    QrMatrix matrix;
    // When encoding fails, the code control is given no matrix and the SSID still shows.
    if (EncodeQrCode(joinText, matrix))
        code.SetMatrix(std::move(matrix));
    return true;
}

void CChangeQrDlg::OnCommand(int commandId)
{
    if (commandId == closeId)
        EndDialog(ResultOk);
}
