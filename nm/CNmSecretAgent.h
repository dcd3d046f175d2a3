#pragma once

#include <functional>
#include <memory>
#include <string>

#include "nm/NmSettings.h"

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
//
// NetworkManager also asks its agents, one after another until one says yes,
// to keep the secrets a connection leaves to them, and tells each to forget
// them: Zarnwell says yes only for its own connections (whose secrets
// NetworkManager keeps itself), so another program's secrets reach the agent
// that keeps them (the desktop's keyring). Calls from anyone but
// NetworkManager are refused.
class CNmSecretAgent {
public:
    // Whether the activation running for the connection of `uuid` is one Zarnwell started.
    using Started = std::function<bool(const std::string& uuid)>;
    // Whether the connection of these settings is one Zarnwell keeps for the user.
    using Own = std::function<bool(const NmSettings& settings)>;
    // Whether the unique bus name `sender` is NetworkManager's now.
    using FromNetworkManager = std::function<bool(const std::string& sender)>;

    // On the bus thread; registered with NetworkManager separately (RegisterAgent).
    CNmSecretAgent(sdbus::IConnection& connection, Started started, Own own, FromNetworkManager fromNetworkManager);
    ~CNmSecretAgent();

private:
    // Throws the refusal when the call being handled is not NetworkManager's.
    void CheckCaller() const;

    std::unique_ptr<sdbus::IObject> object;
    FromNetworkManager fromNetworkManager;
};
