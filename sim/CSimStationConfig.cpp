/*
 * Holds what the driver has been told for the station's next association: a target BSSID, WEP
 * keys, a WPA passphrase or PMK, a handed-over key buffer and an ad hoc key. It then decides
 * whether a given network would accept the station, and with which security pair. The setters only
 * record values. AcceptedBy does the judging by dispatching on authMode, either to OpenOrWep or to
 * the WPA checks that compare the station's key with the network's own through Pmk.
 * TakeForAssociation hands out a copy and clears the BSSID, so a target serves one association
 * only.
 */
#include "sim/CSimStationConfig.h"

#include <cstring>

void CSimStationConfig::SetBssid(const std::array<uint8_t, 6>& value)
{
    bssid = value;
    // An all-zero BSSID means no target, so setting zeros clears it.
    hasBssid = bssid != std::array<uint8_t, 6>{};
}

void CSimStationConfig::SetPrivacy(int on, int size)
{
    privacy = on;
    keySize = size;
}

void CSimStationConfig::SetDefaultKeyId(int index)
{
    // An index outside 0..3 is ignored and the previous default stays.
    if (index >= 0 && index < 4)
        defaultKeyId = index;
}

void CSimStationConfig::SetWepKey(int index, std::string_view key)
{
    if (index >= 0 && index < 4)
        wepKeys[index] = std::string(key);
}

int CSimStationConfig::DefaultEncryptionAlgorithm() const
{
    if (!privacy)
        return 0;
    return keySize == 0x80 ? 2 : 1;
}

void CSimStationConfig::ForgetWpaKeys()
{
    hasPassphrase = false;
    passphrase.clear();
    hasPmk = false;
    hasHandoverPmk = false;
}

void CSimStationConfig::SetPassphrase(std::string_view text)
{
    passphrase = std::string(text);
    // A passphrase and a PMK exclude each other: whichever was set last is what StationKey uses.
    hasPassphrase = true;
    hasPmk = false;
}

void CSimStationConfig::SetPmk(const std::array<uint8_t, 32>& key)
{
    pmk = key;
    hasPmk = true;
    hasPassphrase = false;
}

void CSimStationConfig::SetHandover(const KeyHandoverBuffer& buffer)
{
    handover = buffer;
    // SSID length at 4, the SSID at 8, the BSSID at 44, the key length at 52, the key at 56.
    uint32_t ssidLength = 0;
    uint32_t keyLength = 0;
    std::memcpy(&ssidLength, buffer.bytes + 4, 4);
    std::memcpy(&keyLength, buffer.bytes + 52, 4);
    // The buffer counts only when its SSID length is at most 32 and its key length is exactly 32;
    // otherwise the earlier handover SSID, BSSID and key stay stored, but hasHandoverPmk is false,
    // so AcceptedBy ignores them.
    hasHandoverPmk = ssidLength <= 32 && keyLength == 32;
    if (!hasHandoverPmk)
        return;
    handoverSsid.assign(reinterpret_cast<const char*>(buffer.bytes + 8), ssidLength);
    std::memcpy(handoverBssid.data(), buffer.bytes + 44, 6);
    std::memcpy(handoverPmk.data(), buffer.bytes + 56, 32);
}

void CSimStationConfig::SetAdhocKey(const std::array<uint8_t, 32>& key)
{
    adhocKey = key;
    hasAdhocKey = true;
}

CSimStationConfig CSimStationConfig::TakeForAssociation()
{
    CSimStationConfig config = *this;
    // The copy keeps the BSSID and this object forgets it, so a later association without a new
    // SetBssid searches by SSID alone.
    hasBssid = false;
    return config;
}

bool CSimStationConfig::StationKey(const SimNetwork& network, std::array<uint8_t, 32>& key) const
{
    if (hasPmk) {
        key = pmk;
        return true;
    }
    // A stored PMK wins; otherwise the key is derived from the passphrase and the network's SSID,
    // and with neither the call fails.
    return hasPassphrase && SimDerivePmk(passphrase, network.ssid, key);
}

// Open system or WEP; on an ad hoc network there is no authentication exchange.
bool CSimStationConfig::OpenOrWep(const SimNetwork& network, bool infrastructure, bool shared,
                                  SimLinkSecurity& security) const
{
    if (!privacy) {
        // With privacy off, a shared-key request or any network that offers privacy refuses the
        // station.
        if (shared || network.OffersPrivacy())
            return false;
        security = {1, 0};
        return true;
    }
    if (!network.OffersPrivacy() || network.OffersWpa())
        return false;
    // Only infrastructure networks check the authentication kind; ad hoc callers pass shared as
    // false and skip this test.
    if (infrastructure && shared != network.wepShared)
        return false;
    // Key size 0x80 wants 13 characters and any other size 5; the default key must have that
    // length, sit at the network's index and hold the same text.
    size_t length = keySize == 0x80 ? 13 : 5;
    const std::string& key = wepKeys[defaultKeyId & 3];
    if (defaultKeyId != network.wepIndex || key.size() != length || key != network.wepKeys[network.wepIndex])
        return false;
    security = {0, shared ? 1 : 0};
    return true;
}

bool CSimStationConfig::AcceptedBy(const SimNetwork& network, bool infrastructure, SimLinkSecurity& security) const
{
    // An ad hoc request never matches an infrastructure network, and the reverse holds too.
    if (network.infrastructure != infrastructure)
        return false;
    // No authentication server anywhere in this world.
    if (ieee8021x != 0)
        return false;
    bool wpaNetwork = network.OffersWpa();
    uint32_t keyManagement = network.OfferedKeyManagement();
    uint32_t pairwise = network.OfferedPairwiseCiphers();
    auto keyFits = [&](const std::array<uint8_t, 32>& key) {
        std::array<uint8_t, 32> ours{};
        // keyFits compares against the network's own PMK, so a network without one fits no key.
        return network.Pmk(ours) && key == ours;
    };

    if (!infrastructure) {
        if (authMode == 0)
            return OpenOrWep(network, infrastructure, false, security);
        if (authMode != 5 || !wpaNetwork || !hasAdhocKey || !keyFits(adhocKey))
            return false;
        // WPA-None: one group key for all; the cipher is the one the triple names.
        uint32_t cipher = securityCipher == 2   ? CipherTkip
                          : securityCipher == 3 ? CipherAes
                                                : (pairwise & CipherAes ? CipherAes : CipherTkip);
        // The chosen cipher must still be offered, so a fixed choice of TKIP on a network that
        // offers only AES is refused.
        if (!(pairwise & cipher))
            return false;
        security = {cipher == CipherTkip ? 4 : 6, 5};
        return true;
    }

    // The library's own numbering of the WPA pairs.
    uint32_t mode = 0;
    uint32_t cipher = 0;
    switch (authMode) {
    case 0: return OpenOrWep(network, infrastructure, false, security);
    case 1: return OpenOrWep(network, infrastructure, true, security);
    case 3:
        mode = KeyManagementWpaPsk;
        // Each case pairs one key management with one cipher, and only when encryptionStatus names
        // that cipher; any mismatch leaves cipher at 0, which is refused below.
        cipher = encryptionStatus == 4 ? CipherTkip : 0;
        break;
    case 6:
        mode = KeyManagementWpaPsk;
        cipher = encryptionStatus == 6 ? CipherAes : 0;
        break;
    case 4:
        mode = KeyManagementWpa2Psk;
        cipher = encryptionStatus == 6 ? CipherAes : 0;
        break;
    case 7:
        mode = KeyManagementWpa2Psk;
        cipher = encryptionStatus == 4 ? CipherTkip : 0;
        break;
    default: return false;
    }
    std::array<uint8_t, 32> key{};
    // The network must be WPA, offer this key management and cipher, and hold a PMK equal to the
    // station's key.
    if (cipher == 0 || !wpaNetwork || !(keyManagement & mode) || !(pairwise & cipher) || !StationKey(network, key) ||
        !keyFits(key))
        return false;
    // A key handed over for this network is the one the driver installs: it has to fit as well.
    bool handedOver = hasHandoverPmk && handoverSsid == network.ssid &&
                      (handoverBssid == std::array<uint8_t, 6>{} || handoverBssid == network.bssid);
    if (handedOver && !keyFits(handoverPmk))
        return false;
    security = {cipher == CipherTkip ? 4 : 6, mode == KeyManagementWpaPsk ? 4 : 7};
    return true;
}
