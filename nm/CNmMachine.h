#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "adapter/driver_library/CMachine.h"
#include "nm/CNmBus.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/CNmProgramHost.h"
#include "nm/CNmSharingService.h"
#include "nm/CNmState.h"
#include "nm/CNmSystemAdapters.h"
#include "platform/CLauncher.h"
#include "platform/CLineServer.h"

class CNmSecretAgent;
class CTrustedSignals;
class CRegistry;
class CSystem;

// The user the connections Zarnwell makes belong to; empty when it cannot be read.
std::string CurrentUserName();

// The machine the program runs on with the computer's own Wi-Fi: the
// connection to NetworkManager on the system bus and its thread, the state its
// signals keep, the driver library over both, the adapter list and the
// connections as NetworkManager knows them, the launcher with the programs
// NetworkManager stands in for, and the device it manages coming and going as
// device-change notifications.
class CNmMachine final : public CMachine {
public:
    // `busAddress` is the system bus to find NetworkManager on, empty: the
    // system's own; `leaseFolder` where NetworkManager's dnsmasq keeps its
    // leases; `user` whose the connections Zarnwell makes are.
    CNmMachine(CClock& clock, CSystem& system, CRegistry& registry, const std::string& busAddress,
               const std::string& leaseFolder = NetworkManagerLeaseFolder, const std::string& user = CurrentUserName());
    ~CNmMachine() override;
    CNmMachine(const CNmMachine&) = delete;
    CNmMachine& operator=(const CNmMachine&) = delete;

    // Connects and reads NetworkManager's state; false with `problem` set when
    // the bus or NetworkManager does not answer. The machine keeps listening:
    // a NetworkManager that starts later brings its device.
    bool Start(std::string& problem);
    // Returns when everything NetworkManager said until now is handled: a
    // round trip to it, whose answer comes after what it sent before.
    void Settle();

    CDriverLibrary& Library() override { return library; }
    const CPlatformServices& Services() override { return services; }
    // The managed Wi-Fi device arriving and leaving.
    void SetDeviceChangeListener(std::function<void(uint32_t, const void*)> listener) override;
    // zarnwell-sim is told that this machine has no simulated world.
    bool StartControl(const std::string& path) override;
    void StopControl() override;

    const std::string user;
    CNmBus bus;
    CNmState state;
    CNmDriverLibrary library;
    CNmSystemAdapters systemAdapters;
    CNmProgramHost programHost;
    CLauncher launcher;
    CNmSharingService sharingService;
    CPlatformServices services;

private:
    void Watch(sdbus::IConnection& connection);
    void Reload(sdbus::IConnection& connection);
    // `sayWhy`: a refusal is said on standard error (not while NetworkManager is still exporting).
    void RegisterAgent(sdbus::IConnection& connection, bool sayWhy);
    // Says once what an older NetworkManager cannot do for Zarnwell.
    void SayWhatTheVersionLacks();

    std::unique_ptr<CNmSecretAgent> agent;
    bool agentRegistered = false; // since NetworkManager last started; on the bus thread
    // Believes NetworkManager and wpa_supplicant only; made and used on the bus thread.
    std::unique_ptr<CTrustedSignals> trusted;
    std::mutex listenerMutex;
    std::function<void(uint32_t, const void*)> listener; // guarded by listenerMutex
    std::optional<CLineServer> control;
    bool versionTold = false; // the bus thread's own
};
