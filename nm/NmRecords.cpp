#include "nm/NmRecords.h"

#include <algorithm>
#include <cstring>

#include "nm/NmNames.h"
#include "platform/HexText.h"

namespace {

uint32_t Ciphers(uint32_t flags, uint32_t tkip, uint32_t ccmp)
{
    return (flags & tkip ? CipherTkip : 0) | (flags & ccmp ? CipherAes : 0);
}

} // namespace

int ChannelOf(uint32_t frequency)
{
    if (frequency == 2484)
        return 14;
    if (frequency >= 2412 && frequency <= 2472)
        return int(frequency - 2407) / 5;
    if (frequency >= 5955 && frequency <= 7115)
        return int(frequency - 5950) / 5;
    if (frequency >= 5000 && frequency < 5955)
        return int(frequency - 5000) / 5;
    return 0;
}

bool FillNetworkRecord(const NmAccessPoint& point, NetworkRecord& record)
{
    if (point.mode != nm::ModeInfrastructure && point.mode != nm::ModeAdhoc)
        return false;
    std::memset(&record, 0, sizeof record);
    record.networkType = point.mode == nm::ModeInfrastructure ? 1 : 0;
    std::copy_n(point.ssid.begin(), std::min<size_t>(point.ssid.size(), 32), record.ssid);
    ParseMac(point.hwAddress, record.bssid);
    record.quality = std::min<uint8_t>(point.strength, 100);
    record.channel = uint8_t(ChannelOf(point.frequency));
    // The open side of an Enhanced Open transition network announces only the
    // transition: NetworkManager joins it with no security
    // (nm-setting-wireless.c nm_setting_wireless_ap_security_compatible).
    uint32_t wpa = point.wpaFlags == nm::SecKeyOweTransition ? 0 : point.wpaFlags;
    uint32_t rsn = point.rsnFlags == nm::SecKeyOweTransition ? 0 : point.rsnFlags;
    record.privacy = (point.flags & nm::ApPrivacy) || wpa || rsn ? 1 : 0;
    record.capability = wpa || rsn ? CapabilityWpa : 0;
    record.pairwiseCiphers = Ciphers(wpa | rsn, nm::SecPairTkip, nm::SecPairCcmp);
    record.groupCiphers = Ciphers(wpa | rsn, nm::SecGroupTkip, nm::SecGroupCcmp);
    // 802.1X has no join here: announced with no key management a profile
    // holds, it is refused at the click as WPA3 is, not after a password.
    record.keyManagement = (wpa & nm::SecKeyPsk ? KeyManagementWpaPsk : 0) |
                           (rsn & nm::SecKeyPsk ? KeyManagementWpa2Psk : 0);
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

LinkSecurityInfo SecurityInfoOfAccessPoint(const NmAccessPoint& point)
{
    // The suite and pairwise cipher the access point announces; 802.1X has
    // no suite here and reports as open.
    LinkSecurity security;
    uint32_t flags = 0;
    if (point.rsnFlags & nm::SecKeyPsk) {
        security.suite = SuiteWpa2Psk;
        flags = point.rsnFlags;
    } else if (point.wpaFlags & nm::SecKeyPsk) {
        security.suite = SuiteWpaPsk;
        flags = point.wpaFlags;
    } else if ((point.flags & nm::ApPrivacy) && !point.wpaFlags && !point.rsnFlags) {
        security.suite = SuiteWep;
    }
    return SecurityInfoOf(security, flags & nm::SecPairCcmp ? CipherAes : CipherTkip);
}
