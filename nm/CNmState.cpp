/*
 * Keeps a typed copy of NetworkManager's objects, fed from bus signals. Load replaces everything
 * from GetManagedObjects, Clear forgets all of it, and AddInterfaces, RemoveInterfaces and
 * ChangeProperties patch single objects. Each of these goes through Update, which applies the
 * change and picks the chosen Wi-Fi device again under the mutex, then calls onActivationEnded and
 * onDeviceChange after releasing it. Readers take a Locked view, which holds the same mutex for as
 * long as it lives.
 */
#include "nm/CNmState.h"

#include <tuple>

#include <cstdio>

#include "nm/NmNames.h"

namespace {

// A property of the expected type, else nothing: a daemon of another version
// may send what this one does not know.
template <typename T>
void Take(const sdbus::Variant& value, T& field)
{
    // A value of another type leaves the field as it was; it is not reset to its default.
    if (value.containsValueOfType<T>())
        field = value.get<T>();
}

void TakePath(const sdbus::Variant& value, std::string& field)
{
    if (value.containsValueOfType<sdbus::ObjectPath>())
        field = value.get<sdbus::ObjectPath>();
}

void TakePaths(const sdbus::Variant& value, std::vector<std::string>& field)
{
    if (!value.containsValueOfType<std::vector<sdbus::ObjectPath>>())
        return;
    // The list is cleared only once the type has matched, so a mismatched value keeps the old
    // list, while a matched empty one empties it.
    field.clear();
    for (const sdbus::ObjectPath& path : value.get<std::vector<sdbus::ObjectPath>>())
        field.push_back(path);
}

void ApplyDevice(NmDevice& device, const std::string& name, const sdbus::Variant& value)
{
    if (name == "Interface")
        Take(value, device.iface);
    else if (name == "Driver")
        Take(value, device.driver);
    else if (name == "Path")
        Take(value, device.udevPath);
    else if (name == "DeviceType")
        Take(value, device.deviceType);
    else if (name == "State")
        Take(value, device.state);
    else if (name == "StateReason" && value.containsValueOfType<sdbus::Struct<uint32_t, uint32_t>>())
        std::tie(device.stateReasonState, device.stateReason) = value.get<sdbus::Struct<uint32_t, uint32_t>>();
    else if (name == "ActiveConnection")
        TakePath(value, device.activeConnection);
    else if (name == "Managed")
        Take(value, device.managed);
    else if (name == "Ip4Config")
        TakePath(value, device.ip4Config);
    else if (name == "HwAddress")
        Take(value, device.hwAddress);
}

void ApplyWireless(NmDevice& device, const std::string& name, const sdbus::Variant& value)
{
    if (name == "PermHwAddress")
        Take(value, device.permHwAddress);
    else if (name == "Mode")
        Take(value, device.mode);
    else if (name == "Bitrate")
        Take(value, device.bitrateKbps);
    else if (name == "AccessPoints")
        TakePaths(value, device.accessPoints);
    else if (name == "ActiveAccessPoint")
        TakePath(value, device.activeAccessPoint);
    else if (name == "WirelessCapabilities")
        Take(value, device.wirelessCapabilities);
    else if (name == "LastScan")
        Take(value, device.lastScan);
}

void ApplyAccessPoint(NmAccessPoint& point, const std::string& name, const sdbus::Variant& value)
{
    if (name == "Flags")
        Take(value, point.flags);
    else if (name == "WpaFlags")
        Take(value, point.wpaFlags);
    else if (name == "RsnFlags")
        Take(value, point.rsnFlags);
    else if (name == "Ssid")
        Take(value, point.ssid);
    else if (name == "Frequency")
        Take(value, point.frequency);
    else if (name == "HwAddress")
        Take(value, point.hwAddress);
    else if (name == "Mode")
        Take(value, point.mode);
    else if (name == "Strength")
        Take(value, point.strength);
}

void ApplyActive(NmActiveConnection& active, const std::string& name, const sdbus::Variant& value)
{
    if (name == "Id")
        Take(value, active.id);
    else if (name == "Uuid")
        Take(value, active.uuid);
    else if (name == "Type")
        Take(value, active.type);
    else if (name == "State")
        Take(value, active.state);
    else if (name == "Devices")
        TakePaths(value, active.devices);
    else if (name == "Default")
        Take(value, active.defaultRoute);
}

void ApplyIp4Config(NmIp4Config& config, const std::string& name, const sdbus::Variant& value)
{
    using AddressData = std::vector<std::map<std::string, sdbus::Variant>>;
    // Only AddressData is read. Entries with no string "address" are skipped, and a value of
    // another type keeps the old addresses.
    if (name != "AddressData" || !value.containsValueOfType<AddressData>())
        return;
    config.addresses.clear();
    for (const auto& entry : value.get<AddressData>()) {
        auto address = entry.find("address");
        if (address != entry.end() && address->second.containsValueOfType<std::string>())
            config.addresses.push_back(address->second.get<std::string>());
    }
}

void ApplyManager(NmManager& manager, const std::string& name, const sdbus::Variant& value)
{
    if (name == "Version")
        Take(value, manager.version);
    else if (name == "WirelessEnabled")
        Take(value, manager.wirelessEnabled);
    else if (name == "WirelessHardwareEnabled")
        Take(value, manager.wirelessHardwareEnabled);
}

bool IsUsb(const NmDevice& device)
{
    return device.udevPath.find("usb") != std::string::npos;
}

} // namespace

template <typename Change>
void CNmState::Update(Change change)
{
    // Snapshots are taken under the lock so the callbacks can run after it is released. std::mutex
    // is not recursive, so a callback that called Lock while the lock was held would deadlock.
    std::string before;
    std::string beforeName;
    std::string after;
    std::string afterName;
    std::vector<std::pair<std::string, bool>> endedNow;
    {
        std::lock_guard lock(mutex);
        before = chosen;
        beforeName = NameLocked(chosen);
        change();
        // ChooseLocked runs after every change, so `after` already reflects devices that were
        // added or removed in `change`.
        ChooseLocked();
        after = chosen;
        afterName = NameLocked(chosen);
        // The swap takes this change's ends out of the lock and leaves `ended` empty for the next
        // Update.
        endedNow.swap(ended);
    }
    if (onActivationEnded)
        for (const auto& [active, activated] : endedNow)
            onActivationEnded(active, activated);
    // Only a change of the chosen path is reported, using the snapshotted names, because the
    // device that left may already be gone from the map. A move from one device to another reports
    // the old one as removed first, then the new one as added.
    if (after == before || !onDeviceChange)
        return;
    if (!before.empty())
        onDeviceChange(beforeName, true);
    if (!after.empty())
        onDeviceChange(afterName, false);
}

void CNmState::Load(const std::map<sdbus::ObjectPath, Interfaces>& objects)
{
    Update([&] {
        running = true;
        manager = {};
        devices.clear();
        accessPoints.clear();
        actives.clear();
        ip4Configs.clear();
        for (const auto& [path, interfaces] : objects)
            for (const auto& [interface, properties] : interfaces)
                ApplyLocked(path, interface, properties);
        // Clearing after applying makes ChooseLocked pick afresh by its USB-first rule. If it
        // picks the same path again, nothing is reported.
        chosen.clear();
    });
}

void CNmState::Clear()
{
    Update([&] {
        running = false;
        manager = {};
        devices.clear();
        accessPoints.clear();
        actives.clear();
        ip4Configs.clear();
        // With chosen empty, Update reports the previous device, if there was one, as removed.
        chosen.clear();
    });
}

void CNmState::AddInterfaces(const std::string& path, const Interfaces& interfaces)
{
    Update([&] {
        for (const auto& [interface, properties] : interfaces)
            ApplyLocked(path, interface, properties);
    });
}

void CNmState::RemoveInterfaces(const std::string& path, const std::vector<std::string>& interfaces)
{
    Update([&] {
        for (const std::string& interface : interfaces) {
            // Each listed interface drops its whole object. Removing the wireless interface alone
            // drops nothing, and unknown interfaces are ignored.
            if (interface == nm::DeviceInterface)
                devices.erase(path);
            else if (interface == nm::AccessPointInterface)
                accessPoints.erase(path);
            else if (interface == nm::ActiveInterface)
                actives.erase(path);
            else if (interface == nm::Ip4ConfigInterface)
                ip4Configs.erase(path);
        }
    });
}

void CNmState::ChangeProperties(const std::string& path, const std::string& interface, const Properties& changed)
{
    Update([&] {
        // Only objects already known change: a late signal does not bring a removed one back.
        bool known = interface == nm::ManagerInterface ||
                     ((interface == nm::DeviceInterface || interface == nm::WirelessInterface) && devices.count(path)) ||
                     (interface == nm::AccessPointInterface && accessPoints.count(path)) ||
                     (interface == nm::ActiveInterface && actives.count(path)) ||
                     (interface == nm::Ip4ConfigInterface && ip4Configs.count(path));
        if (known)
            ApplyLocked(path, interface, changed);
    });
}

void CNmState::ApplyLocked(const std::string& path, const std::string& interface, const Properties& properties)
{
    if (interface == nm::DeviceInterface) {
        // operator[] creates the device when it is new, as with Load and AddInterfaces;
        // ChangeProperties has already checked that it exists.
        NmDevice& device = devices[path];
        const uint32_t before = device.state;
        const std::string activeBefore = device.activeConnection;
        for (const auto& [name, value] : properties)
            ApplyDevice(device, name, value);
        // An activation ends through failed or deactivating, still the device's then
        // (nm-device.c _set_state_full lets go of it only on disconnected). NetworkManager
        // sends an object's changes batched, so a quick end (a disconnect asked for) can
        // come as disconnected at once, the activation already gone from the device.
        const bool passing = device.state == nm::DeviceFailed || device.state == nm::DeviceDeactivating;
        // skipped catches a drop from above disconnected to disconnected or below with no failed
        // or deactivating step seen, for example activated straight to disconnected.
        const bool skipped = device.state <= nm::DeviceDisconnected && before > nm::DeviceDisconnected &&
                             before != nm::DeviceFailed && before != nm::DeviceDeactivating;
        // A path only counts when it is longer than one character, so both empty and "/" fall back
        // to the connection the device held before this batch.
        const std::string& endedOne = device.activeConnection.size() > 1 ? device.activeConnection : activeBefore;
        // A state change is required, so signals repeating the same ended state do not record the
        // end twice.
        if (device.state != before && (passing || skipped) && endedOne.size() > 1) {
            device.endedActive = endedOne;
            device.endedState = device.state;
            // The reason is kept only when it was given for this very state; otherwise it stays
            // unset until the else branch takes it from a later signal.
            device.endedReason = device.stateReasonState == device.state ? std::optional(device.stateReason)
                                                                          : std::nullopt;
            // The flag is true only when this device had brought that same activation to
            // activated; an activation that failed before then gives false.
            ended.emplace_back(device.endedActive, device.activatedActive == device.endedActive);
        } else if (device.state == device.endedState && device.stateReasonState == device.endedState) {
            // NetworkManager sends the state and its reason in signals of their own.
            device.endedReason = device.stateReason;
        }
        // Set only on the transition into activated, so later batches in the same state do not
        // overwrite it.
        if (device.state != before && device.state == nm::DeviceActivated)
            device.activatedActive = device.activeConnection;
        return;
    }
    for (const auto& [name, value] : properties) {
        if (interface == nm::WirelessInterface)
            ApplyWireless(devices[path], name, value);
        else if (interface == nm::AccessPointInterface)
            ApplyAccessPoint(accessPoints[path], name, value);
        else if (interface == nm::ActiveInterface)
            ApplyActive(actives[path], name, value);
        else if (interface == nm::Ip4ConfigInterface)
            ApplyIp4Config(ip4Configs[path], name, value);
        else if (interface == nm::ManagerInterface && path == nm::ManagerPath)
            ApplyManager(manager, name, value);
    }
    // An object whose interface came with no properties is still there.
    if (properties.empty() && interface == nm::AccessPointInterface)
        accessPoints[path];
}

bool NmManager::AtLeast(int major, int minor) const
{
    int hasMajor = 0;
    int hasMinor = 0;
    // A version that does not parse as two numbers, the empty one included, counts as new. For
    // example, "1.42.4" gives 1 and 42, so AtLeast(1, 16) is true.
    if (std::sscanf(version.c_str(), "%d.%d", &hasMajor, &hasMinor) != 2)
        return true;
    return hasMajor > major || (hasMajor == major && hasMinor >= minor);
}

bool CNmState::ChooseLocked()
{
    auto usable = [&](const std::string& path) {
        auto device = devices.find(path);
        return device != devices.end() && device->second.deviceType == nm::DeviceTypeWifi;
    };
    // A chosen device that still exists and is still Wi-Fi is kept, even if a USB one has appeared
    // since.
    if (!chosen.empty() && usable(chosen))
        return false;
    std::string before = chosen;
    chosen.clear();
    for (const auto& [path, device] : devices) {
        if (!usable(path))
            continue;
        // Devices are visited in path order. The first Wi-Fi device is taken, and it is replaced
        // only by a USB device while the pick is not USB, so the first USB device wins, else the
        // first device.
        if (chosen.empty() || (IsUsb(device) && !IsUsb(devices[chosen])))
            chosen = path;
    }
    return chosen != before;
}

std::string CNmState::NameLocked(const std::string& path) const
{
    auto device = devices.find(path);
    if (device == devices.end())
        return {};
    const NmDevice& d = device->second;
    // For example, iface wlan0 with driver iwlwifi gives "wlan0 (iwlwifi)", with no driver just
    // "wlan0", and an unknown path gives an empty name.
    return d.driver.empty() ? d.iface : d.iface + " (" + d.driver + ")";
}

const NmDevice* CNmState::Locked::Device() const
{
    // The pointers returned by Locked are valid only while it holds the mutex, because a later
    // Update may erase the entry.
    auto device = state.devices.find(state.chosen);
    return device == state.devices.end() ? nullptr : &device->second;
}

std::string CNmState::Locked::DeviceName() const
{
    return state.NameLocked(state.chosen);
}

const NmAccessPoint* CNmState::Locked::AccessPoint(const std::string& path) const
{
    auto point = state.accessPoints.find(path);
    return point == state.accessPoints.end() ? nullptr : &point->second;
}

const NmActiveConnection* CNmState::Locked::Active(const std::string& path) const
{
    auto active = state.actives.find(path);
    return active == state.actives.end() ? nullptr : &active->second;
}

const NmIp4Config* CNmState::Locked::Ip4Config(const std::string& path) const
{
    auto config = state.ip4Configs.find(path);
    return config == state.ip4Configs.end() ? nullptr : &config->second;
}

std::string CNmState::Locked::Address() const
{
    const NmDevice* device = Device();
    // An empty or unknown Ip4Config path finds no config and so gives an empty address.
    const NmIp4Config* config = device ? Ip4Config(device->ip4Config) : nullptr;
    return config && !config->addresses.empty() ? config->addresses.front() : std::string();
}
