#pragma once

#include <cstdint>
#include <string>

#include "adapter/driver_library/CLinkSettings.h"
#include "adapter/driver_library/Records.h"
#include "nm/CNmState.h"

// NetworkManager's access points in the driver library's terms.

// The survey record of an access point or ad hoc network: its channel with
// the band it is on; security from its privacy, WPA and RSN flags the way they
// announce it, WPA3's SAE, Enhanced Open and 802.1X among them. False for an
// access point the list does not show (a mesh, another's access-point mode of
// our own device).
bool FillNetworkRecord(const NmAccessPoint& point, NetworkRecord& record);

// RT_GetStatusSecurityInfo's numbers for a link to `point` that Zarnwell did
// not ask for, or an 802.1X one it did (which element it runs on is the
// access point's choice), judged by what it announces.
LinkSecurityInfo SecurityInfoOfAccessPoint(const NmAccessPoint& point);
