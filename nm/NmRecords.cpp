#include "nm/NmRecords.h"

#include <algorithm>
#include <cstring>

#include "adapter/driver_library/ProfileSecurity.h"
#include "adapter/driver_library/WifiBand.h"
#include "nm/NmNames.h"
#include "platform/HexText.h"

namespace {

uint32_t Ciphers(uint32_t flags, uint32_t tkip, uint32_t ccmp)
{
    return (flags & tkip ? CipherTkip : 0) | (flags & ccmp ? CipherAes : 0);
}

} // namespace

bool FillNetworkRecord(const NmAccessPoint& point, NetworkRecord& record)
{
    if (point.mode != nm::ModeInfrastructure && point.mode != nm::ModeAdhoc)
        return false;
    std::memset(&record, 0, sizeof record);
    record.networkType = point.mode == nm::ModeInfrastructure ? 1 : 0;
    std::copy_n(point.ssid.begin(), std::min<size_t>(point.ssid.size(), 32), record.ssid);
    ParseMac(point.hwAddress, record.bssid);
    record.quality = std::min<uint8_t>(point.strength, 100);
    const ChannelAndBand channel = ChannelOfFrequency(point.frequency);
    record.channel = uint8_t(channel.channel);
    record.band = channel.band;
    // The open side of an Enhanced Open transition network announces only the
    // transition; NetworkManager joins it with Enhanced Open, which finds the
    // hidden side (nm-setting-wireless.c nm_setting_wireless_ap_security_compatible).
    uint32_t wpa = point.wpaFlags;
    uint32_t rsn = point.rsnFlags;
    bool encrypted = (point.flags & nm::ApPrivacy) || wpa || rsn;
    uint32_t ciphers = wpa | rsn;
    if ((rsn & nm::SecKeyOweTransition) && !(rsn & ~(nm::SecKeyOweTransition | nm::SecKeyOwe)))
        ciphers |= nm::SecPairCcmp | nm::SecGroupCcmp;
    record.privacy = encrypted ? 1 : 0;
    record.capability = wpa || rsn ? CapabilityWpa : 0;
    record.pairwiseCiphers = Ciphers(ciphers, nm::SecPairTkip, nm::SecPairCcmp);
    record.groupCiphers = Ciphers(ciphers, nm::SecGroupTkip, nm::SecGroupCcmp);
    // A network that takes a key is joined with it, as before: WPA3 or
    // 802.1X beside WPA-PSK or WPA2-PSK leave its record as it was.
    record.keyManagement = (wpa & nm::SecKeyPsk ? KeyManagementWpaPsk : 0) |
                           (rsn & nm::SecKeyPsk ? KeyManagementWpa2Psk : 0);
    if (!record.keyManagement)
        record.keyManagement = (wpa & nm::SecKey8021x ? KeyManagementWpa : 0) |
                               (rsn & nm::SecKey8021x ? KeyManagementWpa2 : 0) |
                               (rsn & nm::SecKeyEapSuiteB192 ? KeyManagementEapSuiteB : 0) |
                               (rsn & nm::SecKeySae ? KeyManagementSae : 0) |
                               (rsn & (nm::SecKeyOwe | nm::SecKeyOweTransition) ? KeyManagementOwe : 0);
    if ((record.keyManagement & KeyManagementMixedPsk) == KeyManagementMixedPsk) {
        // The strongest pair the network offers.
        uint32_t rsnPairs = Ciphers(rsn, nm::SecPairTkip, nm::SecPairCcmp);
        uint32_t wpaPairs = Ciphers(wpa, nm::SecPairTkip, nm::SecPairCcmp);
        record.mixedPreference = rsnPairs & CipherAes    ? PreferWpa2Aes
                                 : rsnPairs & CipherTkip ? PreferWpa2Tkip
                                 : wpaPairs & CipherTkip ? PreferWpaTkip
                                                         : PreferWpaAes;
    }
    return true;
}

namespace {

LinkSecurityInfo EnterpriseInfoOfAccessPoint(const NmAccessPoint& point)
{
    // wpa_supplicant prefers RSN to WPA's older element, and NetworkManager
    // tells WPA3-Enterprise only in its 192-bit mode (nm-supplicant-interface.c
    // security_from_vardict: WPA-EAP-SHA256 reads as 802.1X).
    if (point.rsnFlags & nm::SecKey8021x)
        return {point.rsnFlags & nm::SecPairCcmp || !(point.rsnFlags & nm::SecPairTkip) ? 6 : 4, AuthModeEap};
    if (point.rsnFlags & nm::SecKeyEapSuiteB192)
        return {6, AuthModeEapSuiteB};
    return {point.wpaFlags & nm::SecPairCcmp || !(point.wpaFlags & nm::SecPairTkip) ? 6 : 4, AuthModeEapWpa};
}

} // namespace

LinkSecurityInfo SecurityInfoOfAccessPoint(const NmAccessPoint& point)
{
    // The suite and pairwise cipher the access point announces, the way a
    // join chooses them: WPA2-PSK beside WPA3, WPA2 before WPA.
    LinkSecurity security;
    uint32_t flags = 0;
    if (point.rsnFlags & nm::SecKeyPsk) {
        security.suite = SuiteWpa2Psk;
        flags = point.rsnFlags;
    } else if (point.wpaFlags & nm::SecKeyPsk) {
        security.suite = SuiteWpaPsk;
        flags = point.wpaFlags;
    } else if ((point.rsnFlags | point.wpaFlags) & (nm::SecKey8021x | nm::SecKeyEapSuiteB192)) {
        return EnterpriseInfoOfAccessPoint(point);
    } else if (point.rsnFlags & nm::SecKeySae) {
        security.suite = SuiteSae;
    } else if (point.rsnFlags & (nm::SecKeyOwe | nm::SecKeyOweTransition)) {
        security.suite = SuiteOwe;
    } else if ((point.flags & nm::ApPrivacy) && !point.wpaFlags && !point.rsnFlags) {
        security.suite = SuiteWep;
    }
    return SecurityInfoOf(security, flags & nm::SecPairCcmp || !flags ? CipherAes : CipherTkip);
}
