#pragma once

#include "platform/CLauncher.h"
#include "platform/CProgramHost.h"

// The programs the adapter starts around the access point, under
// NetworkManager: the DHCP server ("DORAVEZ") and the address renewal
// ("ipconfig"). NetworkManager's shared mode runs the DHCP server itself, its
// own dnsmasq, and a station's address is its DHCP client's business, so these
// commands have nothing to do. No process of theirs is ever listed: the
// adapter's search for a server to end never finds NetworkManager's dnsmasq,
// which is NetworkManager's to end.
class CNmProgramHost final : public CProgramHost {
public:
    void HostIn(CLauncher& launcher);

    bool Start(const std::vector<std::string>& argv) override;
    void ListProcesses(std::vector<CProcessEntry>& out) override;
    bool Terminate(uint32_t pid) override;
};
