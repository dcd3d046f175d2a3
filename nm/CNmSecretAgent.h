#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
class IObject;
}

// Zarnwell's own secret agent. A key NetworkManager finds wrong in a join
// Zarnwell started is Zarnwell's to report: asked for new secrets of that
// activation, it answers that the user cancelled, so NetworkManager fails the
// attempt instead of asking the desktop's agent, whose password prompt would
// pop up over Zarnwell's own. NetworkManager asks the agent of the process
// that started an activation first. For any other activation (one of its
// connections started from nmcli or the desktop included) it has no secrets,
// and NetworkManager goes on to the next agent.
class CNmSecretAgent {
public:
    // Whether the activation running for the connection of `uuid` is one Zarnwell started.
    using Started = std::function<bool(const std::string& uuid)>;

    // On the bus thread; registered with NetworkManager separately (RegisterAgent).
    CNmSecretAgent(sdbus::IConnection& connection, Started started);
    ~CNmSecretAgent();

private:
    std::unique_ptr<sdbus::IObject> object;
};
