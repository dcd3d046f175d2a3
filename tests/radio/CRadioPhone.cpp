/*
 * Puts a hwsim radio into the namespace of a CLabPhone and runs wpa_supplicant there with one
 * network block, watching it through its control socket. Join and JoinEnhancedOpen only choose the
 * network block. Start writes the config, launches wpa_supplicant, attaches events and then starts
 * DHCP, so WaitAssociated needs Start to have run first. Leave closes the socket before stopping
 * the process.
 */
#include "tests/radio/CRadioPhone.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

CRadioPhone::CRadioPhone(CNetworkLab& lab, CHwsimRadios& radios, const std::string& name)
    : lab(lab), radio(radios.Add(name)), dhcp(lab, name, "", radio.interfaceName),
      controlFolder(lab.File(name + "-wpa"))
{
    // Moving the phy takes its interface along into the phone's namespace.
    CLabCommandResult moved = lab.Run(nullptr, {FindSystemProgram("iw"), "phy", radio.phy, "set", "netns", "name",
                                                dhcp.Space().Name()});
    if (moved.exitCode != 0)
        throw std::runtime_error("lab: cannot move " + radio.phy + " to the phone's namespace: " + moved.output);
}

CRadioPhone::~CRadioPhone()
{
    Leave();
}

void CRadioPhone::Join(const std::string& ssid, const std::string& passphrase)
{
    // A quoted psk is read by wpa_supplicant as a passphrase rather than a raw key.
    Start("  ssid=\"" + ssid + "\"\n  psk=\"" + passphrase + "\"\n  key_mgmt=WPA-PSK\n");
}

void CRadioPhone::JoinEnhancedOpen(const std::string& ssid)
{
    // ieee80211w=2 makes management frame protection required, as OWE needs.
    Start("  ssid=\"" + ssid + "\"\n  key_mgmt=OWE\n  ieee80211w=2\n");
}

void CRadioPhone::Start(const std::string& network)
{
    std::string config = lab.File(dhcp.Name() + "-wpa.conf");
    std::ofstream(config) << "ctrl_interface=" << controlFolder << "\n"
                          << "network={\n" << network << "  scan_ssid=1\n}\n";
    // The folder must exist before the watch on it below starts.
    std::filesystem::create_directories(controlFolder);
    CWakeups started;
    started.Folder(controlFolder);
    supplicant = std::make_unique<CLabProcess>(
        std::vector<std::string>{FindSystemProgram("wpa_supplicant"), "-Dnl80211", "-i", radio.interfaceName, "-c",
                                 config, "-t"},
        CLabProcessOptions{dhcp.Space().Name(), {}, {"PATH=/usr/sbin:/usr/bin"}, lab.File(dhcp.Name() + "-wpa.log")});
    std::string socket = controlFolder + "/" + radio.interfaceName;
    started.Exit(supplicant->Pid());
    // Each wakeup, from a change in the folder or from the process's exit, retries attaching; the
    // wait ends once attached or once wpa_supplicant has died.
    started.Until(
        [&] {
            events = CControlSocket::Attached(socket, lab.File(dhcp.Name() + "-wpa-events"));
            return events || !supplicant->Running();
        },
        20s);
    if (!events)
        throw std::runtime_error("lab: the phone's wpa_supplicant did not start; its log:\n" + Log());
    dhcp.StartDhcp();
}

bool CRadioPhone::WaitAssociated(std::chrono::milliseconds limit)
{
    // A connection made before this call sends no further event, so STATUS is checked first.
    if (events->Request("STATUS").find("wpa_state=COMPLETED") != std::string::npos)
        return true;
    // Either the link comes, or the network is put aside for its key.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // With no time left the event is empty, which ends the wait with false; events not matched
        // below are skipped.
        std::string event = left.count() > 0 ? events->WaitForEvent("CTRL-EVENT-", left) : "";
        if (event.empty() || event.find("reason=WRONG_KEY") != std::string::npos)
            return false;
        if (event.find("CTRL-EVENT-CONNECTED") != std::string::npos)
            return true;
    }
}

bool CRadioPhone::WaitAssociationAnswered(std::chrono::milliseconds limit)
{
    CWakeups written;
    written.Folder(lab.Folder());
    // The log is reread each time something in the lab folder changes.
    return written.Until([this] { return Log().find(": Associated with ") != std::string::npos; }, limit);
}

void CRadioPhone::Leave()
{
    // The socket is closed before the process it talks to is stopped.
    events.reset();
    if (supplicant)
        supplicant->Stop();
}

std::string CRadioPhone::Log() const
{
    return ReadTextFile(lab.File(dhcp.Name() + "-wpa.log"));
}
