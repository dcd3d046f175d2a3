#include "nm/BusConnection.h"

#include <sdbus-c++/sdbus-c++.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whether something listens on the socket of a plain "unix:path=" address;
// true for any other address, which sd-bus then tries.
bool Listening(const std::string& address)
{
    const std::string prefix = "unix:path=";
    if (address.rfind(prefix, 0) != 0 || address.find_first_of(";%") != std::string::npos)
        return true;
    std::string path = address.substr(prefix.size(), address.find(',') - prefix.size());
    sockaddr_un socketAddress = {};
    socketAddress.sun_family = AF_UNIX;
    if (path.size() >= sizeof socketAddress.sun_path)
        return true;
    std::memcpy(socketAddress.sun_path, path.data(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    // A full backlog (EAGAIN) still means a bus is there.
    bool listening = connect(fd, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) == 0 ||
                     errno == EAGAIN;
    close(fd);
    return listening;
}

} // namespace

std::string SystemBusAddress(const std::string& address)
{
    if (!address.empty())
        return address;
    const char* system = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return system && *system ? std::string(system) : std::string("unix:path=/run/dbus/system_bus_socket");
}

std::unique_ptr<sdbus::IConnection> ConnectToBus(const std::string& address)
{
    if (!Listening(address))
        throw sdbus::Error("org.freedesktop.DBus.Error.NoServer", "nothing listens at " + address);
    return sdbus::createSessionBusConnectionWithAddress(address);
}

bool WaitOnBus(sdbus::IConnection& connection, std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        while (connection.processPendingRequest()) {
        }
        if (done())
            return true;
        auto left = ceil<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            return false;
        // A message read during `done`'s own calls sits in sd-bus's queue, not
        // on the socket: sd-bus then asks for no wait at all.
        sdbus::IConnection::PollData data = connection.getEventLoopPollData();
        int due = data.getPollTimeout();
        int wait = due < 0 ? int(left.count()) : std::min(due, int(left.count()));
        pollfd watched{data.fd, data.events, 0};
        poll(&watched, 1, wait);
    }
}
