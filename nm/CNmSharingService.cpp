#include "nm/CNmSharingService.h"

#include "nm/NmNames.h"

namespace {

// NetworkManager's device types as the sharing service's media.
uint32_t MediaOf(uint32_t deviceType)
{
    switch (deviceType) {
    case 8: return 4;  // modem: a telephone line
    case 13: return 7; // bridge
    case 16: return 5; // tun: a tunnel
    case 23: return 6; // ppp, as PPPoE dials it
    default: return 3; // Ethernet, Wi-Fi, veth: a LAN
    }
}

} // namespace

bool CNmSharingService::EnumerateConnections(std::vector<CSharingConnection>& out)
{
    out.clear();
    auto s = state.Lock();
    if (!s.Running())
        return false;
    for (const auto& [path, active] : s.Actives()) {
        for (const std::string& devicePath : active.devices) {
            auto device = s.Devices().find(devicePath);
            if (device == s.Devices().end())
                continue;
            CSharingConnection connection;
            connection.name = active.id;
            connection.guid = "{" + active.uuid + "}";
            connection.deviceName = s.NameOf(devicePath);
            connection.status = active.state == nm::ActiveActivated ? 2 : 0;
            connection.mediaType = MediaOf(device->second.deviceType);
            connection.characteristics = 0;
            connection.sharingEnabled = false;
            out.push_back(std::move(connection));
        }
    }
    return true;
}
