#include "nm/HotspotLeases.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/HexText.h"

namespace {

constexpr size_t MaxInterfaceName = 15; // the kernel's IFNAMSIZ less the terminator
constexpr size_t MaxNameLength = 63;
constexpr size_t MaxAddressText = 15;   // ddd.ddd.ddd.ddd

// The kernel's own rule for interface names, so that a name never leads out
// of the folder.
bool UsableInterfaceName(const std::string& name)
{
    if (name.empty() || name.size() > MaxInterfaceName || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == ':' || c == '\0' || c == ' ' || (c >= '\t' && c <= '\r');
    });
}

bool ParseExpiry(std::string_view text, int64_t& expiry)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expiry);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseAddress(std::string_view text, std::array<uint8_t, 4>& address)
{
    if (text.size() > MaxAddressText)
        return false;
    char copy[MaxAddressText + 1] = {};
    std::memcpy(copy, text.data(), text.size());
    return inet_pton(AF_INET, copy, address.data()) == 1;
}

// dnsmasq writes "*" for a phone that gave no name.
std::string UsableName(std::string_view text)
{
    bool usable = !text.empty() && text.size() <= MaxNameLength && text != "*" &&
                  std::all_of(text.begin(), text.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_' || c == '.';
                  });
    return usable ? std::string(text) : std::string();
}

bool ParseLine(std::string_view line, int64_t now, CHotspotLease& lease)
{
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        size_t space = line.find(' ');
        field = line.substr(0, space);
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    // dnsmasq writes an Ethernet address bare and any other hardware type with
    // its number in front ("06-..."): only the bare 6-byte form is a phone's MAC.
    if (!ParseExpiry(fields[0], lease.expiry) || !ParseMac(fields[1], lease.mac.data()) ||
        !ParseAddress(fields[2], lease.address))
        return false;
    if (lease.expiry != 0 && lease.expiry <= now)
        return false;
    lease.name = UsableName(fields[3]);
    return true;
}

} // namespace

std::vector<CHotspotLease> ParseHotspotLeases(std::string_view text, int64_t now)
{
    std::vector<CHotspotLease> leases;
    size_t newline;
    while (leases.size() < MaxHotspotLeases && (newline = text.find('\n')) != std::string_view::npos) {
        CHotspotLease lease;
        if (ParseLine(text.substr(0, newline), now, lease) &&
            std::none_of(leases.begin(), leases.end(), [&](const CHotspotLease& l) { return l.mac == lease.mac; }))
            leases.push_back(lease);
        text.remove_prefix(newline + 1);
    }
    return leases;
}

bool ReadHotspotLeases(const std::string& folder, const std::string& interfaceName, int64_t now,
                       std::vector<CHotspotLease>& out)
{
    out.clear();
    if (!UsableInterfaceName(interfaceName))
        return false;
    std::string path = folder + "/dnsmasq-" + interfaceName + ".leases";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return false;
    }
    std::string text(MaxLeaseFileBytes, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    text.resize(got);
    out = ParseHotspotLeases(text, now);
    return true;
}
