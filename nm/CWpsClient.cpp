#include "nm/CWpsClient.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <vector>

#include "nm/BusConnection.h"
#include "nm/CTrustedSignals.h"
#include "nm/NmSignals.h"

namespace {

const char* const Service = "fi.w1.wpa_supplicant1";
const char* const RootPath = "/fi/w1/wpa_supplicant1";
const char* const WpsInterface = "fi.w1.wpa_supplicant1.Interface.WPS";
const char* const SupplicantInterface = "fi.w1.wpa_supplicant1.Interface";
const char* const PropertiesInterface = "org.freedesktop.DBus.Properties";
// Engine polls (a second each) of an attempt that wpa_supplicant lets sit
// idle, before it is asked to look again.
constexpr int IdlePollsBeforeScan = 5;
// Never on the bus: what a wait that Stop ended throws.
const char* const StoppedError = "com.kavlo.Zarnwell.Error.Stopped";
const char* const TimeoutError = "org.freedesktop.DBus.Error.Timeout";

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
    trusted.reset();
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
        if (stopped)
            return Result(WpsClientStopped, "the attempt was stopped");
        received.reset();
        overlap = false;
        failures = 0;
        idlePolls = 0;
    }
    if (CWpsClientResult connected = Connect(); !connected.Ok())
        return connected;
    try {
        if (!savedProcessCredentials) {
            sdbus::MethodCall get = interfaceProxy->createMethodCall(PropertiesInterface, "Get");
            get << std::string(WpsInterface) << std::string("ProcessCredentials");
            sdbus::Variant value;
            sdbus::MethodReply answer = Await(*interfaceProxy, get);
            answer >> value;
            savedProcessCredentials = value.get<bool>();
        }
        sdbus::MethodCall set = interfaceProxy->createMethodCall(PropertiesInterface, "Set");
        set << std::string(WpsInterface) << std::string("ProcessCredentials") << sdbus::Variant(false);
        Await(*interfaceProxy, set);
        CDictionary arguments{{"Role", sdbus::Variant(std::string("enrollee"))}, {"Type", sdbus::Variant(type)}};
        if (!pin.empty())
            arguments["Pin"] = sdbus::Variant(pin);
        sdbus::MethodCall start = interfaceProxy->createMethodCall(WpsInterface, "Start");
        start << arguments;
        Await(*interfaceProxy, start);
    } catch (const sdbus::Error& error) {
        CWpsClientResult result = Failure(error);
        // Stopped: Cancel undoes on this interface whatever the start reached.
        if (result.error == WpsClientStopped)
            return result;
        // The interface may be gone (wpa_supplicant restarted): found again at the next start.
        RestoreCredentialProcessing();
        interfaceProxy.reset();
        return result;
    }
    return {};
}

void CWpsClient::Stop()
{
    std::lock_guard guard(lock);
    stopped = true;
    answered.notify_all();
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

// wpa_supplicant 2.10 takes the results of its attempt's own scan for a
// scan-only request when a scan asked for with AllowRoam off (as
// NetworkManager asks for its periodic ones) came in and was refused while it
// ran: the attempt then neither joins nor scans again until it times out. An
// attempt left idle is asked to look again, by a scan that may roam.
void CWpsClient::KeepLooking()
{
    {
        std::lock_guard guard(lock);
        if (stopped || received || !interfaceProxy)
            return;
        const bool idle = (supplicantState == "inactive" || supplicantState == "disconnected") && !supplicantScanning;
        idlePolls = idle ? idlePolls + 1 : 0;
        if (idlePolls < IdlePollsBeforeScan)
            return;
        idlePolls = 0;
    }
    // Outside our lock, which the bus library's handlers take under its own.
    interfaceProxy->callMethodAsync("Scan")
        .onInterface(SupplicantInterface)
        .withArguments(CDictionary{{"Type", sdbus::Variant(std::string("active"))}})
        .uponReplyInvoke([](const sdbus::Error*) {
            // Refused while another scan runs: that one's results serve as well.
        });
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
        sdbus::MethodCall find = supplicant->createMethodCall(Service, "GetInterface");
        find << interfaceName;
        sdbus::MethodReply answer = Await(*supplicant, find);
        answer >> path;
        auto proxy = sdbus::createProxy(*connection, Service, path);
        // wpa_supplicant's signals on this interface, believed from its owner alone.
        auto heard = std::make_unique<CTrustedSignals>(*connection);
        heard->Follow(Service);
        const std::string on = "type='signal',path='" + std::string(path) + "',";
        heard->Listen(Service, on + "interface='" + WpsInterface + "',member='Credentials'",
                      [this](sdbus::Message& message) {
                          CWpsReceived made;
                          if (!nm::ReadWpsCredentials(message, made.credential, made.bssid))
                              return;
                          std::lock_guard guard(lock);
                          if (!received)
                              received = made;
                      });
        heard->Listen(Service, on + "interface='" + WpsInterface + "',member='Event'", [this](sdbus::Message& message) {
            std::string name;
            CDictionary arguments;
            message >> name >> arguments;
            std::lock_guard guard(lock);
            if (name == "fail")
                ++failures;
            else if (name == "pbc-overlap")
                overlap = true;
        });
        heard->Listen(Service, on + "interface='" + PropertiesInterface + "',member='PropertiesChanged'",
                      [this](sdbus::Message& message) {
                          std::string owner;
                          CDictionary changed;
                          message >> owner >> changed;
                          if (owner != SupplicantInterface)
                              return;
                          std::lock_guard guard(lock);
                          Take(changed, "State", supplicantState);
                          Take(changed, "Scanning", supplicantScanning);
                      });
        trusted = std::move(heard);
        interfaceProxy = std::move(proxy);
    } catch (const sdbus::Error& error) {
        return Failure(error);
    }
    return {};
}

CWpsClientResult CWpsClient::Failure(const sdbus::Error& error) const
{
    const std::string& name = error.getName();
    if (name == StoppedError)
        return Result(WpsClientStopped, "the attempt was stopped");
    if (name == "org.freedesktop.DBus.Error.AccessDenied")
        return Result(WpsClientAccessDenied,
                      "wpa_supplicant refuses this user: WPS needs root, or a member of the group its D-Bus "
                      "policy allows (netdev on Debian and Ubuntu)");
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return Result(WpsClientNoSupplicant, "wpa_supplicant does not run on the system bus");
    if (name == "fi.w1.wpa_supplicant1.InterfaceUnknown")
        return Result(WpsClientNoInterface, "wpa_supplicant does not run the interface " + interfaceName);
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == TimeoutError)
        return Result(WpsClientRefused, "wpa_supplicant did not answer in time");
    return Result(WpsClientRefused, "wpa_supplicant refused WPS: " + error.getMessage());
}

sdbus::MethodReply CWpsClient::Await(sdbus::IProxy& proxy, sdbus::MethodCall call)
{
    struct Answer {
        bool done = false;
        std::optional<sdbus::Error> error;
        sdbus::MethodReply reply;
    };
    auto answer = std::make_shared<Answer>();
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(callTimeout);
    proxy.callMethod(
        call,
        [this, answer](sdbus::MethodReply& reply, const sdbus::Error* error) {
            std::lock_guard guard(lock);
            if (error)
                answer->error = *error;
            else
                answer->reply = reply;
            answer->done = true;
            answered.notify_all();
        },
        limit);
    {
        std::unique_lock guard(lock);
        // The bus library ends the call at its limit; the wait keeps its own too.
        if (!answered.wait_for(guard, callTimeout + std::chrono::seconds(1), [&] { return answer->done || stopped; }))
            throw sdbus::Error(TimeoutError, "no answer in time");
        if (!answer->done)
            throw sdbus::Error(StoppedError, "the attempt was stopped");
    }
    // Answered, the handler is done with it; the bus library's own lock comes
    // before ours (its handlers take ours), so the reply is copied outside.
    if (answer->error)
        throw *answer->error;
    return answer->reply;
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
