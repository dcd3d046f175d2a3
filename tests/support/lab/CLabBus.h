#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabProcess.h"

class CNetworkLab;

// A private system bus (dbus-daemon with a configuration of the lab's, its
// socket in the lab's folder) for the daemons of one namespace. Its policy
// lets everyone own and call everything, except calls to the names in
// `refused`, which it denies to everyone as wpa_supplicant's own policy
// denies users outside root and its group. It starts no services: nothing of
// the machine's (a dispatcher script, a helper) runs on it.
class CLabBus {
public:
    CLabBus(CNetworkLab& lab, const std::string& role, const std::vector<std::string>& refused = {});

    const std::string& Address() const { return address; }
    // Waits until `name` has an owner on the bus; throws when it has none in time.
    void WaitForName(const std::string& name, std::chrono::milliseconds limit);

private:
    std::string address;
    std::unique_ptr<CLabProcess> daemon;
};
