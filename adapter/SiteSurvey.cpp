/*
 * Runs the site survey and keeps its result. SiteSurvey fills surveyBuffer from the driver
 * library, sorts it by quality and publishes it as networks and networkCount under networksLock,
 * which the readers here also take. The survey runs only in station mode with the adapter ready,
 * and only while unlinked unless RequestScan asked for it. After a non-empty survey,
 * TryAutoConnect matches the stored profile against the list and starts an auto-connect, with
 * three tries per profile while it stays in range.
 */
#include <algorithm>
#include <cstring>

#include "adapter/CAdapterWirelessZadidar.h"
#include "platform/Clock.h"

using namespace std::chrono_literals;

void CAdapterWirelessZadidar::SiteSurvey()
{
    // No survey while the adapter is not ready or networkMode is not 0.
    if (adapterState != AdapterReady || networkMode != 0)
        return;
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    // A linked adapter is surveyed only when forceSurvey is set.
    if (QueryLink(ssid, bssid) != LinkDisconnected && !forceSurvey)
        return;

    int found = 0;
    for (int round = 0; round < 2; ++round) {
        {
            std::lock_guard lock(networksLock);
            // The buffer starts as a copy of the current list, so records past the new count keep
            // their old contents.
            surveyBuffer = networks;
        }
        uint8_t flag = 0;
        found = lib.RT_SiteSurveyEx(surveyBuffer, flag, 0);
        // An empty answer gets one rescan and a second survey before this round counts as empty.
        if (found < 1) {
            lib.RT_Rescan();
            found = lib.RT_SiteSurveyEx(surveyBuffer, flag, 0);
        }
        // The buffer holds 128 records whatever the library claims, and a
        // count below none lists none.
        found = std::clamp(found, 0, MaxNetworks);
        if (found > 0) {
            // Sorting happens only when something was found; two empty rounds, 500 ms apart,
            // publish a count of 0.
            SortNetworks(0, found - 1);
            break;
        }
        clock.Sleep(500ms);
    }

    {
        std::lock_guard lock(networksLock);
        networks = surveyBuffer;
        networkCount = found;
    }
    if (found > 0)
        TryAutoConnect();
}

// Strongest first. Records of equal quality end where this partition leaves
// them; the list shows them in that order.
void CAdapterWirelessZadidar::SortNetworks(int low, int high)
{
    // Recurses on the left part and loops on the right, so each partition costs one recursive
    // call.
    while (low < high) {
        int pivot = PartitionNetworks(low, high);
        SortNetworks(low, pivot - 1);
        low = pivot + 1;
    }
}

int CAdapterWirelessZadidar::PartitionNetworks(int low, int high)
{
    NetworkRecord* records = surveyBuffer.records;
    // The first record is the pivot and its slot the first hole. Records at least as good move
    // left and those no better move right. Example: qualities 50, 80, 30 become 80, 50, 30, with 1
    // returned.
    NetworkRecord pivot = records[low];
    while (low < high) {
        while (low < high && records[high].quality <= pivot.quality)
            --high;
        records[low] = records[high];
        while (low < high && records[low].quality >= pivot.quality)
            ++low;
        records[high] = records[low];
    }
    records[low] = pivot;
    return low;
}

int CAdapterWirelessZadidar::CopyNetworks(SurveyBuffer& out)
{
    std::lock_guard lock(networksLock);
    out = networks;
    return networkCount;
}

void CAdapterWirelessZadidar::RequestScan()
{
    scanAllowed = true;
    // While a survey runs only scanAllowed is set. Otherwise the next survey is forced, tickCount
    // restarts at 0 and surveyEvent is set.
    if (!surveyBusy) {
        forceSurvey = true;
        tickCount = 0;
        surveyEvent.Set();
    }
}

int CAdapterWirelessZadidar::GetSecurityKind(const NetworkRecord& record)
{
    if (record.privacy == 0)
        return KindNone;
    if (!(record.capability & CapabilityWpa))
        return KindWep;
    uint32_t keys = record.keyManagement;
    // PSK bits are checked before enterprise, SAE and OWE: a network listing WPA2-PSK and SAE is
    // KindWpa2Psk, and both PSK bits give KindWpaMixedPsk.
    if (keys & KeyManagementWpaPsk)
        return keys & KeyManagementWpa2Psk ? KindWpaMixedPsk : KindWpaPsk;
    if (keys & KeyManagementWpa2Psk)
        return KindWpa2Psk;
    if (keys & KeyManagementWpa)
        return KindWpa;
    if (keys & KeyManagementWpa2)
        return KindWpa2;
    // Suite B is checked before SAE, so a record with both is KindWpa3.
    if (keys & KeyManagementEapSuiteB)
        return KindWpa3;
    if (keys & KeyManagementSae)
        return KindWpa3Sae;
    if (keys & KeyManagementOwe)
        return KindOwe;
    return KindUnknown;
}

namespace {
// The record's SSID is at most 32 bytes, terminated or not.
bool SameSsid(const NetworkRecord& record, const VuvProfile& profile)
{
    size_t recordLength = strnlen(record.ssid, 32);
    size_t profileLength = strnlen(profile.ssid, sizeof profile.ssid);
    return recordLength == profileLength && memcmp(record.ssid, profile.ssid, recordLength) == 0;
}

bool EqualOrShared(uint32_t a, uint32_t b)
{
    // Masks match when equal or when they share a bit; two zero masks are equal and so match.
    return a == b || (a & b) != 0;
}
} // namespace

bool CAdapterWirelessZadidar::MatchesNetwork(const NetworkRecord& record, const VuvProfile& profile)
{
    // SSID, privacy and capability must be identical; key management and pairwise ciphers need
    // only overlap.
    return SameSsid(record, profile) && (profile.flags & ProfilePrivacy) == record.privacy &&
           profile.capability == record.capability &&
           EqualOrShared(profile.keyManagement, record.keyManagement) &&
           EqualOrShared(profile.pairwiseCiphers, record.pairwiseCiphers);
}

bool CAdapterWirelessZadidar::IsProfileInRange(const VuvProfile& profile)
{
    std::lock_guard lock(networksLock);
    for (int i = 0; i < networkCount && i < MaxNetworks; ++i)
        if (MatchesNetwork(networks.records[i], profile))
            return true;
    return false;
}

int CAdapterWirelessZadidar::IsSavedNetwork(const NetworkRecord& record, VuvProfile& profile)
{
    char ssid[33] = {};
    // All 32 record bytes are copied into 33, so the SSID is terminated even when the record's is
    // not.
    memcpy(ssid, record.ssid, 32);
    bool found = false;
    bool full = false;
    std::string oldestName;
    std::string matchedName;
    FindAutoSavedProfile(ssid, profile, found, full, oldestName, matchedName);
    // Returns 1 only when an auto-saved profile was found for the SSID and it also matches the
    // record's security.
    return found && MatchesNetwork(record, profile) ? 1 : 0;
}

void CAdapterWirelessZadidar::TryAutoConnect()
{
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    LinkState link = QueryLink(ssid, bssid);
    // A disconnect made elsewhere holds as the panel's own does.
    if (link == LinkDisconnected && lib.RT_GetLinkFailure() == LinkEndedByUser)
        autoConnectEnabled = false;
    // Auto-connect needs it enabled, no connect in progress, no link and a wpsStatus other than 1.
    if (!autoConnectEnabled || connectBusy || link != LinkDisconnected || wpsStatus == 1)
        return;
    VuvProfile stored = {};
    if (!LoadProfile("Profile", stored))
        return;
    // Out of range resets the count, so the profile gets three fresh tries when it reappears.
    if (!IsProfileInRange(stored)) {
        autoConnectRetries = 3;
        return;
    }
    // The same profile as the last attempt uses up a try; a changed one restarts at 3. Traced:
    // attempts run at 3, 2 and 1, and at 0 none starts until the profile changes or leaves range.
    if (memcmp(&stored, &autoConnectProfile, sizeof stored) == 0) {
        if (autoConnectRetries > 0)
            --autoConnectRetries;
    } else {
        autoConnectRetries = 3;
    }
    if (autoConnectRetries > 0) {
        autoConnectProfile = stored;
        EapSettings eap;
        autoConnectEap.reset();
        // EAP settings come from ProfileEap only for an 802.1X profile; otherwise autoConnectEap
        // stays empty.
        if ((stored.flags & Profile8021x) && LoadEapSettings("ProfileEap", eap))
            autoConnectEap = eap;
        BeginAutoConnect();
    }
}
