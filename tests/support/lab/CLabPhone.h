#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/lab/CLabProcess.h"

class CLabNamespace;
class CNetworkLab;

// A phone: a namespace of its own whose one interface, `interfaceName`, has
// the MAC `mac` (the test links it to the access point's side, or moves a
// radio in; an empty `mac` keeps the interface's own), and busybox's DHCP
// client with a script of the lab's that sets the leased address and the
// default route, asking for the name `name`.
class CLabPhone {
public:
    CLabPhone(CNetworkLab& lab, const std::string& name, const std::string& mac,
              const std::string& interfaceName = "eth0");
    ~CLabPhone();

    const CLabNamespace& Space() const { return space; }
    const std::string& Name() const { return name; }
    const std::string& Mac() const { return mac; }

    // Starts the DHCP client (phones joining together ask at once).
    void StartDhcp();
    // Waits for the lease (starting the client if need be); the leased
    // address, or empty when none came within `limit`.
    std::string Lease(std::chrono::milliseconds limit);
    // Gives the lease back (the client sends its release as it ends) and waits
    // for the client to end.
    void Release(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // One echo to `address` answered within a second or two.
    bool Ping(const std::string& address);

private:
    std::string LeasedAddress() const;

    CNetworkLab& lab;
    std::string name;
    std::string mac;
    std::string interfaceName;
    const CLabNamespace& space;
    std::string events;
    std::unique_ptr<CLabProcess> client;
};
