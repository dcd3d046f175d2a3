#pragma once

#include "nm/CNmState.h"
#include "platform/CSystemAdapters.h"

// The system's adapter list as NetworkManager knows its devices, each named
// the way the driver library names the adapter, with its IPv4 addresses.
class CNmSystemAdapters final : public CSystemAdapters {
public:
    explicit CNmSystemAdapters(CNmState& state) : state(state) {}
    bool GetAdaptersInfo(std::vector<CSystemAdapterInfo>& out) override;

private:
    CNmState& state;
};
