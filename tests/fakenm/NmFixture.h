/*
 * Shared scaffolding for tests against a fake NetworkManager reached over D-Bus. It holds
 * constants that mirror NetworkManager's object paths, interface names and state and reason
 * numbers, a JSON test world, and helpers that build connection settings. The fixture owns a
 * CFakeNetworkManager built from that world. On construction it subscribes to StateChanged signals
 * and records device and active-connection changes into two vectors, which only fill as the client
 * connection is drained by Pump, and Changes pumps first. The other helpers make synchronous
 * method calls and property reads through the fake's proxies, and the activation helpers act on
 * the first device that GetDevices returns.
 */
#pragma once

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <string>
#include <vector>

#include "nm/BusConnection.h"
#include "tests/support/nm/FakeNetworkManager.h"

// Numbers of NetworkManager's D-Bus API the tests compare with.
enum DeviceState : uint32_t {
    // These values are compared with the raw integers the fake sends, so they must match
    // NetworkManager's numbering exactly.
    DeviceUnmanaged = 10, DeviceUnavailable = 20, DeviceDisconnected = 30, DevicePrepare = 40, DeviceConfig = 50,
    DeviceNeedAuth = 60, DeviceIpConfig = 70, DeviceIpCheck = 80, DeviceSecondaries = 90, DeviceActivated = 100,
    DeviceDeactivating = 110, DeviceFailed = 120
};
enum DeviceReason : uint32_t {
    ReasonNone = 0, ReasonIpConfigUnavailable = 5, ReasonNoSecrets = 7, ReasonSupplicantDisconnect = 8,
    ReasonSupplicantTimeout = 11, ReasonRemoved = 36, ReasonUserRequested = 39, ReasonSupplicantAvailable = 42,
    ReasonSsidNotFound = 53, ReasonNewActivation = 60
};

// Used both as proxy paths and interface names for calls, and to filter incoming signals by
// interface in Watch.
inline const char* const NmPath = "/org/freedesktop/NetworkManager";
inline const char* const NmSettingsPath = "/org/freedesktop/NetworkManager/Settings";
inline const char* const NmInterface = "org.freedesktop.NetworkManager";
inline const char* const DeviceInterface = "org.freedesktop.NetworkManager.Device";
inline const char* const WirelessInterface = "org.freedesktop.NetworkManager.Device.Wireless";
inline const char* const ApInterface = "org.freedesktop.NetworkManager.AccessPoint";
inline const char* const SettingsInterface = "org.freedesktop.NetworkManager.Settings";
inline const char* const ConnectionInterface = "org.freedesktop.NetworkManager.Settings.Connection";
inline const char* const ActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline const char* const Ip4Interface = "org.freedesktop.NetworkManager.IP4Config";

// One adapter and a network of every kind the backend meets, each with its real key.
inline const char* const TestWorld = R"({
  "wifi_devices": [{"interface": "wlan0", "driver": "rtl8xxxu", "mac": "00:C0:CA:11:22:33", "usb": true}],
  "access_points": [
    {"ssid": "Open", "bssid": "02:00:00:00:00:01", "strength": 90},
    {"ssid": "WepOpen", "bssid": "02:00:00:00:00:02", "security": "wep", "wep_keys": ["0123456789"]},
    {"ssid": "WepShared", "bssid": "02:00:00:00:00:03", "security": "wep", "wep_auth": "shared",
     "wep_keys": ["", "", "shared-key-13", ""], "wep_index": 2},
    {"ssid": "Wpa", "bssid": "02:00:00:00:00:04", "security": "wpa-psk", "passphrase": "wpa passphrase"},
    {"ssid": "Wpa2", "bssid": "02:00:00:00:00:05", "security": "wpa2-psk", "passphrase": "wpa2 passphrase",
     "strength": 80},
    {"ssid": "Mixed", "bssid": "02:00:00:00:00:06", "security": "wpa-wpa2-psk", "passphrase": "mixed passphrase"},
    {"ssid": "Enterprise", "bssid": "02:00:00:00:00:07", "security": "wpa2-eap"},
    {"ssid": "Wpa3", "bssid": "02:00:00:00:00:08", "security": "sae", "passphrase": "wpa3 passphrase"},
    {"ssid": "Owe", "bssid": "02:00:00:00:00:09", "security": "owe"},
    {"ssid": "Hidden", "bssid": "02:00:00:00:00:0A", "security": "wpa2-psk", "passphrase": "hidden passphrase",
     "hidden": true},
    {"ssid": "Far", "bssid": "02:00:00:00:00:0B", "security": "wpa2-psk", "passphrase": "far passphrase",
     "in_range": false}
  ]})";

using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

// Copies the characters without adding a terminator, which matches how SSIDs are held as byte
// arrays; callers that need a trailing NUL append '\0' themselves, as the ca-cert cases do.
inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A Wi-Fi profile for `ssid`, with `security` as the 802-11-wireless-security setting (none when empty).
inline Settings WifiProfile(const std::string& ssid, std::map<std::string, sdbus::Variant> security = {})
{
    // Only connection.id, connection.type and the SSID are set, so the uuid and other defaults are
    // left for the fake to fill in, as the GetSettings test checks.
    Settings settings{{"connection", {{"id", sdbus::Variant(ssid)}, {"type", sdbus::Variant(std::string("802-11-wireless"))}}},
                      {"802-11-wireless", {{"ssid", sdbus::Variant(Bytes(ssid))}}}};
    // An empty map leaves the security setting out entirely, which is the shape of an open
    // network's profile.
    if (!security.empty())
        settings["802-11-wireless-security"] = security;
    return settings;
}

// The security setting used for the PSK networks; the fake validates the passphrase, so a
// seven-character psk is refused.
inline std::map<std::string, sdbus::Variant> Psk(const std::string& psk)
{
    return {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))}, {"psk", sdbus::Variant(psk)}};
}

// Holds one StateChanged signal as it was received; old stays 0 for active-connection signals,
// which carry only state and reason, and the defaulted == lets whole records be compared.
struct StateChange {
    std::string path;
    uint32_t state, old, reason;
    bool operator==(const StateChange&) const = default;
};

// A fake NetworkManager with the test world, and what its devices and active
// connections announce, read as a client reads them.
class NmFixture : public testing::Test {
protected:
    // Watch runs here, after nm is built, so changes caused by the test's very first call are
    // recorded.
    explicit NmFixture(const std::string& world = TestWorld) : nm(world)
    {
        Watch();
    }

    // Subscribes again to the signals; after a restart of the fake too.
    void Watch()
    {
        // Storing the returned slot keeps the match alive, and assigning a new one in a later
        // Watch call releases the previous one, so two handlers never record the same signal; the
        // rule takes every signal from the NetworkManager name, which is why the handler filters
        // by member and interface itself.
        match = nm.Client().addMatch("type='signal',sender='org.freedesktop.NetworkManager'", [this](sdbus::Message& m) {
            if (m.getMemberName() != "StateChanged")
                return;
            StateChange change{m.getPath(), 0, 0, 0};
            // Device signals carry new state, old state and reason in that order, while
            // active-connection signals carry only state and reason; any other interface, such as
            // the manager's own StateChanged, falls to the final else and is dropped.
            if (m.getInterfaceName() == DeviceInterface)
                m >> change.state >> change.old >> change.reason;
            else if (m.getInterfaceName() == ActiveInterface)
                m >> change.state >> change.reason;
            else
                return;
            (m.getInterfaceName() == DeviceInterface ? deviceChanges : activeChanges).push_back(change);
        });
    }

    // Handles what the client received so far: the fake signals before it replies.
    void Pump()
    {
        // processPendingRequest returns true while it handled a message, so the loop ends once the
        // client's queue is empty; match callbacks run while messages are processed, so pump
        // before reading deviceChanges or activeChanges directly.
        while (nm.Client().processPendingRequest()) {
        }
    }

    std::string Device()
    {
        // Takes the first path GetDevices returns, or an empty string when the fake has no
        // devices; AddAndActivate and Activate call this too, so they always target that first
        // device.
        std::vector<sdbus::ObjectPath> devices;
        nm.Proxy(NmPath)->callMethod("GetDevices").onInterface(NmInterface).storeResultsTo(devices);
        return devices.empty() ? std::string() : std::string(devices[0]);
    }

    uint32_t State(const std::string& device)
    {
        return nm.Get<uint32_t>(device, DeviceInterface, "State");
    }

    uint32_t Reason(const std::string& device)
    {
        // StateReason is a (state, reason) pair, and get<1> picks the reason.
        return nm.Get<sdbus::Struct<uint32_t, uint32_t>>(device, DeviceInterface, "StateReason").get<1>();
    }

    // The device's state changes as (state, reason), in order.
    std::vector<std::pair<uint32_t, uint32_t>> Changes(const std::string& device)
    {
        // Pumps first so that signals already delivered are recorded, then keeps only this
        // device's entries by path, in arrival order.
        Pump();
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const StateChange& c : deviceChanges)
            if (c.path == device)
                out.emplace_back(c.state, c.reason);
        return out;
    }

    // An agent's answer reaches the fake outside the test's clock: wait,
    // bounded, for the device's next signals.
    bool WaitForState(const std::string& device, uint32_t state)
    {
        // Returns WaitOnBus's verdict on whether State reached the wanted value within five
        // seconds; the predicate re-reads the property each time it is evaluated.
        return WaitOnBus(nm.Client(), std::chrono::seconds(5), [&] { return State(device) == state; });
    }

    std::string ApPath(const std::string& device, const std::string& ssid, const std::string& bssid = "")
    {
        std::vector<sdbus::ObjectPath> aps;
        // Returns the first listed AP whose SSID bytes match, narrowing by HwAddress only when a
        // bssid is given; an empty string means that none matched.
        nm.Proxy(device)->callMethod("GetAllAccessPoints").onInterface(WirelessInterface).storeResultsTo(aps);
        for (const auto& ap : aps)
            if (nm.Get<std::vector<uint8_t>>(ap, ApInterface, "Ssid") == Bytes(ssid) &&
                (bssid.empty() || nm.Get<std::string>(ap, ApInterface, "HwAddress") == bssid))
                return ap;
        return {};
    }

    // AddAndActivateConnection on the device, for the access point `ssid` when it is listed.
    std::pair<std::string, std::string> AddAndActivate(const Settings& settings, const std::string& ap = "/")
    {
        // ap is passed as the specific-object path, and the default "/" names no particular access
        // point.
        sdbus::ObjectPath connection, active;
        nm.Proxy(NmPath)
            ->callMethod("AddAndActivateConnection")
            .onInterface(NmInterface)
            .withArguments(settings, sdbus::ObjectPath(Device()), sdbus::ObjectPath(ap))
            .storeResultsTo(connection, active);
        // Returns the settings path and the active-connection path, in that order, as the fake
        // issued them.
        return {connection, active};
    }

    std::string AddConnection(const Settings& settings, const char* method = "AddConnection")
    {
        sdbus::ObjectPath path;
        // method lets the same call go to AddConnectionUnsaved, which takes the same settings and
        // also returns a path.
        nm.Proxy(NmSettingsPath)->callMethod(method).onInterface(SettingsInterface).withArguments(settings).storeResultsTo(path);
        return path;
    }

    std::string Activate(const std::string& connection, const std::string& ap = "/")
    {
        // Activates an existing profile on the first device; an error reply surfaces as
        // sdbus::Error, which several tests expect.
        sdbus::ObjectPath active;
        nm.Proxy(NmPath)
            ->callMethod("ActivateConnection")
            .onInterface(NmInterface)
            .withArguments(sdbus::ObjectPath(connection), sdbus::ObjectPath(Device()), sdbus::ObjectPath(ap))
            .storeResultsTo(active);
        return active;
    }

    std::string Address(const std::string& device)
    {
        // Follows the device's Ip4Config object and returns the first address in its AddressData,
        // or an empty string when that list is empty.
        auto config = nm.Get<sdbus::ObjectPath>(device, DeviceInterface, "Ip4Config");
        auto data = nm.Get<std::vector<std::map<std::string, sdbus::Variant>>>(config, Ip4Interface, "AddressData");
        return data.empty() ? std::string() : data[0].at("address").get<std::string>();
    }

    // Declared before match, so match is destroyed first and the subscription goes before the fake
    // and its client connection.
    CFakeNetworkManager nm;
    sdbus::Slot match;
    // The Watch handler appends to these in arrival order and nothing here clears them, so Changes
    // sees the whole history of the test.
    std::vector<StateChange> deviceChanges, activeChanges;
};
