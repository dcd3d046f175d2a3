#include "ui/station/CModeAddDlg.h"

#include <cstring>

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/PasswordRules.h"
#include "ui/shared/ShownTexts.h"

namespace {
constexpr int commandSecurity = 1024;
} // namespace

CModeAddDlg::CModeAddDlg(NetworkDescription* description, CWindow* parent)
    : CModeKeyDlg(templateId, description, parent)
{
    Bind(1100, failureMessage);
    Bind(1018, labels[0]);
    Bind(1019, labels[1]);
    Bind(1020, labels[2]);
    Bind(1022, ssidEdit);
    Bind(commandSecurity, securityList);
}

bool CModeAddDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitKeyControls();
    StyleText(failureMessage, settings.textRedColor, 4);
    failureMessage.Show(false);
    for (CTStaticPng& label : labels)
        StyleText(label, settings.textBlackColor, 6);

    const char16_t* modes[] = {u"None", u"WEP", u"WPA-PSK", u"WPA2-PSK"};
    const int kinds[] = {KindNone, KindWep, KindWpaPsk, KindWpa2Psk};
    for (int i = 0; i < 4; ++i)
        securityList.InsertItem(i, app.language.Text(modes[i]), kinds[i]);
    securityList.SetCurrentSelection(2);
    ApplySecurityMode();
    ssidEdit.SetLimitText(32);
    ssidEdit.SetFocus();
    if (!description || !description->prefilled)
        return true;

    failureMessage.Show(description->retryAfterFailure != 0);
    ssidEdit.SetText(LocalText(description->ssid, sizeof description->ssid));
    const int kind = int(description->securityKind);
    const int position = kind == KindWep ? 1 : kind == KindWpaPsk ? 2 : kind == KindWpa2Psk ? 3 : 0;
    securityList.SetCurrentSelection(position);
    ApplySecurityMode();
    if (kind == KindWep) {
        ShowStoredKey(kind);
    } else if (kind != KindNone) {
        ShowStoredKey(kind);
        authenticationList.SetCurrentSelection(description->cipher == 1 ? 1 : 0);
    }
    passwordEdit.SetFocus();
    return true;
}

int CModeAddDlg::SelectedKind() const
{
    const int selection = securityList.CurrentSelection();
    return selection < 0 ? KindNone : int(securityList.ItemData(selection));
}

void CModeAddDlg::ApplySecurityMode()
{
    CLanguageCatalog& language = App().language;
    const int kind = SelectedKind();
    if (kind == KindNone) {
        passwordEdit.SetText(u"");
        passwordEdit.Enable(false);
        for (CWindow* control : std::initializer_list<CWindow*>{&authenticationLabel, &authenticationList,
                                                                &keyIndexLabel, &keyIndexList})
            control->Show(false);
        return;
    }
    passwordEdit.Enable(true);
    authenticationLabel.Show(true);
    authenticationList.Show(true);
    keyIndexLabel.Show(kind == KindWep);
    keyIndexList.Show(kind == KindWep);
    while (authenticationList.ItemCount() > 0)
        authenticationList.DeleteItem(0);
    authenticationList.InsertItem(0, language.Text(kind == KindWep ? u"Open" : u"AES"), 0);
    authenticationList.InsertItem(1, language.Text(kind == KindWep ? u"Share" : u"TKIP"), 1);
    authenticationList.SetCurrentSelection(0);
}

void CModeAddDlg::OnCommand(int commandId)
{
    if (commandId == commandSecurity)
        ApplySecurityMode();
    else
        CModeKeyDlg::OnCommand(commandId);
}

bool CModeAddDlg::ValidateEntries()
{
    CLanguageCatalog& language = App().language;
    const std::u16string ssid = ssidEdit.Text();
    const char16_t* problem = nullptr;
    CWindow* box = &ssidEdit;
    if (ssid.empty())
        problem = u"SSID can not be empty";
    else if (!SsidFits(ssid, localSsid))
        problem = u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)";
    const int kind = SelectedKind();
    localPassword.clear();
    if (!problem && kind != KindNone) {
        const PasswordVerdict verdict = CheckPassword(passwordEdit.Text(), kind, localPassword);
        if (verdict != PasswordOk) {
            problem = PasswordMessage(verdict);
            box = &passwordEdit;
        }
    }
    if (!problem)
        return true;
    ShowMessagePopup(this, language.Text(problem));
    box->SetFocus();
    return false;
}

void CModeAddDlg::StoreEntries()
{
    std::memset(description->ssid, 0, sizeof description->ssid);
    std::memcpy(description->ssid, localSsid.data(), localSsid.size());
    const int kind = SelectedKind();
    description->securityKind = uint32_t(kind);
    if (kind == KindWep) {
        StoreKey(kind);
    } else if (kind != KindNone) {
        description->cipher = uint32_t(authenticationList.ItemData(authenticationList.CurrentSelection()));
        StoreKey(kind);
    }
}
