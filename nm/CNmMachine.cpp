/*
 * Wires the NetworkManager machine together and runs its bus-side start-up. The constructor routes
 * the state's device and activation callbacks to the listener and the library. Start launches the
 * bus thread with Watch as its first job: it makes the trusted-signal filter and the secret agent,
 * follows NetworkManager's and wpa_supplicant's names, subscribes to property, object and EAP
 * signals, then Reload reads every managed object. Whenever NetworkManager's name changes owner,
 * the state is cleared and, if a new owner exists, read again on the bus thread. The destructor
 * ends the control socket and the access point before the bus thread, and the bus thread before
 * the objects its handlers use.
 */
#include "nm/CNmMachine.h"

#include <pwd.h>
#include <cstdio>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "nm/CNmSecretAgent.h"
#include "nm/CTrustedSignals.h"
#include "nm/NmCalls.h"
#include "nm/NmNames.h"
#include "nm/NmSignals.h"

namespace {

// Property changes are taken from any object under NetworkManager's path; object additions and
// removals only from the object manager at /org/freedesktop.
const std::string PropertiesRule = "type='signal',interface='org.freedesktop.DBus.Properties',"
                                   "member='PropertiesChanged',path_namespace='/org/freedesktop/NetworkManager'";
const std::string ObjectsRule = "type='signal',interface='org.freedesktop.DBus.ObjectManager',path='/org/freedesktop'";
const std::string EapRule = "type='signal',interface='fi.w1.wpa_supplicant1.Interface',member='EAP'";
const std::string AgentManagerPath = "/org/freedesktop/NetworkManager/AgentManager";

} // namespace

// Looks up the effective user with the reentrant call. A lookup error, a missing entry or a record
// too large for the buffer all give an empty name.
std::string CurrentUserName()
{
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return found->pw_name;
}

CNmMachine::CNmMachine(CClock& clock, CSystem& system, CRegistry& registry, const std::string& busAddress,
                       const std::string& leaseFolder, const std::string& user)
    : user(user), bus(clock, busAddress), library(state, bus, CNmPlaces{user, busAddress, leaseFolder}),
      systemAdapters(state), sharingService(state),
      services{clock, system, registry, systemAdapters, launcher, sharingService}
{
    programHost.HostIn(launcher);
    // The listener is called with listenerMutex held, so SetDeviceChangeListener cannot replace it
    // during a call.
    state.onDeviceChange = [this](const std::string& name, bool removed) {
        DeviceBroadcast record = MakeDeviceBroadcast(name);
        std::lock_guard lock(listenerMutex);
        if (listener)
            listener(removed ? DeviceRemoveComplete : DeviceArrival, &record);
    };
    state.onActivationEnded = [this](const std::string& active, bool activated) {
        library.ActivationEnded(active, activated);
    };
}

CNmMachine::~CNmMachine()
{
    StopControl();
    library.StopAccessPoint();
    // The bus thread ends before what its handlers use goes.
    bus.Stop();
    // Both are made on the bus thread in Watch, so they are reset only once that thread has
    // stopped.
    trusted.reset();
    agent.reset();
}

bool CNmMachine::Start(std::string& problem)
{
    // Watch runs as the bus's setup. The Running check then reads whatever state that setup
    // loaded.
    if (!bus.Start([this](sdbus::IConnection& connection) { Watch(connection); }, problem))
        return false;
    if (!state.Lock().Running()) {
        problem = "NetworkManager is not running on the system bus";
        return false;
    }
    return true;
}

void CNmMachine::Settle()
{
    bus.Run([](sdbus::IConnection& connection) { nm::Ping(connection); });
}

void CNmMachine::Watch(sdbus::IConnection& connection)
{
    trusted = std::make_unique<CTrustedSignals>(connection);
    // The agent answers only for activations the library started and connections owned by `user`.
    // Senders must be the current owner of NetworkManager's name; an empty sender is refused.
    agent = std::make_unique<CNmSecretAgent>(
        connection, [this](const std::string& uuid) { return library.StartedActivationOf(uuid); },
        [this](const NmSettings& settings) { return OwnConnection(settings, user); },
        [this](const std::string& sender) { return !sender.empty() && sender == trusted->Owner(nm::Service); });
    trusted->Follow(nm::Service, [this](const std::string& owner) {
        // Stopped: nothing of it is known. Started again: read it anew.
        state.Clear();
        if (!owner.empty())
            bus.Post([this](sdbus::IConnection& c) { Reload(c); });
    });
    trusted->Follow(nm::SupplicantService);
    trusted->Listen(nm::Service, PropertiesRule, [this](sdbus::Message& message) {
        nm::ReadPropertiesChanged(message, message.getPath(), state);
    });
    trusted->Listen(nm::Service, ObjectsRule, [this, &connection](sdbus::Message& message) {
        // The agent manager appearing later, while unregistered, triggers registration with its
        // refusal reported.
        if (nm::ReadObjectsChanged(message, message.getMemberName(), state) == AgentManagerPath && !agentRegistered)
            RegisterAgent(connection, true);
    });
    trusted->Listen(nm::SupplicantService, EapRule, [this](sdbus::Message& message) {
        nm::ReadEapStatus(message, message.getPath(), library);
    });
    Reload(connection);
}

void CNmMachine::Reload(sdbus::IConnection& connection)
{
    // With no owner nothing is read, and the state is emptied instead of kept stale.
    if (!nm::HasOwner(connection)) {
        state.Clear();
        return;
    }
    std::string problem;
    std::map<sdbus::ObjectPath, CNmState::Interfaces> objects;
    if (nm::GetManagedObjects(connection, objects, problem)) {
        state.Load(objects);
        SayWhatTheVersionLacks();
    } else {
        state.Clear();
    }
    // A NetworkManager just started owns its name before it has exported
    // every object: its agent manager, not there yet, is asked when it comes.
    agentRegistered = false;
    // A refusal is reported only when the agent manager was already exported; otherwise its later
    // arrival retries.
    RegisterAgent(connection, objects.count(sdbus::ObjectPath(AgentManagerPath)) > 0);
}

void CNmMachine::RegisterAgent(sdbus::IConnection& connection, bool sayWhy)
{
    std::string problem;
    agentRegistered = nm::RegisterAgent(connection, problem);
    // Without it a wrong key would bring the desktop's prompt; the attempt still runs.
    if (!agentRegistered && sayWhy)
        std::fprintf(stderr, "zarnwell: NetworkManager did not take Zarnwell's secret agent: %s\n", problem.c_str());
}

void CNmMachine::SayWhatTheVersionLacks()
{
    NmManager manager = state.Lock().Manager();
    // Silent once told or when the hotspot version is met. Otherwise, below the station version
    // the whole program is said to need a newer one; between the two, only SoftAP mode is.
    if (versionTold || manager.AtLeast(NmHotspotMajor, NmHotspotMinor))
        return;
    versionTold = true;
    if (!manager.AtLeast(NmStationMajor, NmStationMinor))
        std::fprintf(stderr, "zarnwell: NetworkManager %s is older than %d.%d: Zarnwell needs %d.%d or newer\n",
                     manager.version.c_str(), NmStationMajor, NmStationMinor, NmStationMajor, NmStationMinor);
    else
        std::fprintf(stderr, "zarnwell: NetworkManager %s is older than %d.%d: SoftAP mode needs %d.%d or newer\n",
                     manager.version.c_str(), NmHotspotMajor, NmHotspotMinor, NmHotspotMajor, NmHotspotMinor);
}

void CNmMachine::SetDeviceChangeListener(std::function<void(uint32_t, const void*)> newListener)
{
    std::lock_guard lock(listenerMutex);
    listener = std::move(newListener);
}

bool CNmMachine::StartControl(const std::string& path)
{
    // The control server answers every line with the same error, since this machine has no
    // simulated adapter.
    control.emplace(path, [](std::string_view) {
        return std::string("error: this Zarnwell manages the computer's own Wi-Fi through NetworkManager; "
                           "zarnwell-sim drives only the simulated adapter (start Zarnwell with "
                           "ZARNWELL_BACKEND=simulated)");
    });
    return control->Start();
}

void CNmMachine::StopControl()
{
    control.reset();
}
