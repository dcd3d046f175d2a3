#pragma once

#include "nm/CNmState.h"
#include "platform/CSharingService.h"

// The machine's network connections as NetworkManager runs them: each active
// connection with its device, whether it is up, and its kind of medium.
class CNmSharingService final : public CSharingService {
public:
    explicit CNmSharingService(CNmState& state) : state(state) {}
    bool EnumerateConnections(std::vector<CSharingConnection>& out) override;

private:
    CNmState& state;
};
