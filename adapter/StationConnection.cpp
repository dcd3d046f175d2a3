/*
 * Turns a network picked from a scan record, or one described by hand, into a VuvProfile, keeps it
 * under connectProfileLock as the connect profile, and applies it to the driver library on a
 * worker thread. Each builder starts from a zeroed profile, so text copies stay terminated and
 * unset fields read zero. It then sets the SSID, flags, mode, cipher and key management, and the
 * key last. ApplyProfile picks one of four paths: the library's newer SAE, OWE or EAP modes when
 * supported, open, WEP, or WPA/WPA2-PSK through a key handover buffer. Every connect entry point
 * ends WPS before storing the profile.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/KeyDerivation.h"
#include "adapter/driver_library/ProfileSecurity.h"
#include "platform/CodePage.h"

namespace {

constexpr size_t HexPassphraseLength = 64;

// A key index outside 0..3 would address beyond the four key slots; it falls
// back to key 0.
uint16_t KeySlot(uint16_t index)
{
    return index < 4 ? index : 0;
}

// The SSID text of either record kind, never beyond 32 bytes, terminated.
void CopySsid(VuvProfile& profile, const char* ssid, size_t capacity)
{
    // Bounding strnlen by the smaller of the source array and MaxSsid keeps the scan inside both
    // buffers even without a terminator. The terminator itself comes from the zeroed profile,
    // since both callers clear it first. Example: "Home" copies 4 bytes into both the name and the
    // SSID.
    size_t length = strnlen(ssid, std::min(capacity, MaxSsid));
    memcpy(profile.profileName, ssid, length);
    memcpy(profile.ssid, ssid, length);
}

size_t SsidLength(const VuvProfile& profile)
{
    // Measures the SSID without relying on a terminator, so a full MaxSsid-byte SSID yields
    // MaxSsid.
    return strnlen(profile.ssid, MaxSsid);
}

void CopyPassphrase(VuvProfile& profile, const NetworkDescription& description)
{
    // A description length longer than the field is clamped to the field, so the copy never
    // overruns it. Bytes past the copied length stay as the zeroed profile left them.
    size_t length = std::min<size_t>(description.passphraseLength, sizeof profile.passphrase);
    memcpy(profile.passphrase, description.passphrase, length);
    profile.passphraseLength = static_cast<uint32_t>(length);
}

// 64 characters are the key itself in hexadecimal; anything else is a
// passphrase (too long a one leaves the key zero).
void SetKeyFromPassphrase(VuvProfile& profile)
{
    if (profile.passphraseLength == HexPassphraseLength)
        HexToBytes(profile.passphrase, HexPassphraseLength, profile.pmk, sizeof profile.pmk);
    else
        DerivePmk(profile.passphrase, profile.passphraseLength,
                  reinterpret_cast<const uint8_t*>(profile.ssid), SsidLength(profile), profile.pmk);
}

// WEP keys by their typed length: 10 or 26 hexadecimal digits, or 5 or 13
// characters taken as they are; any other length leaves the slot empty.
void SetWepKeys(VuvProfile& profile, const NetworkDescription& description)
{
    // The default slot is clamped first, so a bad index from the description selects slot 0.
    profile.keyIndex = KeySlot(description.wepKeyIndex);
    for (int i = 0; i < 4; ++i) {
        const char* text = description.wepKeyText[i];
        // The hexadecimal forms halve into bytes: 10 digits give 5 key bytes and 26 give 13, the
        // same sizes the raw-character forms keep.
        switch (description.wepKeyLength[i]) {
        case 10:
            HexToBytes(text, 10, profile.keys[i], 5);
            profile.keyLength[i] = 5;
            break;
        case 26:
            HexToBytes(text, 26, profile.keys[i], 13);
            profile.keyLength[i] = 13;
            break;
        case 5:
        case 13:
            memcpy(profile.keys[i], text, description.wepKeyLength[i]);
            profile.keyLength[i] = description.wepKeyLength[i];
            break;
        default:
            break;
        }
    }
}

// Copies through memcpy so the offset needs no alignment; the value lands in host byte order.
template <typename T>
void Put(uint8_t* bytes, size_t offset, T value)
{
    memcpy(bytes + offset, &value, sizeof value);
}

// Fills the buffer ApplyProfile fetched from the library: a zero first word, the SSID length and
// bytes, the BSSID, the pmk length and bytes, then the WPA2 byte, which is 0 only in WPA-PSK mode.
// Bytes the offsets skip keep what the library put there.
void WriteHandover(KeyHandoverBuffer& handover, const VuvProfile& profile)
{
    uint8_t* bytes = handover.bytes;
    size_t ssidLength = SsidLength(profile);
    Put<uint32_t>(bytes, 0, 0);
    Put<uint32_t>(bytes, HandoverSsidLength, static_cast<uint32_t>(ssidLength));
    memcpy(bytes + HandoverSsid, profile.ssid, ssidLength);
    memcpy(bytes + HandoverBssid, profile.bssid, sizeof profile.bssid);
    Put<uint32_t>(bytes, HandoverPmkLength, sizeof profile.pmk);
    memcpy(bytes + HandoverPmk, profile.pmk, sizeof profile.pmk);
    bytes[HandoverWpa2] = ModeOf(profile) == SecurityWpaPsk ? 0 : 1;
}

// A WEP profile keeps the default key's text as typed, for the password
// dialog to show again.
void KeepWepKeyText(VuvProfile& profile, const NetworkDescription& description)
{
    // Open profiles and every profile with the WPA capability bit keep their passphrase untouched.
    if (!(profile.flags & ProfilePrivacy) || (profile.capability & CapabilityWpa))
        return;
    uint16_t index = KeySlot(description.wepKeyIndex);
    // The typed length is clamped to the text field, and the passphrase is cleared first so a
    // shorter key leaves no earlier bytes behind.
    size_t length = std::min<size_t>(description.wepKeyLength[index], sizeof description.wepKeyText[index]);
    memset(profile.passphrase, 0, sizeof profile.passphrase);
    memcpy(profile.passphrase, description.wepKeyText[index], length);
    profile.passphraseLength = static_cast<uint32_t>(length);
}

} // namespace

// Builds from the scan record, then ends WPS before storing the profile. The WPS worker can itself
// store a connect profile, so ending it first keeps that worker from overwriting the one just
// built.
void CAdapterWirelessZadidar::ConnectToNetwork(const NetworkRecord& record, const NetworkDescription& description)
{
    VuvProfile profile;
    BuildProfileFromNetwork(record, description, profile);
    KeepWepKeyText(profile, description);
    EndWps();
    SetConnectProfile(profile);
    BeginConnect();
}

// Same order as ConnectToNetwork, but the profile comes from the description alone and the
// optional EAP settings are stored with it.
void CAdapterWirelessZadidar::ConnectManual(const NetworkDescription& description,
                                            const std::optional<EapSettings>& eap)
{
    VuvProfile profile;
    BuildProfileFromDescription(description, profile);
    KeepWepKeyText(profile, description);
    EndWps();
    SetConnectProfile(profile, eap);
    BeginConnect();
}

// For 802.1X networks: EAP settings are required here, and the profile is stored as built, with no
// WEP key text kept.
void CAdapterWirelessZadidar::ConnectToEnterprise(const NetworkRecord& record, const NetworkDescription& description,
                                                  const EapSettings& eap)
{
    VuvProfile profile;
    BuildProfileFromNetwork(record, description, profile);
    EndWps();
    SetConnectProfile(profile, eap);
    BeginConnect();
}

// Returns the library's support mask, the same one ModernAuthMode tests for the SAE, OWE and
// enterprise bits.
uint32_t CAdapterWirelessZadidar::SecuritySupport()
{
    return lib.RT_GetSecuritySupport();
}

// Profile and EAP settings are replaced together under one lock, so BeginConnect, which reads both
// under the same lock, never pairs a profile with another connect's EAP settings.
void CAdapterWirelessZadidar::SetConnectProfile(const VuvProfile& profile, const std::optional<EapSettings>& eap)
{
    std::lock_guard lock(connectProfileLock);
    connectProfile = profile;
    connectEap = eap;
}

// Returns a copy taken under the lock, so the caller keeps a stable profile while another connect
// replaces the stored one.
VuvProfile CAdapterWirelessZadidar::ConnectProfile()
{
    std::lock_guard lock(connectProfileLock);
    return connectProfile;
}

std::optional<EapSettings> CAdapterWirelessZadidar::ConnectEap()
{
    std::lock_guard lock(connectProfileLock);
    return connectEap;
}

void CAdapterWirelessZadidar::BuildProfileFromNetwork(const NetworkRecord& record,
                                                      const NetworkDescription& description, VuvProfile& profile)
{
    profile = {};
    CopySsid(profile, record.ssid, sizeof record.ssid);
    memcpy(profile.bssid, record.bssid, sizeof profile.bssid);
    profile.channel = record.channel;
    profile.capability = record.capability;
    profile.groupCiphers = record.groupCiphers;
    profile.pairwiseCiphers = record.pairwiseCiphers;
    profile.keyManagement = record.keyManagement;
    // Only bit 0 of networkType and of privacy is used: in networkType it marks infrastructure, in
    // privacy an encrypted network.
    bool infrastructure = record.networkType & 1;
    bool privacy = record.privacy & 1;
    if (infrastructure)
        profile.flags |= ProfileInfrastructure;
    if (privacy)
        profile.flags |= ProfilePrivacy;

    // For a network without infrastructure, the record's pairwise cipher bits are folded into
    // keyManagement, TKIP before AES. The PSK mode is then set from the WPA-PSK bit, or else the
    // WPA2-PSK bit.
    if (!infrastructure) {
        if (profile.pairwiseCiphers & CipherTkip)
            profile.keyManagement |= CipherTkip;
        else if (profile.pairwiseCiphers & CipherAes)
            profile.keyManagement |= CipherAes;
        if (profile.keyManagement & KeyManagementWpaPsk)
            SetMode(profile, SecurityWpaPsk);
        else if (profile.keyManagement & KeyManagementWpa2Psk)
            SetMode(profile, SecurityWpa2Psk);
    }

    profile.keyIndex = 0;

    // Enterprise kinds: WPA uses TKIP unless AES is offered, WPA2 uses AES unless only TKIP is
    // offered, and Suite B always uses AES. Each sets the 802.1X flag and clears the extra bit.
    if (profile.keyManagement & KeyManagementWpa) {
        profile.flags = (profile.flags | Profile8021x) & ~(Profile8021xWpa2 | Profile8021xExtra);
        SetCipher(profile, (profile.pairwiseCiphers & CipherAes) ? CipherKindAes : CipherKindTkip);
    } else if (profile.keyManagement & KeyManagementWpa2) {
        profile.flags = (profile.flags | Profile8021x | Profile8021xWpa2) & ~Profile8021xExtra;
        bool tkipOnly = !(profile.pairwiseCiphers & CipherAes) && (profile.pairwiseCiphers & CipherTkip);
        SetCipher(profile, tkipOnly ? CipherKindTkip : CipherKindAes);
    } else if (profile.keyManagement & KeyManagementEapSuiteB) {
        profile.flags = (profile.flags | Profile8021x | Profile8021xWpa2) & ~Profile8021xExtra;
        SetCipher(profile, CipherKindAes);
    }

    profile.mixedPreference = record.mixedPreference;

    // A mixed PSK network is reduced to one mode by the first preference bit found in table order,
    // so WPA2-AES beats every other choice and WPA-AES comes last. Example: a preference with both
    // the WPA2-TKIP and WPA-AES bits picks WPA2-PSK with TKIP. If no bit matches, key management
    // stays mixed.
    if (profile.keyManagement == KeyManagementMixedPsk) {
        struct Choice {
            uint32_t preference;
            SecurityMode mode;
            CipherKind cipher;
            uint32_t keyManagement;
            uint32_t pairwiseCiphers;
        };
        static constexpr Choice choices[] = {
            {PreferWpa2Aes, SecurityWpa2Psk, CipherKindAes, KeyManagementWpa2Psk, CipherAes},
            {PreferWpa2Tkip, SecurityWpa2Psk, CipherKindTkip, KeyManagementWpa2Psk, CipherTkip},
            {PreferWpaTkip, SecurityWpaPsk, CipherKindTkip, KeyManagementWpaPsk, CipherTkip},
            {PreferWpaAes, SecurityWpaPsk, CipherKindAes, KeyManagementWpaPsk, CipherAes},
        };
        for (const Choice& choice : choices) {
            if (profile.mixedPreference & choice.preference) {
                SetMode(profile, choice.mode);
                SetCipher(profile, choice.cipher);
                profile.keyManagement = choice.keyManagement;
                profile.pairwiseCiphers = choice.pairwiseCiphers;
                break;
            }
        }
    }

    // Runs after the mixed choice has narrowed keyManagement to plain WPA-PSK or WPA2-PSK, so mode
    // and cipher are set again from the narrowed values. AES is chosen whenever its pairwise bit
    // is present.
    if (profile.keyManagement == KeyManagementWpaPsk || profile.keyManagement == KeyManagementWpa2Psk) {
        SetMode(profile, profile.keyManagement == KeyManagementWpaPsk ? SecurityWpaPsk : SecurityWpa2Psk);
        SetCipher(profile, (profile.pairwiseCiphers & CipherAes) ? CipherKindAes : CipherKindTkip);
    }

    // A network without the WPA capability bit is treated as WEP. A wepAuthentication of 0 picks
    // open authentication; any other value picks shared.
    bool wep = !(profile.capability & CapabilityWpa);
    if (privacy && wep) {
        SetMode(profile, description.wepAuthentication == 0 ? SecurityWepOpen : SecurityWepShared);
        SetCipher(profile, CipherWep);
    }

    // Mixed PSK is included, so a mixed network whose preference matched nothing still gets its
    // key from the passphrase.
    if (privacy && (profile.keyManagement == KeyManagementMixedPsk || profile.keyManagement == KeyManagementWpaPsk ||
                    profile.keyManagement == KeyManagementWpa2Psk)) {
        CopyPassphrase(profile, description);
        SetKeyFromPassphrase(profile);
        if (profile.passphraseLength != HexPassphraseLength) {
            uint8_t unused[100] = {};
            lib.RT_PasswordHash(profile.passphrase, static_cast<int>(profile.passphraseLength), profile.ssid,
                                static_cast<int>(SsidLength(profile)), unused);
        }
    }

    // WPA3-SAE is kept as WPA2-PSK with AES, so that a reader knowing only
    // those kinds tries it as WPA2-PSK; its key-management bit says what it is.
    if (privacy && profile.keyManagement == KeyManagementSae) {
        SetMode(profile, SecurityWpa2Psk);
        SetCipher(profile, CipherKindAes);
        // SAE still gets a pmk from the passphrase, so the WPA2-PSK fallback in ApplyProfile has a
        // key to hand over when the library lacks SAE support.
        CopyPassphrase(profile, description);
        SetKeyFromPassphrase(profile);
    } else if (privacy && profile.keyManagement == KeyManagementOwe) {
        // OWE takes no key; only the cipher is set to AES.
        SetCipher(profile, CipherKindAes);
    }

    // Not tied to privacy: WEP key slots are filled from the description whenever the record lacks
    // the WPA capability bit.
    if (wep)
        SetWepKeys(profile, description);

    profile.flags |= ProfileBuilt;
}

void CAdapterWirelessZadidar::BuildProfileFromDescription(const NetworkDescription& description, VuvProfile& profile)
{
    profile = {};
    CopySsid(profile, description.ssid, sizeof description.ssid);
    // A typed network is always taken as infrastructure on channel 1, which ApplyProfile passes to
    // the library.
    profile.flags = ProfileInfrastructure;
    profile.channel = 1;

    if (description.securityKind == KindWpaPsk || description.securityKind == KindWpa2Psk) {
        profile.flags |= ProfilePrivacy;
        profile.capability = CapabilityWpa;
        if (description.securityKind == KindWpaPsk) {
            SetMode(profile, SecurityWpaPsk);
            profile.keyManagement = KeyManagementWpaPsk;
        } else {
            SetMode(profile, SecurityWpa2Psk);
            profile.keyManagement = KeyManagementWpa2Psk;
        }
        // A cipher of 0 in the description means AES; any other value means TKIP.
        bool aes = description.cipher == 0;
        SetCipher(profile, aes ? CipherKindAes : CipherKindTkip);
        profile.pairwiseCiphers = aes ? CipherAes : CipherTkip;
        CopyPassphrase(profile, description);
        SetKeyFromPassphrase(profile);
    } else if (description.securityKind == KindWep) {
        profile.flags |= ProfilePrivacy;
        SetCipher(profile, CipherWep);
        SetMode(profile, description.wepAuthentication == 0 ? SecurityWepOpen : SecurityWepShared);
        SetWepKeys(profile, description);
    } else if (description.securityKind == KindWpa3Sae || description.securityKind == KindOwe ||
               IsEnterpriseKind(int(description.securityKind))) {
        // As a listed network of that kind makes it, so that it is known again once listed.
        profile.flags |= ProfilePrivacy;
        profile.capability = CapabilityWpa;
        SetCipher(profile, CipherKindAes);
        profile.pairwiseCiphers = CipherAes;
        // The EAP kinds keep the AES set above, except WPA, which offers both TKIP and AES
        // pairwise. Any enterprise kind other than WPA and exactly KindWpa2 becomes Suite B.
        switch (description.securityKind) {
        case KindWpa3Sae:
            // Kept as WPA2-PSK, as a listed one is.
            SetMode(profile, SecurityWpa2Psk);
            profile.keyManagement = KeyManagementSae;
            CopyPassphrase(profile, description);
            SetKeyFromPassphrase(profile);
            break;
        case KindOwe: profile.keyManagement = KeyManagementOwe; break;
        case KindWpa:
            profile.flags |= Profile8021x;
            profile.keyManagement = KeyManagementWpa;
            profile.pairwiseCiphers = CipherTkip | CipherAes;
            break;
        default:
            profile.flags |= Profile8021x | Profile8021xWpa2;
            profile.keyManagement = description.securityKind == KindWpa2 ? KeyManagementWpa2 : KeyManagementEapSuiteB;
            break;
        }
    } else {
        // Open network: the privacy, mode and cipher bits are cleared, and no key management or
        // pairwise cipher is advertised.
        profile.flags &= ~(ProfilePrivacy | ProfileModeMask | ProfileCipherMask);
        profile.keyManagement = 0;
        profile.pairwiseCiphers = 0;
    }

    profile.flags |= ProfileBuilt;
}

// No result is checked: the sequence always runs to its end, and the link
// shows whether it worked.
int CAdapterWirelessZadidar::ModernAuthMode(const VuvProfile& profile, const EapSettings* eap)
{
    // Only infrastructure networks with privacy can use the newer modes; anything else returns 0,
    // and ApplyProfile takes the older paths.
    if (!(profile.flags & ProfileInfrastructure) || !(profile.flags & ProfilePrivacy))
        return 0;
    uint32_t needed = 0;
    int mode = 0;
    // EAP settings count only with the 802.1X flag; a profile without that flag but with EAP
    // settings falls through to the SAE and OWE checks.
    if (eap && (profile.flags & Profile8021x)) {
        needed = SupportsEnterprise;
        mode = profile.keyManagement == KeyManagementEapSuiteB ? AuthModeEapSuiteB : AuthModeEap;
    } else if (profile.keyManagement == KeyManagementSae) {
        needed = SupportsSae;
        mode = AuthModeSae;
    } else if (profile.keyManagement == KeyManagementOwe) {
        needed = SupportsOwe;
        mode = AuthModeOwe;
    } else {
        return 0;
    }
    // Example: an SAE profile on a library without the SupportsSae bit returns 0, so ApplyProfile
    // configures it as the WPA2-PSK with AES it was built as.
    return lib.RT_GetSecuritySupport() & needed ? mode : 0;
}

void CAdapterWirelessZadidar::ApplyProfile(const VuvProfile& profile, const EapSettings* eap)
{
    VuvProfile copy = profile;
    // Read before the 802.1X marker is cleared below.
    const int modern = ModernAuthMode(copy, eap);
    // The index and key lengths are clamped on the copy, so the WEP path can index keyLength and
    // keys without reading past their four slots.
    copy.keyIndex = KeySlot(copy.keyIndex);
    // A damaged stored profile may claim more key than its field holds.
    for (uint16_t& length : copy.keyLength)
        length = std::min<uint16_t>(length, sizeof copy.keys[0]);
    int infra = (copy.flags & ProfileInfrastructure) ? 1 : 0;
    int mode = ModeOf(copy);
    int cipher = CipherOf(copy);

    // Disassociating and setting the network type happen only when osKind is below 7.
    if (osKind < 7) {
        lib.RT_Disassociate();
        lib.RT_SetNetworkType(infra);
    }
    // An 802.1X profile leaves the library's stored profiles alone.
    if (!(copy.flags & Profile8021x))
        lib.RT_ACM_Delete_AllProfiles();
    // The 802.1X bit is cleared on the copy before it is linked, and 802.1X status is switched off
    // on every path.
    copy.flags &= ~Profile8021x;
    lib.RT_Set802_1xStatus(0);

    // Zeroed so that in AP mode, where nothing is fetched, the PSK path writes its fields over
    // zeros.
    KeyHandoverBuffer handover = {};
    if (!lib.RT_AP_GetIsAPMode())
        lib.RT_CustomRequest(RequestFetchHandover, handover, sizeof handover.bytes);
    lib.RT_REMOVE_PSK_CONX();
    lib.RT_SetChannel(copy.channel);
    // The BSSID is set only when some byte is nonzero; a zeroed profile, such as a typed one,
    // leaves it unset.
    if (std::any_of(std::begin(copy.bssid), std::end(copy.bssid), [](uint8_t b) { return b != 0; }))
        lib.RT_SetBSSID(copy.bssid);

    KeepRadioSettings();

    if (modern) {
        // SAE gets its password or key here; OWE and EAP take nothing more.
        SetModernSecurity(lib, modern, eap);
        // SAE takes the password itself; 64 hexadecimal digits are a key, which it cannot take.
        if (modern == AuthModeSae && copy.passphraseLength <= 63)
            lib.RT_ADD_PSK_CONX(copy.passphrase, copy.passphraseLength);
        else if (modern == AuthModeSae)
            lib.RT_ADD_PMK_CONX(copy.pmk, sizeof copy.pmk);
    } else if (!(copy.flags & ProfilePrivacy)) {
        // Without privacy: privacy is off, authentication is open, and the security info carries
        // no cipher.
        lib.RT_SetPrivacy(0, 0x40);
        lib.RT_SetAuthenticaionMode(0);
        lib.RT_SetMHSecurityInfo(infra, 0, 0);
    } else if (mode == SecurityWepOpen || mode == SecurityWepShared) {
        // Shared-key authentication exists only towards an access point.
        int auth = (mode == SecurityWepShared && infra) ? 1 : 0;
        uint16_t index = copy.keyIndex;
        // A key longer than 10 bytes selects 0x80, otherwise 0x40: a 13-byte key gives 0x80, a
        // 5-byte key 0x40.
        lib.RT_SetPrivacy(1, copy.keyLength[index] > 10 ? 0x80 : 0x40);
        lib.RT_SetAuthenticaionMode(auth);
        lib.RT_SetDefaultKeyID(index);
        // All four slots are written, including empty ones of length 0; the default slot and key
        // ID are then set once more after them.
        for (int i = 0; i < 4; ++i)
            lib.RT_SetWEPKey(i, copy.keyLength[i], copy.keys[i]);
        lib.RT_SetWEPKey(index, copy.keyLength[index], copy.keys[index]);
        lib.RT_SetDefaultKeyID(index);
        int algorithm = lib.RT_GetDefaultEncryptionAlgorithm();
        // The security info takes the library's default algorithm plus one.
        lib.RT_SetMHSecurityInfo(infra, auth, algorithm + 1);
    } else {
        // Filled for ad hoc networks too, but handed back to the library only on the
        // infrastructure path.
        WriteHandover(handover, copy);
        if (infra) {
            SetWpaSecurity(lib, mode, cipher);
            lib.RT_CustomRequest(RequestGiveHandover, handover, sizeof handover.bytes);
            // A passphrase of up to 63 characters goes to the library as typed. A 64-character one
            // is a hex key, so the decoded pmk is sent instead.
            if (copy.passphraseLength <= 63)
                lib.RT_ADD_PSK_CONX(copy.passphrase, copy.passphraseLength);
            else
                lib.RT_ADD_PMK_CONX(copy.pmk, sizeof copy.pmk);
        } else {
            SetAdhocSecurity(lib, copy);
        }
    }

    // The library takes both names as 33-byte texts; byte 32 stays the end.
    char name[33] = {};
    char ssid[33] = {};
    // MaxSsid bytes are copied whole, including any zeros after a shorter SSID.
    memcpy(name, copy.profileName, MaxSsid);
    memcpy(ssid, copy.ssid, MaxSsid);
    lib.RT_ACM_LinkVuvProfileNew(copy, name, ssid, infra, 0, 0);
}

// Power saving, rates and preamble stay as the adapter has them.
void CAdapterWirelessZadidar::KeepRadioSettings()
{
    // Each setting is read and written back unchanged, so the library reapplies its own current
    // value after the profile change.
    lib.RT_SetPowerSaveMode(lib.RT_GetPowerSaveMode());
    int rates[5] = {};
    lib.RT_GetRates(rates[0], rates[1], rates[2], rates[3], rates[4]);
    // The first rate is passed as a flag: any nonzero value means true.
    lib.RT_SetRates(rates[0] != 0, rates[1], rates[2], rates[3], rates[4]);
    lib.RT_SetPreambleMode(lib.RT_GetPreambleMode());
}

// Saves the current connect profile and its EAP settings under the fixed name, and arms auto
// connect with three retries.
void CAdapterWirelessZadidar::SaveConnectProfile()
{
    SaveProfile("Profile", ConnectProfile());
    SaveEapSettings(ConnectEap());
    autoConnectRetries = 3;
    autoConnectEnabled = true;
}

void CAdapterWirelessZadidar::AutoSaveProfile()
{
    VuvProfile profile = ConnectProfile();
    std::u16string name;
    // The store name is the SSID converted from the local code page to UTF-8 through UTF-16, using
    // only its strnlen length.
    LocalToUtf16(std::string_view(profile.ssid, SsidLength(profile)), name);
    StoreAutoSavedProfile(profile, Utf16ToUtf8(name));
    StoreAutoSavedEapSettings(ConnectEap(), Utf16ToUtf8(name));
}

// Clears the library's stored profiles and turns auto connect off until SaveConnectProfile turns
// it on again.
void CAdapterWirelessZadidar::Disconnect()
{
    lib.RT_Disassociate();
    lib.RT_ACM_Delete_AllProfiles();
    lib.RT_ACM_Disconnect();
    autoConnectEnabled = false;
}

// The worker gets the profile as it is now; the caller may overwrite
// autoConnectProfile at once.
void CAdapterWirelessZadidar::BeginAutoConnect()
{
    // A call made while an auto-connect worker has set autoConnectBusy does nothing.
    if (autoConnectBusy)
        return;
    VuvProfile profile = autoConnectProfile;
    std::optional<EapSettings> eap = autoConnectEap;
    // The worker captures copies and passes a pointer to its own EAP copy, which lives as long as
    // the lambda.
    StartWorker(SlotAutoConnect, [this, profile, eap] {
        autoConnectBusy = true;
        ApplyProfile(profile, eap ? &*eap : nullptr);
        autoConnectBusy = false;
    });
}

// A new connect replaces a running WPS attempt or connect. The profile is
// copied once the WPS worker has ended: until then it may still write it.
void CAdapterWirelessZadidar::BeginConnect()
{
    EndWps();
    VuvProfile profile;
    std::optional<EapSettings> eap;
    {
        std::lock_guard lock(connectProfileLock);
        profile = connectProfile;
        eap = connectEap;
    }
    // connectBusy is held for the whole apply; the WPS worker sets the same flag.
    StartWorker(SlotConnect, [this, profile, eap] {
        connectBusy = true;
        ApplyProfile(profile, eap ? &*eap : nullptr);
        connectBusy = false;
    });
}
