#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CLabRouter.h"
#include "tests/support/lab/CLabSupplicant.h"
#include "tests/support/lab/CNetworkLab.h"

// WPS without a radio: a router's registrar (hostapd, wired) in one namespace,
// joined by a veth pair to the adapter's interface in another, where
// wpa_supplicant runs it on a bus of its own as NetworkManager runs it.
class CWpsLab {
public:
    static constexpr const char* Adapter = "wlan0";
    static constexpr std::array<uint8_t, 6> AdapterMac = {0x02, 0x5a, 0x00, 0x00, 0x00, 0xaa};
    static constexpr const char* RouterSsid = "Zarnwell router";
    static constexpr const char* Passphrase = "correct horse battery";

    CWpsLab() : router(lab.AddNamespace("router")), adapter(lab.AddNamespace("adapter"))
    {
        lab.Link(router, "eth0", adapter, Adapter);
        lab.Ip(adapter, {"link", "set", Adapter, "address", "02:5a:00:00:00:aa"});
    }

    // A fresh registrar, bus and wpa_supplicant; the bus refuses calls to
    // the names in `refused`. Whoever uses the bus goes first.
    void Start(LabRouterSecurity security, const std::vector<std::string>& refused = {})
    {
        supplicant.reset();
        bus.reset();
        registrar.reset();
        registrar = std::make_unique<CLabRouter>(lab, router, "eth0", AdapterMac, RouterSsid, security, Passphrase);
        bus = std::make_unique<CLabBus>(lab, "adapter", refused);
        supplicant = std::make_unique<CLabSupplicant>(lab, adapter, *bus, Adapter);
    }

    // Looks at `done` now and after each of wpa_supplicant's signals, once
    // every connection on the bus (the client's thread too) has handled it,
    // for at most `limit`.
    bool AfterSupplicantSignals(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        return bus->WaitForSignals(
            "type='signal',sender='fi.w1.wpa_supplicant1'",
            [&](sdbus::IConnection&) {
                bus->Barrier();
                return done();
            },
            limit);
    }

    std::string Logs() const
    {
        return "hostapd:\n" + (registrar ? registrar->Log() : "") + "\nwpa_supplicant:\n" +
               (supplicant ? supplicant->Log() : "");
    }

    CNetworkLab lab;
    const CLabNamespace& router;
    const CLabNamespace& adapter;
    std::unique_ptr<CLabRouter> registrar;
    std::unique_ptr<CLabBus> bus;
    std::unique_ptr<CLabSupplicant> supplicant;
};
