#pragma once

#include <chrono>
#include <memory>
#include <string>

// A client of the control interface hostapd and wpa_supplicant open in a
// folder (the protocol hostapd_cli and wpa_cli speak): requests and their
// answers, and once attached the daemon's events, waited for as they come.
class CControlSocket {
public:
    // `daemonSocket`: the daemon's socket (its folder and the interface's
    // name); `ownSocket`: a path of the test's to bind this end to.
    CControlSocket(std::string daemonSocket, std::string ownSocket);
    ~CControlSocket();
    CControlSocket(const CControlSocket&) = delete;
    CControlSocket& operator=(const CControlSocket&) = delete;

    // The answer, or empty when none came within two seconds. Events that
    // arrive meanwhile are kept for WaitForEvent.
    std::string Request(const std::string& command);
    // From now on the daemon sends its events here.
    bool Attach();
    // The first event since Attach containing `text`, or empty when none
    // came within `limit`.
    std::string WaitForEvent(const std::string& text, std::chrono::milliseconds limit);

    // A socket attached to the daemon's events, or null while the daemon
    // does not answer (not listening yet, or setting up again).
    static std::unique_ptr<CControlSocket> Attached(const std::string& daemonSocket, const std::string& ownSocket);

private:
    std::string Receive(std::chrono::milliseconds limit);

    std::string ownSocket;
    int fd = -1;
    std::string events; // received and not yet looked at, one per line
};
