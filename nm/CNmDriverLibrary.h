#pragma once

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "adapter/driver_library/CLinkSettingsCalls.h"
#include "adapter/driver_library/CLinkSettings.h"
#include "nm/CNmBus.h"
#include "nm/CNmState.h"
#include "nm/CWpsClient.h"
#include "nm/HotspotLeases.h"
#include "nm/NmSettings.h"

// Where the backend finds what it reads besides NetworkManager's API.
struct CNmPlaces {
    std::string user;       // owns the connections Zarnwell makes
    std::string busAddress; // the system bus, wpa_supplicant's too; empty: the system's own
    std::string leaseFolder = NetworkManagerLeaseFolder; // NetworkManager's dnsmasq leases
};

// The driver library over NetworkManager: the adapter is the Wi-Fi device it
// manages. Queries answer from the state its signals keep (no D-Bus round
// trip); what changes the device (a scan, a link, a disconnect, the radio, the
// access point) is one job on the bus thread. The RT_Set calls are kept as the
// driver keeps them and read back at the link call, as every backend reads
// them. The access point is NetworkManager's hotspot, its sharing
// NetworkManager's shared mode (address, DHCP and translation at once), its
// clients the leases of NetworkManager's dnsmasq; WPS goes through
// wpa_supplicant on the device's interface.
class CNmDriverLibrary final : public CLinkSettingsCalls {
public:
    CNmDriverLibrary(CNmState& state, CNmBus& bus, CNmPlaces places);

    // Quitting: the access point goes (NetworkManager would end it with the
    // program's bus connection anyway).
    void StopAccessPoint();
    // On the bus thread: an activation ended on the device, and whether it had
    // activated. A connection made for a join that never linked goes with it.
    void ActivationEnded(const std::string& active, bool activated);
    // Whether the activation on the device now is the one Zarnwell started
    // for the connection of `uuid`: its secret agent answers only for those.
    bool StartedActivationOf(const std::string& uuid);
    // On the bus thread: wpa_supplicant's EAP signal on the interface at
    // `path`. A server certificate refused during an 802.1X join is kept as
    // the reason the join failed.
    void EapStatus(const std::string& path, const std::string& status, const std::string& parameter);

#define ZARNWELL_NM_DECLARE(result, name, params, args) result name params override;
    ZARNWELL_DEVICE_FUNCTIONS(ZARNWELL_NM_DECLARE)
#undef ZARNWELL_NM_DECLARE

protected:
    bool WithSettings(const std::function<void(CLinkSettings&)>& use) override;

private:
    bool Session();
    // The link asked for last, while it is being made or holds.
    std::optional<NmLinkRequest> Request();
    void LinkStation(const std::string& ssid, bool infrastructure);
    void LinkAccessPoint(const VuvProfile& profile, const std::string& ssid);
    void DisconnectDevice();
    void ScanWhileLinked();
    // The access point as `wanted`; left alone when it already runs so.
    void RunHotspot(const NmHotspotRequest& wanted);
    // Shares the route out `connection` names (empty: none), the access point following.
    void ShareHotspot(const std::string& connection);
    bool Listed(const CNmState::Locked& s, const NmDevice& device, const std::string& ssid) const;
    // Under the state's lock: the access point's activation still holds.
    bool HotspotAlive(const CNmState::Locked& s, const std::string& active) const;
    // The connection that holds the PC's default route: what there is to share.
    const NmActiveConnection* RouteOut(const CNmState::Locked& s) const;

    CNmState& state;
    CNmBus& bus;
    const CNmPlaces places;

    std::mutex mutex; // guards what follows
    bool session = false;
    CLinkSettings settings;
    int powerSaveMode = 0;
    std::array<int, 5> rates{};
    int preambleMode = 0;
    bool apMode = false;
    std::optional<NmLinkRequest> request;
    // The station activation asked for last: its connection, the activation
    // (empty when NetworkManager refused it, with the LinkFailure why), and
    // whether the connection was made for it.
    std::string attemptUuid;
    std::string attemptActive;
    int attemptRefusal = 0;
    bool attemptCreated = false;
    // An 802.1X join: wpa_supplicant's interface it runs on (empty where this
    // user may not listen to it), and the server check's failure it reported
    // (a LinkFailure), if any.
    bool attemptEnterprise = false;
    std::string attemptSupplicant;
    int attemptEapFailure = 0;
    // The activation that had ended when the attempt began: its end is no
    // news about the attempt, which NetworkManager may not have taken up yet.
    std::string attemptPreceding;
    // The access point's activation Zarnwell itself took down last.
    std::string ownEnded;
    // The access point: what runs (or was asked for last) and its activation.
    std::optional<NmHotspotRequest> hotspot;
    std::string hotspotActive;
    // The route out the access point shares; empty while it shares none.
    std::string sharedConnection;
    // The passphrase call's key, taken at the SSID call that ends a configuration.
    std::optional<std::string> apPassphrase;
    std::optional<std::array<uint8_t, 32>> apKey;
    // While the radio comes back, the device is unavailable for a moment: not disabled.
    std::atomic<bool> radioComing{false};
    // A disconnect handed to the bus thread and not yet answered.
    std::atomic<bool> disconnecting{false};

    // The client list's reads, asked every second: the lease file as last
    // read, and nl80211's family while the access point runs.
    std::mutex clientsMutex;
    CHotspotLeaseFile leaseFile; // guarded by clientsMutex
    int nl80211Family = -1;      // guarded by clientsMutex

    // The WPS attempt: one client of wpa_supplicant, by the method last set.
    // The lock is never held across a call to wpa_supplicant: a stop comes
    // from the windows' thread. Stopped attempts are cancelled on threads of
    // their own, which the next start waits for.
    std::shared_ptr<CWpsClient> NewWpsClient(int method);
    std::mutex wpsMutex;
    std::shared_ptr<CWpsClient> wps;                 // guarded by wpsMutex
    int wpsMethod = 0;                               // guarded by wpsMutex
    std::vector<std::future<void>> wpsCancellations; // guarded by wpsMutex
};
