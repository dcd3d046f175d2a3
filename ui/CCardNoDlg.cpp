/*
 * Builds the panel that stands in for the main window when the adapter is missing or disabled.
 * OnInitDialog styles the message and makes buyLink a clickable link to the translated buy url
 * text. SetCardState then picks the picture, message and link visibility for the given state.
 * Closing hides the panel when a tray can bring it back and minimises it otherwise.
 */
#include "ui/CCardNoDlg.h"

#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "ui/framework/CTrayIcon.h"
#include "ui/shared/WindowTexts.h"

CCardNoDlg::CCardNoDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    BindTitleBar();
    Bind(1090, picture);
    Bind(1085, message);
    Bind(1086, buyLink);
}

bool CCardNoDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);

    ApplyTextStyle(message, settings.textBlackColor, settings);
    message.alignment = 4;
    buyLink.SetFont(settings.staticFontHeight, settings.fontName, settings.staticFontWeight);
    // All three link colours are the same orange, so hovering and pressing do not change its look.
    buyLink.normalColor = buyLink.hoverColor = buyLink.pressedColor = settings.textOrangeColor;
    buyLink.cursor = CTPngFace::CursorHand;
    buyLink.MakeClickable();
    buyLink.SetLinkTarget(Utf16ToUtf8(app.language.Text(u"buy url")));
    return true;
}

void CCardNoDlg::SetCardState(int state)
{
    CApplicationApp& app = App();
    // Only none and disabled are handled; any other state leaves the panel as it was.
    if (state == AdapterNone) {
        picture.SetImages(app.skin.cardNo, "", "");
        buyLink.Show(true);
        message.SetText(app.language.Text(u"Please insert the network adapter"));
    } else if (state == AdapterDisabled) {
        picture.SetImages(app.skin.cardDisable, "", "");
        buyLink.Show(false);
        message.SetText(app.language.Text(u"Please check network adapter is enabled"));
    }
}

void CCardNoDlg::OnCommand(int commandId)
{
    if (commandId == closeId)
        OnClose();
}

void CCardNoDlg::OnClose()
{
    // Only the tray brings a hidden panel back: without one it goes to the
    // task bar instead.
    if (CTrayIcon::Available())
        Show(false);
    else
        Minimise();
}
