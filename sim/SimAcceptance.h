#pragma once

#include "adapter/driver_library/CLinkSettings.h"
#include "sim/SimNetwork.h"

// Whether `network` lets a station with `security` in, judged by what it
// runs, never by what it announces; on acceptance, the link's security as
// the library reports it.
bool SimAccepts(const LinkSecurity& security, const SimNetwork& network, bool infrastructure, LinkSecurityInfo& info);
