/*
 * Holds the simulated world behind one mutex: the adapter settings, networks, connections, phones,
 * access point, station link, WPS, DHCP server and hosted network. It answers both the control
 * side and the driver library. Public methods take the mutex themselves and call the helpers
 * suffixed Locked, which expect it to be held already. The driver library goes through Lock(),
 * whose Locked object takes the mutex, reads the time once and settles the phones before any
 * change. State that depends on time (link, lease, access point, phones) is worked out from the
 * clock when asked. Configure, Plug, Unplug and Disable end the session through LoseSessionLocked.
 */
#include "sim/CSimWorld.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "adapter/driver_library/WpsPin.h"
#include "platform/HexText.h"

CSimWorld::CSimWorld(CClock& clock) : clock(clock)
{
    // Starting through Configure makes the initial state the same as after any reconfiguration.
    Configure(SimAdapterSettings{});
}

void CSimWorld::Configure(const SimAdapterSettings& newSettings)
{
    std::lock_guard lock(mutex);
    settings = newSettings;
    // New settings end any session and re-arm the number of initialisation failures to play out.
    LoseSessionLocked();
    initFailuresLeft = settings.initFailures;
}

SimAdapterSettings CSimWorld::Settings()
{
    std::lock_guard lock(mutex);
    return settings;
}

bool CSimWorld::AddNetwork(SimNetwork& network, std::string& error)
{
    SimNetwork stored = network;
    // Validation runs on a copy before locking, so on failure the caller's network is left
    // untouched.
    if (!stored.Finish(error))
        return false;
    std::lock_guard lock(mutex);
    if (networks.size() >= maxNetworks) {
        error = "the world holds " + std::to_string(maxNetworks) + " networks already";
        return false;
    }
    if (stored.bssid == std::array<uint8_t, 6>{}) {
        // A locally administered address nobody else has, found in one pass.
        std::bitset<256> taken;
        for (const SimNetwork& other : networks)
            if (other.bssid[0] == 0x02 && other.bssid[1] == 0x5a && !other.bssid[2] && !other.bssid[3] && !other.bssid[4])
                taken.set(other.bssid[5]);
        int n = 1;
        while (n < 255 && taken[n])
            ++n;
        stored.bssid = {0x02, 0x5a, 0x00, 0x00, 0x00, uint8_t(n)};
    }
    if (FindLocked(stored.bssid)) {
        error = "a network with bssid " + SimMacText(stored.bssid) + " exists";
        return false;
    }
    networks.push_back(stored);
    // The caller gets the stored network back, with the chosen BSSID and whatever Finish filled
    // in.
    network = std::move(stored);
    return true;
}

int CSimWorld::RemoveNetworks(std::string_view ssidOrBssid)
{
    std::lock_guard lock(mutex);
    std::array<uint8_t, 6> bssid{};
    // Text that parses as a MAC address selects by BSSID; any other text selects by SSID.
    bool byBssid = ParseMac(ssidOrBssid, bssid.data(), ":-");
    auto doomed = [&](const SimNetwork& n) { return byBssid ? n.bssid == bssid : n.ssid == ssidOrBssid; };
    // The link is dropped before removal, while FindLocked can still find its network.
    if (link.Active()) {
        SimNetwork* linked = FindLocked(link.Bssid());
        if (linked && doomed(*linked))
            link.Drop();
    }
    auto end = std::remove_if(networks.begin(), networks.end(), doomed);
    int removed = int(networks.end() - end);
    networks.erase(end, networks.end());
    return removed;
}

bool CSimWorld::SetNetwork(const std::array<uint8_t, 6>& bssid,
                           const std::vector<std::pair<std::string, std::string>>& changes, std::string& error)
{
    std::lock_guard lock(mutex);
    SimNetwork* network = FindLocked(bssid);
    if (!network) {
        error = "no network with bssid " + SimMacText(bssid);
        return false;
    }
    // Changes apply to a copy, so a failing key, value or Finish leaves the stored network as it
    // was.
    SimNetwork changed = *network;
    for (const auto& [key, value] : changes)
        if (!changed.Set(key, value, error))
            return false;
    if (!changed.Finish(error))
        return false;
    // Keeping the same BSSID is no collision; only moving onto another network's BSSID is refused.
    if (changed.bssid != bssid && FindLocked(changed.bssid)) {
        error = "a network with bssid " + SimMacText(changed.bssid) + " exists";
        return false;
    }
    // A live link to this network survives only the changes its SurvivesChange accepts.
    if (link.Active() && link.Bssid() == bssid && !link.SurvivesChange(changed))
        link.Drop();
    *network = std::move(changed);
    return true;
}

void CSimWorld::RemoveAllNetworks()
{
    std::lock_guard lock(mutex);
    link.Drop();
    networks.clear();
}

std::vector<SimNetworkState> CSimWorld::Networks()
{
    // The time is read once before locking and serves every network in the reply.
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    bool up = LinkStateLocked(now) == LinkUp;
    std::vector<SimNetworkState> states;
    for (const SimNetwork& n : networks)
        states.push_back({n, n.QualityAt(now.count()), up && n.bssid == link.Bssid()});
    return states;
}

bool CSimWorld::Plug()
{
    {
        std::lock_guard lock(mutex);
        // Plugging an adapter that is already plugged is refused, so no second arrival notice goes
        // out.
        if (settings.plugged)
            return false;
        settings.plugged = true;
        LoseSessionLocked();
        initFailuresLeft = settings.initFailures;
    }
    // The notice goes out after the world mutex is released; NotifyDevice takes it again only to
    // build the record.
    NotifyDevice(DeviceArrival);
    return true;
}

bool CSimWorld::Unplug()
{
    {
        std::lock_guard lock(mutex);
        if (!settings.plugged)
            return false;
        LoseSessionLocked();
        settings.plugged = false;
    }
    NotifyDevice(DeviceRemoveComplete);
    return true;
}

bool CSimWorld::Disable()
{
    std::lock_guard lock(mutex);
    if (!settings.plugged || settings.disabled)
        return false;
    // Only a plugged, enabled adapter can be disabled, and disabling ends the session.
    LoseSessionLocked();
    settings.disabled = true;
    return true;
}

bool CSimWorld::Enable()
{
    std::lock_guard lock(mutex);
    if (!settings.plugged || !settings.disabled)
        return false;
    settings.disabled = false;
    // Enabling re-arms the initialisation failures, as a fresh plug does.
    initFailuresLeft = settings.initFailures;
    return true;
}

void CSimWorld::PressWpsButton()
{
    std::lock_guard lock(mutex);
    // The button counts only while the adapter is present.
    if (PresentLocked())
        buttonPressed = true;
}

namespace {
// How long a router's push button or entered PIN stays open after it is triggered: two minutes.
constexpr Ms WalkTime{120000};
}

SimNetwork* CSimWorld::FindRegistrarLocked(std::string_view ssidOrBssid, std::string& error)
{
    std::array<uint8_t, 6> bssid{};
    bool byBssid = ParseMac(ssidOrBssid, bssid.data(), ":-");
    for (SimNetwork& n : networks)
        if ((byBssid ? n.bssid == bssid : n.ssid == ssidOrBssid) && n.wps)
            return &n;
    error = "no router " + SimQuoted(ssidOrBssid) + " runs WPS";
    return nullptr;
}

bool CSimWorld::PressRouterWps(std::string_view ssidOrBssid, std::string& error)
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    SimNetwork* router = FindRegistrarLocked(ssidOrBssid, error);
    if (!router)
        return false;
    // Each press restarts the window from now instead of extending it.
    router->pbcUntil = now + WalkTime;
    return true;
}

bool CSimWorld::EnterRouterPin(std::string_view ssidOrBssid, std::string_view pin, std::string& error)
{
    // The PIN is checked before locking, and a bad one leaves the router's earlier PIN and window
    // as they were.
    if (!WpsPinValid(pin)) {
        error = "the router refuses " + SimQuoted(pin) + ": not a PIN of 4 digits or 8 with their checksum";
        return false;
    }
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    SimNetwork* router = FindRegistrarLocked(ssidOrBssid, error);
    if (!router)
        return false;
    router->enteredPin = std::string(pin);
    router->pinUntil = now + WalkTime;
    return true;
}

std::vector<SimNetwork*> CSimWorld::WpsPartnersLocked(Ms now)
{
    std::vector<SimNetwork*> partners;
    // There are no partners without a session, an active WPS run, the radio on and station mode.
    if (!SessionLocked() || !wps.Active() || !radioOn || apMode)
        return partners;
    bool pushButton = wps.Method() == 2;
    for (SimNetwork& n : networks) {
        if (!n.wps || !n.inRange || !n.infrastructure)
            continue;
        // Push button meets every router whose window is still open; PIN also needs the router's
        // entered PIN to equal the station's.
        bool meets = pushButton ? now < n.pbcUntil : now < n.pinUntil && n.enteredPin == wps.Pin();
        if (meets)
            partners.push_back(&n);
    }
    return partners;
}

SimStatus CSimWorld::Status()
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    SimStatus status{};
    status.plugged = settings.plugged;
    status.disabled = settings.disabled;
    status.radioOn = radioOn;
    status.apMode = apMode;
    status.softApRunning = AccessPointUpLocked(now);
    status.softApSsid = accessPoint.Ssid();
    status.softApChannel = accessPoint.Channel();
    status.softApSecurity = accessPoint.Security();
    status.softApCipher = accessPoint.Cipher();
    status.softApPassphrase = accessPoint.Passphrase();
    // Phones are settled under the same lock and time as the rest of the snapshot, so their states
    // agree with softApRunning.
    SettlePhonesLocked(now);
    status.phones = phones.Views();
    status.sharing = sharing.Enabled();
    status.sharingAllowed = computer.sharingAllowed;
    status.sharedConnection = sharing.PublicConnection();
    const SimConnection* shared = FindConnectionLocked(sharing.PublicConnection());
    // A shared connection the world does not know reads as down.
    status.sharedConnectionUp = shared && shared->connected;
    status.softApIcsConnection = sharing.SoftApIcsConnection();
    status.sharingDhcp = sharing.DhcpText();
    status.dhcpServerPid = dhcpServer.Pid();
    status.dhcpServerRange = dhcpServer.Running() ? dhcpServer.Range() : "";
    status.hostedNetwork = hostedNetwork.Running() ? HostedRunning
                           : hostedNetwork.Enabled() ? HostedEnabled
                                                     : HostedDisabled;
    status.wpsRunning = wps.Active();
    status.wpsMethod = wps.Method();
    status.wpsPin = wps.Pin();
    status.link = LinkStateLocked(now);
    if (status.link != LinkDown) {
        status.ssid = link.Ssid();
        status.bssid = link.Bssid();
    }
    status.address = PresentLocked() ? AddressLocked(now) : "0.0.0.0";
    return status;
}

void CSimWorld::SetDeviceChangeListener(std::function<void(uint32_t, const void*)> newListener)
{
    std::lock_guard lock(listenerMutex);
    listener = std::move(newListener);
}

std::string CSimWorld::DeviceName()
{
    std::lock_guard lock(mutex);
    return settings.name;
}

std::string CSimWorld::ConnectionName()
{
    std::lock_guard lock(mutex);
    return settings.connectionName;
}

bool CSimWorld::ReleaseAddress(std::string_view connection)
{
    std::lock_guard lock(mutex);
    // Only the adapter's own connection name is accepted; any other name returns false and changes
    // nothing.
    if (connection != settings.connectionName)
        return false;
    link.Release();
    return true;
}

bool CSimWorld::RenewAddress(std::string_view connection)
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    if (connection != settings.connectionName)
        return false;
    // Renewal starts the lease wait again from now, using the configured DHCP delay.
    link.Renew(now, settings.dhcpDelay);
    return true;
}

bool CSimWorld::SystemAdapter(std::string& deviceName, std::string& address)
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    if (!PresentLocked())
        return false;
    deviceName = settings.name;
    address = AddressLocked(now);
    return true;
}

uint32_t CSimWorld::StartDhcpServer(std::string_view server, std::string_view first, std::string_view last)
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    // Above any pid_max Linux allows (2^22), so no real process is shadowed.
    uint32_t pid = 5000000 + ++lastPid;
    // A pid is used up even when Start fails and 0 is returned; phones settle against the old
    // server state before the new one takes over.
    SettlePhonesLocked(now);
    return dhcpServer.Start(pid, server, first, last) ? pid : 0;
}

bool CSimWorld::QuitDhcpServer()
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    // Refused when nothing runs or when the computer is set not to quit on request.
    if (!dhcpServer.Running() || !computer.dhcpQuits)
        return false;
    SettlePhonesLocked(now);
    dhcpServer.Stop();
    return true;
}

bool CSimWorld::TerminateDhcpServer(uint32_t pid)
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    // A zero pid is always refused, as is any pid other than the running server's.
    if (!pid || pid != dhcpServer.Pid() || !computer.dhcpTerminable)
        return false;
    SettlePhonesLocked(now);
    dhcpServer.Stop();
    return true;
}

uint32_t CSimWorld::DhcpServerPid()
{
    std::lock_guard lock(mutex);
    return dhcpServer.Pid();
}

void CSimWorld::ConfigureComputer(const SimComputerSettings& newComputer)
{
    std::lock_guard lock(mutex);
    computer = newComputer;
    // The hosted network takes its part of the computer settings at once.
    hostedNetwork.Configure(computer.hostedNetwork);
}

bool CSimWorld::SetHostedNetwork(std::string_view action, std::string& error)
{
    std::lock_guard lock(mutex);
    if (action == "start") {
        // It runs on the adapter, which must be there with its radio on and free.
        if (!PresentLocked() || !radioOn || apMode) {
            error = "the hosted network needs the adapter present, its radio on and in station mode";
            return false;
        }
        if (!hostedNetwork.Start()) {
            error = "the hosted network is disabled";
            return false;
        }
        return true;
    }
    // Stop, enable and disable always succeed, whatever the adapter's state.
    if (action == "stop")
        hostedNetwork.Stop();
    else if (action == "enable" || action == "disable")
        hostedNetwork.SetEnabled(action == "enable");
    else {
        error = "expected start, stop, enable or disable";
        return false;
    }
    return true;
}

void CSimWorld::AllowSharing(bool allowed)
{
    std::lock_guard lock(mutex);
    computer.sharingAllowed = allowed;
}

bool CSimWorld::AddConnection(SimConnection& connection, std::string& error)
{
    SimConnection stored = connection;
    if (!stored.Finish(error))
        return false;
    std::lock_guard lock(mutex);
    // Connection names are unique, and a duplicate is refused before anything is stored.
    if (FindConnectionLocked(stored.name)) {
        error = "a connection named " + SimQuoted(stored.name) + " exists";
        return false;
    }
    connections.push_back(stored);
    connection = stored;
    return true;
}

void CSimWorld::RemoveAllConnections()
{
    std::lock_guard lock(mutex);
    connections.clear();
}

bool CSimWorld::SetConnectionUp(std::string_view name, bool up)
{
    std::lock_guard lock(mutex);
    SimConnection* connection = FindConnectionLocked(name);
    if (!connection)
        return false;
    connection->connected = up;
    return true;
}

std::vector<SimConnection> CSimWorld::Connections()
{
    std::lock_guard lock(mutex);
    return connections;
}

bool CSimWorld::AddPhone(SimPhone& phone, std::string& error)
{
    SimPhone stored = phone;
    if (!stored.Finish(error))
        return false;
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    // Settling first brings the other phones up to now; the new phone's arrival time is now.
    SettlePhonesLocked(now);
    phones.Add(now, stored);
    phone = stored;
    return true;
}

bool CSimWorld::RemovePhone(std::string_view name)
{
    std::lock_guard lock(mutex);
    return phones.Remove(name);
}

void CSimWorld::RemoveAllPhones()
{
    std::lock_guard lock(mutex);
    // Replacing the whole object also drops every address the phones held.
    phones = CSimPhones{};
}

std::vector<SimPhoneView> CSimWorld::Phones()
{
    Ms now = clock.Now();
    std::lock_guard lock(mutex);
    SettlePhonesLocked(now);
    return phones.Views();
}

bool CSimWorld::AccessPointUpLocked(Ms now) const
{
    // The access point counts as up only in access-point mode, with the radio on and the access
    // point itself reporting up at now.
    return apMode && accessPoint.Up(now) && radioOn;
}

bool CSimWorld::DhcpAnswersLocked(Ms now)
{
    // Leases come only from a running server that serves on the adapter's current address, so a
    // server started for any other address hands out nothing.
    return dhcpServer.Running() && PresentLocked() && AddressLocked(now) == dhcpServer.Server();
}

void CSimWorld::SettlePhonesLocked(Ms now)
{
    // Worked out once before settling, so every lease request in one pass gets the same answer.
    bool answers = DhcpAnswersLocked(now);
    phones.Settle(now, accessPoint, AccessPointUpLocked(now), settings.linkDelay,
                  [&](const std::vector<std::string>& taken) {
                      return answers ? dhcpServer.FreeAddress(taken) : std::string();
                  });
}

SimConnection* CSimWorld::FindConnectionLocked(std::string_view name)
{
    for (SimConnection& connection : connections)
        if (connection.name == name)
            return &connection;
    return nullptr;
}

std::string CSimWorld::AddressLocked(Ms now)
{
    bool stationUp = LinkStateLocked(now) == LinkUp;
    bool apUp = AccessPointUpLocked(now);
    if (!stationUp && !apUp)
        return "0.0.0.0";
    if (staticAddress)
        return staticIp;
    if (apUp)
        return LinkLocalLocked();
    if (!link.Leased(now))
        return "0.0.0.0";
    const SimNetwork* network = FindLocked(link.Bssid());
    if (!network)
        return "0.0.0.0";
    return network->dhcp ? network->address : LinkLocalLocked();
}

std::string CSimWorld::LinkLocalLocked() const
{
    // The automatic private address the system picks when no lease comes.
    return "169.254." + std::to_string(settings.mac[4] % 254 + 1) + "." + std::to_string(settings.mac[5]);
}

void CSimWorld::LoseSessionLocked()
{
    // Everything tied to one session goes, and the radio returns to its configured state.
    session = false;
    link.Drop();
    station = CLinkSettings{};
    accessPoint.Reset(clock.Now());
    hostedNetwork.Stop();
    wps.Stop();
    apMode = false;
    scanReady = false;
    buttonPressed = false;
    radioOn = settings.radioOn;
}

SimNetwork* CSimWorld::FindLocked(const std::array<uint8_t, 6>& bssid)
{
    for (SimNetwork& n : networks)
        if (n.bssid == bssid)
            return &n;
    return nullptr;
}

void CSimWorld::NotifyDevice(uint32_t eventType)
{
    DeviceBroadcast record;
    {
        std::lock_guard lock(mutex);
        // The record is built under the world mutex and delivered after it is released.
        record = MakeDeviceBroadcast(settings.name);
    }
    // The call runs under the listener's own lock, so that replacing the
    // listener waits for it. No deadlock: listeners only post the
    // notification or ask the library, which takes `mutex` alone, and
    // nothing takes the listener's lock while holding `mutex`.
    std::lock_guard lock(listenerMutex);
    if (listener)
        listener(eventType, &record);
}

CSimWorld::Locked CSimWorld::Lock()
{
    return Locked(*this);
}

// Every call on this object uses the one time read here.
CSimWorld::Locked::Locked(CSimWorld& world) : world(world), now(world.clock.Now()), lock(world.mutex)
{
    // The phones act on what they saw up to now, before this call changes anything.
    world.SettlePhonesLocked(now);
}

bool CSimWorld::Locked::OpenSession()
{
    if (!Present())
        return false;
    // A session that is already open stays open without spending a failure.
    if (world.session)
        return true;
    // Each simulated initialisation failure uses up one attempt: with initFailures at 2 the calls
    // give false, false, then true.
    if (world.initFailuresLeft > 0) {
        --world.initFailuresLeft;
        return false;
    }
    world.session = true;
    // With surveyEmptyFirst, surveys return nothing until Rescan.
    world.scanReady = !world.settings.surveyEmptyFirst;
    return true;
}

void CSimWorld::Locked::CloseSession()
{
    world.session = false;
    world.link.Drop();
    // Closing keeps the radio, mode and WPS state; only the link, access point and station
    // settings go.
    world.accessPoint.Stop(now);
    world.station = CLinkSettings{};
}

void CSimWorld::Locked::SetRadio(bool on)
{
    // Setting the radio to its current state changes nothing and keeps the link.
    if (world.radioOn == on)
        return;
    world.radioOn = on;
    world.link.Drop();
    world.hostedNetwork.Stop();
    // The scan results went with the radio.
    world.scanReady = on && !world.settings.surveyEmptyFirst;
}

std::string CSimWorld::Locked::NextPin()
{
    // Packs the six MAC bytes into the low 48 bits and puts the counter above them, so each call
    // seeds a different PIN for this adapter.
    uint64_t seed = 0;
    for (uint8_t byte : world.settings.mac)
        seed = seed << 8 | byte;
    return WpsPinFrom(seed ^ (uint64_t(++world.pinCounter) << 48));
}

int CSimWorld::Locked::Survey(SurveyBuffer& buffer)
{
    if (!world.radioOn || world.apMode || !world.scanReady)
        return 0;
    int count = 0;
    for (const SimNetwork& n : world.networks) {
        // Networks out of range are skipped, and at most MaxNetworks records are filled; any
        // further ones are left out.
        if (!n.inRange || count == MaxNetworks)
            continue;
        n.FillRecord(buffer.records[count++], n.QualityAt(now.count()));
    }
    return count;
}

void CSimWorld::Locked::Rescan()
{
    if (world.radioOn && !world.apMode)
        world.scanReady = true;
}

void CSimWorld::Locked::Associate(std::string_view ssid, bool infrastructure)
{
    // The link drops and the target BSSID is used up even when no association follows.
    world.link.Drop();
    CLinkSettings config = world.station.TakeForAssociation();
    if (!world.radioOn || world.apMode || ssid.empty())
        return;
    const SimNetwork* best = nullptr;
    int bestQuality = -1;
    for (const SimNetwork& n : world.networks) {
        if (!n.inRange || n.ssid != ssid || n.infrastructure != infrastructure)
            continue;
        // With a target BSSID, only that network qualifies.
        if (config.Bssid() && n.bssid != *config.Bssid())
            continue;
        int quality = n.QualityAt(now.count());
        // The strict comparison keeps the first of equally strong networks.
        if (quality > bestQuality) {
            best = &n;
            bestQuality = quality;
        }
    }
    if (best)
        world.link.Start(now, *best, infrastructure, config.Security(infrastructure), world.settings.linkDelay,
                         world.settings.dhcpDelay);
}

void CSimWorld::Locked::Disassociate()
{
    world.link.Drop();
    world.accessPoint.Stop(now);
}

void CSimWorld::Locked::SwitchToApMode()
{
    // The system's hosted network holds the radio while it runs.
    if (world.apMode || world.hostedNetwork.Running())
        return;
    world.link.Drop();
    world.apMode = true;
}

void CSimWorld::Locked::SwitchToStationMode()
{
    world.apMode = false;
    world.accessPoint.Reset(now);
}

bool CSimWorld::Locked::AccessPointUp() const
{
    return world.AccessPointUpLocked(now);
}

void CSimWorld::Locked::Share(bool enable, std::string_view privateConnection, std::string_view publicConnection)
{
    if (!enable) {
        world.sharing.Set(false, "", "");
        return;
    }
    // The private side is the adapter's connection, by its device or its connection name.
    bool adapter = Present() && (privateConnection == world.settings.name ||
                                 privateConnection == world.settings.connectionName);
    // Sharing turns on only for the adapter's own connection, while the computer allows it and the
    // public connection exists; otherwise the call leaves sharing as it was.
    if (adapter && world.computer.sharingAllowed && world.FindConnectionLocked(publicConnection))
        world.sharing.Set(true, privateConnection, publicConnection);
}

bool CSimWorld::Locked::WpsExchange(WpsCredential& credential)
{
    std::vector<SimNetwork*> partners = world.WpsPartnersLocked(now);
    // No partner, or several of them, gives no credential.
    if (partners.size() != 1)
        return false;
    SimNetwork& router = *partners.front();
    router.FillWpsCredential(credential);
    // One exchange spends the router's windows and PIN and ends the station's WPS run.
    router.pbcUntil = Ms{-1};
    router.pinUntil = Ms{-1};
    router.enteredPin.clear();
    world.wps.Stop();
    return true;
}

bool CSimWorld::Locked::WpsOverlap()
{
    // Overlap is counted for push button only: two or more routers with open windows.
    return world.wps.Method() == 2 && world.WpsPartnersLocked(now).size() > 1;
}

void CSimWorld::Locked::SetAddress(bool automatic, std::string_view address)
{
    // A static address needs manual mode and a non-empty address; otherwise the adapter goes back
    // to automatic.
    world.staticAddress = !automatic && !address.empty();
    world.staticIp = world.staticAddress ? std::string(address) : std::string();
}
