/*
 * Runs a private dbus-daemon for a lab role, or wraps an existing bus address, and waits on that
 * bus. The constructor writes a configuration file and starts the daemon. It then polls until the
 * bus's own name has an owner or the daemon exits. WaitForName and Barrier each open a connection
 * per call. WaitForSignals holds a match rule so signals wake the wait, and re-checks a predicate.
 */
#include "tests/support/lab/CLabBus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <stdexcept>

#include "nm/BusConnection.h"
#include "tests/support/Wakeups.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

const char* const DaemonName = "org.freedesktop.DBus";
const char* const DaemonPath = "/org/freedesktop/DBus";

// Asks the bus daemon whether `name` has an owner; an sdbus::Error from the one-second call
// reaches the caller.
bool HasOwner(sdbus::IConnection& connection, const std::string& name)
{
    bool owned = false;
    sdbus::createProxy(connection, DaemonName, DaemonPath)
        ->callMethod("NameHasOwner")
        .onInterface(DaemonName)
        .withTimeout(1s)
        .withArguments(name)
        .storeResultsTo(owned);
    return owned;
}

} // namespace

// Starts nothing, so `daemon` stays null and destruction stops no process.
CLabBus::CLabBus(std::string address) : address(std::move(address)) {}

CLabBus::CLabBus(CNetworkLab& lab, const std::string& role, const std::vector<std::string>& refused)
{
    std::string socket = lab.File(role + "-bus.sock");
    std::string config = lab.File(role + "-bus.conf");
    // The same address goes into the listen element and to every client, so both always agree.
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
    // A mandatory policy is applied after the default one, so these denials override its allow
    // rules.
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
    // Once it listens it writes its address to its log, beside its socket.
    CWakeups started;
    // Wakes on changes in the lab's folder, where the log is written, or on the daemon's exit.
    started.Folder(lab.Folder());
    daemon = std::make_unique<CLabProcess>(
        std::vector<std::string>{program, "--config-file=" + config, "--nofork", "--nopidfile", "--nosyslog",
                                 "--print-address"},
        CLabProcessOptions{"", {}, {"PATH=/usr/bin:/bin"}, lab.File(role + "-bus.log")});
    started.Exit(daemon->Pid());
    // Any sdbus::Error while connecting or calling counts as not listening yet.
    auto listening = [&] {
        try {
            return HasOwner(*ConnectToBus(address), DaemonName);
        } catch (const sdbus::Error&) {
            return false;
        }
    };
    // Until can also succeed because the daemon died, for example on a bad configuration, hence
    // the second Running check; the log then goes into the message.
    if (!started.Until([&] { return listening() || !daemon->Running(); }, 10s) || !daemon->Running())
        throw std::runtime_error("lab: the " + role + " bus did not start: " +
                                 ReadTextFile(lab.File(role + "-bus.log")));
}

void CLabBus::WaitForName(const std::string& name, std::chrono::milliseconds limit)
{
    // arg0 of NameOwnerChanged is the name whose owner changed, so only changes for `name` wake
    // the wait.
    std::string owner = std::string("type='signal',sender='") + DaemonName +
                        "',member='NameOwnerChanged',arg0='" + name + "'";
    if (!WaitForSignals(owner, [&](sdbus::IConnection& connection) { return HasOwner(connection, name); }, limit))
        throw std::runtime_error("lab: nobody took " + name + " on the bus in time");
}

bool CLabBus::WaitForSignals(const std::string& match, const std::function<bool(sdbus::IConnection&)>& done,
                             std::chrono::milliseconds limit)
{
    auto connection = ConnectToBus(address);
    // The slot keeps the match registered while waiting; the empty handler only makes matching
    // signals reach this connection.
    auto slot = connection->addMatch(match, [](sdbus::Message&) {});
    return WaitOnBus(*connection, limit, [&] { return done(*connection); });
}

void CLabBus::Barrier()
{
    auto connection = ConnectToBus(address);
    std::vector<std::string> names;
    sdbus::createProxy(*connection, DaemonName, DaemonPath)
        ->callMethod("ListNames")
        .onInterface(DaemonName)
        .storeResultsTo(names);
    // Only unique names (starting with ':') are pinged, one per connection; well-known names would
    // reach the same connections again, and its own name would ping itself.
    for (const std::string& name : names) {
        if (name[0] != ':' || name == connection->getUniqueName())
            continue;
        // The one-second timeout bounds a connection that never reads.
        try {
            sdbus::createProxy(*connection, name, "/")
                ->callMethod("Ping")
                .onInterface("org.freedesktop.DBus.Peer")
                .withTimeout(1s);
        } catch (const sdbus::Error&) {
            // Refused by the policy, or gone: nothing of it to wait for.
        }
    }
}
