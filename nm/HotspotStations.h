#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nm/HotspotLeases.h"

// One station the kernel holds associated with the access point.
struct CAssociatedStation {
    std::array<uint8_t, 6> mac = {};
    bool authorized = false; // its key handshake is done
};

// The stations associated with the access point on `interfaceName`, from the
// kernel's nl80211 station dump; nothing (not an empty list) where the kernel
// has no nl80211 or the interface is not there. Every wait is bounded.
std::optional<std::vector<CAssociatedStation>> AssociatedStations(const std::string& interfaceName);
// The same for a caller that asks again and again: `family` is nl80211's
// generic netlink family as an earlier call found it (negative: not known),
// looked up when not known and forgotten when the dump fails.
std::optional<std::vector<CAssociatedStation>> AssociatedStations(const std::string& interfaceName, int& family);

// One phone on the access point as the client list shows it.
struct CHotspotClient {
    std::array<uint8_t, 6> mac = {};
    std::array<uint8_t, 4> address = {}; // all zero until it holds a lease
    bool authorized = false;
};

// Who is on the access point: the associated stations, each with the address
// its lease gives, where the kernel tells them; a lease alone is not a phone
// that is there. Without that word from the kernel, the leases themselves.
std::vector<CHotspotClient> HotspotClients(const std::optional<std::vector<CAssociatedStation>>& stations,
                                           const std::vector<CHotspotLease>& leases);
