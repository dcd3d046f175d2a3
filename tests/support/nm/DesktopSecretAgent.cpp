/*
 * Plays a desktop secret agent for NetworkManager on a bus connection of its own. The constructor
 * exports the four agent methods and starts the connection's event loop on its own thread. Only
 * then does it register with the AgentManager, so calls can be served as soon as NetworkManager
 * knows the agent. Handlers record requests, cancellations and saved settings under one mutex and
 * notify a condition variable that the Wait methods block on. The Answer setters decide what later
 * GetSecrets calls get.
 */
#include "tests/support/nm/DesktopSecretAgent.h"

namespace {

const char* const AgentInterface = "org.freedesktop.NetworkManager.SecretAgent";

} // namespace

CDesktopSecretAgent::CDesktopSecretAgent(const std::string& busAddress, const std::string& identifier)
    : connection(sdbus::createSessionBusConnectionWithAddress(busAddress))
{
    object = sdbus::createObject(*connection, "/org/freedesktop/NetworkManager/SecretAgent");
    object->registerMethod("GetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this](const Settings& settings, const sdbus::ObjectPath& path, const std::string& setting,
                              const std::vector<std::string>& hints,
                              uint32_t flags) { return GetSecrets(settings, path, setting, hints, flags); });
    object->registerMethod("CancelGetSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this](const sdbus::ObjectPath& path, const std::string&) {
            std::lock_guard guard(lock);
            // Only the connection path is kept; the setting name is dropped.
            cancellations.push_back(path);
            changed.notify_all();
        });
    object->registerMethod("SaveSecrets")
        .onInterface(AgentInterface)
        .implementedAs([this](const Settings& settings, const sdbus::ObjectPath&) {
            std::lock_guard guard(lock);
            saved.push_back(settings);
            changed.notify_all();
        });
    // Accepted and ignored; nothing is recorded.
    object->registerMethod("DeleteSecrets").onInterface(AgentInterface).implementedAs([](const Settings&, const sdbus::ObjectPath&) {});
    object->finishRegistration();
    connection->enterEventLoopAsync();
    agentManager = sdbus::createProxy(*connection, "org.freedesktop.NetworkManager",
                                      "/org/freedesktop/NetworkManager/AgentManager");
    // Registered under `identifier`. The call waits for NetworkManager's reply and throws if it is
    // an error.
    agentManager->callMethod("RegisterWithCapabilities")
        .onInterface("org.freedesktop.NetworkManager.AgentManager")
        .withArguments(identifier, uint32_t(0));
}

CDesktopSecretAgent::~CDesktopSecretAgent()
{
    // Stops the event loop thread while the members still exist, since the handlers capture this.
    connection->leaveEventLoop();
}

void CDesktopSecretAgent::Unregister()
{
    // The destructor does not unregister; a test that needs NetworkManager to drop the agent calls
    // this.
    agentManager->callMethod("Unregister").onInterface("org.freedesktop.NetworkManager.AgentManager");
}

void CDesktopSecretAgent::AnswerWith(const Settings& given)
{
    std::lock_guard guard(lock);
    answer = AnswerSecrets;
    // Also switches the answer, so these secrets are what later requests get.
    secrets = given;
}

void CDesktopSecretAgent::Answer(enum Answer given)
{
    std::lock_guard guard(lock);
    answer = given;
}

CDesktopSecretAgent::Settings CDesktopSecretAgent::GetSecrets(const Settings& settings, const sdbus::ObjectPath& path,
                                                              const std::string& setting,
                                                              const std::vector<std::string>& hints, uint32_t flags)
{
    std::lock_guard guard(lock);
    // Stored before answering, so a waiting test sees the request whatever the answer is.
    requests.push_back({path, setting, hints, flags, settings});
    changed.notify_all();
    switch (answer) {
    case AnswerSecrets: return secrets;
    case AnswerUserCanceled:
        // sdbus-c++ turns an sdbus::Error thrown from a handler into a D-Bus error reply of that
        // name.
        throw sdbus::Error("org.freedesktop.NetworkManager.SecretAgent.UserCanceled", "The user cancelled the prompt");
    case AnswerNoSecrets: break;
    }
    // Reached for AnswerNoSecrets; until a test sets an answer, requests get AnswerUserCanceled
    // instead.
    throw sdbus::Error("org.freedesktop.NetworkManager.SecretAgent.NoSecrets", "No secrets here");
}

std::vector<CDesktopSecretAgent::Request> CDesktopSecretAgent::Requests()
{
    std::lock_guard guard(lock);
    return requests;
}

bool CDesktopSecretAgent::WaitForRequests(size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock guard(lock);
    // Counts are totals since construction: after one request, WaitForRequests(2) waits for a
    // second. It returns false when the limit passes first.
    return changed.wait_for(guard, limit, [&] { return requests.size() >= count; });
}

std::vector<CDesktopSecretAgent::Settings> CDesktopSecretAgent::Saved()
{
    std::lock_guard guard(lock);
    return saved;
}

bool CDesktopSecretAgent::WaitForSaved(size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [&] { return saved.size() >= count; });
}

std::vector<std::string> CDesktopSecretAgent::Cancellations()
{
    std::lock_guard guard(lock);
    return cancellations;
}
