/*
 * Wraps each NetworkManager D-Bus method the backend uses in a function that catches sdbus::Error
 * and turns it into false plus a message, so callers on the bus thread never see an exception.
 * Each call builds a fresh proxy through Proxy and is bounded by Timeout, except the
 * wpa_supplicant lookup. ActivateOwnConnection chains several calls: a uuid lookup per candidate,
 * then an add or update, then an activation, with a failure classified by Refused into a
 * LinkFailure value.
 */
#include "nm/NmCalls.h"

#include <chrono>

#include <sdbus-c++/sdbus-c++.h>

#include "adapter/driver_library/Records.h"
#include "nm/NmNames.h"

namespace nm {

namespace {

// Ten seconds, from CallTimeoutSeconds in the header.
constexpr std::chrono::seconds Timeout{CallTimeoutSeconds};

// A new proxy on NetworkManager's service name for each call; it is released when the returned
// pointer goes, at the end of the calling statement when used as a temporary.
std::unique_ptr<sdbus::IProxy> Proxy(sdbus::IConnection& bus, const std::string& path)
{
    return sdbus::createProxy(bus, Service, path);
}

bool Failed(const sdbus::Error& error, std::string& problem)
{
    // Falls back to the D-Bus error name when the message is empty, and always returns false so
    // callers can return its result directly.
    problem = error.getMessage().empty() ? error.getName() : error.getMessage();
    return false;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first so text.size() - end.size() cannot wrap for a text shorter than
    // its ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// nm-errors.h: polkit's no is PermissionDenied on every interface; a device or
// connection NetworkManager finds unfit for the request is one of the others.
bool Refused(const sdbus::Error& error, Refusal& refusal)
{
    // Matched by suffix, so the same error on any NetworkManager interface counts; any name
    // containing ".Device." is taken as the device being unfit.
    const std::string& name = error.getName();
    // UuidExists: another user took the uuid between the look and the add.
    if (EndsWith(name, ".PermissionDenied") || EndsWith(name, ".UuidExists"))
        refusal.failure = LinkFailureRefused;
    else if (EndsWith(name, ".UnknownConnection") || EndsWith(name, ".UnknownDevice") ||
             EndsWith(name, ".ConnectionNotAvailable") || name.find(".Device.") != std::string::npos)
        refusal.failure = LinkFailureUnsupported;
    else
        refusal.failure = LinkFailureOther;
    // Fills refusal.problem too and, like Failed, returns false.
    return Failed(error, refusal.problem);
}

// Found and visible, absent, or held by another user and so hidden.
enum Lookup { LookupNone, LookupVisible, LookupHidden };

// nm-settings.c impl_settings_get_connection_by_uuid: none is InvalidConnection,
// one outside the caller's permissions PermissionDenied.
Lookup ConnectionByUuid(sdbus::IProxy& settings, const std::string& uuid, sdbus::ObjectPath& connection)
{
    try {
        settings.callMethod("GetConnectionByUuid")
            .onInterface(SettingsInterface)
            .withTimeout(Timeout)
            .withArguments(uuid)
            .storeResultsTo(connection);
        return LookupVisible;
    } catch (const sdbus::Error& error) {
        // Cleared so a caller never reads a path from a failed call.
        connection = {};
        // Any error but PermissionDenied, a timeout included, counts as no connection.
        return EndsWith(error.getName(), ".PermissionDenied") ? LookupHidden : LookupNone;
    }
}

} // namespace

bool GetManagedObjects(sdbus::IConnection& bus, std::map<sdbus::ObjectPath, CNmState::Interfaces>& out,
                       std::string& problem)
{
    try {
        Proxy(bus, ObjectManagerPath)
            ->callMethod("GetManagedObjects")
            .onInterface(ObjectManagerInterface)
            .withTimeout(Timeout)
            .storeResultsTo(out);
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool HasOwner(sdbus::IConnection& bus)
{
    try {
        bool owned = false;
        // Asks the bus daemon itself, so it answers whether or not NetworkManager runs; any error
        // reads as no owner.
        sdbus::createProxy(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus")
            ->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withTimeout(Timeout)
            .withArguments(std::string(Service))
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        return false;
    }
}

bool Ping(sdbus::IConnection& bus)
{
    try {
        // With no results to store, the call is sent as the invoker goes at the end of this
        // statement, still inside the try, so its error is caught below.
        Proxy(bus, ManagerPath)->callMethod("Ping").onInterface("org.freedesktop.DBus.Peer").withTimeout(Timeout);
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

bool RequestScan(sdbus::IConnection& bus, const std::string& device, std::string& problem)
{
    try {
        Proxy(bus, device)
            ->callMethod("RequestScan")
            .onInterface(WirelessInterface)
            .withTimeout(Timeout)
            .withArguments(std::map<std::string, sdbus::Variant>{});
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool Disconnect(sdbus::IConnection& bus, const std::string& device, std::string& problem)
{
    try {
        Proxy(bus, device)->callMethod("Disconnect").onInterface(DeviceInterface).withTimeout(Timeout);
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool SetWirelessEnabled(sdbus::IConnection& bus, bool enabled, std::string& problem)
{
    try {
        Proxy(bus, ManagerPath)
            ->callMethod("Set")
            .onInterface(PropertiesInterface)
            .withTimeout(Timeout)
            .withArguments(std::string(ManagerInterface), std::string("WirelessEnabled"), sdbus::Variant(enabled));
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool ActivateOwnConnection(sdbus::IConnection& bus, NmSettings settings, const std::vector<std::string>& uuids,
                           const std::string& device, const std::string& specificObject, std::string& uuid,
                           std::string& active, bool& created, Refusal& refusal)
{
    // Set first so every early return and error reports nothing added.
    created = false;
    try {
        auto manager = Proxy(bus, SettingsPath);
        sdbus::ObjectPath connection;
        // Starting hidden makes an empty uuids list end in the refusal below.
        Lookup found = LookupHidden;
        for (const std::string& candidate : uuids) {
            found = ConnectionByUuid(*manager, candidate, connection);
            // Written for each candidate, so after the loop uuid is the one that stopped it, or
            // the last tried when all are hidden.
            uuid = candidate;
            if (found != LookupHidden)
                break;
        }
        if (found == LookupHidden) {
            refusal.failure = LinkFailureRefused;
            refusal.problem = "other users hold every connection Zarnwell would make for this network";
            return false;
        }
        // settings is this function's own copy, so the caller's stays without the uuid.
        settings["connection"]["uuid"] = uuid;
        if (found == LookupNone) {
            manager->callMethod("AddConnection")
                .onInterface(SettingsInterface)
                .withTimeout(Timeout)
                .withArguments(settings)
                .storeResultsTo(connection);
            // Set only after AddConnection succeeds; should the activation then fail, created
            // stays true and tells the caller a connection was left.
            created = true;
        } else {
            // The user's existing connection has its settings replaced and keeps its path.
            Proxy(bus, connection)->callMethod("Update").onInterface(ConnectionInterface).withTimeout(Timeout).withArguments(settings);
        }
        sdbus::ObjectPath activation;
        Proxy(bus, ManagerPath)
            ->callMethod("ActivateConnection")
            .onInterface(ManagerInterface)
            .withTimeout(Timeout)
            .withArguments(connection, sdbus::ObjectPath(device), sdbus::ObjectPath(specificObject))
            .storeResultsTo(activation);
        active = activation;
        return true;
    } catch (const sdbus::Error& error) {
        // An error at the add, the update or the activation is classified the same way; lookup
        // errors never reach here.
        return Refused(error, refusal);
    }
}

bool DeleteConnection(sdbus::IConnection& bus, const std::string& uuid, std::string& problem)
{
    try {
        sdbus::ObjectPath connection;
        // Only a connection this user sees is deleted; an absent or hidden one returns true
        // untouched.
        if (ConnectionByUuid(*Proxy(bus, SettingsPath), uuid, connection) == LookupVisible)
            Proxy(bus, connection)->callMethod("Delete").onInterface(ConnectionInterface).withTimeout(Timeout);
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool ActivateHotspot(sdbus::IConnection& bus, const NmSettings& settings, const std::string& device,
                     std::string& active, std::string& problem)
{
    try {
        std::map<std::string, sdbus::Variant> options = {{"persist", sdbus::Variant(std::string("volatile"))},
                                                         {"bind-activation", sdbus::Variant(std::string("dbus-client"))}};
        sdbus::ObjectPath connection;
        sdbus::ObjectPath activation;
        std::map<std::string, sdbus::Variant> result;
        // "/" as the specific object leaves the choice to NetworkManager.
        Proxy(bus, ManagerPath)
            ->callMethod("AddAndActivateConnection2")
            .onInterface(ManagerInterface)
            .withTimeout(Timeout)
            .withArguments(settings, sdbus::ObjectPath(device), sdbus::ObjectPath("/"), options)
            .storeResultsTo(connection, activation, result);
        active = activation;
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool Deactivate(sdbus::IConnection& bus, const std::string& active, std::string& problem)
{
    try {
        Proxy(bus, ManagerPath)
            ->callMethod("DeactivateConnection")
            .onInterface(ManagerInterface)
            .withTimeout(Timeout)
            .withArguments(sdbus::ObjectPath(active));
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool RegisterAgent(sdbus::IConnection& bus, std::string& problem)
{
    try {
        // Registers this program as a secret agent under the name given.
        Proxy(bus, "/org/freedesktop/NetworkManager/AgentManager")
            ->callMethod("Register")
            .onInterface("org.freedesktop.NetworkManager.AgentManager")
            .withTimeout(Timeout)
            .withArguments(std::string("com.kavlo.zarnwell"));
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

bool SupplicantInterface(sdbus::IConnection& bus, const std::string& iface, std::string& path, std::string& problem)
{
    try {
        sdbus::ObjectPath found;
        // Briefly: the answer only sharpens a failure's message.
        sdbus::createProxy(bus, SupplicantService, SupplicantPath)
            ->callMethod("GetInterface")
            .onInterface(SupplicantService)
            .withTimeout(std::chrono::seconds(2))
            .withArguments(iface)
            .storeResultsTo(found);
        path = found;
        return true;
    } catch (const sdbus::Error& error) {
        return Failed(error, problem);
    }
}

} // namespace nm
