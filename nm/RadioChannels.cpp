/*
 * Tells whether an access point may start on one frequency. It dumps the kernel's wiphy
 * descriptions over nl80211 and walks every band's frequency list. AccessPointAllowedOn builds the
 * request, adds the split flag and runs the dump with OnWiphy as the per-message callback. A
 * shared CChannelLook carries the frequency sought, whether it appeared, and whether it was free
 * of both the disabled and the no-IR flags.
 */
#include "nm/RadioChannels.h"

#include <linux/nl80211.h>

#include "nm/Nl80211Dump.h"

namespace {

// The dump's callback context. Each matching frequency entry overwrites `allowed`, so the last
// listing of the frequency decides.
struct CChannelLook {
    uint32_t mhz = 0;
    bool found = false;
    bool allowed = false;
};

int OnWiphy(nl_msg* message, void* context)
{
    auto* look = static_cast<CChannelLook*>(context);
    nlattr* attributes[NL80211_ATTR_MAX + 1] = {};
    genlmsghdr* header = static_cast<genlmsghdr*>(nlmsg_data(nlmsg_hdr(message)));
    // A message that fails to parse or has no bands is skipped, and the dump goes on to the next
    // message.
    if (nla_parse(attributes, NL80211_ATTR_MAX, genlmsg_attrdata(header, 0), genlmsg_attrlen(header, 0), nullptr) < 0 ||
        !attributes[NL80211_ATTR_WIPHY_BANDS])
        return NL_SKIP;
    nlattr* band = nullptr;
    int bandsLeft = 0;
    nla_for_each_nested(band, attributes[NL80211_ATTR_WIPHY_BANDS], bandsLeft) {
        nlattr* bandAttributes[NL80211_BAND_ATTR_MAX + 1] = {};
        if (nla_parse_nested(bandAttributes, NL80211_BAND_ATTR_MAX, band, nullptr) < 0 ||
            !bandAttributes[NL80211_BAND_ATTR_FREQS])
            continue;
        nlattr* frequency = nullptr;
        int frequenciesLeft = 0;
        nla_for_each_nested(frequency, bandAttributes[NL80211_BAND_ATTR_FREQS], frequenciesLeft) {
            nlattr* info[NL80211_FREQUENCY_ATTR_MAX + 1] = {};
            if (nla_parse_nested(info, NL80211_FREQUENCY_ATTR_MAX, frequency, nullptr) < 0 ||
                !info[NL80211_FREQUENCY_ATTR_FREQ] || nla_get_u32(info[NL80211_FREQUENCY_ATTR_FREQ]) != look->mhz)
                continue;
            look->found = true;
            look->allowed = !info[NL80211_FREQUENCY_ATTR_DISABLED] && !info[NL80211_FREQUENCY_ATTR_NO_IR];
        }
    }
    return NL_OK;
}

} // namespace

std::optional<bool> AccessPointAllowedOn(const std::string& interfaceName, uint32_t mhz)
{
    int family = -1;
    std::optional<CNl80211Dump> dump = Nl80211Dump(interfaceName, NL80211_CMD_GET_WIPHY, family);
    // Split, the dump carries every band's channels whatever their number.
    if (!dump || nla_put_flag(dump->request.get(), NL80211_ATTR_SPLIT_WIPHY_DUMP) < 0)
        return std::nullopt;
    CChannelLook look;
    look.mhz = mhz;
    if (!dump->Run(OnWiphy, &look))
        return std::nullopt;
    // A frequency the kernel never listed gives false, not nothing: the kernel answered, and the
    // radio has no such channel.
    return look.found && look.allowed;
}
