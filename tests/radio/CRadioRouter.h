#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/radio/CHwsimRadios.h"
#include "tests/support/lab/CControlSocket.h"
#include "tests/support/lab/CLabProcess.h"

class CLabNamespace;
class CNetworkLab;

enum RadioSecurity {
    RadioOpen,
    RadioWep,        // the key at wepIndex, open or shared-key authentication
    RadioWpaPskTkip, // WPA with TKIP only, as routers of its time
    RadioWpa2Psk,
    RadioWpaWpa2Psk, // both at once, TKIP and AES
};

// A network as a router broadcasts it.
struct CRadioNetwork {
    std::string ssid;
    RadioSecurity security = RadioWpa2Psk;
    std::string key; // the passphrase, or the WEP key as typed
    int wepIndex = 0;
    bool wepShared = false;
    bool hidden = false;
    bool wps = false;          // its WPS registrar on, push button and PIN
    std::string subnet = "192.168.1"; // the router is .1 and hands out .23 to .50
    bool dhcp = true;                 // false: its DHCP server is down, no address comes
};

// A router: a radio of its own in a namespace of its own, hostapd on it with
// the network, and dnsmasq handing out addresses on it.
class CRadioRouter {
public:
    CRadioRouter(CNetworkLab& lab, CHwsimRadios& radios, const std::string& role, const CRadioNetwork& network);
    ~CRadioRouter();

    const CHwsimRadios::Radio& Radio() const { return radio; }
    // Whether hostapd lists `mac` as associated with its keys in place.
    bool Authorized(const std::string& mac);
    // The first event of hostapd's containing `text` (AP-STA-CONNECTED,
    // WPS-SUCCESS, ...) since the router started; empty when none came in time.
    std::string WaitForEvent(const std::string& text, std::chrono::milliseconds limit);
    // The router's WPS button.
    void PushButton();
    // A PIN typed at the router for whichever enrollee comes.
    void EnterPin(const std::string& pin);
    // Its power pulled: hostapd ends, the network is gone from the air.
    void SwitchOff();

    std::string Log() const;

private:
    std::string Command(const std::string& command);

    CNetworkLab& lab;
    CHwsimRadios::Radio radio;
    std::string role;
    std::string controlFolder;
    std::unique_ptr<CLabProcess> hostapd;
    std::unique_ptr<CLabProcess> dnsmasq;
    std::unique_ptr<CControlSocket> events;
};
