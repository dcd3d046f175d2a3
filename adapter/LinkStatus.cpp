/*
 * Works out the station link from the driver library's status calls and the adapter's IPv4
 * address. QueryLink decides the three LinkState values: no SSID or BSSID means disconnected, and
 * so does a driver state other than station. A missing or unusable address means LinkNoAddress.
 * GetIpAddress asks the library by MAC address and falls back to the system's adapter list when
 * that gives nothing usable. GetConnectionDetails builds on QueryLink, adds signal, rate and
 * security from the library, and takes channel and band from the survey list, read under
 * networksLock.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/driver_library/ProfileSecurity.h"
#include "adapter/driver_library/WifiBand.h"
#include "platform/CSystemAdapters.h"

namespace {

// Copies a text from a library buffer of `size` bytes that may lack its terminator.
template <size_t N>
void CopyBounded(char (&out)[N], const char* text, size_t size)
{
    // Copies at most min(size, N - 1) bytes and always terminates: for a 16-byte out and a
    // 452-byte source holding 20 characters, 15 are copied.
    size_t length = strnlen(text, std::min(size, N - 1));
    memcpy(out, text, length);
    out[length] = '\0';
}

bool AllZero(const uint8_t (&bytes)[6])
{
    for (uint8_t b : bytes)
        if (b)
            return false;
    return true;
}

} // namespace

LinkState CAdapterWirelessZadidar::QueryLink(char (&ssid)[33], uint8_t (&bssid)[6])
{
    char linkSsid[64] = {};
    uint8_t linkBssid[6] = {};
    int state = DriverLinkStation;
    int ignored = 0;
    lib.RT_GetStatusLinkInfo(state, ignored, linkSsid, sizeof linkSsid, linkBssid);
    linkSsid[sizeof linkSsid - 1] = '\0';
    // An empty SSID or an all-zero BSSID reads as no link, and ssid and bssid are then left as the
    // caller passed them.
    if (linkSsid[0] == '\0' || AllZero(linkBssid))
        return LinkDisconnected;

    CopyBounded(ssid, linkSsid, 32);
    memcpy(bssid, linkBssid, sizeof bssid);

    char address[16] = {};
    GetIpAddress(address);
    // The state is judged only after SSID and BSSID were copied out, so any other driver state
    // returns LinkDisconnected with them filled.
    if (state != DriverLinkStation)
        return LinkDisconnected;
    // A link with an empty, all-zero or 169.254 link-local address is LinkNoAddress, not
    // LinkConnected.
    if (address[0] == '\0' || IsUnusableAddress(address))
        return LinkNoAddress;
    return LinkConnected;
}

bool CAdapterWirelessZadidar::IsUnusableAddress(const char* address)
{
    return strcmp(address, "0.0.0.0") == 0 || strncmp(address, "169.254", 7) == 0;
}

void CAdapterWirelessZadidar::GetIpAddress(char (&out)[16])
{
    MacAddressBuffer mac = {};
    lib.RT_GetMacAddress(mac);
    IpInformation info = {};
    if (!lib.GetIpInformation(mac, info))
        return;

    // A candidate needs more than 6 characters, a terminator inside its 452 bytes and a value
    // other than 0.0.0.0.
    auto qualifies = [](const char (&text)[452]) {
        size_t length = strnlen(text, sizeof text);
        return length > 6 && length < sizeof text && strcmp(text, "0.0.0.0") != 0;
    };
    const char (*chosen)[452] = &info.address3;
    if (qualifies(info.address1))
        chosen = &info.address1;
    else if (qualifies(info.address2))
        chosen = &info.address2;
    CopyBounded(out, *chosen, sizeof *chosen);

    // An empty or all-zero result is replaced from the system's adapter list, which leaves out
    // unchanged when it finds nothing.
    if (out[0] == '\0' || strcmp(out, "0.0.0.0") == 0)
        GetAdapterAddressFromSystem(out);
}

bool CAdapterWirelessZadidar::GetAdapterAddressFromSystem(char (&out)[16])
{
    std::vector<CSystemAdapterInfo> adapters;
    if (!systemAdapters.GetAdaptersInfo(adapters))
        return false;
    std::string name = AdapterName();
    for (const CSystemAdapterInfo& adapter : adapters) {
        if (adapter.adapterName != name)
            continue;
        for (const std::string& address : adapter.ipAddresses) {
            if (!address.empty() && address != "0.0.0.0") {
                CopyBounded(out, address.c_str(), address.size());
                return true;
            }
        }
        return false;
    }
    return false;
}

LinkState CAdapterWirelessZadidar::GetConnectionDetails(ConnectionDetails& details)
{
    // details is zeroed first, so on LinkDisconnected only the SSID is filled and linkState stays
    // zero.
    details = {};
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    LinkState state = QueryLink(ssid, bssid);
    memcpy(details.ssid, ssid, sizeof ssid);
    if (state == LinkDisconnected)
        return LinkDisconnected;
    details.linkState = state;
    snprintf(details.bssidText, sizeof details.bssidText, "%02x:%02x:%02x:%02x:%02x:%02x", bssid[0], bssid[1],
             bssid[2], bssid[3], bssid[4], bssid[5]);
    char address[16] = {};
    GetIpAddress(address);
    memcpy(details.ipAddress, address, sizeof address);
    GetSignalQuality(details.quality);
    details.rateMbps = GetLinkRate();
    details.securityKind = GetLinkSecurityKind();
    details.restricted = state == LinkNoAddress ? 1 : 0;
    details.band = BandUnknown;
    std::lock_guard lock(networksLock);
    // The BSSID is looked up in the last survey. When it is absent, channel stays 0 and band
    // BandUnknown.
    for (int i = 0; i < networkCount && i < MaxNetworks; ++i) {
        const NetworkRecord& record = networks.records[i];
        if (memcmp(record.bssid, bssid, sizeof bssid) == 0) {
            details.channel = record.channel;
            details.band = record.band;
            break;
        }
    }
    return state;
}

void CAdapterWirelessZadidar::GetSignalQuality(int& quality)
{
    int ignored = 0;
    lib.RT_GetStatusSignalInfo(quality, ignored);
}

double CAdapterWirelessZadidar::GetLinkRate()
{
    // The raw rate divided by 5000 counts halves of a megabit: 27500 gives 5, returned as 2 + 0.5
    // = 2.5.
    uint32_t halfMbps = lib.RT_GetStatusDynamicRate() / 5000;
    return halfMbps / 2 + (halfMbps % 2 ? 0.5 : 0.0);
}

int CAdapterWirelessZadidar::GetLinkSecurityKind()
{
    int encryption = 0;
    int authentication = 0;
    lib.RT_GetStatusSecurityInfo(encryption, authentication);
    // Encryption 0 answers KindWep before authentication is read, and authentication codes not
    // listed below give KindNone.
    if (encryption == 0)
        return KindWep;
    if (authentication == 3 || authentication == 4)
        return KindWpaPsk;
    if (authentication == 6 || authentication == 7)
        return KindWpa2Psk;
    if (authentication == AuthModeSae)
        return KindWpa3Sae;
    if (authentication == AuthModeOwe)
        return KindOwe;
    if (authentication == AuthModeEapWpa)
        return KindWpa;
    if (authentication == AuthModeEap)
        return KindWpa2;
    if (authentication == AuthModeEapSuiteB)
        return KindWpa3;
    return KindNone;
}

int CAdapterWirelessZadidar::GetLinkState()
{
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    // Preset to "nothing": a library that answers nothing must not read as linked.
    int state = DriverLinkNone;
    int ignored = 0;
    lib.RT_GetStatusLinkInfo(state, ignored, ssid, sizeof ssid, bssid);
    // Only the driver's station and associating values pass through as they are; every other
    // value, the preset included, becomes LinkDisconnected.
    return state == DriverLinkStation || state == DriverLinkAssociating ? state : LinkDisconnected;
}

LinkState CAdapterWirelessZadidar::QueryConnectLink()
{
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    LinkState link = QueryLink(ssid, bssid);
    // The current link counts only when its SSID equals ConnectProfile's in the first MaxSsid
    // bytes.
    VuvProfile asked = ConnectProfile();
    // Another network still up (the user's own, when the attempt was refused) is no success.
    if (strncmp(ssid, asked.ssid, MaxSsid) != 0)
        return LinkDisconnected;
    return link;
}

int CAdapterWirelessZadidar::ConnectFailure()
{
    // While connectBusy is set no failure is reported; otherwise the library's own failure code is
    // returned.
    return connectBusy ? LinkFailureNone : lib.RT_GetLinkFailure();
}

int CAdapterWirelessZadidar::VerdictSeconds()
{
    return lib.RT_GetVerdictSeconds();
}
