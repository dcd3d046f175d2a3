#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "adapter/driver_library/CDriverLibrary.h"
#include "adapter/driver_library/CLinkSettings.h"
#include "nm/CNmBus.h"
#include "nm/CNmState.h"
#include "nm/NmSettings.h"

// The driver library over NetworkManager: the adapter is the Wi-Fi device it
// manages. Queries answer from the state its signals keep (no D-Bus round
// trip); what changes the device (a scan, a link, a disconnect, the radio) is
// one job on the bus thread. The RT_Set calls are kept as the driver keeps
// them and read back at the link call, as every backend reads them.
class CNmDriverLibrary final : public CDriverLibrary {
public:
    // `user` owns the connections it makes (their permissions).
    CNmDriverLibrary(CNmState& state, CNmBus& bus, std::string user);

#define ZARNWELL_NM_DECLARE(result, name, params, args) result name params override;
    ZARNWELL_DRIVER_FUNCTIONS(ZARNWELL_NM_DECLARE)
#undef ZARNWELL_NM_DECLARE

private:
    bool Session();
    // The link asked for last, while it is being made or holds.
    std::optional<NmLinkRequest> Request();
    void LinkStation(const std::string& ssid, bool infrastructure);
    void LinkAccessPoint(const VuvProfile& profile, const std::string& ssid);
    void DisconnectDevice();

    CNmState& state;
    CNmBus& bus;
    const std::string user;

    std::mutex mutex; // guards what follows
    bool session = false;
    CLinkSettings settings;
    int powerSaveMode = 0;
    std::array<int, 5> rates{};
    int preambleMode = 0;
    bool apMode = false;
    std::optional<NmLinkRequest> request;
    // While the radio comes back, the device is unavailable for a moment: not disabled.
    std::atomic<bool> radioComing{false};
};
