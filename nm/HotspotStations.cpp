/*
 * Lists the stations associated with an access point and merges them with leases into the clients
 * shown. AssociatedStations opens an nl80211 station dump through Nl80211Dump, runs it with
 * OnStation as the callback for each answer, and collects the stations in a vector passed as the
 * callback's context. HotspotClients then pairs each station with the address of a lease for the
 * same MAC, or falls back to the leases alone when no station list came.
 */
#include "nm/HotspotStations.h"

#include <linux/nl80211.h>

#include <cstring>

#include "nm/Nl80211Dump.h"

namespace {

constexpr size_t MaxStations = 254;

// Called once per station message of the dump. NL_SKIP drops a message that does not parse,
// carries no 6-byte MAC, or arrives once MaxStations are held, and the dump goes on. A station
// without readable flags is kept, unauthorized.
int OnStation(nl_msg* message, void* context)
{
    auto* stations = static_cast<std::vector<CAssociatedStation>*>(context);
    nlattr* attributes[NL80211_ATTR_MAX + 1] = {};
    genlmsghdr* header = static_cast<genlmsghdr*>(nlmsg_data(nlmsg_hdr(message)));
    if (nla_parse(attributes, NL80211_ATTR_MAX, genlmsg_attrdata(header, 0), genlmsg_attrlen(header, 0), nullptr) < 0 ||
        !attributes[NL80211_ATTR_MAC] || nla_len(attributes[NL80211_ATTR_MAC]) != 6 || stations->size() >= MaxStations)
        return NL_SKIP;
    CAssociatedStation station;
    std::memcpy(station.mac.data(), nla_data(attributes[NL80211_ATTR_MAC]), 6);
    nlattr* info[NL80211_STA_INFO_MAX + 1] = {};
    if (attributes[NL80211_ATTR_STA_INFO] &&
        nla_parse_nested(info, NL80211_STA_INFO_MAX, attributes[NL80211_ATTR_STA_INFO], nullptr) == 0 &&
        info[NL80211_STA_INFO_STA_FLAGS] &&
        nla_len(info[NL80211_STA_INFO_STA_FLAGS]) >= int(sizeof(nl80211_sta_flag_update))) {
        nl80211_sta_flag_update flags;
        std::memcpy(&flags, nla_data(info[NL80211_STA_INFO_STA_FLAGS]), sizeof flags);
        uint32_t bit = 1u << NL80211_STA_FLAG_AUTHORIZED;
        // Authorized only when the mask says the kernel reports this flag and set has it on.
        station.authorized = (flags.mask & bit) && (flags.set & bit);
    }
    stations->push_back(station);
    return NL_OK;
}

} // namespace

std::optional<std::vector<CAssociatedStation>> AssociatedStations(const std::string& interfaceName)
{
    // Negative, so each call looks the family up again.
    int family = -1;
    return AssociatedStations(interfaceName, family);
}

std::optional<std::vector<CAssociatedStation>> AssociatedStations(const std::string& interfaceName, int& family)
{
    std::optional<CNl80211Dump> dump = Nl80211Dump(interfaceName, NL80211_CMD_GET_STATION, family);
    if (!dump)
        return std::nullopt;
    std::vector<CAssociatedStation> stations;
    if (!dump->Run(OnStation, &stations)) {
        // The family may have gone with its module: looked up again next time.
        family = -1;
        return std::nullopt;
    }
    return stations;
}

std::vector<CHotspotClient> HotspotClients(const std::optional<std::vector<CAssociatedStation>>& stations,
                                           const std::vector<CHotspotLease>& leases)
{
    std::vector<CHotspotClient> clients;
    if (!stations) {
        for (const CHotspotLease& lease : leases)
            clients.push_back({lease.mac, lease.address, true});
        return clients;
    }
    for (const CAssociatedStation& station : *stations) {
        CHotspotClient client{station.mac, {}, station.authorized};
        // Every lease is scanned and the last one with the station's MAC wins; a station with none
        // keeps the all-zero address.
        for (const CHotspotLease& lease : leases)
            if (lease.mac == station.mac)
                client.address = lease.address;
        clients.push_back(client);
    }
    return clients;
}
