/*
 * Prepares and runs a dump for one interface. Nl80211Dump builds the socket and the request first,
 * resolving the family when the caller's is negative; Run then installs the callback and sends.
 */
#include "nm/Nl80211Dump.h"

#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <sys/socket.h>
#include <sys/time.h>

bool CNl80211Dump::Run(nl_recvmsg_msg_cb_t onAnswer, void* context)
{
    nl_socket_modify_cb(socket.get(), NL_CB_VALID, NL_CB_CUSTOM, onAnswer, context);
    // The receive returns once the dump ends; the one-second receive timeout makes a silent kernel
    // a failure rather than a hang.
    return nl_send_auto(socket.get(), request.get()) >= 0 && nl_recvmsgs_default(socket.get()) >= 0;
}

std::optional<CNl80211Dump> Nl80211Dump(const std::string& interfaceName, uint8_t command, int& family)
{
    const unsigned index = if_nametoindex(interfaceName.c_str());
    // if_nametoindex gives 0 for an unknown name.
    if (index == 0)
        return std::nullopt;
    CNl80211Dump dump;
    dump.socket.reset(nl_socket_alloc());
    if (!dump.socket || genl_connect(dump.socket.get()) < 0)
        return std::nullopt;
    timeval limit = {1, 0};
    setsockopt(nl_socket_get_fd(dump.socket.get()), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (family < 0)
        family = genl_ctrl_resolve(dump.socket.get(), NL80211_GENL_NAME);
    // A failed lookup leaves family negative, so the next call tries again.
    if (family < 0)
        return std::nullopt;
    dump.request.reset(nlmsg_alloc());
    if (!dump.request ||
        !genlmsg_put(dump.request.get(), NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, NLM_F_DUMP, command, 0) ||
        nla_put_u32(dump.request.get(), NL80211_ATTR_IFINDEX, index) < 0)
        return std::nullopt;
    return dump;
}
