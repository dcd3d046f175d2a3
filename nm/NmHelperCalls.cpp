// The calls of the machine around the adapter over NetworkManager: the
// sharing library, the adapter's addresses and the DHCP server's port, the
// device-change filter and the IP helper.
//
// NetworkManager's shared mode is sharing, address and DHCP server at once:
// the access point gets its address, NetworkManager's own dnsmasq leases to the
// phones and its nftables table translates their addresses to the PC's route
// out. So enabling sharing is what brings all three, and the address calls
// find what it set.

#include <algorithm>
#include <iterator>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "adapter/driver_library/LibraryText.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/HotspotDnsmasq.h"
#include "nm/NmNames.h"
#include "nm/NmRecords.h"
#include "platform/HexText.h"

const NmActiveConnection* CNmDriverLibrary::RouteOut(const CNmState::Locked& s) const
{
    for (const auto& [path, active] : s.Actives())
        if (active.defaultRoute && active.state == nm::ActiveActivated &&
            std::find(active.devices.begin(), active.devices.end(), s.DevicePath()) == active.devices.end())
            return &active;
    return nullptr;
}

// The library's own half of sharing; NetworkManager does all of it.
void CNmDriverLibrary::RT_EnableSoftAP_ICS(const char*, const char*)
{
}

void CNmDriverLibrary::RT_DisableSoftAP_ICS()
{
}

void CNmDriverLibrary::RT_SetNicTcpipAddr(const char*, int, const char*, const char*, const char*, const char*)
{
}

void CNmDriverLibrary::RT_SetSoftAP_TcpIpAddress(const char*, int, const char*, const char*)
{
}

bool CNmDriverLibrary::RT_Check_Current_NIC_IPAddress(const char* deviceName, const char* address)
{
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    if (!device || s.DeviceName() != BoundedText(deviceName, 256))
        return false;
    const NmIp4Config* config = s.Ip4Config(device->ip4Config);
    return config && std::find(config->addresses.begin(), config->addresses.end(), BoundedText(address, 256)) !=
                         config->addresses.end();
}

// The phones' DHCP server answers while the access point runs shared and
// NetworkManager's dnsmasq serves its interface.
bool CNmDriverLibrary::RT_Check_VuvDHCP_Port_Work()
{
    std::string iface;
    {
        std::lock_guard lock(mutex);
        if (!session || !apMode || sharedConnection.empty())
            return false;
        auto s = state.Lock();
        const NmDevice* device = s.Device();
        if (!device || !HotspotAlive(s, hotspotActive) || device->state != nm::DeviceActivated)
            return false;
        iface = device->iface;
    }
    return HotspotDnsmasqServes(places.leaseFolder, iface);
}

// The PC's connections besides the adapter's: the one holding the default
// route is connected (status 2), the others are there but lead nowhere.
void CNmDriverLibrary::ICS_Ordinal1(const char*, ConnectionTable& table, int& count, int)
{
    count = 0;
    auto s = state.Lock();
    for (const auto& [path, active] : s.Actives()) {
        if (count == int(std::size(table.entries)) ||
            std::find(active.devices.begin(), active.devices.end(), s.DevicePath()) != active.devices.end())
            continue;
        ConnectionEntry& entry = table.entries[count++];
        CopyText(active.id, entry.name, sizeof entry.name);
        CopyText("{" + active.uuid + "}", entry.secondName, sizeof entry.secondName);
        entry.characteristics = 1;
        entry.status = active.defaultRoute && active.state == nm::ActiveActivated ? 2 : 0;
        entry.pppoe = active.type == "pppoe" ? 1 : 0;
    }
}

// Sharing from `publicConnection` to the adapter: taken only while that
// connection is the PC's route out; without one there is nothing to share.
void CNmDriverLibrary::ICS_Ordinal2(int enable, const char*, const char* publicConnection)
{
    bool share = false;
    std::string name = BoundedText(publicConnection, 259);
    if (enable) {
        auto s = state.Lock();
        const NmActiveConnection* route = RouteOut(s);
        share = route && route->id == name;
    }
    ShareHotspot(share ? name : std::string());
}

void CNmDriverLibrary::ICS_Ordinal3(int& enabled, char (&privateName)[50], char (&publicName)[128])
{
    std::lock_guard lock(mutex);
    auto s = state.Lock();
    bool runsShared = hotspot && hotspot->sharing && HotspotAlive(s, hotspotActive);
    enabled = session && apMode && !sharedConnection.empty() && runsShared && RouteOut(s) ? 1 : 0;
    CopyText(enabled ? s.DeviceName() : std::string(), privateName, sizeof privateName);
    CopyText(enabled ? sharedConnection : std::string(), publicName, sizeof publicName);
}

void CNmDriverLibrary::ICS_Ordinal5(const char*)
{
}

// The fastest way out is the one the PC routes through.
bool CNmDriverLibrary::Get_Hi_Speed_Adapter(char (&buffer)[50], char (&connection)[260])
{
    auto s = state.Lock();
    const NmActiveConnection* route = RouteOut(s);
    if (!route)
        return false;
    for (const std::string& path : route->devices)
        if (s.Devices().count(path)) {
            CopyText(s.NameOf(path), buffer, sizeof buffer);
            break;
        }
    CopyText(route->id, connection, sizeof connection);
    return true;
}

// What the DHCP server leases is NetworkManager's choice in shared mode.
void CNmDriverLibrary::ICS_DHCP_Enable(const char*, const char*, const char*, const char*)
{
}

bool CNmDriverLibrary::EnumDevicesChange(const char* deviceName, uint32_t eventType, const void* eventData,
                                         bool& removed, bool& concernsAdapter)
{
    if (!IsDeviceChangeOf(deviceName, eventType, eventData, removed))
        return false;
    concernsAdapter = true;
    return true;
}

bool CNmDriverLibrary::GetIpInformation(const MacAddressBuffer& mac, IpInformation& info)
{
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    if (!device)
        return false;
    uint8_t current[6] = {};
    uint8_t permanent[6] = {};
    bool known = (ParseMac(device->hwAddress, current) && std::equal(current, current + 6, mac.bytes)) ||
                 (ParseMac(device->permHwAddress, permanent) && std::equal(permanent, permanent + 6, mac.bytes));
    std::string address = s.Address();
    if (!known || address.empty())
        return false;
    CopyText(address, info.address1, sizeof info.address1);
    return true;
}
