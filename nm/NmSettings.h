#pragma once

#include <array>
#include <map>
#include <optional>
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

// What the adapter's access point asks of NetworkManager: a hotspot on the
// adapter's device. Sharing on, NetworkManager gives it `address`, serves
// DHCP with its own dnsmasq and translates the phones' addresses to the PC's
// route out; off, the access point runs with no address at all.
struct NmHotspotRequest {
    std::string ssid; // raw bytes, 1 to 32
    // 1 to 14 on 2.4 GHz, 36 to 48 on 5 GHz; anything else is NetworkManager's choice.
    int channel = 0;
    // Open, WPA-PSK or WPA2-PSK, with its cipher and its key: the passphrase,
    // or the 32-byte key itself.
    LinkSuite suite = SuiteOpen;
    uint32_t cipher = 0;
    std::optional<std::string> passphrase;
    std::optional<std::array<uint8_t, 32>> pmk;
    bool sharing = false;
    std::string address = "192.168.159.1";
    uint32_t prefix = 24;

    bool operator==(const NmHotspotRequest&) const = default;
    // What of a link's security an access point runs.
    void TakeSecurity(const LinkSecurity& security);
};

// The name and owner of the one connection Zarnwell keeps for a network.
struct NmConnectionIdentity {
    std::string uuid;
    std::string id;
    std::string user; // the connection is this user's own
};

// The same network always gets the same connection of the user's: its uuid
// comes from the user, the SSID and the mode, so that a second click reuses
// it instead of adding another, and another user gets one of their own.
// Anyone can work that uuid out, and NetworkManager hides one user's
// connection from another: a uuid another user took is passed over for the
// next `choice`, each as fixed as the first.
NmConnectionIdentity IdentityFor(const std::string& ssid, bool infrastructure, const std::string& user,
                                 int choice = 0);
inline constexpr int IdentityChoices = 8;

// Whether `settings` are those of a station connection Zarnwell keeps for `user`.
bool OwnConnection(const NmSettings& settings, const std::string& user);

// The settings of the access point: a connection of the user's that
// NetworkManager forgets once it is deactivated (the caller asks for that when
// activating it). False for a security an access point cannot run here (WEP,
// WPA-None, a key neither a passphrase of 8 to 63 bytes nor a 32-byte key),
// and without a user.
bool HotspotSettings(const NmHotspotRequest& request, const std::string& user, NmSettings& out);

// How long a station connection waits for its IPv4 address: within the
// connect flow's wait for NetworkManager's verdict.
inline constexpr int StationDhcpTimeoutSeconds = 20;
// How long NetworkManager lets wpa_supplicant try to associate and
// authenticate, 802.1X included, unless a connection says otherwise
// (nm-device.c SUPPLICANT_DEFAULT_TIMEOUT, 802-1x.auth-timeout).
inline constexpr int SupplicantTimeoutSeconds = 25;

// The settings of a station connection to `request`; false when its security
// is one NetworkManager cannot join with what it was given (a suite it has no
// setting for, a WEP key missing from its slot, a WPA key neither a
// passphrase of 8 to 63 bytes nor a 32-byte key, SAE without a UTF-8
// password, 802.1X without an identity or the files its method and check
// need), so nothing is activated. The 802.1X secrets go only when given, with
// NetworkManager keeping them as it keeps a key; left out, it keeps the ones
// it has.
// A passphrase that is not UTF-8 goes as the key it derives to, an SSID that
// is not as its hexadecimal digits in the connection's name. Without a user,
// false: a connection without permissions is every user's.
bool StationSettings(const NmLinkRequest& request, const NmConnectionIdentity& identity, NmSettings& out);
