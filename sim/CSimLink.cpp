#include "sim/CSimLink.h"

#include <algorithm>

#include "sim/SimAcceptance.h"

void CSimLink::Start(Ms now, const SimNetwork& network, bool infra, const LinkSecurity& stationSecurity,
                     Ms linkDelay, Ms dhcpDelay)
{
    *this = CSimLink{};
    active = true;
    accepted = SimAccepts(stationSecurity, network, infra, info);
    infrastructure = infra;
    bssid = network.bssid;
    ssid = network.ssid;
    upAt = now + linkDelay;
    addressAt = upAt + dhcpDelay;
    security = stationSecurity;
}

SimLinkState CSimLink::State(Ms now)
{
    if (active && !accepted && now >= upAt)
        Drop(); // a refused association gives up once its handshake would have completed
    if (!active)
        return LinkDown;
    return accepted && now >= upAt ? LinkUp : LinkAssociating;
}

void CSimLink::Renew(Ms now, Ms dhcpDelay)
{
    released = false;
    addressAt = std::max(now, upAt) + dhcpDelay;
}

bool CSimLink::SurvivesChange(const SimNetwork& changed) const
{
    // A station whose credentials no longer fit, or that it can no longer hear, is gone.
    LinkSecurityInfo unused;
    return changed.inRange && changed.bssid == bssid && changed.ssid == ssid &&
           (!accepted || SimAccepts(security, changed, infrastructure, unused));
}
