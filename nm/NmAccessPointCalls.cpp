// The driver library's access-point and WPS calls over NetworkManager and
// wpa_supplicant.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <sdbus-c++/Error.h>

#include "adapter/driver_library/WpsPin.h"
#include "nm/BusConnection.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/HotspotStations.h"
#include "nm/NmCalls.h"
#include "nm/NmNames.h"
#include "nm/NmRecords.h"
#include "platform/SecureRandom.h"

namespace {

constexpr int MethodPin = 1;
constexpr int MethodPushButton = 2;

void SayAbout(const std::string& device, const char* what)
{
    std::fprintf(stderr, "zarnwell: %s %s\n", device.c_str(), what);
}

} // namespace

void CNmDriverLibrary::RT_AP_SwitchToAPMode()
{
    if (!Session())
        return;
    {
        std::lock_guard lock(mutex);
        if (apMode)
            return;
        apMode = true;
        request.reset();
    }
    // The hotspot's activation replaces the station's: a disconnect here would
    // keep NetworkManager from bringing the user's own network back afterwards.
}

void CNmDriverLibrary::RT_AP_SwitchToStationMode()
{
    {
        std::lock_guard lock(mutex);
        if (!session || !apMode)
            return;
        apMode = false;
    }
    StopAccessPoint();
}

void CNmDriverLibrary::StopAccessPoint()
{
    {
        std::lock_guard lock(clientsMutex);
        nl80211Family = -1;
    }
    std::string active;
    {
        std::lock_guard lock(mutex);
        active = hotspotActive;
        ownEnded = active;
        hotspot.reset();
        hotspotActive.clear();
        sharedConnection.clear();
        apPassphrase.reset();
        apKey.reset();
    }
    if (active.empty())
        return;
    bus.Run([active](sdbus::IConnection& connection) {
        std::string problem;
        nm::Deactivate(connection, active, problem);
    });
}

bool CNmDriverLibrary::RT_AP_GetIsAPMode()
{
    std::lock_guard lock(mutex);
    return session && apMode;
}

// The system's hosted access point of Windows has no counterpart here.
bool CNmDriverLibrary::RT_ACM_SoftAP_IsEnable()
{
    return false;
}

int CNmDriverLibrary::RT_ACM_SoftAP_GetStatus()
{
    return 0;
}

void CNmDriverLibrary::RT_ACM_SoftAP_Stop()
{
}

void CNmDriverLibrary::RT_ACM_SoftAP_Enable(int)
{
}

// The configuration's last call: the access point takes the name, and the
// security the calls before it set, with the key the passphrase call gave.
void CNmDriverLibrary::RT_SetSSID(const char* ssid)
{
    NmHotspotRequest wanted;
    {
        std::lock_guard lock(mutex);
        if (!session || !apMode || !ssid || !hotspot)
            return;
        wanted = *hotspot;
        wanted.ssid.assign(ssid, strnlen(ssid, 32));
        wanted.channel = settings.Channel();
        LinkSecurity configured = settings.Security(true);
        configured.passphrase = apPassphrase ? apPassphrase : apKey ? std::nullopt : wanted.passphrase;
        configured.pmk = apPassphrase ? std::nullopt : apKey ? apKey : wanted.pmk;
        wanted.TakeSecurity(configured);
    }
    RunHotspot(wanted);
}

// An access point announces its name here; the channel is NetworkManager's to
// pick when the profile names none, and nothing is filtered.
void CNmDriverLibrary::RT_SetIsHidden_SSID(int)
{
}

void CNmDriverLibrary::RT_SetAUTOChannel(int)
{
}

void CNmDriverLibrary::RT_Set_Filter_Type(int)
{
}

void CNmDriverLibrary::RT_AP_SetPassphrase(const char (&passphrase)[256], int length)
{
    std::lock_guard lock(mutex);
    if (!session || !apMode || length < 0 || length > int(sizeof passphrase))
        return;
    // 64 announces the 32-byte binary key.
    if (length == 64) {
        std::array<uint8_t, 32> key{};
        std::memcpy(key.data(), passphrase, key.size());
        apKey = key;
        apPassphrase.reset();
    } else {
        apPassphrase = std::string(passphrase, size_t(length));
        apKey.reset();
    }
}

bool CNmDriverLibrary::RT_AP_GetStationList(StationListBuffer& buffer, int size, int& count, int& entrySize,
                                            uint32_t& tableOffset, int& reserved)
{
    std::string iface;
    {
        std::lock_guard lock(mutex);
        if (!session || !apMode || size != int(sizeof(StationListBuffer)))
            return false;
    }
    {
        auto s = state.Lock();
        const NmDevice* device = s.Device();
        if (!device)
            return false;
        iface = device->iface;
    }
    std::vector<CHotspotLease> leases;
    std::optional<std::vector<CAssociatedStation>> stations;
    {
        std::lock_guard lock(clientsMutex);
        leaseFile.Read(places.leaseFolder, iface, int64_t(std::time(nullptr)), leases);
        stations = AssociatedStations(iface, nl80211Family);
    }
    count = 0;
    for (const CHotspotClient& client : HotspotClients(stations, leases)) {
        if (count == StationListEntries)
            break;
        PutStationEntry(buffer, count, client.mac, client.address, client.authorized);
        ++count;
    }
    entrySize = StationEntryBytes;
    tableOffset = StationTableOffset;
    reserved = 0;
    return true;
}

void CNmDriverLibrary::LinkAccessPoint(const VuvProfile& profile, const std::string& ssid)
{
    NmHotspotRequest wanted;
    {
        std::lock_guard lock(mutex);
        if (!apMode || ssid.empty())
            return;
        wanted.ssid = ssid;
        // The profile's channel, which the configuration sets right after: not
        // a second activation when it does.
        wanted.channel = profile.channel;
        wanted.TakeSecurity(ProfileLinkSecurity(profile));
        // It shares the route out when there is one, as the adapter asks
        // right after: not a second activation when it does.
        auto s = state.Lock();
        wanted.sharing = !sharedConnection.empty() || RouteOut(s);
        apPassphrase.reset();
        apKey.reset();
    }
    RunHotspot(wanted);
}

bool CNmDriverLibrary::HotspotAlive(const CNmState::Locked& s, const std::string& active) const
{
    const NmActiveConnection* activation = s.Active(active);
    return activation && activation->state < nm::ActiveDeactivating;
}

void CNmDriverLibrary::RunHotspot(const NmHotspotRequest& wanted)
{
    std::string previous;
    std::string device;
    std::string name;
    {
        std::lock_guard lock(mutex);
        auto s = state.Lock();
        const NmDevice* d = s.Device();
        if (!d)
            return;
        if (hotspot && *hotspot == wanted && HotspotAlive(s, hotspotActive))
            return;
        previous = hotspotActive;
        if (!previous.empty())
            ownEnded = previous;
        device = s.DevicePath();
        name = s.DeviceName();
        hotspot = wanted;
        hotspotActive.clear();
        if (!(d->wirelessCapabilities & nm::WifiCapAccessPoint)) {
            SayAbout(name, "cannot run an access point: its driver offers no access-point mode");
            return;
        }
        // Told once at start; nothing to try on this NetworkManager.
        if (!s.Manager().AtLeast(NmHotspotMajor, NmHotspotMinor))
            return;
    }
    if (places.user.empty()) {
        // Its connection without permissions would be every user's, its passphrase too.
        SayAbout(name, "cannot run an access point: the user's name could not be read");
        return;
    }
    NmSettings settings;
    try {
        if (!HotspotSettings(wanted, places.user, settings)) {
            SayAbout(name, "cannot run an access point with this security");
            return;
        }
    } catch (const sdbus::Error& error) {
        // A value D-Bus cannot carry fails this access point, not the program.
        std::fprintf(stderr, "zarnwell: NetworkManager did not start the access point on %s: %s\n", name.c_str(),
                     error.getMessage().c_str());
        return;
    }
    auto active = std::make_shared<std::string>();
    bus.Run([previous, settings, device, active, name](sdbus::IConnection& connection) {
        std::string problem;
        if (!previous.empty())
            nm::Deactivate(connection, previous, problem);
        if (!nm::ActivateHotspot(connection, settings, device, *active, problem))
            std::fprintf(stderr, "zarnwell: NetworkManager did not start the access point on %s: %s\n", name.c_str(),
                         problem.c_str());
    });
    std::lock_guard lock(mutex);
    if (hotspot && *hotspot == wanted)
        hotspotActive = *active;
}

void CNmDriverLibrary::ShareHotspot(const std::string& connection)
{
    std::optional<NmHotspotRequest> wanted;
    {
        std::lock_guard lock(mutex);
        if (!session)
            return;
        sharedConnection = connection;
        // Sharing asked for where the access point runs unshared starts it
        // again, shared. Asked off, it is left running: the adapter asks off
        // before each on, and otherwise only as the access point ends, and a
        // restart drops every phone.
        if (connection.empty() || !hotspot || hotspot->sharing)
            return;
        wanted = *hotspot;
        wanted->sharing = true;
    }
    RunHotspot(*wanted);
}

void CNmDriverLibrary::RT_Debug_Methodflag(int method)
{
    std::lock_guard lock(wpsMutex);
    wpsMethod = method;
}

// A client for an attempt by `method`, once the cancellations of earlier
// attempts are through (one of them arriving later would end this one); null
// when the method last set is another or there is no device.
std::shared_ptr<CWpsClient> CNmDriverLibrary::NewWpsClient(int method)
{
    if (!Session())
        return nullptr;
    std::string iface;
    {
        auto s = state.Lock();
        const NmDevice* device = s.Device();
        if (!device)
            return nullptr;
        iface = device->iface;
    }
    std::vector<std::future<void>> earlier;
    {
        std::lock_guard lock(wpsMutex);
        if (wpsMethod != method)
            return nullptr;
        earlier.swap(wpsCancellations);
    }
    for (std::future<void>& cancellation : earlier)
        cancellation.wait();
    auto client = std::make_shared<CWpsClient>(SystemBusAddress(places.busAddress), iface);
    std::shared_ptr<CWpsClient> previous;
    {
        std::lock_guard lock(wpsMutex);
        previous = std::exchange(wps, client);
    }
    // Put back by the client as it goes, outside the lock.
    previous.reset();
    return client;
}

bool CNmDriverLibrary::RT_GetPIN_WS2(uint8_t (&)[8])
{
    std::shared_ptr<CWpsClient> client = NewWpsClient(MethodPushButton);
    if (!client)
        return false;
    CWpsClientResult started = client->StartPushButton();
    if (!started.Ok() && started.error != WpsClientStopped)
        std::fprintf(stderr, "zarnwell: WPS: %s\n", started.message.c_str());
    return started.Ok();
}

void CNmDriverLibrary::RT_WPS(const char* pin)
{
    if (!pin)
        return;
    std::shared_ptr<CWpsClient> client = NewWpsClient(MethodPin);
    if (!client)
        return;
    CWpsClientResult started = client->StartPin(std::string(pin, strnlen(pin, 9)));
    if (!started.Ok() && started.error != WpsClientStopped)
        std::fprintf(stderr, "zarnwell: WPS: %s\n", started.message.c_str());
}

bool CNmDriverLibrary::RT_WSC_Connect(WpsCredential& credential, int& progress, char (&ssid)[33])
{
    std::lock_guard lock(wpsMutex);
    // No exchange of ours is known to be under way; the engine looks for an overlap then.
    progress = 0;
    CWpsReceived received;
    if (!wps)
        return false;
    if (!wps->TakeCredential(received)) {
        wps->KeepLooking();
        return false;
    }
    credential = received.credential;
    std::memset(ssid, 0, sizeof ssid);
    std::memcpy(ssid, credential.ssid, strnlen(credential.ssid, sizeof credential.ssid));
    return true;
}

bool CNmDriverLibrary::RT_Check_Session_Overlap()
{
    std::lock_guard lock(wpsMutex);
    return wps && wps->Overlap();
}

void CNmDriverLibrary::RT_WS2_stop()
{
    std::lock_guard lock(wpsMutex);
    std::erase_if(wpsCancellations, [](const std::future<void>& cancellation) {
        return cancellation.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (!wps)
        return;
    // A start still waiting on wpa_supplicant gives up now; the cancel waits for it elsewhere.
    wps->Stop();
    wpsCancellations.push_back(std::async(std::launch::async, [client = std::move(wps)] { client->Cancel(); }));
}

void CNmDriverLibrary::RT_GEN_PIN(char (&pin)[9])
{
    if (!Session())
        return;
    std::string text = WpsPinFrom(SecureRandom());
    std::memcpy(pin, text.c_str(), 9);
}

bool CNmDriverLibrary::RT_VERIFY_PIN(const char* pin)
{
    return Session() && pin && WpsPinValid(std::string_view(pin, strnlen(pin, 9)));
}
