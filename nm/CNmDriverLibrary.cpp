// The driver library's adapter, scanning, link-status and station calls.

#include "nm/CNmDriverLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sdbus-c++/Error.h>

#include "adapter/driver_library/LibraryText.h"
#include "nm/BusConnection.h"
#include "nm/NmCalls.h"
#include "nm/NmNames.h"
#include "nm/NmRecords.h"
#include "nm/RadioChannels.h"
#include "platform/Clock.h"
#include "platform/HexText.h"

namespace {

void Say(const char* what, const std::string& problem)
{
    std::fprintf(stderr, "zarnwell: NetworkManager %s: %s\n", what, problem.c_str());
}

// Whether `name` is what the records show of `ssid`: its bytes up to a NUL inside it.
bool CutAtNul(const std::vector<uint8_t>& ssid, const std::string& name)
{
    auto nul = std::find(ssid.begin(), ssid.end(), uint8_t(0));
    return nul != ssid.end() && std::string(ssid.begin(), nul) == name;
}

bool Disabled(const NmDevice& device, const NmManager& manager, bool radioComing)
{
    if (device.state == nm::DeviceUnmanaged || !manager.wirelessHardwareEnabled)
        return true;
    // Unavailable with the radio on: no firmware, no supplicant, a switch of its own.
    return device.state == nm::DeviceUnavailable && manager.wirelessEnabled && !radioComing;
}

} // namespace

CNmDriverLibrary::CNmDriverLibrary(CNmState& state, CNmBus& bus, CNmPlaces places)
    : state(state), bus(bus), places(std::move(places))
{
}

bool CNmDriverLibrary::WithSettings(const std::function<void(CLinkSettings&)>& use)
{
    std::lock_guard lock(mutex);
    if (!session)
        return false;
    use(settings);
    return true;
}

bool CNmDriverLibrary::Session()
{
    std::lock_guard lock(mutex);
    return session;
}

std::optional<NmLinkRequest> CNmDriverLibrary::Request()
{
    std::lock_guard lock(mutex);
    return request;
}

void CNmDriverLibrary::RT_GetAdapterList(AdapterList& list, int)
{
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    if (!device)
        return;
    list.count = 1;
    list.disabled = Disabled(*device, s.Manager(), radioComing) ? 1 : 0;
    // The adapter object keeps 49 bytes of it.
    CopyText(s.DeviceName(), list.deviceName, 50);
}

void CNmDriverLibrary::RT_SetDefaultAdapterIndex(int)
{
    // The one device the state chose.
}

bool CNmDriverLibrary::RT_Initialize(int)
{
    bool present = state.Lock().Device() != nullptr;
    std::lock_guard lock(mutex);
    session = present;
    return present;
}

void CNmDriverLibrary::RT_Stop()
{
    {
        std::lock_guard lock(clientsMutex);
        nl80211Family = -1;
    }
    std::lock_guard lock(mutex);
    session = false;
    settings = {};
    request.reset();
    attemptUuid.clear();
    attemptActive.clear();
    attemptRefusal = LinkFailureNone;
    attemptCreated = false;
    // The device went: whatever ran on it went with it.
    apMode = false;
    hotspot.reset();
    hotspotActive.clear();
    sharedConnection.clear();
}

void CNmDriverLibrary::RT_PnPX_Check_Device()
{
    // NetworkManager's signals tell of devices unasked.
}

bool CNmDriverLibrary::RT_GetIsRadioOff()
{
    return Session() && !state.Lock().Manager().wirelessEnabled;
}

void CNmDriverLibrary::RT_SetRadioOff(bool off)
{
    if (!Session())
        return;
    radioComing = !off;
    CNmState* cache = &state;
    bus.Run([off, cache](sdbus::IConnection& connection) {
        std::string problem;
        if (!nm::SetWirelessEnabled(connection, !off, problem)) {
            Say("did not switch the radio", problem);
            return;
        }
        if (!off)
            WaitOnBus(connection, std::chrono::seconds(2), [&] {
                auto s = cache->Lock();
                return !s.Device() || s.Device()->state != nm::DeviceUnavailable;
            });
    });
    radioComing = false;
}

bool CNmDriverLibrary::RT_IsRadioSystemWide()
{
    // WirelessEnabled is the PC's Wi-Fi switch, which NetworkManager keeps across reboots.
    return true;
}

uint32_t CNmDriverLibrary::RT_GetSecuritySupport()
{
    return SupportsSae | SupportsOwe | SupportsEnterprise;
}

// NetworkManager tells the radio's bands and its access-point mode apart;
// the regulatory domain in force may still forbid starting a 5 GHz access
// point (a PC with no country set lives in the world domain, where 5 GHz is
// listen-only), which only the kernel tells.
uint32_t CNmDriverLibrary::RT_GetBandSupport()
{
    constexpr uint32_t needed = nm::WifiCapAccessPoint | nm::WifiCapFrequencyValid | nm::WifiCapFrequency5Ghz;
    std::string iface;
    {
        auto s = state.Lock();
        const NmDevice* device = s.Device();
        if (!device || (device->wirelessCapabilities & needed) != needed)
            return 0;
        iface = device->iface;
    }
    // Channel 36, where the access point goes on 5 GHz; where the kernel does
    // not say, NetworkManager's word stands.
    const std::optional<bool> allowed = AccessPointAllowedOn(iface, 5180);
    return !allowed || *allowed ? SupportsAccessPoint5Ghz : 0;
}

bool CNmDriverLibrary::RT_Get_HW_PBCStatus()
{
    // A USB stick's own WPS button has no interface on Linux.
    return false;
}

void CNmDriverLibrary::RT_Set_HW_PBCStatus()
{
}

void CNmDriverLibrary::RT_GetMacAddress(MacAddressBuffer& mac)
{
    if (!Session())
        return;
    auto s = state.Lock();
    // A disconnected device scans with a random address: the adapter's own is the permanent one.
    if (const NmDevice* device = s.Device())
        if (!ParseMac(device->permHwAddress, mac.bytes))
            ParseMac(device->hwAddress, mac.bytes);
}

int CNmDriverLibrary::RT_SiteSurveyEx(SurveyBuffer& buffer, uint8_t&, int)
{
    if (!Session())
        return 0;
    {
        std::lock_guard lock(mutex);
        if (apMode)
            return 0;
    }
    ScanWhileLinked();
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    // What NetworkManager lists is shown, whether or not it says when it scanned.
    if (!device || !s.Manager().wirelessEnabled)
        return 0;
    // In a crowded place the strongest are kept, whatever order NetworkManager found them in.
    std::vector<const NmAccessPoint*> points;
    for (const std::string& path : device->accessPoints)
        if (const NmAccessPoint* point = s.AccessPoint(path))
            points.push_back(point);
    std::stable_sort(points.begin(), points.end(),
                     [](const NmAccessPoint* a, const NmAccessPoint* b) { return a->strength > b->strength; });
    int count = 0;
    for (const NmAccessPoint* point : points)
        if (count < MaxNetworks && FillNetworkRecord(*point, buffer.records[count]))
            ++count;
    return count;
}

// Linked, NetworkManager scans by itself only when the signal is weak, and the
// adapter surveys then only at the user's Refresh: the survey asks for a scan
// and waits for its results, on the clock, until just before the list's first
// look at them. A scan while associated can take longer (a USB stick scanning
// in software goes back to its channel between the others): the next Refresh
// then shows what it found.
void CNmDriverLibrary::ScanWhileLinked()
{
    std::string device;
    int64_t before = -1;
    {
        auto s = state.Lock();
        const NmDevice* d = s.Device();
        if (!d || d->state != nm::DeviceActivated || !s.Manager().wirelessEnabled)
            return;
        device = s.DevicePath();
        before = d->lastScan;
    }
    auto asked = std::make_shared<bool>(false);
    bus.Run([device, asked](sdbus::IConnection& connection) {
        std::string problem;
        *asked = nm::RequestScan(connection, device, problem);
    });
    // Refused (one is running), or no word of when it is done: the list as it is.
    if (!*asked || before < 0)
        return;
    for (int step = 0; step < 18; ++step) {
        bus.Clock().Sleep(std::chrono::milliseconds(250));
        auto s = state.Lock();
        const NmDevice* d = s.Device();
        if (!d || d->lastScan != before)
            return;
    }
}

void CNmDriverLibrary::RT_Rescan()
{
    if (!Session())
        return;
    {
        std::lock_guard lock(mutex);
        if (apMode)
            return;
    }
    std::string device = state.Lock().DevicePath();
    bus.Run([device](sdbus::IConnection& connection) {
        // A scan NetworkManager refuses (one is running, the radio is off) leaves the list as it is.
        std::string problem;
        nm::RequestScan(connection, device, problem);
    });
}

void CNmDriverLibrary::RT_GetStatusLinkInfo(int& linkState, int& reserved, char* ssid, int ssidSize,
                                            uint8_t (&bssid)[6])
{
    if (!Session())
        return;
    reserved = 0;
    std::optional<NmLinkRequest> asked = Request();
    std::string apName;
    std::string attempt;
    {
        std::lock_guard lock(mutex);
        if (hotspot)
            apName = hotspot->ssid;
        attempt = attemptUuid;
    }
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    linkState = DriverLinkNone;
    if (!device || device->state < nm::DevicePrepare || device->state > nm::DeviceActivated)
        return;
    const NmAccessPoint* point = s.AccessPoint(device->activeAccessPoint);
    // Zarnwell's own join is to the network it asked for: an Enhanced Open
    // transition links on its hidden side, whose access point has a name of its own.
    const NmActiveConnection* active = s.Active(device->activeConnection);
    const bool ours = asked && active && !attempt.empty() && active->uuid == attempt;
    std::string name = ours                                ? asked->ssid
                       : point && !point->ssid.empty() ? std::string(point->ssid.begin(), point->ssid.end())
                       : asked                             ? asked->ssid
                                                           : std::string();
    if (device->mode == nm::ModeAccessPoint) {
        linkState = device->state == nm::DeviceActivated ? DriverLinkAccessPoint : DriverLinkNone;
        ParseMac(device->hwAddress, bssid);
        name = apName;
    } else {
        // Linked only once activated: an address still awaited, or never given, is no link.
        linkState = device->state == nm::DeviceActivated ? DriverLinkStation : DriverLinkAssociating;
        if (point)
            ParseMac(point->hwAddress, bssid);
    }
    CopyText(name, ssid, ssidSize);
}

void CNmDriverLibrary::RT_GetStatusSignalInfo(int& quality, int& reserved)
{
    if (!Session())
        return;
    reserved = 0;
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    const NmAccessPoint* point = device ? s.AccessPoint(device->activeAccessPoint) : nullptr;
    quality = point && device->state >= nm::DeviceIpConfig && device->state <= nm::DeviceActivated ? point->strength
                                                                                                   : 0;
}

uint32_t CNmDriverLibrary::RT_GetStatusDynamicRate()
{
    if (!Session())
        return 0;
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    if (!device || device->state < nm::DeviceIpConfig || device->state > nm::DeviceActivated)
        return 0;
    // Units of 100 bit/s.
    return device->bitrateKbps * 10;
}

void CNmDriverLibrary::RT_GetStatusSecurityInfo(int& encryption, int& authentication)
{
    if (!Session())
        return;
    std::optional<NmLinkRequest> asked = Request();
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    const NmAccessPoint* point = device ? s.AccessPoint(device->activeAccessPoint) : nullptr;
    LinkSecurityInfo info;
    if (point && device->state >= nm::DeviceIpConfig && device->state <= nm::DeviceActivated) {
        bool ours = asked && asked->ssid == std::string(point->ssid.begin(), point->ssid.end()) &&
                    asked->security.suite != SuiteEnterprise;
        info = ours ? SecurityInfoOf(asked->security, asked->security.cipher) : SecurityInfoOfAccessPoint(*point);
    }
    encryption = info.encryption;
    authentication = info.authentication;
}

namespace {

// NMDeviceStateReason as the user is told it.
int FailureOf(uint32_t reason)
{
    switch (reason) {
    case nm::ReasonNoSecrets:
    case nm::ReasonSupplicantDisconnect: return LinkFailureKey;
    case nm::ReasonSsidNotFound: return LinkFailureNotFound;
    case nm::ReasonIpConfigUnavailable:
    case nm::ReasonIpConfigExpired:
    case nm::ReasonDhcpStartFailed:
    case nm::ReasonDhcpError:
    case nm::ReasonDhcpFailed: return LinkFailureNoAddress;
    case nm::ReasonSupplicantTimeout: return LinkFailureTimeout;
    case nm::ReasonSupplicantConfigFailed:
    case nm::ReasonSupplicantFailed: return LinkFailureUnsupported;
    case nm::ReasonUserRequested: return LinkEndedByUser;
    default: return LinkFailureOther;
    }
}

} // namespace

// Whether the device's last scan lists a network of that name.
bool CNmDriverLibrary::Listed(const CNmState::Locked& s, const NmDevice& device, const std::string& ssid) const
{
    return std::any_of(device.accessPoints.begin(), device.accessPoints.end(), [&](const std::string& path) {
        const NmAccessPoint* point = s.AccessPoint(path);
        return point && std::string(point->ssid.begin(), point->ssid.end()) == ssid;
    });
}

int CNmDriverLibrary::RT_GetVerdictSeconds()
{
    // NetworkManager ends a join that has not associated after its supplicant timeout and
    // one without an address after the connection's DHCP timeout; a few seconds more for
    // its reason to arrive.
    return SupplicantTimeoutSeconds + StationDhcpTimeoutSeconds + 10;
}

int CNmDriverLibrary::RT_GetLinkFailure()
{
    std::string active;
    std::string preceding;
    int eapFailure = LinkFailureNone;
    std::optional<std::string> saeNetwork;
    {
        std::lock_guard lock(mutex);
        if (!session)
            return LinkFailureNone;
        if (attemptRefusal != LinkFailureNone)
            return attemptRefusal;
        active = attemptActive;
        preceding = attemptPreceding;
        if (request && request->security.suite == SuiteSae)
            saeNetwork = request->ssid;
        // Not listening to wpa_supplicant, a refused 802.1X join cannot be told apart.
        eapFailure = attemptEapFailure != LinkFailureNone                     ? attemptEapFailure
                     : attemptEnterprise && attemptSupplicant.empty() ? LinkFailureSignIn
                                                                              : LinkFailureNone;
    }
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    if (!device)
        return LinkFailureNone;
    if (!active.empty() && device->endedActive == active) {
        // Ended, its reason still on the way: no verdict yet, rather than a wrong one.
        if (!device->endedReason)
            return LinkFailureNone;
        int failure = FailureOf(*device->endedReason);
        // NetworkManager ends a refused server as refused secrets: the supplicant knows better.
        if (failure == LinkFailureKey && eapFailure != LinkFailureNone)
            return eapFailure;
        // A refused SAE password stops the supplicant before it associates, and NetworkManager
        // then ends as if the network were gone (nm-device-wifi.c, ssid_found unset).
        if (failure == LinkFailureNotFound && saeNetwork && Listed(s, *device, *saeNetwork))
            return LinkFailureKey;
        return failure;
    }
    // Whoever made the link, a disconnect asked for anywhere holds; one
    // before the attempt began is not the attempt's end.
    bool idle = device->activeConnection.size() <= 1 && device->state <= nm::DeviceDisconnected;
    bool byUser = device->endedReason == nm::ReasonUserRequested && device->endedActive != ownEnded &&
                  device->endedActive != preceding;
    return idle && !device->endedActive.empty() && byUser ? LinkEndedByUser : LinkFailureNone;
}

void CNmDriverLibrary::EapStatus(const std::string& path, const std::string& status, const std::string& parameter)
{
    // wpa_supplicant's eap.c: the TLS layer's reason for a refused chain, or "success".
    if (status != "remote certificate verification" || parameter == "success")
        return;
    std::lock_guard lock(mutex);
    if (attemptSupplicant.empty() || path != attemptSupplicant)
        return;
    attemptEapFailure = parameter.find("omain") != std::string::npos ? LinkFailureDomain : LinkFailureCertificate;
}

void CNmDriverLibrary::ActivationEnded(const std::string& active, bool activated)
{
    std::string uuid;
    {
        std::lock_guard lock(mutex);
        if (active != attemptActive || !attemptCreated)
            return;
        attemptCreated = false;
        if (activated)
            return;
        uuid = attemptUuid;
    }
    bus.Post([uuid](sdbus::IConnection& connection) {
        std::string problem;
        if (!nm::DeleteConnection(connection, uuid, problem))
            Say("did not remove a connection that never linked", problem);
    });
}

bool CNmDriverLibrary::StartedActivationOf(const std::string& uuid)
{
    std::string active;
    {
        std::lock_guard lock(mutex);
        if (uuid.empty() || uuid != attemptUuid)
            return false;
        active = attemptActive;
    }
    auto s = state.Lock();
    const NmDevice* device = s.Device();
    return device && !active.empty() && device->activeConnection == active;
}

void CNmDriverLibrary::DisconnectDevice()
{
    std::string device;
    {
        auto s = state.Lock();
        const NmDevice* d = s.Device();
        // Nothing to end: no call at all.
        if (!d || d->state < nm::DevicePrepare || d->state > nm::DeviceActivated)
            return;
        device = s.DevicePath();
    }
    // The panel's Disconnect sends two calls that each end the link: one goes.
    if (disconnecting.exchange(true))
        return;
    // Asked from the window's thread, which never waits for NetworkManager's answer.
    bus.Post([this, device](sdbus::IConnection& connection) {
        std::string problem;
        if (!nm::Disconnect(connection, device, problem))
            Say("did not disconnect", problem);
        disconnecting = false;
    });
}

void CNmDriverLibrary::RT_Disassociate()
{
    {
        std::lock_guard lock(mutex);
        // The access point is replaced by the link that follows, or kept when
        // that asks for it as it runs: phones stay on where nothing changes.
        if (!session || apMode)
            return;
        request.reset();
    }
    DisconnectDevice();
}

void CNmDriverLibrary::RT_ACM_Disconnect()
{
    RT_Disassociate();
}

void CNmDriverLibrary::RT_ACM_Delete_AllProfiles()
{
    // The library's own profiles; NetworkManager's connections are the user's
    // and stay. Nor does the device disconnect: the link that follows replaces
    // what runs, and a disconnect would keep NetworkManager from bringing the
    // user's own network back by itself (nm-device.c disconnect_cb).
}

void CNmDriverLibrary::RT_SetNetworkType(int)
{
    // The link call says whether it joins an access point or an ad hoc network.
}

// Power saving, rates and preamble are the device driver's own business under
// NetworkManager; what the adapter reads back is what it set.
int CNmDriverLibrary::RT_GetPowerSaveMode()
{
    std::lock_guard lock(mutex);
    return powerSaveMode;
}

void CNmDriverLibrary::RT_SetPowerSaveMode(int mode)
{
    std::lock_guard lock(mutex);
    powerSaveMode = mode;
}

void CNmDriverLibrary::RT_GetRates(int& rate1, int& rate2, int& rate3, int& rate4, int& rate5)
{
    std::lock_guard lock(mutex);
    rate1 = rates[0];
    rate2 = rates[1];
    rate3 = rates[2];
    rate4 = rates[3];
    rate5 = rates[4];
}

void CNmDriverLibrary::RT_SetRates(bool rate1, int rate2, int rate3, int rate4, int rate5)
{
    std::lock_guard lock(mutex);
    rates = {rate1 ? 1 : 0, rate2, rate3, rate4, rate5};
}

int CNmDriverLibrary::RT_GetPreambleMode()
{
    std::lock_guard lock(mutex);
    return preambleMode;
}

void CNmDriverLibrary::RT_SetPreambleMode(int mode)
{
    std::lock_guard lock(mutex);
    preambleMode = mode;
}

void CNmDriverLibrary::RT_PasswordHash(const char*, int, const char*, int, uint8_t (&)[100])
{
    // Nobody reads its answer; NetworkManager derives the key itself.
}

void CNmDriverLibrary::RT_ACM_LinkVuvProfileNew(const VuvProfile& profile, const char (&)[33],
                                                const char (&ssid)[33], int infrastructure, int flag1, int flag2)
{
    if (!Session())
        return;
    std::string name(ssid, strnlen(ssid, 32));
    if (flag1 == 0 && flag2 == 0)
        LinkStation(name, infrastructure != 0);
    else if (flag1 == 1 && flag2 == 1)
        LinkAccessPoint(profile, name);
}

void CNmDriverLibrary::LinkStation(const std::string& ssid, bool infrastructure)
{
    NmLinkRequest link;
    std::optional<std::array<uint8_t, 6>> bssid;
    {
        std::lock_guard lock(mutex);
        if (apMode || ssid.empty())
            return;
        CLinkSettings association = settings.TakeForAssociation();
        link.ssid = ssid;
        link.infrastructure = infrastructure;
        link.security = association.Security(infrastructure);
        bssid = association.Bssid();
        request = link;
    }
    std::string device;
    std::string iface; // for an 802.1X join: where wpa_supplicant tells why it failed
    std::string specific = "/";
    // A listed network whose name goes on after a NUL byte: the records carry
    // its name only up to there, and that name alone is another network.
    bool cutName = false;
    std::string preceding;
    {
        auto s = state.Lock();
        const NmDevice* d = s.Device();
        if (!d)
            return;
        device = s.DevicePath();
        preceding = d->endedActive;
        if (link.security.suite == SuiteEnterprise)
            iface = d->iface;
        // Not in the last scan: NetworkManager has to ask for it by name.
        link.hidden = true;
        for (const std::string& path : d->accessPoints) {
            const NmAccessPoint* point = s.AccessPoint(path);
            if (point && CutAtNul(point->ssid, ssid))
                cutName = true;
            if (!point || std::string(point->ssid.begin(), point->ssid.end()) != ssid)
                continue;
            link.hidden = false;
            // NetworkManager shows the chosen access point as current; the connection names
            // no BSSID, so the supplicant still roams among the network's access points.
            uint8_t mac[6] = {};
            if (bssid && ParseMac(point->hwAddress, mac) && std::equal(mac, mac + 6, bssid->begin()))
                specific = path;
        }
    }
    NmSettings connection;
    NmConnectionIdentity identity = IdentityFor(ssid, infrastructure, places.user);
    int unusable = LinkFailureNone;
    if (places.user.empty()) {
        // A connection without permissions would be every user's, its key too.
        Say(("did not connect to " + identity.id).c_str(),
            "the user's name could not be read, and a connection without it would be every user's");
        unusable = LinkFailureRefused;
    } else if (link.hidden && cutName) {
        Say(("did not connect to " + identity.id).c_str(), "its name goes on after a NUL byte");
        unusable = LinkFailureUnsupported;
    }
    try {
        // A security NetworkManager cannot join with what it was given never links.
        if (unusable == LinkFailureNone && !StationSettings(link, identity, connection))
            unusable = LinkFailureUnsupported;
    } catch (const sdbus::Error& error) {
        // A value D-Bus cannot carry fails this link, not the program.
        Say(("did not connect to " + identity.id).c_str(), error.getMessage());
        unusable = LinkFailureOther;
    }
    {
        std::lock_guard lock(mutex);
        attemptUuid = identity.uuid;
        attemptActive.clear();
        attemptRefusal = unusable;
        attemptCreated = false;
        attemptEnterprise = link.security.suite == SuiteEnterprise;
        attemptSupplicant.clear();
        attemptEapFailure = LinkFailureNone;
        attemptPreceding = preceding;
    }
    if (unusable != LinkFailureNone)
        return;
    std::vector<std::string> uuids;
    for (int choice = 0; choice < IdentityChoices; ++choice)
        uuids.push_back(IdentityFor(ssid, infrastructure, places.user, choice).uuid);
    bus.Run([this, connection, identity, uuids, device, specific, iface](sdbus::IConnection& bus) {
        std::string supplicant;
        std::string unanswered; // the failure is then told as NetworkManager tells it
        if (!iface.empty() && nm::SupplicantInterface(bus, iface, supplicant, unanswered)) {
            std::lock_guard lock(mutex);
            if (attemptUuid == identity.uuid)
                attemptSupplicant = supplicant;
        }
        std::string uuid, active;
        bool created = false;
        nm::Refusal refusal;
        bool started = nm::ActivateOwnConnection(bus, connection, uuids, device, specific, uuid, active, created,
                                                 refusal);
        {
            // Recorded before any secrets request for it is dispatched on this thread.
            std::lock_guard lock(mutex);
            if (attemptUuid == identity.uuid) {
                attemptUuid = uuid;
                attemptActive = active;
                attemptRefusal = started ? LinkFailureNone : refusal.failure;
                attemptCreated = started && created;
            }
        }
        if (started)
            return;
        Say(("did not connect to " + identity.id).c_str(), refusal.problem);
        // Made for this attempt alone, it goes with it.
        std::string problem;
        if (created && !nm::DeleteConnection(bus, uuid, problem))
            Say("did not remove a connection that never linked", problem);
    });
}
