#include "nm/CNmSecretAgent.h"

#include <sdbus-c++/sdbus-c++.h>

#include "nm/NmSettings.h"

namespace {

constexpr char AgentInterface[] = "org.freedesktop.NetworkManager.SecretAgent";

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

CNmSecretAgent::CNmSecretAgent(sdbus::IConnection& connection, Started started)
    : object(sdbus::createObject(connection, "/org/freedesktop/NetworkManager/SecretAgent"))
{
    object->registerMethod("GetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([started](const NmSettings& settings, const sdbus::ObjectPath&, const std::string&,
                                 const std::vector<std::string>&, uint32_t) -> NmSettings {
            if (started(UuidOf(settings)))
                throw sdbus::Error("org.freedesktop.NetworkManager.SecretAgent.UserCanceled",
                                   "Zarnwell asks for the key itself");
            throw sdbus::Error("org.freedesktop.NetworkManager.SecretAgent.NoSecrets", "Not a Zarnwell connection");
        });
    object->registerMethod("CancelGetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([](const sdbus::ObjectPath&, const std::string&) {});
    object->registerMethod("SaveSecrets")
        .onInterface(AgentInterface)
        .implementedAs([](const NmSettings&, const sdbus::ObjectPath&) {});
    object->registerMethod("DeleteSecrets")
        .onInterface(AgentInterface)
        .implementedAs([](const NmSettings&, const sdbus::ObjectPath&) {});
    object->finishRegistration();
}

CNmSecretAgent::~CNmSecretAgent() = default;
