#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PrivateBus.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"

// The NetworkManager for tests (tests/support/nm/networkmanager.py), and the
// wpa_supplicant beside it, on a private bus of its own with wpa_supplicant's
// D-Bus policy: started with a world given as JSON, driven through
// its control interface com.kavlo.Zarnwell.TestWorld, restarted on the same
// bus and state folder as NetworkManager restarts. Every process it started is
// ended by its id, and its folder removed, when it goes.
//
// The fake never acts on a real-time timer: what takes time happens when the
// test advances the fake's own clock with AdvanceTime.
class CFakeNetworkManager {
public:
    using Fields = std::map<std::string, sdbus::Variant>;
    struct Station {
        std::string mac, address, hostname;
    };
    struct Call {
        std::string interface, member, path;
    };

    // `worldJson`: the world at the first start (see the template's world.py):
    // {"wifi_devices": [...], "ethernet_devices": [...], "access_points": [...],
    //  "hardware_radio": true, "scan_ms": 0, "association_ms": 0, "agent_manager_ms": 0}
    // (agent_manager_ms: how long after each start the agent manager comes)
    explicit CFakeNetworkManager(const std::string& worldJson = "{}");
    ~CFakeNetworkManager();
    CFakeNetworkManager(const CFakeNetworkManager&) = delete;
    CFakeNetworkManager& operator=(const CFakeNetworkManager&) = delete;

    // What the program under test connects to (createSessionBusConnectionWithAddress).
    const std::string& BusAddress() const { return bus.Address(); }
    std::string StateFolder() const { return folder.File("state"); }
    std::string LogFile() const { return folder.File("fake.log"); }

    // NetworkManager stopping and coming back with its saved state.
    void Stop();
    void Start();
    void Restart();
    bool Running() { return process && process->Running(); }

    // The world (com.kavlo.Zarnwell.TestWorld); errors arrive as sdbus::Error.
    std::string AddWifiDevice(const Fields& fields);
    std::string AddEthernetDevice(const Fields& fields);
    void RemoveDevice(const std::string& interface);
    void SetDevice(const std::string& interface, const Fields& changes);
    void SetHardwareRadio(bool on);
    std::string AddAccessPoint(const Fields& fields);
    void SetAccessPoint(const std::string& bssid, const Fields& changes);
    void RemoveAccessPoint(const std::string& bssid);
    void SetTiming(const Fields& timing);
    void AdvanceTime(std::chrono::milliseconds span);
    std::chrono::milliseconds Now();
    std::string JoinHotspot(const std::string& mac, const std::string& hostname, const std::string& ssid,
                            const std::string& passphrase);
    void LeaveHotspot(const std::string& mac);
    std::vector<Station> HotspotStations(const std::string& interface);
    void SetPermission(const std::string& action, const std::string& result);
    // The client of unique bus name `busName` runs as `user`, another local
    // user, not as the world's "client_user" (root unless the world names one).
    void SetClientUser(const std::string& busName, const std::string& user);
    // Polkit slow to answer while held: Device.Disconnect's reply waits for it.
    void HoldPolkit(bool held);
    std::vector<Call> CallLog();
    void ClearCallLog();

    // Whether this process may call wpa_supplicant and hear its signals under
    // its policy: as root or a member of the group netdev.
    static bool MayAskSupplicant();

    // NetworkManager read as a client reads it, on a connection of the test's own.
    sdbus::IConnection& Client() { return *client; }
    std::unique_ptr<sdbus::IProxy> Proxy(const std::string& path);
    sdbus::Variant Property(const std::string& path, const std::string& interface, const std::string& name);
    template <typename T>
    T Get(const std::string& path, const std::string& interface, const std::string& name)
    {
        return Property(path, interface, name).get<T>();
    }

private:
    void WaitUntilServing();

    CTempDir folder;
    CPrivateBus bus;
    std::unique_ptr<CSpawnedProcess> process;
    std::unique_ptr<sdbus::IConnection> client;
    std::unique_ptr<sdbus::IProxy> control;
    bool ready = false; // the fake said it serves, since it was last started
};
