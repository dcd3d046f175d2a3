#include "tests/support/lab/CLabBus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <stdexcept>

#include "nm/BusConnection.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

bool HasOwner(const std::string& address, const std::string& name)
{
    try {
        auto connection = ConnectToBus(address);
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withTimeout(1s)
            .withArguments(name)
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        return false;
    }
}

} // namespace

CLabBus::CLabBus(CNetworkLab& lab, const std::string& role, const std::vector<std::string>& refused)
{
    std::string socket = lab.File(role + "-bus.sock");
    std::string config = lab.File(role + "-bus.conf");
    address = "unix:path=" + socket;
    std::ofstream file(config);
    file << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>system</type>\n"
            "  <listen>"
         << address
         << "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow user=\"*\"/>\n"
            "    <allow own=\"*\"/>\n"
            "    <allow send_type=\"method_call\"/>\n"
            "    <allow send_type=\"signal\"/>\n"
            "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
            "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
            "    <allow receive_type=\"method_call\"/>\n"
            "    <allow receive_type=\"method_return\"/>\n"
            "    <allow receive_type=\"error\"/>\n"
            "    <allow receive_type=\"signal\"/>\n"
            "  </policy>\n";
    if (!refused.empty()) {
        file << "  <policy context=\"mandatory\">\n";
        for (const std::string& name : refused)
            file << "    <deny send_destination=\"" << name << "\"/>\n";
        file << "  </policy>\n";
    }
    file << "</busconfig>\n";
    file.close();

    std::string program = FindSystemProgram("dbus-daemon");
    if (program.empty())
        throw std::runtime_error("lab: dbus-daemon is not installed (scripts/deps installs it)");
    daemon = std::make_unique<CLabProcess>(
        std::vector<std::string>{program, "--config-file=" + config, "--nofork", "--nopidfile", "--nosyslog"},
        CLabProcessOptions{"", {}, {"PATH=/usr/bin:/bin"}, lab.File(role + "-bus.log")});
    if (!WaitUntil([&] { return HasOwner(address, "org.freedesktop.DBus"); }, 10s, 20ms))
        throw std::runtime_error("lab: the " + role + " bus did not start: " +
                                 ReadTextFile(lab.File(role + "-bus.log")));
}

void CLabBus::WaitForName(const std::string& name, std::chrono::milliseconds limit)
{
    if (!WaitUntil([&] { return HasOwner(address, name); }, limit, 20ms))
        throw std::runtime_error("lab: nobody took " + name + " on the bus in time");
}
