#include "nm/CWpsClient.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <vector>

#include "nm/BusConnection.h"
#include "nm/WpsCredentialFields.h"

namespace {

const char* const Service = "fi.w1.wpa_supplicant1";
const char* const RootPath = "/fi/w1/wpa_supplicant1";
const char* const WpsInterface = "fi.w1.wpa_supplicant1.Interface.WPS";

using CDictionary = std::map<std::string, sdbus::Variant>;

template <typename T>
void Take(const CDictionary& dictionary, const char* name, T& out)
{
    auto entry = dictionary.find(name);
    if (entry != dictionary.end() && entry->second.containsValueOfType<T>())
        out = entry->second.get<T>();
}

CWpsClientResult Result(WpsClientError error, std::string message)
{
    return {error, std::move(message)};
}

} // namespace

CWpsClient::CWpsClient(std::string busAddress, std::string interfaceName, std::chrono::milliseconds callTimeout)
    : busAddress(std::move(busAddress)), interfaceName(std::move(interfaceName)), callTimeout(callTimeout)
{
}

CWpsClient::~CWpsClient()
{
    std::lock_guard calls(callLock);
    RestoreCredentialProcessing();
    // The signal thread ends before the proxy that its handlers use goes.
    if (connection)
        connection->leaveEventLoop();
    interfaceProxy.reset();
}

CWpsClientResult CWpsClient::StartPushButton()
{
    return Start("pbc", "");
}

CWpsClientResult CWpsClient::StartPin(const std::string& pin)
{
    return Start("pin", pin);
}

CWpsClientResult CWpsClient::Start(const std::string& type, const std::string& pin)
{
    std::lock_guard calls(callLock);
    {
        std::lock_guard guard(lock);
        received.reset();
        overlap = false;
        failures = 0;
    }
    if (CWpsClientResult connected = Connect(); !connected.Ok())
        return connected;
    try {
        if (!savedProcessCredentials)
            savedProcessCredentials =
                interfaceProxy->getProperty("ProcessCredentials").onInterface(WpsInterface).get<bool>();
        interfaceProxy->setProperty("ProcessCredentials").onInterface(WpsInterface).toValue(false);
        CDictionary arguments{{"Role", sdbus::Variant(std::string("enrollee"))}, {"Type", sdbus::Variant(type)}};
        if (!pin.empty())
            arguments["Pin"] = sdbus::Variant(pin);
        CDictionary reply;
        interfaceProxy->callMethod("Start")
            .onInterface(WpsInterface)
            .withTimeout(callTimeout)
            .withArguments(arguments)
            .storeResultsTo(reply);
    } catch (const sdbus::Error& error) {
        // The interface may be gone (wpa_supplicant restarted): found again at the next start.
        CWpsClientResult result = Failure(error);
        RestoreCredentialProcessing();
        interfaceProxy.reset();
        return result;
    }
    return {};
}

CWpsClientResult CWpsClient::Cancel()
{
    std::lock_guard calls(callLock);
    if (!interfaceProxy)
        return {};
    CWpsClientResult result;
    try {
        interfaceProxy->callMethod("Cancel").onInterface(WpsInterface).withTimeout(callTimeout).storeResultsTo();
    } catch (const sdbus::Error& error) {
        result = Failure(error);
    }
    RestoreCredentialProcessing();
    return result;
}

bool CWpsClient::TakeCredential(CWpsReceived& out)
{
    std::lock_guard guard(lock);
    if (!received)
        return false;
    out = *received;
    received.reset();
    return true;
}

bool CWpsClient::Overlap() const
{
    std::lock_guard guard(lock);
    return overlap;
}

int CWpsClient::Failures() const
{
    std::lock_guard guard(lock);
    return failures;
}

CWpsClientResult CWpsClient::Connect()
{
    if (interfaceProxy)
        return {};
    try {
        if (!connection) {
            connection = ConnectToBus(busAddress);
            connection->setMethodCallTimeout(callTimeout);
            connection->enterEventLoopAsync();
        }
    } catch (const sdbus::Error& error) {
        connection.reset();
        return Result(WpsClientNoBus, "The system bus at " + busAddress + " does not answer: " + error.getMessage());
    }
    try {
        sdbus::ObjectPath path;
        auto supplicant = sdbus::createProxy(*connection, Service, RootPath);
        supplicant->callMethod("GetInterface")
            .onInterface(Service)
            .withTimeout(callTimeout)
            .withArguments(interfaceName)
            .storeResultsTo(path);
        auto proxy = sdbus::createProxy(*connection, Service, path);
        proxy->uponSignal("Credentials").onInterface(WpsInterface).call([this](const CDictionary& fields) {
            CWpsCredentialFields credential;
            Take(fields, "SSID", credential.ssid);
            Take(fields, "AuthType", credential.authTypes);
            Take(fields, "EncrType", credential.encrTypes);
            Take(fields, "Key", credential.key);
            Take(fields, "KeyIndex", credential.keyIndex);
            Take(fields, "BSSID", credential.bssid);
            CWpsReceived made;
            if (!MakeWpsCredential(credential, made.credential, made.bssid))
                return;
            std::lock_guard guard(lock);
            if (!received)
                received = made;
        });
        proxy->uponSignal("Event").onInterface(WpsInterface).call([this](const std::string& name, const CDictionary&) {
            std::lock_guard guard(lock);
            if (name == "fail")
                ++failures;
            else if (name == "pbc-overlap")
                overlap = true;
        });
        proxy->finishRegistration();
        interfaceProxy = std::move(proxy);
    } catch (const sdbus::Error& error) {
        return Failure(error);
    }
    return {};
}

CWpsClientResult CWpsClient::Failure(const sdbus::Error& error) const
{
    const std::string& name = error.getName();
    if (name == "org.freedesktop.DBus.Error.AccessDenied")
        return Result(WpsClientAccessDenied,
                      "wpa_supplicant refuses this user: WPS needs root, or a member of the group its D-Bus "
                      "policy allows (netdev on Debian and Ubuntu)");
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return Result(WpsClientNoSupplicant, "wpa_supplicant does not run on the system bus");
    if (name == "fi.w1.wpa_supplicant1.InterfaceUnknown")
        return Result(WpsClientNoInterface, "wpa_supplicant does not run the interface " + interfaceName);
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout")
        return Result(WpsClientRefused, "wpa_supplicant did not answer in time");
    return Result(WpsClientRefused, "wpa_supplicant refused WPS: " + error.getMessage());
}

void CWpsClient::RestoreCredentialProcessing()
{
    if (!savedProcessCredentials || !interfaceProxy)
        return;
    try {
        interfaceProxy->setProperty("ProcessCredentials").onInterface(WpsInterface).toValue(*savedProcessCredentials);
    } catch (const sdbus::Error&) {
        // wpa_supplicant went away and took the setting with it.
    }
    savedProcessCredentials.reset();
}
