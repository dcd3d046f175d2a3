#pragma once

#include <memory>

namespace sdbus {
class IConnection;
class IObject;
}

// Zarnwell's own secret agent. A key NetworkManager finds wrong is Zarnwell's
// to report: asked for new secrets of a connection Zarnwell made, it answers
// that the user cancelled, so NetworkManager fails the attempt instead of
// asking the desktop's agent, whose password prompt would pop up over
// Zarnwell's own. NetworkManager asks the agent of the process that started
// an activation first. For any other connection it has no secrets, and
// NetworkManager goes on to the next agent.
class CNmSecretAgent {
public:
    // On the bus thread; registered with NetworkManager separately (RegisterAgent).
    explicit CNmSecretAgent(sdbus::IConnection& connection);
    ~CNmSecretAgent();

private:
    std::unique_ptr<sdbus::IObject> object;
};
