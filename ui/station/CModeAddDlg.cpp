/*
 * A dialog for a network typed by hand. It lists only the security modes the adapter supports and
 * shows or hides the password, authentication and key-index controls for the selected kind.
 * ValidateEntries and StoreEntries override hooks of CModeKeyDlg; StoreEntries copies localSsid
 * and relies on the key that ValidateEntries checked, so it depends on a successful check just
 * before it. A prefilled description restores the SSID, kind, key and cipher typed last.
 */
#include "ui/station/CModeAddDlg.h"

#include <cstring>

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/PasswordRules.h"
#include "ui/shared/ShownTexts.h"

namespace {
constexpr int commandSecurity = 1024;

struct Mode {
    const char16_t* name;
    int kind;
    // A mode is listed only when every bit it needs is in the adapter's support mask; 0 needs
    // nothing.
    uint32_t support; // what the adapter must join beyond the chip maker's kinds
};
constexpr Mode modes[] = {
    {u"None", KindNone, 0},
    {u"WEP", KindWep, 0},
    {u"WPA-PSK", KindWpaPsk, 0},
    {u"WPA2-PSK", KindWpa2Psk, 0},
    {u"WPA3-SAE", KindWpa3Sae, SupportsSae},
    {u"Enhanced Open", KindOwe, SupportsOwe},
    {u"WPA-Enterprise", KindWpa, SupportsEnterprise},
    {u"WPA2-Enterprise", KindWpa2, SupportsEnterprise},
    {u"WPA3-Enterprise", KindWpa3, SupportsEnterprise},
};

// Kinds whose key is not typed here: none, or the sign-in's.
bool Keyless(int kind)
{
    return kind == KindNone || kind == KindOwe || IsEnterpriseKind(kind);
}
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

    const uint32_t support = app.adapter.SecuritySupport();
    for (const Mode& mode : modes)
        if ((mode.support & support) == mode.support)
            securityList.InsertItem(securityList.ItemCount(), app.language.Text(mode.name), mode.kind);
    // Position 2 is WPA-PSK, because the first four modes need no support bit and are always
    // listed.
    securityList.SetCurrentSelection(2);
    ApplySecurityMode();
    // The box limits typing to 32 characters; SsidFits still checks the encoded bytes.
    ssidEdit.SetLimitText(32);
    ssidEdit.SetFocus();
    // A fresh dialog stops here, with WPA-PSK selected and the SSID box focused.
    if (!description || !description->prefilled)
        return true;

    // The red line shows only when retryAfterFailure is nonzero.
    failureMessage.Show(description->retryAfterFailure != 0);
    ssidEdit.SetText(LocalText(description->ssid, sizeof description->ssid));
    const int kind = int(description->securityKind);
    int position = 0;
    // The last matching item wins; a kind that is not listed leaves position 0, None.
    for (int i = 0; i < securityList.ItemCount(); ++i)
        if (int(securityList.ItemData(i)) == kind)
            position = i;
    securityList.SetCurrentSelection(position);
    ApplySecurityMode();
    // Tested on the selected kind, so a stored kind missing from the list, shown as None, loads no
    // key.
    if (!Keyless(SelectedKind()))
        ShowStoredKey(kind);
    if (kind == KindWpaPsk || kind == KindWpa2Psk)
        authenticationList.SetCurrentSelection(description->cipher == 1 ? 1 : 0);
    passwordEdit.SetFocus();
    return true;
}

int CModeAddDlg::SelectedKind() const
{
    const int selection = securityList.CurrentSelection();
    // No selection counts as None.
    return selection < 0 ? KindNone : int(securityList.ItemData(selection));
}

void CModeAddDlg::ApplySecurityMode()
{
    CLanguageCatalog& language = App().language;
    const int kind = SelectedKind();
    // Switching to a keyless kind clears the password so no old text stays behind in the disabled
    // box.
    if (Keyless(kind))
        passwordEdit.SetText(u"");
    passwordEdit.Enable(!Keyless(kind));
    // WPA3-SAE runs AES alone: nothing to choose.
    const bool choice = kind == KindWep || kind == KindWpaPsk || kind == KindWpa2Psk;
    authenticationLabel.Show(choice);
    authenticationList.Show(choice);
    keyIndexLabel.Show(kind == KindWep);
    keyIndexList.Show(kind == KindWep);
    if (!choice)
        return;
    // The list is rebuilt on every change, so item data 0 and 1 mean Open and Share for WEP, AES
    // and TKIP for WPA.
    while (authenticationList.ItemCount() > 0)
        authenticationList.DeleteItem(0);
    authenticationList.InsertItem(0, language.Text(kind == KindWep ? u"Open" : u"AES"), 0);
    authenticationList.InsertItem(1, language.Text(kind == KindWep ? u"Share" : u"TKIP"), 1);
    // Each change of mode resets the choice to the first item.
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
    // The SSID is checked first; the password is checked only when the SSID passes and the kind
    // takes a key.
    if (ssid.empty())
        problem = u"SSID can not be empty";
    else if (!SsidFits(ssid, localSsid))
        problem = u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)";
    const int kind = SelectedKind();
    // Cleared so a keyless kind leaves no earlier password behind.
    localPassword.clear();
    if (!problem && !Keyless(kind)) {
        const PasswordVerdict verdict = CheckPassword(passwordEdit.Text(), kind, localPassword);
        if (verdict != PasswordOk) {
            problem = PasswordMessage(verdict);
            box = &passwordEdit;
        }
    }
    if (!problem)
        return true;
    // The message is translated, shown, and focus goes to the box at fault.
    ShowMessagePopup(this, language.Text(problem));
    box->SetFocus();
    return false;
}

void CModeAddDlg::StoreEntries()
{
    // Zeroing first leaves no bytes of an earlier SSID after the new one.
    std::memset(description->ssid, 0, sizeof description->ssid);
    std::memcpy(description->ssid, localSsid.data(), localSsid.size());
    const int kind = SelectedKind();
    description->securityKind = uint32_t(kind);
    if (kind == KindWpaPsk || kind == KindWpa2Psk)
        description->cipher = uint32_t(authenticationList.ItemData(authenticationList.CurrentSelection()));
    if (!Keyless(kind))
        StoreKey(kind);
}
