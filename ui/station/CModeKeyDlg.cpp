/*
 * Shared base of the password and manual-add dialogs. The constructor ties each control to its
 * template ID, and InitKeyControls gives them their looks and fills the key indexes. ShowStoredKey
 * copies the description's key into the controls. OnOk first runs the derived ValidateEntries,
 * which fills localPassword, then StoreEntries, then ends with OK. StoreKey reads localPassword,
 * so it is only meaningful after a passing ValidateEntries.
 */
#include "ui/station/CModeKeyDlg.h"

#include <cstring>

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ShownTexts.h"

CModeKeyDlg::CModeKeyDlg(int templateId, NetworkDescription* description, CWindow* parent)
    : CTDialog(templateId, parent), description(description)
{
    BindTitleBar();
    Bind(1023, passwordEdit);
    Bind(1098, authenticationLabel);
    Bind(1096, authenticationList);
    Bind(1099, keyIndexLabel);
    Bind(1097, keyIndexList);
    Bind(okId, okButton);
    Bind(cancelId, cancelButton);
}

void CModeKeyDlg::InitKeyControls()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);
    StyleText(authenticationLabel, settings.textBlackColor, 6);
    StyleText(keyIndexLabel, settings.textBlackColor, 6);
    StyleButton(okButton, app.skin.btnOk, settings.textWhiteColor);
    StyleButton(cancelButton, app.skin.btnCancel, settings.textBlackColor);
    // Each item's data equals its position, so StoreKey reads back slot 0 to 3 while the user sees
    // 1 to 4: index 2 shows "3".
    for (int index = 0; index < 4; ++index)
        keyIndexList.InsertItem(index, std::u16string(1, char16_t(u'1' + index)), index);
    keyIndexList.SetCurrentSelection(0);
    passwordEdit.SetLimitText(64);
}

void CModeKeyDlg::ShowStoredKey(int kind)
{
    // Every kind other than WEP keeps its key in the single passphrase field.
    if (kind != KindWep) {
        passwordEdit.SetText(LocalText(description->passphrase, sizeof description->passphrase));
        return;
    }
    // Masking keeps the slot in 0 to 3, so a stored index of 5 shows slot 1 (5 & 3 = 1).
    const int index = description->wepKeyIndex & 3;
    passwordEdit.SetText(LocalText(description->wepKeyText[index], sizeof description->wepKeyText[index]));
    keyIndexList.SetCurrentSelection(index);
    // Any value other than 1 selects the first item.
    authenticationList.SetCurrentSelection(description->wepAuthentication == 1 ? 1 : 0);
}

void CModeKeyDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case okId:
        OnOk();
        break;
    case cancelId:
    case closeId:
        EndDialog(ResultCancel);
        break;
    default:
        break;
    }
}

bool CModeKeyDlg::PreTranslateKey(int key)
{
    if (key == KeyReturn)
        OnOk();
    else if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}

void CModeKeyDlg::OnOk()
{
    if (!ValidateEntries())
        return;
    // With no description the entries are still checked, and the dialog ends with OK without
    // storing anything.
    if (description)
        StoreEntries();
    EndDialog(ResultOk);
}

void CModeKeyDlg::StoreKey(int kind)
{
    if (kind == KindWep) {
        // The item data was set equal to the slot in InitKeyControls, and masking again keeps it
        // in 0 to 3.
        const int index = int(keyIndexList.ItemData(keyIndexList.CurrentSelection())) & 3;
        description->wepAuthentication = uint32_t(authenticationList.ItemData(authenticationList.CurrentSelection()));
        description->wepKeyIndex = uint16_t(index);
        // Zeroing the whole slot first means no bytes of an earlier, longer key trail the new one.
        std::memset(description->wepKeyText[index], 0, sizeof description->wepKeyText[index]);
        std::memcpy(description->wepKeyText[index], localPassword.data(), localPassword.size());
        description->wepKeyLength[index] = uint16_t(localPassword.size());
    } else {
        // The same clear-then-copy as WEP, with the length recorded separately from the text.
        std::memset(description->passphrase, 0, sizeof description->passphrase);
        std::memcpy(description->passphrase, localPassword.data(), localPassword.size());
        description->passphraseLength = uint32_t(localPassword.size());
    }
}
