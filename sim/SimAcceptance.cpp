#include "sim/SimAcceptance.h"

namespace {

bool KeyFits(const SimNetwork& network, const std::array<uint8_t, 32>& key)
{
    std::array<uint8_t, 32> ours{};
    return network.Pmk(ours) && key == ours;
}

// The station's WPA key for `network`: the PMK it was given, or the one its
// passphrase gives with the network's SSID.
bool StationKey(const LinkSecurity& security, const SimNetwork& network, std::array<uint8_t, 32>& key)
{
    if (security.pmk) {
        key = *security.pmk;
        return true;
    }
    return security.passphrase && SimDerivePmk(*security.passphrase, network.ssid, key);
}

bool AcceptsWep(const LinkSecurity& security, const SimNetwork& network, bool infrastructure)
{
    if (!network.OffersPrivacy() || network.OffersWpa())
        return false;
    // Ad hoc peers run no authentication exchange.
    if (infrastructure && security.sharedKey != network.wepShared)
        return false;
    std::string key = security.WepKey();
    return security.wepIndex == network.wepIndex && !key.empty() && key == network.wepKeys[network.wepIndex];
}

} // namespace

bool SimAccepts(const LinkSecurity& security, const SimNetwork& network, bool infrastructure, LinkSecurityInfo& info)
{
    if (network.infrastructure != infrastructure)
        return false;
    uint32_t pairwise = network.OfferedPairwiseCiphers();
    uint32_t cipher = security.cipher;
    std::array<uint8_t, 32> key{};
    switch (security.suite) {
    case SuiteOpen:
        if (network.OffersPrivacy())
            return false;
        break;
    case SuiteWep:
        if (!AcceptsWep(security, network, infrastructure))
            return false;
        break;
    case SuiteWpaPsk:
    case SuiteWpa2Psk: {
        uint32_t mode = security.suite == SuiteWpaPsk ? KeyManagementWpaPsk : KeyManagementWpa2Psk;
        if (!infrastructure || !network.OffersWpa() || !(network.OfferedKeyManagement() & mode) ||
            !(pairwise & cipher) || !StationKey(security, network, key) || !KeyFits(network, key))
            return false;
        // A key handed over for this network is the one the driver installs: it has to fit as well.
        const auto& handover = security.handover;
        if (handover && handover->ssid == network.ssid &&
            (handover->bssid == std::array<uint8_t, 6>{} || handover->bssid == network.bssid) &&
            !KeyFits(network, handover->pmk))
            return false;
        break;
    }
    case SuiteWpaNone:
        // One group key for all; the cipher is the one named, else the network's.
        if (cipher == 0)
            cipher = pairwise & CipherAes ? CipherAes : CipherTkip;
        if (infrastructure || !network.OffersWpa() || !security.pmk || !KeyFits(network, *security.pmk) ||
            !(pairwise & cipher))
            return false;
        break;
    // The stick of its time knows none of today's kinds.
    case SuiteSae:
    case SuiteOwe:
    case SuiteEnterprise:
    case SuiteUnknown: return false;
    }
    info = SecurityInfoOf(security, cipher);
    return true;
}
