/*
 * Shows and edits the access point's SSID, security, password and band. LoadSettings reads these
 * from the adapter into apSettings and fills both the read-only values and the edit fields. The
 * change button toggles edit mode; its second click validates the input, builds a
 * NetworkDescription, applies it and keeps it as apSettings. Cancel refills the edit fields from
 * apSettings, and the QR popup is built from it too. The band row shows only when the adapter
 * offers it, and the rows above it then move up.
 */
#include "ui/softap/CChangeWifiDlg.h"

#include <cstring>

#include "adapter/driver_library/WifiBand.h"
#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/shared/WindowTexts.h"
#include "ui/softap/CChangeQrDlg.h"
#include "ui/softap/CChangeWifiHelpDlg.h"
#include "ui/softap/SoftApRules.h"

using namespace std::chrono_literals;

namespace {

struct SecurityItem {
    const char16_t* text;
    int kind;
};
// The security list's item data are these kinds, in this order; IndexOfKind maps a kind back to
// its row.
constexpr SecurityItem securityItems[] = {{u"None", KindNone}, {u"WPA-PSK", KindWpaPsk}, {u"WPA2-PSK", KindWpa2Psk}};

int IndexOfKind(uint32_t kind)
{
    // Any kind not in the table maps to row 0, None, so an unknown kind from the adapter shows an
    // empty password.
    return kind == KindWpaPsk ? 1 : kind == KindWpa2Psk ? 2 : 0;
}

int IndexOfBand(uint8_t band)
{
    // Anything but Band5, BandUnstated included, shows as the 2.4 GHz row.
    return band == Band5 ? 1 : 0;
}

} // namespace

CChangeWifiDlg::CChangeWifiDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    Bind(1018, ssidLabel);
    Bind(1019, securityLabel);
    Bind(1020, passwordLabel);
    Bind(1022, ssidEdit);
    Bind(1023, passwordEdit);
    Bind(securityListId, securityList);
    Bind(changeId, changeButton);
    Bind(1027, ssidValue);
    Bind(1028, securityValue);
    Bind(1029, passwordValue);
    Bind(showPasswordId, showButton);
    Bind(helpLinkId, helpLink);
    Bind(cancelId, cancelButton);
    Bind(qrLinkId, qrLink);
    Bind(1031, bandLabel);
    Bind(1032, bandValue);
    Bind(bandListId, bandList);
}

bool CChangeWifiDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    fillBackground = true;
    fillColor = settings.whiteBackColor;

    for (CTStaticPng* label : {&ssidLabel, &securityLabel, &passwordLabel, &bandLabel})
        StyleText(*label, settings.textBlackColor, 6);
    for (CTStaticPng* value : {&ssidValue, &securityValue, &passwordValue, &bandValue})
        StyleText(*value, settings.textBlackColor, 5);
    for (CTStaticPng* link : {&helpLink, &qrLink}) {
        StyleText(*link, settings.textOrangeColor, 4);
        link->cursor = CTPngFace::CursorHand;
        link->MakeClickable();
    }
    StyleButton(changeButton, app.skin.btnEdit, settings.textGrayColor);
    StyleButton(cancelButton, app.skin.btnCancel, settings.textBlackColor);
    showButton.SetImages(app.skin.btnShow, app.skin.btnShow, app.skin.btnShowHide);
    cancelButton.Show(false);

    for (int index = 0; index < 3; ++index)
        securityList.InsertItem(index, app.language.Text(securityItems[index].text), securityItems[index].kind);
    securityList.SetCurrentSelection(0);
    OnSecurityChange();
    bandList.InsertItem(0, app.language.Text(u"2.4 GHz"), Band24);
    bandList.InsertItem(1, app.language.Text(u"5 GHz"), Band5);
    bandList.SetCurrentSelection(0);
    // With the band's row the four rows lie 17 units apart above the buttons.
    movedControls = {{&ssidLabel, {}, 4},     {&ssidValue, {}, 4},      {&ssidEdit, {}, 4},
                     {&securityLabel, {}, 6}, {&securityValue, {}, 6},  {&securityList, {}, 6},
                     {&passwordLabel, {}, 11}, {&passwordValue, {}, 11}, {&passwordEdit, {}, 11},
                     {&showButton, {}, 11}};
    // These are the rects as the template placed them. OfferBand always moves from them, so
    // calling it again does not add shifts up.
    for (CMovedControl& moved : movedControls)
        moved.written = moved.control->Rect();
    // The edits stop input at 32 and 64 characters; the byte lengths in the local code page are
    // checked by ValidateSettings.
    ssidEdit.SetLimitText(32);
    passwordEdit.SetLimitText(64);

    tips.Create(*this);
    tips.SetDelay(500ms);
    tips.AddTool(ssidValue, u"");
    ApplyPasswordVisibility(passwordShown);
    SetEditMode(editMode);
    return true;
}

void CChangeWifiDlg::LoadSettings()
{
    // Loading always leaves edit mode and shows the password. The values then come fresh from the
    // adapter into a zeroed apSettings.
    editMode = false;
    passwordShown = true;
    SetEditMode(false);
    apSettings = {};
    App().adapter.GetSoftApSettings(apSettings);
    const std::u16string ssid = LocalText(apSettings.ssid, sizeof apSettings.ssid);
    ssidEdit.SetText(ssid);
    ssidValue.SetText(ssid);
    tips.UpdateTipText(ssidValue, ssid);
    const int index = IndexOfKind(apSettings.securityKind);
    securityList.SetCurrentSelection(index);
    // An open network shows and edits an empty password, whatever the passphrase field holds.
    const std::u16string password = index ? LocalText(apSettings.passphrase, sizeof apSettings.passphrase) : u"";
    passwordValue.SetText(password);
    passwordEdit.SetText(password);
    securityValue.SetText(securityList.Item(index));
    OnSecurityChange();
    bandList.SetCurrentSelection(IndexOfBand(apSettings.band));
    bandValue.SetText(bandList.Item(bandList.CurrentSelection()));
    OfferBand(App().adapter.OffersAccessPointBand());
    ApplyPasswordVisibility(passwordShown);
}

void CChangeWifiDlg::OfferBand(bool offer)
{
    bandOffered = offer;
    for (const CMovedControl& moved : movedControls) {
        CRect rect = moved.written;
        if (offer)
            rect.y -= DluToPixelsY(moved.shift);
        moved.control->Move(rect);
    }
    ShowFields(editMode);
    Invalidate();
}

void CChangeWifiDlg::ShowFields(bool edit)
{
    for (CWindow* value : std::initializer_list<CWindow*>{&ssidValue, &securityValue, &passwordValue, &qrLink})
        value->Show(!edit);
    for (CWindow* field : std::initializer_list<CWindow*>{&ssidEdit, &passwordEdit, &securityList, &cancelButton})
        field->Show(edit);
    bandLabel.Show(bandOffered);
    // When the band is offered, its label shows in both modes, its value only outside edit mode
    // and its list only inside it.
    bandValue.Show(bandOffered && !edit);
    bandList.Show(bandOffered && edit);
}

void CChangeWifiDlg::SetEditMode(bool edit)
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    ShowFields(edit);
    if (edit) {
        StyleButton(changeButton, app.skin.btnOk, settings.textWhiteColor);
        changeButton.alignment = 4;
        changeButton.SetText(app.language.Text(u"OK"));
        tips.UpdateTipText(ssidValue, u"");
        ssidEdit.SetFocus();
        return;
    }
    StyleButton(changeButton, app.skin.btnEdit, settings.textGrayColor);
    changeButton.alignment = 5;
    changeButton.SetText(app.language.Text(u"Change"));
    // The labels take what the edits hold, which after a successful apply are the settings just
    // sent to the adapter.
    ssidValue.SetText(ssidEdit.Text());
    securityValue.SetText(securityList.Item(securityList.CurrentSelection()));
    bandValue.SetText(bandList.Item(bandList.CurrentSelection()));
    passwordValue.SetText(passwordEdit.Text());
    tips.UpdateTipText(ssidValue, ssidEdit.Text());
    // The password label was just set in clear text; this masks it again when the password is
    // hidden.
    UpdatePasswordText(passwordShown);
}

void CChangeWifiDlg::ApplyPasswordVisibility(bool shown)
{
    if (!passwordEdit.Text().empty()) {
        passwordEdit.SetPasswordMode(!shown);
        passwordEdit.Invalidate();
    }
    UpdatePasswordText(shown);
}

void CChangeWifiDlg::UpdatePasswordText(bool shown)
{
    const std::u16string password = passwordEdit.Text();
    if (password.empty())
        return;
    // The mask has one '*' per UTF-16 unit; an empty password leaves the label as it was.
    passwordValue.SetText(shown ? password : std::u16string(password.size(), u'*'));
}

void CChangeWifiDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case changeId:
        if (!editMode) {
            editMode = true;
            SetEditMode(true);
        } else if (ValidateSettings()) {
            // apSettings is zeroed before it is rebuilt, so no old passphrase remains when the new
            // kind is None. Afterwards it holds what was applied, for Cancel and for the QR code.
            apSettings = {};
            BuildSettings(apSettings);
            App().adapter.ApplySoftApSettings(apSettings);
            editMode = false;
            SetEditMode(false);
        }
        break;
    case cancelId:
        OnCancel();
        break;
    case showPasswordId:
        passwordShown = !passwordShown;
        ApplyPasswordVisibility(passwordShown);
        break;
    case securityListId:
        OnSecurityChange();
        break;
    case helpLinkId:
        ShowHelp();
        break;
    case qrLinkId:
        ShowQrCode();
        break;
    default:
        CTDialog::OnCommand(commandId);
        break;
    }
}

void CChangeWifiDlg::OnSecurityChange()
{
    // Row 0 is None: the password is cleared and its edit disabled. Choosing a secured kind
    // afterwards leaves the password empty.
    const bool open = securityList.CurrentSelection() == 0;
    if (open)
        passwordEdit.SetText(u"");
    passwordEdit.Enable(!open);
}

bool CChangeWifiDlg::ValidateSettings()
{
    const int kind = int(securityList.ItemData(securityList.CurrentSelection()));
    const SoftApVerdict verdict = CheckSoftApSettings(ssidEdit.Text(), kind, passwordEdit.Text());
    if (verdict == SoftApOk)
        return true;
    ShowMessagePopup(this, App().language.Text(SoftApMessage(verdict)));
    (verdict == SoftApSsidEmpty || verdict == SoftApSsidTooLong ? ssidEdit : passwordEdit).SetFocus();
    return false;
}

// The input has passed ValidateSettings: both texts fit their fields.
void CChangeWifiDlg::BuildSettings(NetworkDescription& out)
{
    out.securityKind = uint32_t(securityList.ItemData(securityList.CurrentSelection()));
    if (out.securityKind != KindNone) {
        const std::u16string password = passwordEdit.Text();
        out.passphraseLength = uint32_t(password.size());
        // The results of CopyLocal are not checked; this relies on the checks already made by
        // ValidateSettings.
        CopyLocal(password, out.passphrase, sizeof out.passphrase);
    }
    CopyLocal(ssidEdit.Text(), out.ssid, 33);
    // The band is Band5 only when the band row is offered and its second row is chosen; otherwise
    // it is left unstated.
    out.band = bandOffered && bandList.CurrentSelection() == 1 ? Band5 : BandUnstated;
}

void CChangeWifiDlg::OnCancel()
{
    editMode = false;
    ShowFields(false);
    CApplicationApp& app = App();
    StyleButton(changeButton, app.skin.btnEdit, app.settings.textGrayColor);
    changeButton.alignment = 5;
    changeButton.SetText(app.language.Text(u"Change"));
    // Unlike SetEditMode(false), this does not rewrite the value labels, so they keep what they
    // showed before editing.
    FillEditFields();
}

void CChangeWifiDlg::FillEditFields()
{
    const std::u16string ssid = LocalText(apSettings.ssid, sizeof apSettings.ssid);
    ssidEdit.SetText(ssid);
    tips.UpdateTipText(ssidValue, ssid);
    const int index = IndexOfKind(apSettings.securityKind);
    securityList.SetCurrentSelection(index);
    passwordEdit.SetText(index ? LocalText(apSettings.passphrase, sizeof apSettings.passphrase) : u"");
    OnSecurityChange();
    bandList.SetCurrentSelection(IndexOfBand(apSettings.band));
}

void CChangeWifiDlg::ShowHelp()
{
    CChangeWifiHelpDlg help(this);
    RunModalPopup(help);
}

void CChangeWifiDlg::ShowQrCode()
{
    CChangeQrDlg qr(apSettings, this);
    // Built from apSettings, the last loaded or applied settings, not from any edits in progress.
    RunModalPopup(qr);
}
