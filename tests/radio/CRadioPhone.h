#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/radio/CHwsimRadios.h"
#include "tests/support/lab/CControlSocket.h"
#include "tests/support/lab/CLabPhone.h"
#include "tests/support/lab/CLabProcess.h"

class CNetworkLab;

// A phone on the air: a radio in a namespace of its own, wpa_supplicant
// joining one network (WPA2 with a passphrase, or Enhanced Open), and a DHCP client asking until
// it is associated. Its programs end with the thread that started them.
class CRadioPhone {
public:
    CRadioPhone(CNetworkLab& lab, CHwsimRadios& radios, const std::string& name);
    ~CRadioPhone();

    const std::string& Mac() const { return radio.mac; }
    // Starts joining `ssid` with `passphrase`, and asking for an address.
    void Join(const std::string& ssid, const std::string& passphrase);
    // The same for an Enhanced Open network, or the open side of a transition.
    void JoinEnhancedOpen(const std::string& ssid);
    // Whether it associated with its keys in place within `limit`; false as
    // soon as wpa_supplicant gives the network up for a wrong key.
    bool WaitAssociated(std::chrono::milliseconds limit);
    // Whether an access point answered its association within `limit`, as
    // wpa_supplicant's log says, looked at whenever the lab's folder changes.
    bool WaitAssociationAnswered(std::chrono::milliseconds limit);
    // Stops trying: wpa_supplicant ends.
    void Leave();
    // The leased address, or empty.
    std::string Lease(std::chrono::milliseconds limit) { return dhcp.Lease(limit); }
    bool Ping(const std::string& address) { return dhcp.Ping(address); }

    std::string Log() const;

private:
    // wpa_supplicant with one network block, then the DHCP client.
    void Start(const std::string& network);

    CNetworkLab& lab;
    CHwsimRadios::Radio radio;
    CLabPhone dhcp;
    std::string controlFolder;
    std::unique_ptr<CLabProcess> supplicant;
    std::unique_ptr<CControlSocket> events;
};
