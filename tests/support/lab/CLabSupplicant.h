#pragma once

#include <memory>
#include <string>

#include "tests/support/lab/CLabProcess.h"

class CLabBus;
class CLabNamespace;
class CNetworkLab;

// wpa_supplicant as NetworkManager runs it, but with its wired driver on
// `interfaceName` in `space` (ap_scan=0: the wire is the one network) and its
// D-Bus interface on the lab's bus, so that WPS runs against a CLabRouter on
// the other end of the veth pair. It writes no configuration back and opens
// no control socket.
class CLabSupplicant {
public:
    CLabSupplicant(CNetworkLab& lab, const CLabNamespace& space, CLabBus& bus, const std::string& interfaceName);

    ~CLabSupplicant();

    // A wpa_supplicant that takes its time: stopped, it reads nothing until thawed.
    void Freeze();
    void Thaw();

    std::string Log() const;

private:
    std::string logFile;
    std::unique_ptr<CLabProcess> daemon;
};
