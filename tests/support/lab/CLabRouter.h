#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/lab/CLabProcess.h"

class CLabNamespace;
class CNetworkLab;

enum LabRouterSecurity {
    LabRouterWpa2Psk,        // WPA2-PSK with AES
    LabRouterWpaWpa2Psk,     // WPA and WPA2 at once, TKIP and AES, as a WPS 2.0 router hands it out
    LabRouterWpaWpa2PskWps1, // the same network as a WPS 1.0 router hands it out
    LabRouterOpen,
};

class CLabRouter {
public:
    CLabRouter(CNetworkLab& lab, const CLabNamespace& space, const std::string& interfaceName,
               const std::array<uint8_t, 6>& enrolleeMac, const std::string& ssid, LabRouterSecurity security,
               const std::string& passphrase);

    // The router's WPS button.
    void PushButton();
    // A PIN typed at the router, for whichever enrollee comes.
    void EnterPin(const std::string& pin);

    std::string Log() const;

private:
    std::string Command(const std::string& command);

    CNetworkLab& lab;
    std::string interfaceName;
    std::string controlFolder;
    std::string logFile;
    std::unique_ptr<CLabProcess> daemon;
};
