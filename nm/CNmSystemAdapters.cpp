#include "nm/CNmSystemAdapters.h"

bool CNmSystemAdapters::GetAdaptersInfo(std::vector<CSystemAdapterInfo>& out)
{
    out.clear();
    auto s = state.Lock();
    for (const auto& [path, device] : s.Devices()) {
        CSystemAdapterInfo info;
        info.adapterName = s.NameOf(path);
        const NmIp4Config* config = s.Ip4Config(device.ip4Config);
        if (config)
            info.ipAddresses = config->addresses;
        if (info.ipAddresses.empty())
            info.ipAddresses.push_back("0.0.0.0");
        out.push_back(std::move(info));
    }
    return !out.empty();
}
