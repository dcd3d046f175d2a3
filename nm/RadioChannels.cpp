#include "nm/RadioChannels.h"

#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <memory>

namespace {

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
    unsigned index = if_nametoindex(interfaceName.c_str());
    if (index == 0)
        return std::nullopt;
    std::unique_ptr<nl_sock, void (*)(nl_sock*)> socket(nl_socket_alloc(), nl_socket_free);
    if (!socket || genl_connect(socket.get()) < 0)
        return std::nullopt;
    // The kernel answers at once; a second is plenty for one radio.
    timeval limit = {1, 0};
    setsockopt(nl_socket_get_fd(socket.get()), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const int family = genl_ctrl_resolve(socket.get(), NL80211_GENL_NAME);
    if (family < 0)
        return std::nullopt;
    std::unique_ptr<nl_msg, void (*)(nl_msg*)> request(nlmsg_alloc(), nlmsg_free);
    // Split, the dump carries every band's channels whatever their number.
    if (!request ||
        !genlmsg_put(request.get(), NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, NLM_F_DUMP, NL80211_CMD_GET_WIPHY, 0) ||
        nla_put_u32(request.get(), NL80211_ATTR_IFINDEX, index) < 0 ||
        nla_put_flag(request.get(), NL80211_ATTR_SPLIT_WIPHY_DUMP) < 0)
        return std::nullopt;
    CChannelLook look;
    look.mhz = mhz;
    nl_socket_modify_cb(socket.get(), NL_CB_VALID, NL_CB_CUSTOM, OnWiphy, &look);
    if (nl_send_auto(socket.get(), request.get()) < 0 || nl_recvmsgs_default(socket.get()) < 0)
        return std::nullopt;
    return look.found && look.allowed;
}
