#pragma once

#include <netlink/genl/genl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One dump request to the kernel's nl80211 about one interface, on a socket
// of its own whose answers are bounded to a second (the kernel answers at
// once). The caller adds its attributes to `request`, then runs it.
struct CNl80211Dump {
    std::unique_ptr<nl_sock, void (*)(nl_sock*)> socket{nullptr, nl_socket_free};
    std::unique_ptr<nl_msg, void (*)(nl_msg*)> request{nullptr, nlmsg_free};

    // Each answer goes to `onAnswer` with `context`; false when the kernel
    // did not answer the request.
    bool Run(nl_recvmsg_msg_cb_t onAnswer, void* context);
};

// Nothing where there is no such interface or no nl80211. `family` is
// nl80211's number: looked up when negative, and kept for the next dump.
std::optional<CNl80211Dump> Nl80211Dump(const std::string& interfaceName, uint8_t command, int& family);
