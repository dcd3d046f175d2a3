#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "adapter/driver_library/Records.h"

namespace sdbus {
class IConnection;
class IProxy;
class Error;
class MethodCall;
class MethodReply;
} // namespace sdbus

class CTrustedSignals;

enum WpsClientError {
    WpsClientOk,
    WpsClientNoBus,         // the system bus does not answer at the address
    WpsClientAccessDenied,  // wpa_supplicant's D-Bus policy refuses this user
    WpsClientNoSupplicant,  // no wpa_supplicant on the bus
    WpsClientNoInterface,   // wpa_supplicant runs no interface of that name
    WpsClientRefused,       // wpa_supplicant answered the request with an error, or not in time
    WpsClientStopped,       // Stop came first
};

struct CWpsClientResult {
    WpsClientError error = WpsClientOk;
    std::string message; // why, in a sentence for the user or the log; empty when it worked

    bool Ok() const { return error == WpsClientOk; }
};

// What a router handed over: the credential as the WPS engine reads it and
// the router's BSSID (all zero when wpa_supplicant names none).
struct CWpsReceived {
    WpsCredential credential = {};
    std::array<uint8_t, 6> bssid = {};
};

// The enrollee side of WPS through wpa_supplicant's D-Bus interface
// (fi.w1.wpa_supplicant1.Interface.WPS) on the interface NetworkManager runs.
// It keeps a connection of its own to the system bus at `busAddress` with a
// thread of its own for wpa_supplicant's signals; every call waits at most
// `callTimeout`. The engine polls what the signals left: a credential,
// pushbutton overlap, failed exchanges.
//
// While an attempt runs wpa_supplicant only hands credentials over
// (ProcessCredentials off), so that the network is joined through
// NetworkManager as any connect is, not by wpa_supplicant behind its back; the
// setting is put back by Cancel and when the client goes.
//
// wpa_supplicant's D-Bus policy lets only root, and on Debian and Ubuntu the
// group netdev, call it: anyone else gets WpsClientAccessDenied with a message
// saying so.
//
// A start waits for wpa_supplicant's answers; Stop, from any thread, ends that
// wait at once, and the client takes no further start. Cancel, which waits
// for the start to give up, then undoes whatever it reached.
class CWpsClient {
public:
    CWpsClient(std::string busAddress, std::string interfaceName,
               std::chrono::milliseconds callTimeout = std::chrono::seconds(5));
    ~CWpsClient();
    CWpsClient(const CWpsClient&) = delete;
    CWpsClient& operator=(const CWpsClient&) = delete;

    // Starts an attempt as enrollee, by push button or with the adapter's PIN
    // (typed at the router); forgets what an earlier attempt left.
    CWpsClientResult StartPushButton();
    CWpsClientResult StartPin(const std::string& pin);
    void Stop();
    CWpsClientResult Cancel();

    // The first credential of this attempt, once; false until one came.
    bool TakeCredential(CWpsReceived& out);
    // At each of the engine's polls: an attempt wpa_supplicant has let sit
    // idle for a few polls is asked to look for the router again.
    void KeepLooking();
    // More than one router in push-button mode.
    bool Overlap() const;
    // Exchanges the router ended without a credential (a wrong PIN at the
    // router); the attempt goes on, as wpa_supplicant retries.
    int Failures() const;

private:
    CWpsClientResult Start(const std::string& type, const std::string& pin);
    CWpsClientResult Connect();
    CWpsClientResult Failure(const sdbus::Error& error) const;
    // Sends `call` and waits for its answer, at most callTimeout, unless Stop comes first.
    sdbus::MethodReply Await(sdbus::IProxy& proxy, sdbus::MethodCall call);
    void RestoreCredentialProcessing();

    const std::string busAddress;
    const std::string interfaceName;
    const std::chrono::milliseconds callTimeout;

    std::mutex callLock; // one call to wpa_supplicant at a time: the engine's and a stop from the window
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> interfaceProxy;
    std::unique_ptr<CTrustedSignals> trusted; // wpa_supplicant's, on interfaceProxy's interface
    std::optional<bool> savedProcessCredentials;

    mutable std::mutex lock; // what the signal thread writes, and Stop
    std::condition_variable answered;
    bool stopped = false;
    std::string supplicantState; // the interface's State and Scanning, as signalled
    bool supplicantScanning = false;
    int idlePolls = 0;
    std::optional<CWpsReceived> received;
    bool overlap = false;
    int failures = 0;
};
