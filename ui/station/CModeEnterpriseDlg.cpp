/*
 * Asks for 802.1X sign-in details: EAP method, inner method, identity, secrets, certificate files,
 * server check and domain. Rows() decides which rows the current choices show, and ApplyChoices
 * stacks those rows from the template's first-row top at fixed steps, moves the buttons under them
 * and resizes the window; a change of method or check runs it again. OK validates the entries,
 * asks for confirmation in a risk popup when the server check is weak, and then writes everything
 * back into the EapSettings given, if there is one. For saved settings, an empty password is
 * accepted while the method and server check match the ones opened, and a "Saved" hint shows this.
 */
#include "ui/station/CModeEnterpriseDlg.h"

#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/station/CModeRiskDlg.h"

namespace {
// These ids belong to controls whose commands OnCommand handles itself.
constexpr int methodId = 1102;
constexpr int innerId = 1104;
constexpr int caId = 1118;
constexpr int showId = 1030;
constexpr int certificateBrowseId = 1111;
constexpr int keyBrowseId = 1114;
constexpr int caBrowseId = 1120;
// In dialog units: from one row's top to the next, and from the top of the
// place after the last row to the buttons.
constexpr int rowStep = 17;
// For example, five shown rows starting at top T put the buttons at T + 5 × 17 + 14 = T + 99
// dialog units.
constexpr int buttonsBelowRows = 14;

// A file the network manager will be able to read: a regular one we can open.
bool Readable(const std::u16string& path)
{
    // An empty path is refused before the filesystem is touched. The error_code overload makes a
    // missing or unreachable path return false instead of throwing, and opening the file confirms
    // that it can be read.
    if (path.empty())
        return false;
    const std::filesystem::path file(Utf16ToUtf8(path));
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && std::ifstream(file, std::ios::binary).good();
}

// wpa_supplicant matches the domain against the end of the server's name
// label by label, and takes several separated by ";". One of a single label
// ("com") is matched by every server under it, whoever owns it.
bool CoversEveryOwner(const std::string& domain)
{
    // Each ";"-separated entry is checked in turn, and one entry with fewer than two labels is
    // enough to return true. For example, "ex.com;com" is true because of "com". Because start may
    // equal the size, a trailing ";" makes an empty entry with 0 labels, so "ex.com;" is true as
    // well.
    for (std::size_t start = 0; start <= domain.size();) {
        const std::size_t end = std::min(domain.find(';', start), domain.size());
        int labels = 0;
        for (std::size_t label = start; label < end;) {
            const std::size_t dot = std::min(domain.find('.', label), end);
            // Only non-empty labels count, so ".com" and "com." each count as one label.
            labels += dot > label;
            label = dot + 1;
        }
        if (labels < 2)
            return true;
        start = end + 1;
    }
    return false;
}

void SelectByData(CComboBox& list, int data)
{
    // With no match the selection stays as it was; with several matches the last one wins.
    for (int index = 0; index < list.ItemCount(); ++index)
        if (list.ItemData(index) == data)
            list.SetCurrentSelection(index);
}
} // namespace

// `settings` may be null: then nothing is preloaded and nothing is stored. `openedOver` is kept
// for centring after the resize.
CModeEnterpriseDlg::CModeEnterpriseDlg(const std::u16string& networkName, EapSettings* settings,
                                       bool retryAfterFailure, bool saved, CWindow* parent)
    : CTDialog(templateId, parent), networkName(networkName), settings(settings),
      retryAfterFailure(retryAfterFailure), saved(saved), openedOver(parent)
{
    BindTitleBar();
    Bind(1073, message);
    Bind(1101, methodLabel);
    Bind(methodId, methodList);
    Bind(1103, innerLabel);
    Bind(innerId, innerList);
    Bind(1105, identityLabel);
    Bind(1106, identityEdit);
    Bind(1107, anonymousLabel);
    Bind(1108, anonymousEdit);
    Bind(1020, passwordLabel);
    Bind(1023, passwordEdit);
    Bind(showId, showButton);
    Bind(1109, certificateLabel);
    Bind(1110, certificateEdit);
    Bind(certificateBrowseId, certificateBrowse);
    Bind(1112, keyLabel);
    Bind(1113, keyEdit);
    Bind(keyBrowseId, keyBrowse);
    Bind(1115, keyPasswordLabel);
    Bind(1116, keyPasswordEdit);
    Bind(1117, caLabel);
    Bind(caId, caList);
    Bind(1119, caEdit);
    Bind(caBrowseId, caBrowse);
    Bind(1121, domainLabel);
    Bind(1122, domainEdit);
    Bind(okId, okButton);
    Bind(cancelId, cancelButton);
}

bool CModeEnterpriseDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& looks = app.settings;
    const CLanguageCatalog& language = app.language;
    InitSkinnedWindow(app.skin.aboutBack);
    // On a retry the message is drawn in red.
    StyleText(message, retryAfterFailure ? looks.textRedColor : looks.textBlackColor, 4);
    message.SetText(FormatText(retryAfterFailure ? language.Text(u"Connect failed, please reconnect %s")
                                                 : language.Text(u"Sign in to %s"),
                               networkName));
    for (CTStaticPng* label : {&methodLabel, &innerLabel, &identityLabel, &anonymousLabel, &passwordLabel,
                               &certificateLabel, &keyLabel, &keyPasswordLabel, &caLabel, &domainLabel})
        StyleText(*label, looks.textBlackColor, 6);
    for (CTButtonPng* browse : {&certificateBrowse, &keyBrowse, &caBrowse}) {
        StyleButton(*browse, "", looks.textBlackColor);
        browse->SetAccessibleName(language.Text(u"Choose a file"));
    }
    caEdit.SetAccessibleName(language.Text(u"CA certificate file"));
    showButton.SetImages(app.skin.btnShow, app.skin.btnShow, app.skin.btnShowHide);
    showButton.SetAccessibleName(language.Text(u"Show the password"));
    StyleButton(okButton, app.skin.btnOk, looks.textWhiteColor);
    StyleButton(cancelButton, app.skin.btnCancel, looks.textBlackColor);

    // Names of protocols, the same in every language.
    methodList.InsertItem(0, u"PEAP", EapPeap);
    methodList.InsertItem(1, u"TTLS", EapTtls);
    methodList.InsertItem(2, u"TLS", EapTls);
    innerList.InsertItem(0, u"MSCHAPv2", InnerMschapv2);
    innerList.InsertItem(1, u"PAP", InnerPap);
    caList.InsertItem(0, language.Text(u"System certificates"), CheckSystemCas);
    caList.InsertItem(1, language.Text(u"From a file"), CheckCaFile);
    caList.InsertItem(2, language.Text(u"Do not check"), CheckNothing);
    // These defaults (PEAP, MSCHAPv2, system certificates) hold unless the settings select
    // otherwise below.
    methodList.SetCurrentSelection(0);
    innerList.SetCurrentSelection(0);
    caList.SetCurrentSelection(0);
    passwordShown = false;
    for (CEdit* secret : {&passwordEdit, &keyPasswordEdit}) {
        secret->SetPasswordMode(true);
        // ValidateEntries also measures each secret's UTF-8 byte length against maxSecretBytes.
        secret->SetLimitText(int(maxSecretBytes));
    }
    // Template geometry in dialog units: the method list's top is where the first row goes, and
    // the distance from OK's top to the bottom of the template is kept below the buttons.
    for (const CDialogTemplate::Control& control : Template().controls) {
        if (control.id == methodId)
            firstRowTop = control.rect.y;
        else if (control.id == okId)
            buttonsToBottom = Template().size.height - control.rect.y;
    }

    if (settings) {
        SelectByData(methodList, settings->method);
        SelectByData(innerList, settings->inner);
        SelectByData(caList, settings->serverCheck);
        identityEdit.SetText(Utf8ToUtf16(settings->identity));
        anonymousEdit.SetText(Utf8ToUtf16(settings->anonymousIdentity));
        passwordEdit.SetText(Utf8ToUtf16(settings->password));
        certificateEdit.SetText(Utf8ToUtf16(settings->clientCertificate));
        keyEdit.SetText(Utf8ToUtf16(settings->privateKey));
        keyPasswordEdit.SetText(Utf8ToUtf16(settings->privateKeyPassword));
        caEdit.SetText(Utf8ToUtf16(settings->caCertificate));
        domainEdit.SetText(Utf8ToUtf16(settings->domain));
        // A copy of the settings as opened; PasswordKept and KeyPasswordKept compare the current
        // choices against it.
        opened = *settings;
    }
    ShowSavedHints();
    // Centred again at the height its rows gave it.
    ApplyChoices();
    CentreOver(openedOver);
    identityEdit.SetFocus();
    return true;
}

int CModeEnterpriseDlg::SelectedMethod() const
{
    return int(methodList.ItemData(methodList.CurrentSelection()));
}

int CModeEnterpriseDlg::SelectedServerCheck() const
{
    return int(caList.ItemData(caList.CurrentSelection()));
}

// The kept password was given to the server this method and check found; a
// weaker method or another server would take it as it is. The key password
// never leaves the computer: only another method makes it another secret.
bool CModeEnterpriseDlg::PasswordKept() const
{
    // For example, saved PEAP settings with system certificates and domain "corp.example": editing
    // the domain makes this false, which clears the hint and makes an empty password a refusal.
    const int method = SelectedMethod();
    const int check = SelectedServerCheck();
    const int inner = int(innerList.ItemData(innerList.CurrentSelection()));
    return KeyPasswordKept() && (method != EapTtls || inner == opened.inner) && check == opened.serverCheck &&
           (check != CheckCaFile || Utf16ToUtf8(caEdit.Text()) == opened.caCertificate) &&
           Utf16ToUtf8(domainEdit.Text()) == opened.domain;
}

bool CModeEnterpriseDlg::KeyPasswordKept() const
{
    // The key password is kept only for saved settings whose method has not changed.
    return saved && SelectedMethod() == opened.method;
}

void CModeEnterpriseDlg::ShowSavedHints()
{
    const std::u16string hint = App().language.Text(u"Saved");
    passwordEdit.SetHint(PasswordKept() ? hint : u"");
    keyPasswordEdit.SetHint(KeyPasswordKept() ? hint : u"");
}

std::vector<CModeEnterpriseDlg::Row> CModeEnterpriseDlg::Rows()
{
    // Inner method shows only for TTLS; anonymous identity and password for every method except
    // TLS; certificate, key and key password only for TLS; the CA file row only when the check is
    // "From a file".
    const int method = SelectedMethod();
    const bool tls = method == EapTls;
    return {
        {{&methodList, &methodLabel}},
        {{&innerList, &innerLabel}, method == EapTtls},
        {{&identityEdit, &identityLabel}},
        {{&anonymousEdit, &anonymousLabel}, !tls},
        {{&passwordEdit, &passwordLabel, &showButton}, !tls},
        {{&certificateEdit, &certificateLabel, &certificateBrowse}, tls},
        {{&keyEdit, &keyLabel, &keyBrowse}, tls},
        {{&keyPasswordEdit, &keyPasswordLabel}, tls},
        {{&caList, &caLabel}},
        {{&caEdit, &caBrowse}, SelectedServerCheck() == CheckCaFile},
        {{&domainEdit, &domainLabel}},
    };
}

void CModeEnterpriseDlg::ApplyChoices()
{
    int slot = 0;
    for (const Row& row : Rows()) {
        for (CWindow* control : row.controls)
            control->Show(row.shown);
        if (!row.shown)
            continue;
        // The row moves as a whole by the gap between its first control and its slot's top, so
        // labels and browse buttons keep their offsets; for example, the third shown row goes to
        // firstRowTop + 34 dialog units.
        const int shift = DluToPixelsY(firstRowTop + slot * rowStep) - row.controls.front()->Rect().y;
        ++slot;
        for (CWindow* control : row.controls) {
            CRect rect = control->Rect();
            rect.y += shift;
            control->Move(rect);
        }
    }
    // The buttons follow the rows, and the window ends as far below them as
    // its template has it.
    const int buttonsTop = firstRowTop + slot * rowStep + buttonsBelowRows;
    for (CWindow* button : {&okButton, &cancelButton}) {
        CRect rect = button->Rect();
        rect.y = DluToPixelsY(buttonsTop);
        button->Move(rect);
    }
    CRect window = Rect();
    window.height = DluToPixelsY(buttonsTop + buttonsToBottom);
    Move(window);
    // A window that has a rounded region gets it again at its new height.
    if (HasRegion())
        SetRoundedRegion(cornerRadius);
    // The stretched background moved under the faces: they take it again.
    for (CWindow* control : Children())
        if (auto* face = dynamic_cast<CTPngFace*>(control)) {
            face->underlay = CSurface();
            face->Invalidate();
        }
    Invalidate();
}

void CModeEnterpriseDlg::OnCommand(int commandId)
{
    switch (commandId) {
    // Method and check change which rows are shown and also what keeps the password, so both the
    // layout and the hints are redone; the inner method affects only the hints.
    case methodId:
    case caId:
        ApplyChoices();
        ShowSavedHints();
        break;
    case innerId:
        ShowSavedHints();
        break;
    case showId:
        passwordShown = !passwordShown;
        // Only the password edit is toggled; the key password always stays masked.
        passwordEdit.SetPasswordMode(!passwordShown);
        showButton.SetAccessibleName(App().language.Text(passwordShown ? u"Hide the password" : u"Show the password"));
        break;
    case certificateBrowseId:
        Browse(certificateEdit);
        break;
    case keyBrowseId:
        Browse(keyEdit);
        break;
    case caBrowseId:
        Browse(caEdit);
        break;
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

bool CModeEnterpriseDlg::PreTranslateKey(int key)
{
    // Return and Escape are acted on here and then still passed to the base class.
    if (key == KeyReturn)
        OnOk();
    else if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}

void CModeEnterpriseDlg::Browse(CEdit& edit)
{
    // The chooser starts from the edit's current path. An empty result means nothing was chosen,
    // and a dialog closed while the chooser was open is left untouched.
    const std::string chosen = ChooseOpenFile(App().language.Text(u"Choose a file"), Utf16ToUtf8(edit.Text()));
    if (!chosen.empty() && Exists())
        edit.SetText(Utf8ToUtf16(chosen));
}

void CModeEnterpriseDlg::OnOk()
{
    // Validation comes before the risk question; either one failing keeps the dialog open.
    if (!ValidateEntries() || !ConfirmServerCheck())
        return;
    // With no settings, OK only closes the dialog.
    if (settings)
        StoreEntries();
    EndDialog(ResultOk);
}

void CModeEnterpriseDlg::Refuse(CEdit& edit, const std::u16string& text)
{
    ShowMessagePopup(this, text);
    edit.SetFocus();
}

bool CModeEnterpriseDlg::ValidateEntries()
{
    const CLanguageCatalog& language = App().language;
    const int method = SelectedMethod();
    // Checks stop at the first failure, so one popup names one field, and that field gets the
    // focus.
    if (identityEdit.Text().empty()) {
        Refuse(identityEdit, language.Text(u"Identity can not be empty"));
        return false;
    }
    if (method != EapTls) {
        // An empty password passes only when the saved one is still kept. The hints are redrawn
        // first so that they agree with the refusal.
        if (passwordEdit.Text().empty() && !PasswordKept()) {
            // A changed domain or CA file says so only now.
            ShowSavedHints();
            Refuse(passwordEdit, saved ? language.Text(u"The method or the server check changed: enter the password again")
                                       : language.Text(u"Password can not be empty"));
            return false;
        }
        // The length is measured in UTF-8 bytes, not in characters.
        if (Utf16ToUtf8(passwordEdit.Text()).size() > maxSecretBytes) {
            Refuse(passwordEdit, language.Text(u"Password can not exceed 256 bytes"));
            return false;
        }
    } else {
        // TLS needs a readable certificate file and a readable key file; the key password may be
        // empty, and only its length is checked.
        if (!Readable(certificateEdit.Text())) {
            Refuse(certificateEdit, language.Text(u"Choose a certificate file that can be read"));
            return false;
        }
        if (!Readable(keyEdit.Text())) {
            Refuse(keyEdit, language.Text(u"Choose a private key file that can be read"));
            return false;
        }
        if (Utf16ToUtf8(keyPasswordEdit.Text()).size() > maxSecretBytes) {
            Refuse(keyPasswordEdit, language.Text(u"Password can not exceed 256 bytes"));
            return false;
        }
    }
    // The CA file check applies to every method.
    if (SelectedServerCheck() == CheckCaFile && !Readable(caEdit.Text())) {
        Refuse(caEdit, language.Text(u"Choose a CA certificate file that can be read"));
        return false;
    }
    return true;
}

bool CModeEnterpriseDlg::ConfirmServerCheck()
{
    const CLanguageCatalog& language = App().language;
    std::u16string question;
    CWindow* back = &caList;
    // Three weak cases, tested in order: no check at all; system certificates with no domain;
    // system certificates with a domain entry that every server under it matches. The first
    // returns focus to the CA list, the others to the domain field.
    if (SelectedServerCheck() == CheckNothing) {
        question = language.Text(
            u"Without a CA certificate there is no way to tell this network from an impostor, who could read your password. Connect anyway?");
    } else if (SelectedServerCheck() == CheckSystemCas && domainEdit.Text().empty()) {
        question = language.Text(
            u"Without a domain any server with a certificate from a public authority is accepted, and could read your password. Connect anyway?");
        back = &domainEdit;
    } else if (SelectedServerCheck() == CheckSystemCas && CoversEveryOwner(Utf16ToUtf8(domainEdit.Text()))) {
        question = FormatText(
            language.Text(
                u"The domain \"%s\" is matched by every server under it: any of them with a certificate from a public authority is accepted, and could read your password. Connect anyway?"),
            domainEdit.Text());
        back = &domainEdit;
    }
    // With none of these cases, OK goes ahead without a popup.
    if (question.empty())
        return true;
    CModeRiskDlg risk(question, this);
    if (RunModalPopup(risk) == ResultOk)
        return true;
    // The dialog may be gone once the modal popup returns, so focus is set only if it still
    // exists.
    if (Exists())
        back->SetFocus();
    return false;
}

void CModeEnterpriseDlg::StoreEntries()
{
    // Every field is written, including those of hidden rows, so, for example, certificate paths
    // typed under TLS stay stored after a switch to PEAP.
    settings->method = SelectedMethod();
    settings->inner = int(innerList.ItemData(innerList.CurrentSelection()));
    settings->serverCheck = SelectedServerCheck();
    settings->identity = Utf16ToUtf8(identityEdit.Text());
    settings->anonymousIdentity = Utf16ToUtf8(anonymousEdit.Text());
    settings->password = Utf16ToUtf8(passwordEdit.Text());
    settings->clientCertificate = Utf16ToUtf8(certificateEdit.Text());
    settings->privateKey = Utf16ToUtf8(keyEdit.Text());
    settings->privateKeyPassword = Utf16ToUtf8(keyPasswordEdit.Text());
    settings->caCertificate = Utf16ToUtf8(caEdit.Text());
    settings->domain = Utf16ToUtf8(domainEdit.Text());
}
