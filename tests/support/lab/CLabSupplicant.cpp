/*
 * Runs wpa_supplicant with its wired driver in a lab namespace, on the lab's D-Bus as its system
 * bus, and waits until it serves the interface. Freeze and Thaw stop and resume it by signal. The
 * destructor thaws it before the owned CLabProcess ends it.
 */
#include "tests/support/lab/CLabSupplicant.h"

#include <sdbus-c++/sdbus-c++.h>

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

CLabSupplicant::CLabSupplicant(CNetworkLab& lab, const CLabNamespace& space, CLabBus& bus,
                               const std::string& interfaceName)
    : logFile(lab.File(space.Role() + "-wpa_supplicant.log"))
{
    std::string program = FindSystemProgram("wpa_supplicant");
    if (program.empty())
        throw std::runtime_error("lab: wpa_supplicant is not installed (scripts/deps installs wpasupplicant)");
    std::string config = lab.File(space.Role() + "-wpa_supplicant.conf");
    std::ofstream(config) << "ap_scan=0\n"
                             "update_config=0\n"
                             "device_name=Zarnwell lab\n"
                             "config_methods=push_button keypad display\n";
    // -u turns on the D-Bus control interface. The environment given is the whole environment, so
    // the bus address is how the daemon finds the lab's bus.
    daemon = std::make_unique<CLabProcess>(
        std::vector<std::string>{program, "-Dwired", "-i", interfaceName, "-c", config, "-u"},
        CLabProcessOptions{space.Name(), {}, {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.Address(), "PATH=/usr/sbin:/usr/bin"},
                           logFile});
    // Ready once it runs the interface, or once the bus refuses to ask it:
    // its name and the interface come with signals.
    bool ready = bus.WaitForSignals(
        "type='signal'",
        [&](sdbus::IConnection& connection) {
            // Re-tried on each signal. GetInterface succeeds only once the daemon is on the bus
            // and runs the interface; any error but AccessDenied means keep waiting, up to 10s.
            try {
                sdbus::ObjectPath path;
                sdbus::createProxy(connection, "fi.w1.wpa_supplicant1", "/fi/w1/wpa_supplicant1")
                    ->callMethod("GetInterface")
                    .onInterface("fi.w1.wpa_supplicant1")
                    .withTimeout(1s)
                    .withArguments(interfaceName)
                    .storeResultsTo(path);
                return true;
            } catch (const sdbus::Error& error) {
                return error.getName() == "org.freedesktop.DBus.Error.AccessDenied";
            }
        },
        10s);
    if (!ready)
        throw std::runtime_error("lab: wpa_supplicant did not start; its log:\n" + Log());
}

CLabSupplicant::~CLabSupplicant()
{
    // A stopped process would hold its end at SIGTERM until the kill.
    Thaw();
}

void CLabSupplicant::Freeze()
{
    // SIGSTOP cannot be caught or ignored, so the daemon stops at once.
    kill(daemon->Pid(), SIGSTOP);
}

void CLabSupplicant::Thaw()
{
    // Checked first so that no SIGCONT goes to a process that has already ended.
    if (daemon->Running())
        kill(daemon->Pid(), SIGCONT);
}

std::string CLabSupplicant::Log() const
{
    return ReadTextFile(logFile);
}
