#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/radio/CHwsimRadios.h"
#include "tests/support/lab/CControlSocket.h"
#include "tests/support/lab/CLabProcess.h"

class CLabCertificates;
class CLabNamespace;
class CNetworkLab;

enum RadioSecurity {
    RadioOpen,
    RadioWep,        // the key at wepIndex, open or shared-key authentication
    RadioWpaPskTkip, // WPA with TKIP only, as routers of its time
    RadioWpa2Psk,
    RadioWpaWpa2Psk, // both at once, TKIP and AES
    RadioWpa3Sae,    // WPA3-Personal: SAE only, management frames always protected
    RadioWpa2Wpa3,   // WPA2-PSK and SAE together, protection where the station can
    RadioOwe,        // Enhanced Open: no key, yet encrypted
    // An open network, and beside it on the same radio a hidden Enhanced Open
    // one named `ssid` + "-owe" that each points to for stations that can.
    RadioOweTransition,
    // WPA2-Enterprise: 802.1X with hostapd's own EAP server, its users below.
    RadioWpa2Enterprise,
    // WPA3-Enterprise: the same with 802.1X over SHA-256 only and management
    // frames always protected.
    RadioWpa3Enterprise,
};

// The people an enterprise router's EAP server knows, each by one method
// only; their password is the network's key (TLS: the lab's client
// certificate instead).
struct CRadioEapUser {
    const char* identity;
    const char* method;      // the outer method
    const char* innerMethod; // hostapd's name of the inner one; null for TLS
};
inline constexpr CRadioEapUser RadioEapUsers[] = {
    {"ada", "PEAP", "MSCHAPV2"},
    {"ben", "TTLS", "TTLS-PAP"},
    {"cleo", "TTLS", "TTLS-MSCHAPV2"},
    {"dev", "TLS", nullptr},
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
    const CLabCertificates* certificates = nullptr; // the enterprise router's server side
    bool fiveGhz = false; // on 5 GHz's channel 36 (hw_mode a), with its country's code, not 2.4 GHz's 6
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
    // What hostapd says of the station `mac` (its STA answer: flags, the AKM
    // suite), from whichever of its networks has it; empty when none does.
    std::string Station(const std::string& mac);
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
    std::unique_ptr<CControlSocket> hiddenOwe; // the transition's second network
};
