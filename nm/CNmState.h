#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sdbus-c++/Types.h>

// The objects of NetworkManager the backend reads, each with the properties
// it uses, typed. A property NetworkManager never sent keeps its default.
struct NmDevice {
    std::string iface;
    std::string driver;
    std::string udevPath; // ID_PATH: a USB device's contains "usb"
    uint32_t deviceType = 0;
    uint32_t state = 0;
    uint32_t stateReason = 0;      // NMDeviceStateReason of the state it is in
    uint32_t stateReasonState = 0; // the state that reason was given for
    std::string activeConnection;
    // The last activation that ended on it (failed, or taken down) and
    // NetworkManager's reason, kept until another ends. The reason comes in
    // a signal after the state's (nm-device.c _set_state_full): none until then.
    std::string endedActive;
    std::optional<uint32_t> endedReason;
    uint32_t endedState = 0; // the state the end was seen in
    // The last activation it brought to activated.
    std::string activatedActive;
    bool managed = false;
    std::string ip4Config;
    std::string hwAddress;
    std::string permHwAddress;
    uint32_t mode = 0;
    uint32_t bitrateKbps = 0;
    std::vector<std::string> accessPoints;
    std::string activeAccessPoint;
    uint32_t wirelessCapabilities = 0;
    // When NetworkManager last scanned (its own time); -1: never, or a
    // NetworkManager before 1.12, which does not say.
    int64_t lastScan = -1;
};

struct NmAccessPoint {
    uint32_t flags = 0;
    uint32_t wpaFlags = 0;
    uint32_t rsnFlags = 0;
    std::vector<uint8_t> ssid;
    uint32_t frequency = 0;
    std::string hwAddress;
    uint32_t mode = 0;
    uint8_t strength = 0;
};

struct NmActiveConnection {
    std::string id;
    std::string uuid;
    std::string type;
    uint32_t state = 0;
    bool defaultRoute = false; // it holds the IPv4 default route: the PC's way out
    std::vector<std::string> devices;
};

struct NmIp4Config {
    std::vector<std::string> addresses; // dotted, in NetworkManager's order
};

struct NmManager {
    bool wirelessEnabled = true;
    bool wirelessHardwareEnabled = true;
    std::string version; // "1.42.4"; empty when not told

    // Whether it is `major`.`minor` or newer; an unknown version counts as new.
    bool AtLeast(int major, int minor) const;
};

// What the backend needs of NetworkManager's API: the station's calls came
// with 1.0, the hotspot's AddAndActivateConnection2 (persist, bind-activation)
// with 1.16.
inline constexpr int NmStationMajor = 1, NmStationMinor = 0;
inline constexpr int NmHotspotMajor = 1, NmHotspotMinor = 16;

// NetworkManager's state as its signals tell it, kept current on the bus
// thread and read by the driver calls from any thread under the lock. The
// backend's Wi-Fi device is chosen here: the one it had while it stays, else
// a USB one first, else the first.
class CNmState {
public:
    using Properties = std::map<std::string, sdbus::Variant>;
    using Interfaces = std::map<std::string, Properties>;

    // Replaces everything with what GetManagedObjects answered.
    void Load(const std::map<sdbus::ObjectPath, Interfaces>& objects);
    // NetworkManager left the bus: nothing of it is known any more.
    void Clear();
    void AddInterfaces(const std::string& path, const Interfaces& interfaces);
    void RemoveInterfaces(const std::string& path, const std::vector<std::string>& interfaces);
    void ChangeProperties(const std::string& path, const std::string& interface, const Properties& changed);

    // Called after a change that took the chosen device away or brought one,
    // with its name and whether it left; on the thread that changed the state,
    // outside the lock.
    std::function<void(const std::string& name, bool removed)> onDeviceChange;
    // Called when an activation ended on a device, with whether it ever
    // activated; on the thread that changed the state, outside the lock.
    std::function<void(const std::string& active, bool activated)> onActivationEnded;

    // Read under the lock.
    class Locked {
    public:
        explicit Locked(CNmState& state) : state(state), lock(state.mutex) {}
        bool Running() const { return state.running; }
        const NmManager& Manager() const { return state.manager; }
        // The chosen Wi-Fi device, or nullptr.
        const NmDevice* Device() const;
        const std::string& DevicePath() const { return state.chosen; }
        // The device's name for the adapter list: its interface and driver.
        std::string DeviceName() const;
        const std::map<std::string, NmDevice>& Devices() const { return state.devices; }
        std::string NameOf(const std::string& path) const { return state.NameLocked(path); }
        const std::map<std::string, NmActiveConnection>& Actives() const { return state.actives; }
        const NmAccessPoint* AccessPoint(const std::string& path) const;
        const NmActiveConnection* Active(const std::string& path) const;
        const NmIp4Config* Ip4Config(const std::string& path) const;
        // The chosen device's first IPv4 address, or empty.
        std::string Address() const;

    private:
        CNmState& state;
        std::lock_guard<std::mutex> lock;
    };
    Locked Lock() { return Locked(*this); }

private:
    // Runs `change` under the lock and chooses the device again, then tells
    // onDeviceChange, outside the lock, of a device that left or came.
    template <typename Change>
    void Update(Change change);
    // Under the lock: chooses the device again; true when the choice changed.
    bool ChooseLocked();
    void ApplyLocked(const std::string& path, const std::string& interface, const Properties& properties);
    std::string NameLocked(const std::string& path) const;

    std::mutex mutex;
    bool running = false;
    NmManager manager;
    std::map<std::string, NmDevice> devices;
    std::map<std::string, NmAccessPoint> accessPoints;
    std::map<std::string, NmActiveConnection> actives;
    std::map<std::string, NmIp4Config> ip4Configs;
    std::string chosen;
    // Activations that ended during one change, for onActivationEnded.
    std::vector<std::pair<std::string, bool>> ended;
};
