/*
 * Runs the PIN panel: either a shown PIN with a Copy button, or an edit for typing one.
 * SetEditMode shows one of the two and records the choice in pinEditMode, which CWpsDlg reads to
 * decide where the PIN comes from. SetPin replaces the shown PIN and empties the edit.
 */
#include "ui/wps/CWpsPinDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/framework/CDesktop.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/WindowTexts.h"

namespace {
constexpr int commandCopy = 1062;
}

CWpsPinDlg::CWpsPinDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    Bind(1060, pinLabel);
    Bind(1061, pinText);
    Bind(commandCopy, copyButton);
    Bind(1063, pinEdit);
}

bool CWpsPinDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    SetBackground(app.skin.wpsChildPinBack);
    StyleText(pinLabel, settings.textBlackColor, 6);
    ApplyTextStyle(pinText, settings.textBlackColor, settings);
    copyButton.SetFont(settings.staticFontHeight, settings.fontName, settings.staticFontWeight);
    copyButton.SetImages(app.skin.btnCopy, app.skin.btnCopy, app.skin.btnCopyDown);
    copyButton.normalColor = copyButton.hoverColor = copyButton.pressedColor = settings.textBlackColor;
    // Eight matches the longest PIN VerifyPin accepts.
    pinEdit.SetLimitText(8);
    SetEditMode(false);
    return true;
}

void CWpsPinDlg::SetPin(const std::u16string& text)
{
    pinText.SetText(text);
    pinEdit.SetText(u"");
}

void CWpsPinDlg::SetEditMode(bool edit)
{
    pinEditMode = edit;
    pinEdit.Show(edit);
    pinText.Show(!edit);
    copyButton.Show(!edit);
    // Focus goes to the edit only when it becomes visible.
    if (edit)
        pinEdit.SetFocus();
}

void CWpsPinDlg::OnCommand(int commandId)
{
    // Copies the displayed PIN, never the edit's contents.
    if (commandId == commandCopy)
        CDesktop::SetClipboardText(pinText.text);
}
