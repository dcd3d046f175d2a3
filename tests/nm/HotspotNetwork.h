#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CLabNetworkManager.h"
#include "tests/support/lab/CLabPhone.h"
#include "tests/support/lab/CNetworkLab.h"

// The hotspot's world in namespaces: an upstream with an Internet stand-in
// address, the PC with its route out through it and the real NetworkManager,
// and the air, a bridge between the PC's stand-in for its Wi-Fi interface and
// the phones. The upstream has no route back to the phones: only the PC's
// address translation brings their answers home.
class CHotspotNetwork {
public:
    static constexpr const char* Internet = "203.0.113.10";
    static constexpr const char* AccessPoint = "wl0";

    CHotspotNetwork()
        : upstream(lab.AddNamespace("upstream")), pc(lab.AddNamespace("pc")), air(lab.AddNamespace("air"))
    {
        lab.Link(upstream, "isp0", pc, "wan0");
        lab.Ip(upstream, {"addr", "add", "198.51.100.1/24", "dev", "isp0"});
        lab.Ip(upstream, {"addr", "add", std::string(Internet) + "/32", "dev", "lo"});
        lab.Ip(pc, {"addr", "add", "198.51.100.2/24", "dev", "wan0"});
        lab.Ip(pc, {"route", "add", "default", "via", "198.51.100.1"});
        lab.Ip(air, {"link", "add", "air0", "type", "bridge"});
        lab.Ip(air, {"link", "set", "air0", "up"});
        lab.Link(pc, AccessPoint, air, "ap0");
        lab.Ip(air, {"link", "set", "ap0", "master", "air0"});
        bus = std::make_unique<CLabBus>(lab, "pc");
        // The uplink is the PC's own business, as a desktop's wired connection would be.
        nm = std::make_unique<CLabNetworkManager>(lab, pc, *bus, std::vector<std::string>{"wan0"});
    }

    CLabPhone& AddPhone(const std::string& name, const std::string& mac)
    {
        phones.push_back(std::make_unique<CLabPhone>(lab, name, mac));
        std::string port = "to-" + name;
        lab.Link(air, port, phones.back()->Space(), "eth0");
        lab.Ip(air, {"link", "set", port, "master", "air0"});
        return *phones.back();
    }

    // The hotspot's addressing as Zarnwell builds it (shared, 192.168.159.1/24),
    // on an Ethernet connection: the stand-in interface has no radio.
    static CNmSettings SharedConnection()
    {
        std::vector<std::map<std::string, sdbus::Variant>> addresses = {
            {{"address", sdbus::Variant(std::string("192.168.159.1"))}, {"prefix", sdbus::Variant(uint32_t(24))}}};
        return {
            {"connection", {{"id", sdbus::Variant(std::string("Zarnwell hotspot"))},
                            {"type", sdbus::Variant(std::string("802-3-ethernet"))},
                            {"interface-name", sdbus::Variant(std::string(AccessPoint))},
                            {"autoconnect", sdbus::Variant(false)}}},
            {"ipv4", {{"method", sdbus::Variant(std::string("shared"))}, {"address-data", sdbus::Variant(addresses)}}},
            {"ipv6", {{"method", sdbus::Variant(std::string("ignore"))}}},
        };
    }

    CNetworkLab lab;
    const CLabNamespace& upstream;
    const CLabNamespace& pc;
    const CLabNamespace& air;
    std::unique_ptr<CLabBus> bus;
    std::unique_ptr<CLabNetworkManager> nm;
    std::vector<std::unique_ptr<CLabPhone>> phones;
};
