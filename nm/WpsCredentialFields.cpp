/*
 * Converts wpa_supplicant's WPS credential fields into the fixed-size WpsCredential record.
 * Authentication and encryption names become bit flags through two name tables. Every length and
 * zero byte is checked against the record's buffers before anything is copied, so a credential is
 * either taken whole or refused with both outputs zeroed.
 */
#include "nm/WpsCredentialFields.h"

#include <algorithm>

namespace {

// One byte of networkKey is kept back for the terminating zero.
constexpr size_t MaxKey = sizeof(WpsCredential::networkKey) - 1;
// A WEP key text may fill its whole slot with no terminator kept back; its length goes in
// wepKeyTextLength instead.
constexpr size_t MaxWepKeyText = sizeof(WpsCredential::wepKeyTexts[0]);
constexpr uint32_t WepKeySlots = 4;

struct CNamedBit {
    const char* name;
    uint32_t bit;
};

constexpr CNamedBit authBits[] = {
    {"open", WpsAuthOpen},    {"wpa-psk", WpsAuthWpaPsk}, {"shared", WpsAuthShared},
    {"wpa-eap", WpsAuthWpa},  {"wpa2-eap", WpsAuthWpa2},  {"wpa2-psk", WpsAuthWpa2Psk},
};

constexpr CNamedBit encryptionBits[] = {
    {"none", WpsEncryptionNone},
    {"wep", WpsEncryptionWep},
    {"tkip", WpsEncryptionTkip},
    {"aes", WpsEncryptionAes},
};

// Names wpa_supplicant may add later are left out rather than guessed.
template <size_t N>
uint32_t Bits(const std::vector<std::string>& names, const CNamedBit (&table)[N])
{
    // ORs the bit of every name found in the table. Unknown names add nothing, so {"wpa2-psk",
    // "other"} gives WpsAuthWpa2Psk alone.
    uint32_t bits = 0;
    for (const std::string& name : names)
        for (const CNamedBit& entry : table)
            if (name == entry.name)
                bits |= entry.bit;
    return bits;
}

bool HasZeroByte(const std::vector<uint8_t>& bytes)
{
    return std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
}

} // namespace

bool MakeWpsCredential(const CWpsCredentialFields& fields, WpsCredential& credential,
                       std::array<uint8_t, 6>& bssid)
{
    credential = {};
    bssid = {};
    // WEP only when the encryption names give exactly the WEP bit: {"wep", "tkip"} yields two bits
    // and is handled as a non-WEP key.
    bool wep = Bits(fields.encrTypes, encryptionBits) == WpsEncryptionWep;
    // The key index is checked only for WEP. For WEP, 0 passes and is taken as the first key.
    if (fields.ssid.empty() || fields.ssid.size() > MaxSsid || HasZeroByte(fields.ssid) ||
        fields.key.size() > (wep ? MaxWepKeyText : MaxKey) || HasZeroByte(fields.key) ||
        (wep && fields.keyIndex > WepKeySlots) || (!fields.bssid.empty() && fields.bssid.size() != bssid.size()))
        return false;

    std::copy(fields.ssid.begin(), fields.ssid.end(), credential.ssid);
    credential.authType = Bits(fields.authTypes, authBits);
    credential.encryptionType = Bits(fields.encrTypes, encryptionBits);
    if (wep) {
        // The router names its key from 1; the record's slots count from 0.
        uint16_t index = uint16_t(fields.keyIndex == 0 ? 0 : fields.keyIndex - 1);
        // keyIndex 0 or 1 both select slot 0, and 4 selects slot 3. The check above keeps the
        // index within the four slots.
        credential.wepKeyIndex = index;
        std::copy(fields.key.begin(), fields.key.end(), credential.wepKeyTexts[index]);
        credential.wepKeyTextLength = uint32_t(fields.key.size());
    } else {
        std::copy(fields.key.begin(), fields.key.end(), credential.networkKey);
    }
    // An empty BSSID copies nothing and leaves the array zeroed.
    std::copy(fields.bssid.begin(), fields.bssid.end(), bssid.begin());
    return true;
}
