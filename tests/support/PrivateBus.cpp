/*
 * Starts a private dbus-daemon on a Unix socket in the object's own temporary folder, with a
 * generated configuration that allows everything and then appends the caller's policies. The
 * constructor waits until a connection to the socket succeeds or the daemon exits, waking on
 * changes in the folder or the daemon's exit, and throws if the daemon is not listening.
 */
#include "tests/support/PrivateBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"

namespace {

// Each probe opens a fresh stream socket, tries to connect and closes it; the path is cut to fit
// sun_path with room for its terminator.
bool Accepts(const std::string& socketPath)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

} // namespace

CPrivateBus::CPrivateBus(const std::string& policies)
{
    const std::string socketPath = folder.File("bus");
    address = "unix:path=" + socketPath;
    // The default policy allows all sends, eavesdropping and owning any name; the caller's
    // policies follow it so they can take rights away.
    std::ofstream(folder.File("bus.conf")) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                                              "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                              "<busconfig>\n  <type>session</type>\n  <listen>"
                                           << address
                                           << "</listen>\n  <auth>EXTERNAL</auth>\n"
                                              "  <policy context=\"default\">\n"
                                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                                              "  </policy>\n"
                                           << policies << "</busconfig>\n";
    CWakeups wakeups;
    wakeups.Folder(folder.Path());
    // Only PATH is passed in the environment, and the daemon's output goes to bus.log in the
    // folder.
    daemon = std::make_unique<CSpawnedProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--nofork", "--nopidfile", "--print-address",
                                 "--config-file=" + folder.File("bus.conf")},
        std::vector<std::string>{"PATH=/usr/bin:/bin"}, folder.File("bus.log"));
    wakeups.Exit(daemon->Pid());
    // Once it listens it writes its address to its log in the folder; or it ends.
    if (!wakeups.Until([&] { return Accepts(socketPath) || !daemon->Running(); }, std::chrono::seconds(10)) ||
        !Accepts(socketPath))
        throw std::runtime_error("dbus-daemon does not listen on " + socketPath + ", see " + folder.File("bus.log"));
}
