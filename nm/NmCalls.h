#pragma once

#include <map>
#include <string>
#include <vector>

#include "nm/CNmState.h"
#include "nm/NmSettings.h"

namespace sdbus {
class IConnection;
}

// The method calls the backend makes on NetworkManager, each on the bus
// thread, each bounded by a timeout. Those that can fail say why in `problem`
// (NetworkManager's own message) and return false; none throws.
namespace nm {

// Every object NetworkManager has, from its object manager.
bool GetManagedObjects(sdbus::IConnection& bus, std::map<sdbus::ObjectPath, CNmState::Interfaces>& out,
                       std::string& problem);
bool HasOwner(sdbus::IConnection& bus);
// A round trip to NetworkManager; false when it does not answer.
bool Ping(sdbus::IConnection& bus);
bool RequestScan(sdbus::IConnection& bus, const std::string& device, std::string& problem);
bool Disconnect(sdbus::IConnection& bus, const std::string& device, std::string& problem);
bool SetWirelessEnabled(sdbus::IConnection& bus, bool enabled, std::string& problem);
// What NetworkManager's refusal of a call means for a link (a LinkFailure).
struct Refusal {
    int failure = 0;
    std::string problem; // NetworkManager's own message
};

// Adds the connection `settings` describe, or updates the user's own one,
// and activates it on `device`; `specificObject` is an access point, or "/"
// for NetworkManager's choice. Its uuid is the first of `uuids` that is free
// or names a connection this user sees: one another user holds, which
// NetworkManager hides and would not let a second have, is passed over.
// `uuid` is the one taken, `active` the activation; `created` tells whether
// the connection was added for it.
bool ActivateOwnConnection(sdbus::IConnection& bus, NmSettings settings, const std::vector<std::string>& uuids,
                           const std::string& device, const std::string& specificObject, std::string& uuid,
                           std::string& active, bool& created, Refusal& refusal);
// Removes the connection of `uuid`; nothing when there is none.
bool DeleteConnection(sdbus::IConnection& bus, const std::string& uuid, std::string& problem);
// Adds the access point's connection and activates it on `device` in one
// call: NetworkManager forgets the connection when it is deactivated, and
// deactivates it when this program's bus connection goes, so nothing of it
// outlives Zarnwell, also when it ends abruptly. `active` is the activation.
bool ActivateHotspot(sdbus::IConnection& bus, const NmSettings& settings, const std::string& device,
                     std::string& active, std::string& problem);
bool Deactivate(sdbus::IConnection& bus, const std::string& active, std::string& problem);
bool RegisterAgent(sdbus::IConnection& bus, std::string& problem);
// wpa_supplicant's object of the network interface `iface`, whose EAP signal
// tells why an 802.1X join failed; false when it has none or does not answer.
bool SupplicantInterface(sdbus::IConnection& bus, const std::string& iface, std::string& path, std::string& problem);

// How long a call may take before it counts as unanswered.
inline constexpr int CallTimeoutSeconds = 10;

} // namespace nm
