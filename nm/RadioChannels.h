#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Whether the radio of `interfaceName` may start an access point on `mhz`:
// the channel is there, and the regulatory domain in force neither disables
// it nor forbids initiating radiation on it (NO_IR), from the kernel's
// nl80211 wiphy dump. Nothing where the kernel does not tell (no nl80211, no
// such interface). Every wait is bounded.
std::optional<bool> AccessPointAllowedOn(const std::string& interfaceName, uint32_t mhz);
