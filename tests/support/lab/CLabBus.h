#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabProcess.h"

class CNetworkLab;

namespace sdbus {
class IConnection;
} // namespace sdbus

// A private system bus (dbus-daemon with a configuration of the lab's, its
// socket in the lab's folder) for the daemons of one namespace. Its policy
// lets everyone own and call everything, except calls to the names in
// `refused`, which it denies to everyone as wpa_supplicant's own policy
// denies users outside root and its group. It starts no services: nothing of
// the machine's (a dispatcher script, a helper) runs on it.
class CLabBus {
public:
    CLabBus(CNetworkLab& lab, const std::string& role, const std::vector<std::string>& refused = {});
    // The bus at `address`, run by the machine itself (the radio lab's system bus).
    explicit CLabBus(std::string address);

    const std::string& Address() const { return address; }
    // Waits until `name` has an owner on the bus; throws when it has none in time.
    void WaitForName(const std::string& name, std::chrono::milliseconds limit);
    // Looks at `done` now and again whenever a signal `match` names came,
    // until `done` holds or `limit` has passed; whether it held. `done` gets
    // a connection of its own to the bus.
    bool WaitForSignals(const std::string& match, const std::function<bool(sdbus::IConnection&)>& done,
                        std::chrono::milliseconds limit);
    // Returns once every connection on the bus has handled what the bus sent
    // it before: each answers a ping only after what was queued ahead of it.
    // A connection nobody reads (a test's own, between its calls) costs a
    // second here.
    void Barrier();

private:
    std::string address;
    std::unique_ptr<CLabProcess> daemon;
};
