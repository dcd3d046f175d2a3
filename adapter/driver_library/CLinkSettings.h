#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/driver_library/EapSettings.h"
#include "adapter/driver_library/Records.h"

// What a link runs, in the terms of 802.11 rather than of the library's numbers.
enum LinkSuite {
    SuiteOpen,
    SuiteWep,
    SuiteWpaPsk,
    SuiteWpa2Psk,
    SuiteWpaNone, // ad hoc WPA: one group key for every peer
    SuiteUnknown, // a number the library does not define, or 802.1X without its settings
    // Beyond the chip maker's library (RT_GetSecuritySupport):
    SuiteSae,        // WPA3-Personal: the passphrase, AES
    SuiteOwe,        // Enhanced Open: no key, AES
    SuiteEnterprise, // 802.1X with its EAP settings
};

// The security a link is configured with, decoded once for every backend:
// the simulated access points judge it, the real one hands it to its
// network manager.
struct LinkSecurity {
    LinkSuite suite = SuiteOpen;
    bool sharedKey = false; // WEP with shared-key authentication
    // CipherTkip or CipherAes for the WPA suites; 0 for WPA-None leaves the
    // choice to the network (AES when it offers it).
    uint32_t cipher = 0;
    int wepIndex = 0;        // the default key, 0..3
    size_t wepKeyLength = 5; // 5 or 13 key bytes, by the privacy call's key size
    std::array<std::string, 4> wepKeys;
    // The WPA key: the PMK itself, or the passphrase it is derived from with
    // the network's SSID. At most one of them is set.
    std::optional<std::array<uint8_t, 32>> pmk;
    std::optional<std::string> passphrase;
    // A key handed over with the handover request for the network it names:
    // the driver installs it for that network, so it has to fit as well.
    struct HandedOver {
        std::string ssid;
        std::array<uint8_t, 6> bssid{}; // all zero: any access point of that name
        std::array<uint8_t, 32> pmk{};
    };
    std::optional<HandedOver> handover;
    // SuiteEnterprise's method, identities, certificates and secrets.
    std::optional<EapSettings> eap;
    // SuiteEnterprise in WPA3-Enterprise's 192-bit mode, which joins no other.
    bool suiteB = false;

    // The default WEP key as the privacy call sized it; empty when its slot
    // holds a key of the other size.
    std::string WepKey() const;
};

// What the adapter has been told by the RT_Set calls for its next link, as
// the driver keeps it between calls: the station's next association, and
// the settings the access point takes when it is configured. Not thread-safe;
// its owner serialises the calls.
class CLinkSettings {
public:
    void SetIeee8021x(int status) { ieee8021x = status; }
    void SetEap(const EapSettings& settings) { eap = settings; }
    void SetChannel(int value) { channel = value; }
    int Channel() const { return channel; }
    // An all-zero BSSID leaves the choice to the adapter.
    void SetBssid(const uint8_t (&value)[6]);
    const std::optional<std::array<uint8_t, 6>>& Bssid() const { return bssid; }
    void SetPrivacy(int on, int size);
    void SetAuthMode(int mode) { authMode = mode; }
    void SetEncryptionStatus(int status) { encryptionStatus = status; }
    // The second number of RT_SetMHSecurityInfo: the ad hoc cipher.
    void SetSecurityCipher(int cipher) { securityCipher = cipher; }
    // Indexes outside 0..3 are ignored, as the driver does.
    void SetDefaultKeyId(int index);
    void SetWepKey(int index, std::string_view key);
    // 1 WEP-40, 2 WEP-104, 0 without privacy.
    int DefaultEncryptionAlgorithm() const;
    // RT_REMOVE_PSK_CONX: the WPA secrets and the EAP settings go, WEP and the rest stay.
    void ForgetWpaKeys();
    void SetPassphrase(std::string_view text);
    void SetPmk(const std::array<uint8_t, 32>& key);
    // RT_CustomRequest: the handover buffer is kept whole for the query, and
    // its key taken for the network it names.
    void SetHandover(const KeyHandoverBuffer& buffer);
    const KeyHandoverBuffer& Handover() const { return handover; }
    // RT_SetOID's add-key request: the group key of an ad hoc WPA link.
    void SetOid(uint32_t oid, const OidBuffer& buffer, int length);

    // The settings one association uses: the BSSID applies to it only.
    CLinkSettings TakeForAssociation();

    // What these settings run on an infrastructure or ad hoc link.
    LinkSecurity Security(bool infrastructure) const;

private:
    int ieee8021x = 0;
    std::optional<EapSettings> eap;
    int channel = 1;
    std::optional<std::array<uint8_t, 6>> bssid;
    int privacy = 0;
    int keySize = 0x40;
    int authMode = 0;
    int encryptionStatus = 1;
    int securityCipher = 0;
    int defaultKeyId = 0;
    std::array<std::string, 4> wepKeys;
    std::optional<std::string> passphrase;
    std::optional<std::array<uint8_t, 32>> pmk;
    KeyHandoverBuffer handover{};
    std::optional<LinkSecurity::HandedOver> handedOver;
    std::optional<std::array<uint8_t, 32>> adhocKey;
};

// The security of a profile handed to the link call, read the way the driver
// reads it: privacy, mode and cipher from the flags, the WEP keys, and the
// passphrase (64 characters: the key itself in hexadecimal).
LinkSecurity ProfileLinkSecurity(const VuvProfile& profile);

// The numbers RT_GetStatusSecurityInfo reports for a link of that security:
// encryption 0 WEP, 1 none, 4 TKIP, 6 AES; authentication 0 open, 1 shared,
// 4 WPA-PSK, 5 WPA-None, 7 WPA2-PSK, and beyond the chip maker's numbers
// AuthModeSae, AuthModeOwe, AuthModeEap, AuthModeEapSuiteB.
struct LinkSecurityInfo {
    int encryption = 1;
    int authentication = 0;
};
LinkSecurityInfo SecurityInfoOf(const LinkSecurity& security, uint32_t cipher);
