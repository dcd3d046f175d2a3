#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/radio/CHwsimRadios.h"
#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CLabProcess.h"

class CLabNamespace;
class CNetworkLab;

// The PC: the radio lab machine's own namespace, where its Wi-Fi stick (a
// radio of the kernel's) is managed by the real NetworkManager on the
// machine's system bus, with udev and wpa_supplicant as a desktop runs them.
// NetworkManager manages the stick and, once there is one, the wired uplink,
// and nothing else; it starts with no connection of the user's and keeps what
// is made in the lab's folder, so each test meets a PC of its own.
class CRadioPc {
public:
    // `fiveGhzStick`: its stick runs an access point on 5 GHz too (CHwsimRadios::Add).
    CRadioPc(CNetworkLab& lab, CHwsimRadios& radios, bool fiveGhzStick = false);
    ~CRadioPc();
    CRadioPc(const CRadioPc&) = delete;
    CRadioPc& operator=(const CRadioPc&) = delete;

    const CHwsimRadios::Radio& Stick() const { return stick; }
    // The stick pulled out of the PC.
    void PullStick();
    // A wired line out to a namespace of the lab's standing for the Internet:
    // NetworkManager's connection "Wired uplink", 10.99.0.2 with its gateway
    // (UplinkGateway, which answers pings) as the PC's default route.
    void AddUplink();
    static constexpr const char* UplinkGateway = "10.99.0.1";

    // NetworkManager started and waited for; its process ends with the
    // thread that started it, so a wait on another thread starts it first.
    void StartNetworkManager();
    void LaunchNetworkManager();
    void WaitForNetworkManager();
    void StopNetworkManager();
    // The PC restarts: NetworkManager ends, the stick loses its power and
    // with it any link, and NetworkManager starts again with what it keeps.
    void RestartComputer();

    // What the user does with NetworkManager's own tools (nmcli, the
    // desktop's panel): a saved network of their own that NetworkManager
    // joins by itself, the Wi-Fi switch, a disconnect.
    void AddUsersNetwork(const std::string& ssid, const std::string& passphrase);
    void SwitchWifi(bool on);
    void DisconnectStick();

    // What NetworkManager reports, read as a client reads it: over D-Bus, as
    // these are asked at each of its signals and a command's start is dear
    // on the lab's machine.
    bool WifiEnabled();
    // How often it has started activating the connection `id` (its log).
    int Activations(const std::string& id);
    uint32_t DeviceState();
    // The id of every connection NetworkManager keeps, and of the active ones.
    std::vector<std::string> Connections();
    std::vector<std::string> ActiveConnections();
    // A setting of the connection named `id`: `setting` is "section.key".
    std::string ConnectionSetting(const std::string& id, const std::string& setting);
    // How many access points NetworkManager lists now, without a scan of its own.
    size_t AccessPointCount();
    // Whether a dnsmasq runs (NetworkManager's, for a shared connection).
    bool RunsDnsmasq();
    // The nftables tables of the PC.
    std::string NftTables();
    // Waits, on NetworkManager's signals, until `done` holds.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

    std::string Log() const;
    // The machine's wpa_supplicant, which the PC's NetworkManager and WPS use.
    std::string SupplicantLog() const;

private:
    // The stick's device object; throws sdbus::Error while NetworkManager has none.
    sdbus::ObjectPath StickPath(sdbus::IConnection& bus) const;
    std::string Nmcli(const std::vector<std::string>& arguments);

    CNetworkLab& lab;
    CHwsimRadios& radios;
    CHwsimRadios::Radio stick;
    CLabBus bus;
    std::string folder;
    bool uplink = false;
    std::unique_ptr<CLabProcess> daemon;
};
