/*
 * Keeps the values the link-setting calls deliver and decodes them into a LinkSecurity, and reads
 * a profile's security and a link's status numbers by the same rules. The passphrase and PMK
 * setters clear each other. A handover buffer yields a key only when its lengths fit, and the
 * add-key request yields the ad hoc group key. Security(infrastructure) chooses the suite in a
 * fixed order: 802.1X first, then SAE or OWE, then the ad hoc modes, then open or shared, then the
 * WPA pairs. TakeForAssociation hands one association a copy and clears the BSSID so it does not
 * carry over.
 */
#include "adapter/driver_library/CLinkSettings.h"

#include <algorithm>
#include <cstring>

#include "adapter/driver_library/ProfileSecurity.h"
#include "platform/HexText.h"

namespace {

// Copies four bytes in host byte order with no alignment need; the caller keeps offset + 4 inside
// the buffer.
uint32_t Read32(const uint8_t* bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The library's own numbering of the infrastructure WPA pairs: the
// authentication mode with the encryption status it must come with.
bool WpaPairOf(int authMode, int encryptionStatus, LinkSuite& suite, uint32_t& cipher)
{
    // The first of the four pairs whose authentication number equals authMode decides. A different
    // encryption number then ends the search with false, and so does no match at all; suite and
    // cipher are written only on success.
    for (int mode : {SecurityWpaPsk, SecurityWpa2Psk}) {
        for (int kind : {CipherKindTkip, CipherKindAes}) {
            WpaSetting setting = WpaSettingFor(mode, kind);
            if (setting.authentication != authMode)
                continue;
            if (setting.encryption != encryptionStatus)
                return false;
            suite = mode == SecurityWpaPsk ? SuiteWpaPsk : SuiteWpa2Psk;
            // The pair names a cipher by its encryption status alone.
            cipher = encryptionStatus == 4 ? CipherTkip : CipherAes;
            return true;
        }
    }
    return false;
}

} // namespace

std::string LinkSecurity::WepKey() const
{
    // Masking keeps any index inside the four slots: wepIndex 5 reads slot 1.
    const std::string& key = wepKeys[size_t(wepIndex) & 3];
    // A slot whose length differs from the size the privacy call chose yields empty, e.g. a 5-byte
    // key when wepKeyLength is 13.
    return key.size() == wepKeyLength ? key : std::string();
}

void CLinkSettings::SetBssid(const uint8_t (&value)[6])
{
    std::array<uint8_t, 6> given{};
    std::copy(value, value + 6, given.begin());
    if (given == std::array<uint8_t, 6>{})
        bssid.reset();
    else
        bssid = given;
}

void CLinkSettings::SetPrivacy(int on, int size)
{
    privacy = on;
    keySize = size;
}

void CLinkSettings::SetDefaultKeyId(int index)
{
    if (index >= 0 && index < 4)
        defaultKeyId = index;
}

void CLinkSettings::SetWepKey(int index, std::string_view key)
{
    if (index >= 0 && index < 4)
        wepKeys[size_t(index)] = std::string(key);
}

int CLinkSettings::DefaultEncryptionAlgorithm() const
{
    if (!privacy)
        return 0;
    return keySize == 0x80 ? 2 : 1;
}

void CLinkSettings::ForgetWpaKeys()
{
    passphrase.reset();
    pmk.reset();
    // Only the parsed handover key goes; the raw buffer stays, so a later fetch through
    // RT_CustomRequest still returns it.
    handedOver.reset();
    eap.reset();
}

void CLinkSettings::SetPassphrase(std::string_view text)
{
    passphrase = std::string(text);
    // Setting one WPA secret clears the other, which keeps LinkSecurity's rule that at most one of
    // passphrase and PMK is set.
    pmk.reset();
}

void CLinkSettings::SetPmk(const std::array<uint8_t, 32>& key)
{
    pmk = key;
    passphrase.reset();
}

void CLinkSettings::SetHandover(const KeyHandoverBuffer& buffer)
{
    // The buffer is kept whole before any check, so a fetch returns it even when it carries no
    // usable key; the earlier parsed key is dropped first.
    handover = buffer;
    handedOver.reset();
    uint32_t ssidLength = Read32(buffer.bytes, HandoverSsidLength);
    // An SSID longer than 32 bytes, or a PMK length other than 32, leaves no handed-over key.
    if (ssidLength > 32 || Read32(buffer.bytes, HandoverPmkLength) != 32)
        return;
    LinkSecurity::HandedOver key;
    key.ssid.assign(reinterpret_cast<const char*>(buffer.bytes + HandoverSsid), ssidLength);
    std::memcpy(key.bssid.data(), buffer.bytes + HandoverBssid, key.bssid.size());
    std::memcpy(key.pmk.data(), buffer.bytes + HandoverPmk, key.pmk.size());
    handedOver = key;
}

void CLinkSettings::SetOid(uint32_t oid, const OidBuffer& buffer, int length)
{
    // Only an add-key OID whose length reaches past the 32 key bytes and fits the buffer is read,
    // and only a 32-byte key is taken; anything else keeps the earlier ad hoc key.
    if (oid != OidAddKey || length < int(AddKeyRecord + AddKeyKey + 32) || length > int(sizeof buffer.bytes))
        return;
    const uint8_t* record = buffer.bytes + AddKeyRecord;
    if (Read32(record, AddKeyKeyLength) != 32)
        return;
    std::array<uint8_t, 32> key{};
    std::memcpy(key.data(), record + AddKeyKey, key.size());
    adhocKey = key;
}

CLinkSettings CLinkSettings::TakeForAssociation()
{
    // The returned copy keeps the BSSID. The next association then chooses its access point freely
    // unless RT_SetBSSID is called again.
    CLinkSettings settings = *this;
    bssid.reset();
    return settings;
}

LinkSecurity CLinkSettings::Security(bool infrastructure) const
{
    LinkSecurity security;
    security.wepIndex = defaultKeyId;
    security.wepKeyLength = keySize == 0x80 ? 13 : 5;
    security.wepKeys = wepKeys;
    security.pmk = pmk;
    security.passphrase = passphrase;
    security.handover = handedOver;

    // Privacy decides WEP over open. The shared flag only matters without privacy, where it makes
    // the suite unknown, and it is recorded in sharedKey either way.
    auto openOrWep = [&](bool shared) {
        // Shared-key authentication needs a key to share.
        security.suite = privacy ? SuiteWep : shared ? SuiteUnknown : SuiteOpen;
        security.sharedKey = shared;
    };
    // Any non-zero 802.1X status overrides authMode. The result is SuiteEnterprise only on
    // infrastructure, with an EAP auth mode and EAP settings present, and SuiteUnknown otherwise.
    if (ieee8021x != 0) {
        const bool eapMode = authMode == AuthModeEap || authMode == AuthModeEapSuiteB;
        security.suite = infrastructure && eapMode && eap ? SuiteEnterprise : SuiteUnknown;
        if (security.suite == SuiteEnterprise) {
            security.eap = eap;
            security.suiteB = authMode == AuthModeEapSuiteB;
            security.cipher = CipherAes;
            security.passphrase.reset();
            security.pmk.reset();
        }
    } else if (infrastructure && (authMode == AuthModeSae || authMode == AuthModeOwe)) {
        security.suite = authMode == AuthModeSae ? SuiteSae : SuiteOwe;
        security.cipher = CipherAes;
        // SAE keeps the passphrase or PMK it authenticates with; OWE has no key and drops both.
        if (security.suite == SuiteOwe) {
            security.passphrase.reset();
            security.pmk.reset();
        }
    } else if (!infrastructure) {
        // No authentication exchange between ad hoc peers: WEP is always open system.
        if (authMode == 0) {
            openOrWep(false);
        } else if (authMode == 5) {
            security.suite = SuiteWpaNone;
            // A cipher kind other than TKIP or AES leaves cipher 0, the network's choice. The PMK
            // becomes the add-key group key, replacing any PMK that was set, and is empty when no
            // add-key request was taken.
            security.cipher = securityCipher == CipherKindTkip ? CipherTkip : securityCipher == CipherKindAes ? CipherAes : 0;
            security.pmk = adhocKey;
            security.passphrase.reset();
        } else {
            security.suite = SuiteUnknown;
        }
    } else if (authMode == 0 || authMode == 1) {
        // Example: authMode 1 with privacy on and keySize 0x80 gives SuiteWep, sharedKey true and
        // 13-byte keys.
        openOrWep(authMode == 1);
    } else if (!WpaPairOf(authMode, encryptionStatus, security.suite, security.cipher)) {
        security.suite = SuiteUnknown;
    }
    return security;
}

LinkSecurity ProfileLinkSecurity(const VuvProfile& profile)
{
    LinkSecurity security;
    int mode = ModeOf(profile);
    int cipher = CipherOf(profile);
    if (!(profile.flags & ProfilePrivacy)) {
        security.suite = SuiteOpen;
    } else if (mode == SecurityWepOpen || mode == SecurityWepShared) {
        security.suite = SuiteWep;
        // Shared-key authentication is used only on infrastructure profiles, and a keyIndex of 4
        // or above falls back to key 0.
        security.sharedKey = mode == SecurityWepShared && (profile.flags & ProfileInfrastructure);
        security.wepIndex = profile.keyIndex < 4 ? profile.keyIndex : 0;
        // A default key longer than 10 bytes selects 13-byte keys: length 13 gives 13, while 5 or
        // 10 gives 5. Each key is read only up to its array's size.
        security.wepKeyLength = profile.keyLength[security.wepIndex] > 10 ? 13 : 5;
        for (size_t i = 0; i < 4; ++i)
            security.wepKeys[i].assign(reinterpret_cast<const char*>(profile.keys[i]),
                                       std::min<size_t>(profile.keyLength[i], sizeof profile.keys[i]));
    } else {
        // Any privacy mode other than the two WEP ones is read as WPA: WPA-PSK by its mode,
        // otherwise WPA2-PSK, and WPA-None for an ad hoc profile.
        security.suite = mode == SecurityWpaPsk ? SuiteWpaPsk : SuiteWpa2Psk;
        if (!(profile.flags & ProfileInfrastructure))
            security.suite = SuiteWpaNone;
        security.cipher = cipher == CipherKindTkip ? CipherTkip : CipherAes;
        size_t length = std::min<size_t>(profile.passphraseLength, sizeof profile.passphrase);
        // 64 hexadecimal digits are the key itself.
        std::array<uint8_t, 32> key{};
        // A length of 64 that parses as hex gives the key, and a length up to 63 is a passphrase.
        // A non-hex 64, or more, falls back to the profile's stored PMK.
        if (length == 64 && ParseHexBytes({profile.passphrase, length}, key.data(), key.size()))
            security.pmk = key;
        else if (length <= 63)
            security.passphrase = std::string(profile.passphrase, length);
        else
            security.pmk = std::to_array(profile.pmk);
    }
    return security;
}

LinkSecurityInfo SecurityInfoOf(const LinkSecurity& security, uint32_t cipher)
{
    // TKIP reports 4 and any other cipher reports 6, so WPA-None with cipher 0 reports {6, 5}.
    // SAE, OWE and Enterprise always report AES.
    int encryption = cipher == CipherTkip ? 4 : 6;
    switch (security.suite) {
    case SuiteWep: return {0, security.sharedKey ? 1 : 0};
    case SuiteWpaPsk: return {encryption, 4};
    case SuiteWpa2Psk: return {encryption, 7};
    case SuiteWpaNone: return {encryption, 5};
    case SuiteSae: return {6, AuthModeSae};
    case SuiteOwe: return {6, AuthModeOwe};
    case SuiteEnterprise: return {6, security.suiteB ? AuthModeEapSuiteB : AuthModeEap};
    // Open and SuiteUnknown report the defaults: encryption 1, authentication 0.
    default: return {};
    }
}
