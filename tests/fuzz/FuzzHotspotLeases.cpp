// The lease file of NetworkManager's dnsmasq, as the client list reads it:
// whatever is in it, the leases given are well formed, unexpired, one per
// phone, with a name that shows as it is, and no more than a subnet holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nm/HotspotLeases.h"

namespace {

void Require(bool holds)
{
    if (!holds)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxLeaseFileBytes)
        return -1; // never read past the bound
    constexpr int64_t now = 1'700'000'000;
    std::vector<CHotspotLease> leases =
        ParseHotspotLeases(std::string_view(reinterpret_cast<const char*>(data), size), now);
    Require(leases.size() <= MaxHotspotLeases);
    for (size_t i = 0; i < leases.size(); ++i) {
        const CHotspotLease& lease = leases[i];
        Require(lease.expiry == 0 || lease.expiry > now);
        Require(lease.name.size() <= 63);
        Require(std::all_of(lease.name.begin(), lease.name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_' || c == '.';
        }));
        for (size_t j = 0; j < i; ++j)
            Require(leases[j].mac != lease.mac);
    }
    return 0;
}
