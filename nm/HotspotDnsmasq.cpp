/*
 * Tells whether a dnsmasq is running with the exact lease-file argument for one interface, by
 * walking /proc. ReadCommandLine reads each process's NUL-separated arguments and IsHotspotDnsmasq
 * splits and checks them; the first match ends the walk.
 */
#include "nm/HotspotDnsmasq.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace {

// A command line is short; anything longer is no dnsmasq of NetworkManager's.
constexpr size_t MaxCommandLine = 64 * 1024;

std::string ReadCommandLine(const std::string& pid)
{
    std::string text;
    int fd = open(("/proc/" + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    // A process that has exited or cannot be read yields empty text, which never matches.
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got;
    // The cap is checked before each read, so the text may run up to one buffer past it.
    while (text.size() < MaxCommandLine && (got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    close(fd);
    return text;
}

} // namespace

bool IsHotspotDnsmasq(std::string_view commandLine, const std::string& leaseFolder, const std::string& interfaceName)
{
    const std::string leaseFile = "--dhcp-leasefile=" + leaseFolder + "/dnsmasq-" + interfaceName + ".leases";
    bool first = true;
    bool dnsmasq = false;
    while (!commandLine.empty()) {
        size_t end = commandLine.find('\0');
        std::string_view argument = commandLine.substr(0, end);
        if (first) {
            size_t slash = argument.rfind('/');
            // Only the program's base name counts: "/usr/sbin/dnsmasq" gives "dnsmasq".
            dnsmasq = argument.substr(slash == std::string_view::npos ? 0 : slash + 1) == "dnsmasq";
            first = false;
        } else if (dnsmasq && argument == leaseFile) {
            return true;
        }
        if (end == std::string_view::npos)
            break;
        commandLine.remove_prefix(end + 1);
    }
    return false;
}

bool HotspotDnsmasqServes(const std::string& leaseFolder, const std::string& interfaceName)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        std::string name = entry->d_name;
        // Only entries starting with a digit are process IDs.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        if (IsHotspotDnsmasq(ReadCommandLine(name), leaseFolder, interfaceName)) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}
