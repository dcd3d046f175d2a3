#pragma once

#include <cstdint>
#include <string>

#include "adapter/driver_library/CLinkSettings.h"
#include "adapter/driver_library/Records.h"
#include "nm/CNmState.h"

// NetworkManager's access points in the driver library's terms.

// The channel of a frequency in MHz, 0 when it is none of 2.4, 5 or 6 GHz.
int ChannelOf(uint32_t frequency);

// The survey record of an access point or ad hoc network: security from its
// privacy, WPA and RSN flags the way they announce it. A network that offers
// only what no profile can hold (WPA3's SAE, OWE) is listed as secured with
// no key management the library knows. False for an access point the list
// does not show (a mesh, another's access-point mode of our own device).
bool FillNetworkRecord(const NmAccessPoint& point, NetworkRecord& record);

// RT_GetStatusSecurityInfo's numbers for a link to `point`, judged by what it
// announces: WPA2 before WPA, AES before TKIP.
LinkSecurityInfo SecurityInfoOfAccessPoint(const NmAccessPoint& point);
