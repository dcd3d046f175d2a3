#include "nm/CNmSecretAgent.h"

#include <sdbus-c++/sdbus-c++.h>

namespace {

constexpr char AgentInterface[] = "org.freedesktop.NetworkManager.SecretAgent";
// nm-errors.h NMSecretAgentError: NetworkManager goes on to the next agent on any error but UserCanceled.
constexpr char NoSecrets[] = "org.freedesktop.NetworkManager.SecretAgent.NoSecrets";
constexpr char Failed[] = "org.freedesktop.NetworkManager.SecretAgent.Failed";
constexpr char PermissionDenied[] = "org.freedesktop.NetworkManager.SecretAgent.PermissionDenied";

// Reads connection.uuid from the settings. A missing section, a missing key or a non-string value
// gives an empty uuid, which still goes to Started as it is.
std::string UuidOf(const NmSettings& settings)
{
    auto section = settings.find("connection");
    if (section == settings.end())
        return {};
    auto uuid = section->second.find("uuid");
    return uuid != section->second.end() && uuid->second.containsValueOfType<std::string>()
               ? uuid->second.get<std::string>()
               : std::string();
}

} // namespace

CNmSecretAgent::CNmSecretAgent(sdbus::IConnection& connection, Started started, Own own,
                               FromNetworkManager fromNetworkManager)
    : object(sdbus::createObject(connection, "/org/freedesktop/NetworkManager/SecretAgent")),
      fromNetworkManager(std::move(fromNetworkManager))
{
    object->registerMethod("GetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this, started](const NmSettings& settings, const sdbus::ObjectPath&, const std::string&,
                                       const std::vector<std::string>&, uint32_t) -> NmSettings {
            CheckCaller();
            // UserCanceled is the one answer that keeps NetworkManager from asking the next agent,
            // so it is given only for activations Zarnwell started.
            if (started(UuidOf(settings)))
                throw sdbus::Error("org.freedesktop.NetworkManager.SecretAgent.UserCanceled",
                                   "Zarnwell asks for the key itself");
            throw sdbus::Error(NoSecrets, "Not a Zarnwell connection");
        });
    object->registerMethod("CancelGetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this](const sdbus::ObjectPath&, const std::string&) { CheckCaller(); });
    // NetworkManager keeps the secrets of Zarnwell's connections: nothing to store.
    object->registerMethod("SaveSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this, own](const NmSettings& settings, const sdbus::ObjectPath&) {
            CheckCaller();
            // Returning normally tells NetworkManager this agent keeps the secrets; the throw
            // passes them on to the next agent in turn.
            if (!own(settings))
                throw sdbus::Error(Failed, "Not a Zarnwell connection: its secrets are another agent's to keep");
        });
    object->registerMethod("DeleteSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this, own](const NmSettings& settings, const sdbus::ObjectPath&) {
            CheckCaller();
            if (!own(settings))
                throw sdbus::Error(Failed, "Not a Zarnwell connection");
        });
    object->finishRegistration();
}

CNmSecretAgent::~CNmSecretAgent() = default;

void CNmSecretAgent::CheckCaller() const
{
    // When no message is being processed, the call is refused just as one from a sender the
    // callback rejects.
    const sdbus::Message* call = object->getCurrentlyProcessedMessage();
    if (!call || !fromNetworkManager(call->getSender()))
        throw sdbus::Error(PermissionDenied, "Zarnwell's secret agent answers NetworkManager only");
}
