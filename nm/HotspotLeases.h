#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// NetworkManager runs its own dnsmasq for a shared connection and keeps that
// server's leases in this folder, as dnsmasq-<interface>.leases.
inline constexpr const char* NetworkManagerLeaseFolder = "/var/lib/NetworkManager";

// One phone holding an address from the hotspot's DHCP server.
struct CHotspotLease {
    std::array<uint8_t, 6> mac = {};
    std::array<uint8_t, 4> address = {}; // IPv4, most significant byte first
    std::string name;                    // the name the phone gave; empty when none or unusable
    int64_t expiry = 0;                  // seconds since 1970; 0 never expires
};

// The file is dnsmasq's, rewritten in place while we read: only this much is
// read, only whole lines count, and no more leases than a /24 holds.
constexpr size_t MaxLeaseFileBytes = 256 * 1024;
constexpr size_t MaxHotspotLeases = 254;

// The leases in effect at `now` (seconds since 1970) of the hotspot on
// `interfaceName`, read from `folder`/dnsmasq-<interfaceName>.leases. False,
// with `out` empty, when the interface name could lead outside the folder or
// the file is missing or not a regular file (a FIFO is never opened for
// reading, so nothing blocks).
bool ReadHotspotLeases(const std::string& folder, const std::string& interfaceName, int64_t now,
                       std::vector<CHotspotLease>& out);

// The same, for a caller that asks again and again (the client list, every
// second): the file is read again only when it changed (another file, size or
// modification time) and its leases are kept between; what is in effect is
// decided at each call. A file changed within the last seconds is read anyway,
// as a change within the file system's clock tick would leave its time as it
// was. Not thread-safe: its owner serialises the calls.
class CHotspotLeaseFile {
public:
    bool Read(const std::string& folder, const std::string& interfaceName, int64_t now,
              std::vector<CHotspotLease>& out);

private:
    struct Version {
        std::string path;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNanoseconds = 0;
        bool operator==(const Version&) const = default;
    };
    std::optional<Version> kept;
    std::vector<CHotspotLease> lines; // every lease line of the kept version, in effect or not
};

// The lines of a lease file, `expiry MAC IP name client-id`, each ended by a
// newline. A line that is not an unexpired IPv4 lease of a 6-byte MAC is
// skipped (dnsmasq's IPv6 part, another hardware type, a torn last line,
// anything malformed); so is a MAC seen before. A name other than letters,
// digits, '-', '_' and '.', or longer than 63, is left empty.
std::vector<CHotspotLease> ParseHotspotLeases(std::string_view text, int64_t now);
