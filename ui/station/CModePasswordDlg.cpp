/*
 * Password prompt built on the key dialog base. OnInitDialog adds the show toggle and the
 * Open/Share choices. With a description it also writes the prompt, shows the WEP rows only for
 * WEP, and fills in a stored key. ValidateEntries hands the text to CheckPassword, and
 * StoreEntries writes the result through StoreKey under the description's security kind.
 */
#include "ui/station/CModePasswordDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/PasswordRules.h"
#include "ui/shared/ShownTexts.h"

namespace {
constexpr int commandShow = 1030;
} // namespace

CModePasswordDlg::CModePasswordDlg(NetworkDescription* description, CWindow* parent)
    : CModeKeyDlg(templateId, description, parent)
{
    Bind(1073, message);
    Bind(commandShow, showButton);
}

bool CModePasswordDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitKeyControls();
    showButton.SetImages(app.skin.btnShow, app.skin.btnShow, app.skin.btnShowHide);
    showButton.SetAccessibleName(app.language.Text(u"Show the password"));

    // The item data 0 and 1 is what StoreKey writes as wepAuthentication, and ShowStoredKey maps 1
    // back to Share.
    authenticationList.InsertItem(0, app.language.Text(u"Open"), 0);
    authenticationList.InsertItem(1, app.language.Text(u"Share"), 1);
    authenticationList.SetCurrentSelection(0);
    passwordEdit.SetPasswordMode(true);
    passwordEdit.SetFocus();
    // Without a description the prompt text stays empty and the WEP rows keep their template
    // visibility.
    if (!description)
        return true;

    const bool failed = description->retryAfterFailure != 0;
    StyleText(message, failed ? settings.textRedColor : settings.textBlackColor, 4);
    const char16_t* pattern = failed ? u"Connect failed, please reconnect %s" : u"Enter the password of %s";
    message.SetText(FormatText(app.language.Text(pattern), LocalText(description->ssid, sizeof description->ssid)));
    // Only WEP uses authentication and a key index, so other kinds hide those four controls.
    const bool wep = description->securityKind == KindWep;
    for (CWindow* control :
         std::initializer_list<CWindow*>{&authenticationLabel, &authenticationList, &keyIndexLabel, &keyIndexList})
        control->Show(wep);
    // This comes after the lists are filled, so the selections it makes have items to land on.
    if (description->prefilled)
        ShowStoredKey(int(description->securityKind));
    return true;
}

void CModePasswordDlg::OnCommand(int commandId)
{
    // Every other command goes to the base, which handles OK, Cancel and close.
    if (commandId != commandShow) {
        CModeKeyDlg::OnCommand(commandId);
        return;
    }
    passwordShown = !passwordShown;
    // Password mode is the inverse of shown: shown means plain text.
    passwordEdit.SetPasswordMode(!passwordShown);
    showButton.SetAccessibleName(App().language.Text(passwordShown ? u"Hide the password" : u"Show the password"));
}

bool CModePasswordDlg::ValidateEntries()
{
    passwordEdit.SetFocus();
    // With no description the text is checked as for an open network.
    const int kind = description ? int(description->securityKind) : KindNone;
    // CheckPassword also fills localPassword, which StoreKey later copies into the description.
    const PasswordVerdict verdict = CheckPassword(passwordEdit.Text(), kind, localPassword);
    if (verdict == PasswordOk)
        return true;
    ShowMessagePopup(this, App().language.Text(PasswordMessage(verdict)));
    passwordEdit.SetFocus();
    return false;
}

void CModePasswordDlg::StoreEntries()
{
    StoreKey(int(description->securityKind));
}
