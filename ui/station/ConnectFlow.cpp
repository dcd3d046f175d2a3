// The station panel's connect flows: from a click on a listed network, and
// from "Manual add"; each waits for the link and offers a retry until it is
// up or the user gives up.
#include <algorithm>
#include <cstring>

#include "shell/CApplicationApp.h"
#include "shell/COperateCharacter.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/station/CModeAddDlg.h"
#include "ui/station/CModeConnectAckDlg.h"
#include "ui/station/CModeConnectDlg.h"
#include "ui/station/CModeDlg.h"
#include "ui/station/CModeEnterpriseDlg.h"
#include "ui/station/CModePasswordDlg.h"

namespace {

// The busy panel until the link is up or its time is over; false when it was
// closed from outside (the adapter went away).
bool WaitForLink(CWindow* owner, int seconds)
{
    CChangeWaitDlg busy(seconds, WaitConnecting, owner);
    return RunModalPopup(busy) == CDialog::ResultOk;
}

bool Linked()
{
    return IsLinked(App().adapter.QueryConnectLink());
}

// A failure no other key mends, as the user is told it; none for those the
// retry dialog answers (a wrong key, or no reason known).
const char16_t* FailureText(int failure)
{
    switch (failure) {
    case LinkFailureNotFound: return u"%s was not found";
    case LinkFailureNoAddress: return u"%s gave no IP address";
    case LinkFailureTimeout: return u"%s did not answer in time";
    case LinkFailureUnsupported: return u"The adapter cannot join %s";
    case LinkFailureRefused: return u"You are not allowed to join %s";
    default: return nullptr;
    }
}

// Says why the connect failed, when another try cannot help; true when it did.
bool ShowFailure(CWindow* owner, int securityKind, const std::u16string& name)
{
    int failure = App().adapter.ConnectFailure();
    // Under open authentication a wrong WEP key links and then gets no
    // address: the key is what to try again.
    if (failure == LinkFailureNoAddress && securityKind == KindWep)
        return false;
    const char16_t* text = FailureText(failure);
    if (!text)
        return false;
    ShowMessagePopup(owner, FormatText(App().language.Text(text), name));
    return true;
}

// Why an 802.1X join failed, where the sign-in dialog can mend it: the
// identity and password, or the server check.
const char16_t* EnterpriseFailureText(int failure)
{
    switch (failure) {
    case LinkFailureKey: return u"%s refused the identity or the password";
    case LinkFailureCertificate: return u"The server of %s could not be verified with the CA certificate given";
    case LinkFailureDomain: return u"The server of %s is not in the domain given";
    case LinkFailureSignIn: return u"%s refused the sign-in: check the identity, the password and the server check";
    default: return nullptr;
    }
}

void SaveProfiles(bool secured)
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    if (secured)
        adapter.AutoSaveProfile();
    adapter.SaveConnectProfile();
}

} // namespace

bool CModeDlg::ConnectFromList(int index, int column)
{
    if (index < 0 || index >= snapshotCount || index >= MaxNetworks)
        return false;
    CAdapterWirelessZadidar& adapter = App().adapter;
    const NetworkSummary summary = MakeNetworkSummary(index);
    const NetworkRecord record = scanSnapshot.records[index];
    NetworkDescription description = {};
    const bool secured = record.privacy != 0;
    const int kind = CAdapterWirelessZadidar::GetSecurityKind(record);
    // Enhanced Open is encrypted and takes no key: it is asked for as an open network is.
    const bool keyless = !secured || kind == KindOwe;
    if (column == 5) {
        CModeConnectDlg details(summary, this);
        if (RunModalPopup(details) != ResultOk)
            return false;
    }
    // A security the adapter cannot join is said plainly; asking for a key
    // would end in a failure after failure with no reason given.
    if (secured && !Joinable(kind)) {
        ShowMessagePopup(this, FormatText(App().language.Text(u"The security of %s is not supported"),
                                          NetworkName(record.ssid, sizeof record.ssid)));
        return false;
    }
    if (column != 5 && keyless) {
        CModeConnectAckDlg ask(NetworkName(record.ssid, sizeof record.ssid), false, this);
        if (RunModalPopup(ask) != ResultOk)
            return false;
    }
    if (secured && IsEnterpriseKind(kind) && (adapter.SecuritySupport() & SupportsEnterprise))
        return ConnectEnterprise(record);
    if (!keyless) {
        ToLocalIfUtf8(record.ssid, sizeof record.ssid, description.ssid, sizeof description.ssid);
        description.securityKind = kind;
        VuvProfile profile = {};
        if (adapter.IsSavedNetwork(record, profile) == 1) {
            ApplySavedProfile(profile, description);
            description.prefilled = 1;
        }
        CModePasswordDlg password(&description, this);
        if (RunModalPopup(password) != ResultOk)
            return false;
    }
    adapter.ConnectToNetwork(record, description);
    WaitForConnect(record, description);
    return true;
}

// An 802.1X network: the sign-in dialog until it links or the user gives up.
// A known network opens with what was kept of it; its secrets stay with the
// network manager, and an empty box keeps them.
bool CModeDlg::ConnectEnterprise(const NetworkRecord& record)
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    const std::u16string name = NetworkName(record.ssid, sizeof record.ssid);
    NetworkDescription description = {};
    ToLocalIfUtf8(record.ssid, sizeof record.ssid, description.ssid, sizeof description.ssid);
    description.securityKind = CAdapterWirelessZadidar::GetSecurityKind(record);
    EapSettings eap;
    VuvProfile profile = {};
    const bool saved = adapter.IsSavedNetwork(record, profile) == 1 && adapter.FindAutoSavedEapSettings(record.ssid, eap);
    // A network met for the first time: its server checked against the system's CAs, as desktops do.
    if (!saved)
        eap.serverCheck = CheckSystemCas;
    return SignIn(name, &record, description, eap, saved);
}

bool CModeDlg::SignIn(const std::u16string& name, const NetworkRecord* record, const NetworkDescription& description,
                      EapSettings& eap, bool saved)
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    bool started = false;
    for (bool retry = false;; retry = true) {
        CModeEnterpriseDlg signIn(name, &eap, retry, saved, this);
        if (RunModalPopup(signIn) != ResultOk)
            return started;
        if (record)
            adapter.ConnectToEnterprise(*record, description, eap);
        else
            adapter.ConnectManual(description, eap);
        started = true;
        if (!WaitForLink(this, WaitSeconds()))
            return true;
        if (Linked()) {
            SaveProfiles(true);
            return true;
        }
        if (ShowFailure(this, description.securityKind, name))
            return true;
        if (const char16_t* text = EnterpriseFailureText(adapter.ConnectFailure()))
            ShowMessagePopup(this, FormatText(App().language.Text(text), name));
    }
}

// WPA3-SAE, Enhanced Open and WPA3-Enterprise only where the adapter joins them.
bool CModeDlg::Joinable(int kind)
{
    if (kind == KindUnknown)
        return false;
    if (kind == KindWpa3)
        return App().adapter.SecuritySupport() & SupportsEnterprise;
    if (kind == KindWpa3Sae)
        return App().adapter.SecuritySupport() & SupportsSae;
    if (kind == KindOwe)
        return App().adapter.SecuritySupport() & SupportsOwe;
    return true;
}

void CModeDlg::WaitForConnect(const NetworkRecord& record, NetworkDescription& description)
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    const bool secured = record.privacy != 0;
    const int kind = CAdapterWirelessZadidar::GetSecurityKind(record);
    for (;;) {
        if (!WaitForLink(this, WaitSeconds()))
            return;
        if (Linked()) {
            SaveProfiles(secured);
            return;
        }
        if (ShowFailure(this, kind, NetworkName(record.ssid, sizeof record.ssid)))
            return;
        if (secured && kind != KindOwe) {
            description.prefilled = 1;
            description.retryAfterFailure = 1;
            CModePasswordDlg password(&description, this);
            if (RunModalPopup(password) != ResultOk)
                return;
        } else {
            CModeConnectAckDlg ask(NetworkName(record.ssid, sizeof record.ssid), true, this);
            if (RunModalPopup(ask) != ResultOk)
                return;
        }
        adapter.ConnectToNetwork(record, description);
    }
}

void CModeDlg::ApplySavedProfile(const VuvProfile& profile, NetworkDescription& description)
{
    const std::size_t length = strnlen(profile.passphrase, sizeof profile.passphrase);
    if (description.securityKind == KindWep) {
        const int index = profile.keyIndex & 3;
        description.wepKeyIndex = uint16_t(index);
        const std::size_t keyLength = std::min(length, sizeof description.wepKeyText[index] - 1);
        std::memcpy(description.wepKeyText[index], profile.passphrase, keyLength);
        description.wepKeyText[index][keyLength] = 0;
        description.wepKeyLength[index] = uint16_t(std::min<uint32_t>(profile.passphraseLength, keyLength));
        description.wepAuthentication = (profile.flags & ProfileModeMask) != 0 ? 1 : 0;
    } else {
        std::memcpy(description.passphrase, profile.passphrase, sizeof description.passphrase);
        description.passphrase[sizeof description.passphrase - 1] = 0;
        description.passphraseLength = std::min<uint32_t>(profile.passphraseLength, uint32_t(length));
    }
}

bool CModeDlg::ManualAdd()
{
    NetworkDescription description = {};
    CModeAddDlg add(&description, this);
    if (RunModalPopup(add) != ResultOk)
        return false;
    WaitForManualConnect(description);
    return true;
}

void CModeDlg::WaitForManualConnect(NetworkDescription& description)
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    for (;;) {
        const std::u16string name = LocalText(description.ssid, strnlen(description.ssid, 32));
        if (IsEnterpriseKind(int(description.securityKind))) {
            // Known by its name alone: what was kept of it, its secrets with the network manager.
            EapSettings eap;
            const bool saved = adapter.FindAutoSavedEapSettings(description.ssid, eap);
            if (!saved)
                eap.serverCheck = CheckSystemCas;
            SignIn(name, nullptr, description, eap, saved);
            return;
        }
        adapter.ConnectManual(description);
        if (!WaitForLink(this, WaitSeconds()))
            return;
        if (Linked()) {
            SaveProfiles(description.securityKind != KindNone);
            return;
        }
        if (ShowFailure(this, description.securityKind, name))
            return;
        description.prefilled = 1;
        description.retryAfterFailure = 1;
        CModeAddDlg add(&description, this);
        if (RunModalPopup(add) != ResultOk)
            return;
    }
}
