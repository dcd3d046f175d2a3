#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adapter/driver_library/CMachine.h"
#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "sim/CSimControlServer.h"
#include "sim/CSimDriverLibrary.h"
#include "sim/CSimProgramHost.h"
#include "sim/CSimRegistryOwner.h"
#include "sim/CSimSharingService.h"
#include "sim/CSimSystemAdapters.h"
#include "sim/CSimWorld.h"

class CClock;
class CRegistry;
class CSystem;

// The machine the program runs on in this build: the USB adapter's world and
// the driver library over it, and what the system shows of that world: its
// adapter list, the connection-name key in the registry, the programs of the
// world (ipconfig, the DHCP server) behind the launcher, the PC's connections
// behind the sharing service, and plug and unplug as device-change
// notifications. It runs on the clock it is given, the real
// one or a mock clock, and serves the control socket when asked to.
//
// The program gets `library` and `services`; both stay valid while the
// machine exists, so whatever uses them goes first.
class CSimMachine final : public CMachine {
public:
    // `system` and `registry` are the real platform's (or a test's); the
    // machine answers its connection-name key in `registry` while it exists.
    CSimMachine(CClock& clock, CSystem& system, CRegistry& registry);
    ~CSimMachine();
    CSimMachine(const CSimMachine&) = delete;
    CSimMachine& operator=(const CSimMachine&) = delete;

    // Reads a world file into the world (LoadSimWorld).
    bool LoadWorld(const std::string& path, std::vector<std::string>& problems);

    CDriverLibrary& Library() override { return library; }
    const CPlatformServices& Services() override { return services; }
    // Plug and unplug.
    void SetDeviceChangeListener(std::function<void(uint32_t, const void*)> listener) override;
    // The control socket changes the world; stopped, no more changes from outside.
    bool StartControl(const std::string& path) override;
    void StopControl() override;

    CSimWorld world;
    CSimDriverLibrary library;
    CSimSystemAdapters systemAdapters;
    CSimRegistryOwner registryOwner;
    CSimProgramHost programHost;
    CLauncher launcher;
    CSimSharingService sharingService;
    CPlatformServices services;

private:
    std::optional<CSimControlServer> control;
};
