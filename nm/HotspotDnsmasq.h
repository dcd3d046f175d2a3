#pragma once

#include <string>
#include <string_view>

// Whether NetworkManager's dnsmasq serves the hotspot on `interfaceName`: a
// running dnsmasq that keeps its leases in `leaseFolder`/dnsmasq-<interface>.leases,
// as NetworkManager starts it for a shared connection. Read from /proc.
bool HotspotDnsmasqServes(const std::string& leaseFolder, const std::string& interfaceName);

// The same for one process's command line (its arguments, each ended by a NUL).
bool IsHotspotDnsmasq(std::string_view commandLine, const std::string& leaseFolder, const std::string& interfaceName);
