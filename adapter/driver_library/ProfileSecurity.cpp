/*
 * Turns a profile's security into driver-library calls: WPA/WPA2-PSK through a fixed table of four
 * values, the newer modes with encryption status 6, and ad hoc WPA-None through an add-key OID
 * record carrying the PMK.
 */
#include "adapter/driver_library/ProfileSecurity.h"

#include "adapter/driver_library/CDriverLibrary.h"

#include <cstring>

namespace {

constexpr uint32_t AddKeyLengthField = 71;

void Put32(uint8_t* bytes, size_t offset, uint32_t value)
{
    memcpy(bytes + offset, &value, sizeof value);
}

// The 802.11 add-key record of an ad hoc WPA-None link, at offset 8 of the
// OID buffer: group key 0 for every peer, the PMK as key.
void WriteAddKey(OidBuffer& oid, const VuvProfile& profile)
{
    uint8_t* record = oid.bytes + AddKeyRecord;
    Put32(record, 0, AddKeyLengthField);
    Put32(record, 4, 0);
    Put32(record, AddKeyKeyLength, sizeof profile.pmk);
    // Bytes 12 to 17 are all ones, the broadcast address, so the group key covers every peer.
    memset(record + 12, 0xff, 6);
    memcpy(record + AddKeyKey, profile.pmk, sizeof profile.pmk);
}

} // namespace

WpaSetting WpaSettingFor(int mode, int cipher)
{
    if (mode == SecurityWpaPsk)
        return cipher == CipherKindTkip ? WpaSetting{3, 4, 3, 2} : WpaSetting{6, 6, 5, 4};
    // Every mode but WPA-PSK lands here, WPA2-PSK included; any non-AES cipher gets {7, 4, 5, 5}.
    return cipher == CipherKindAes ? WpaSetting{4, 6, 4, 3} : WpaSetting{7, 4, 5, 5};
}

void SetWpaSecurity(CDriverLibrary& library, int mode, int cipher)
{
    WpaSetting setting = WpaSettingFor(mode, cipher);
    library.RT_SetAuthenticaionMode(setting.authentication);
    library.RT_SetEncryptionStatus(setting.encryption);
    library.RT_SetMHSecurityInfo(1, setting.info1, setting.info2);
}

void SetModernSecurity(CDriverLibrary& library, int authMode, const EapSettings* eap)
{
    // Without eap the mode is still set, but 802.1X is never switched on.
    if ((authMode == AuthModeEap || authMode == AuthModeEapSuiteB) && eap) {
        library.RT_Set802_1xStatus(1);
        library.RT_SetEapSettings(*eap);
    }
    library.RT_SetAuthenticaionMode(authMode);
    library.RT_SetEncryptionStatus(6);
}

void SetAdhocSecurity(CDriverLibrary& library, const VuvProfile& profile)
{
    int cipher = CipherOf(profile);
    library.RT_SetAuthenticaionMode(5);
    // A WEP or absent cipher sends no security info.
    if (cipher == CipherKindTkip || cipher == CipherKindAes)
        library.RT_SetMHSecurityInfo(0, 5, cipher);
    OidBuffer oid = {};
    WriteAddKey(oid, profile);
    library.RT_SetOID(OidAddKey, oid, sizeof oid.bytes);
}
