#include "nm/HotspotLeases.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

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

bool ParseLine(std::string_view line, CHotspotLease& lease)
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
    lease.name = UsableName(fields[3]);
    return true;
}

// Every whole line that is an IPv4 lease of a 6-byte MAC, expired or not.
std::vector<CHotspotLease> ParseLeaseLines(std::string_view text)
{
    std::vector<CHotspotLease> lines;
    size_t newline;
    while ((newline = text.find('\n')) != std::string_view::npos) {
        CHotspotLease lease;
        if (ParseLine(text.substr(0, newline), lease))
            lines.push_back(std::move(lease));
        text.remove_prefix(newline + 1);
    }
    return lines;
}

// Of those, the ones in effect at `now`: the first of each MAC, up to the bound.
std::vector<CHotspotLease> InEffect(const std::vector<CHotspotLease>& lines, int64_t now)
{
    std::vector<CHotspotLease> leases;
    for (const CHotspotLease& lease : lines) {
        if (leases.size() == MaxHotspotLeases)
            break;
        if ((lease.expiry == 0 || lease.expiry > now) &&
            std::none_of(leases.begin(), leases.end(), [&](const CHotspotLease& l) { return l.mac == lease.mac; }))
            leases.push_back(lease);
    }
    return leases;
}

// A file changed this recently may change again within the same tick of the
// file system's clock, its time unchanged: it is never kept.
constexpr int64_t SettledNanoseconds = 2'000'000'000;

int64_t Nanoseconds(const timespec& time)
{
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::vector<CHotspotLease> ParseHotspotLeases(std::string_view text, int64_t now)
{
    return InEffect(ParseLeaseLines(text), now);
}

bool ReadHotspotLeases(const std::string& folder, const std::string& interfaceName, int64_t now,
                       std::vector<CHotspotLease>& out)
{
    return CHotspotLeaseFile().Read(folder, interfaceName, now, out);
}

bool CHotspotLeaseFile::Read(const std::string& folder, const std::string& interfaceName, int64_t now,
                             std::vector<CHotspotLease>& out)
{
    out.clear();
    if (!UsableInterfaceName(interfaceName))
        return false;
    Version version;
    version.path = folder + "/dnsmasq-" + interfaceName + ".leases";
    int fd = open(version.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return false;
    }
    version.device = status.st_dev;
    version.inode = status.st_ino;
    version.size = status.st_size;
    version.modifiedNanoseconds = Nanoseconds(status.st_mtim);
    if (kept && *kept == version) {
        close(fd);
        out = InEffect(lines, now);
        return true;
    }
    // What the file held when it was looked at; a line being written is torn and skipped.
    std::string text(std::min<size_t>(size_t(std::max<off_t>(status.st_size, 0)), MaxLeaseFileBytes), '\0');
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
    lines = ParseLeaseLines(text);
    timespec clock = {};
    clock_gettime(CLOCK_REALTIME, &clock);
    if (Nanoseconds(clock) - version.modifiedNanoseconds >= SettledNanoseconds)
        kept = version;
    else
        kept.reset();
    out = InEffect(lines, now);
    return true;
}
