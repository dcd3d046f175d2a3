// The calls of the machine around the adapter over NetworkManager: its
// addresses and the DHCP server's port, the sharing library, the
// device-change filter and the IP helper.

#include <algorithm>
#include <cstring>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/NmRecords.h"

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
    if (!deviceName || !address)
        return false;
    auto s = state.Lock();
    return s.DeviceName() == std::string(deviceName, strnlen(deviceName, 256)) &&
           s.Address() == std::string(address, strnlen(address, 256));
}

bool CNmDriverLibrary::RT_Check_VuvDHCP_Port_Work()
{
    return false;
}

void CNmDriverLibrary::ICS_Ordinal1(const char*, ConnectionTable&, int& count, int)
{
    count = 0;
}

void CNmDriverLibrary::ICS_Ordinal2(int, const char*, const char*)
{
}

void CNmDriverLibrary::ICS_Ordinal3(int& enabled, char (&)[50], char (&)[128])
{
    enabled = 0;
}

void CNmDriverLibrary::ICS_Ordinal5(const char*)
{
}

bool CNmDriverLibrary::Get_Hi_Speed_Adapter(char (&)[50], char (&)[260])
{
    return false;
}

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
    std::strncpy(info.address1, address.c_str(), sizeof info.address1 - 1);
    return true;
}
