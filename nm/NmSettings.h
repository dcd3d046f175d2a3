#pragma once

#include <map>
#include <string>

#include <sdbus-c++/Types.h>

#include "adapter/driver_library/CLinkSettings.h"

// A connection's settings as NetworkManager takes them over D-Bus (a{sa{sv}}).
using NmSettings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

// What one link call asks of NetworkManager.
struct NmLinkRequest {
    std::string ssid; // raw bytes, 1 to 32
    bool infrastructure = true;
    // Not seen in the last scan: NetworkManager probes for it by name.
    bool hidden = false;
    LinkSecurity security;
};

// The name and owner of the one connection Zarnwell keeps for a network.
struct NmConnectionIdentity {
    std::string uuid;
    std::string id;
    std::string user; // the connection is this user's own
};

// The same network always gets the same connection: its uuid comes from its
// SSID and mode, so that a second click reuses it instead of adding another.
NmConnectionIdentity IdentityFor(const std::string& ssid, bool infrastructure, const std::string& user);

// Whether these are the settings of a connection Zarnwell made for its network.
bool IsOwnConnection(const NmSettings& settings);

// The settings of a station connection to `request`; false when its security
// is one NetworkManager cannot join with what it was given (a suite it has no
// setting for, a WEP key missing from its slot, a WPA key neither a
// passphrase of 8 to 63 bytes nor a 32-byte key), so nothing is activated.
bool StationSettings(const NmLinkRequest& request, const NmConnectionIdentity& identity, NmSettings& out);
