/*
 * Exchanges datagrams with a hostapd or wpa_supplicant control socket. The constructor binds a
 * socket file of the test's own and connects it to the daemon's. Request sends one command and
 * reads datagrams until one that is not an event. WaitForEvent scans and extends the `events`
 * buffer, which both fill. A datagram starting with '<' counts as an event and is kept as one
 * line.
 */
#include "tests/support/lab/CControlSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

using namespace std::chrono_literals;

CControlSocket::CControlSocket(std::string daemonSocket, std::string ownSocket) : ownSocket(std::move(ownSocket))
{
    // Zero-filled, and the check below keeps each path shorter than sun_path, so strcpy's
    // terminating zero fits.
    sockaddr_un local = {}, remote = {};
    local.sun_family = remote.sun_family = AF_UNIX;
    if (this->ownSocket.size() >= sizeof local.sun_path || daemonSocket.size() >= sizeof remote.sun_path)
        throw std::runtime_error("lab: a control socket's path is too long: " + daemonSocket);
    std::strcpy(local.sun_path, this->ownSocket.c_str());
    std::strcpy(remote.sun_path, daemonSocket.c_str());
    // A leftover socket file at this path would make bind fail with the address in use.
    std::filesystem::remove(this->ownSocket);
    fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // bind gives the daemon an address to send answers and events back to; connect fixes the peer
    // so plain send and recv work.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (fd >= 0)
            close(fd);
        // bind may already have made the file when connect fails.
        std::filesystem::remove(this->ownSocket);
        throw std::runtime_error("lab: cannot reach the control socket " + daemonSocket + ": " + strerror(errno));
    }
}

CControlSocket::~CControlSocket()
{
    close(fd);
    std::error_code ignored;
    std::filesystem::remove(ownSocket, ignored);
}

std::string CControlSocket::Receive(std::chrono::milliseconds limit)
{
    pollfd ready = {fd, POLLIN, 0};
    char buffer[4096];
    ssize_t got = 0;
    // Empty on timeout, on a poll error, or on a failed or empty recv; a longer datagram is cut at
    // the buffer's 4096 bytes.
    if (poll(&ready, 1, int(limit.count())) != 1 || (got = recv(fd, buffer, sizeof buffer, 0)) <= 0)
        return "";
    return std::string(buffer, size_t(got));
}

std::string CControlSocket::Request(const std::string& command)
{
    if (send(fd, command.data(), command.size(), 0) != ssize_t(command.size()))
        return "";
    // Events start with their level in angle brackets; the answer never does.
    for (;;) {
        // Each call restarts the two seconds, so a steady stream of events keeps the loop going
        // longer than that in total.
        std::string message = Receive(2s);
        if (message.empty() || message[0] != '<')
            return message;
        events += message + "\n";
    }
}

bool CControlSocket::Attach()
{
    return Request("ATTACH") == "OK\n";
}

std::string CControlSocket::WaitForEvent(const std::string& text, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The matching line and every line before it are dropped; later lines stay for the next
        // call.
        for (size_t start = 0, stop; (stop = events.find('\n', start)) != std::string::npos; start = stop + 1) {
            std::string event = events.substr(start, stop - start);
            if (event.find(text) != std::string::npos) {
                events.erase(0, stop + 1);
                return event;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "";
        // Anything received here is stored, including a datagram without '<'.
        if (std::string message = Receive(left); !message.empty())
            events += message + "\n";
    }
}

std::unique_ptr<CControlSocket> CControlSocket::Attached(const std::string& daemonSocket, const std::string& ownSocket)
{
    // Checked first, so a daemon not yet listening yields null without making a socket file.
    if (!std::filesystem::exists(daemonSocket))
        return nullptr;
    try {
        auto socket = std::make_unique<CControlSocket>(daemonSocket, ownSocket);
        return socket->Attach() ? std::move(socket) : nullptr;
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}
