/*
 * Gives a phone a namespace and a busybox udhcpc client whose script appends each DHCP event to a
 * file. StartDhcp sets the MAC, writes the script and starts the client. Lease starts it if needed
 * and waits until the file's last line shows a bound or renewed address. Release ends the client
 * with SIGTERM.
 */
#include "tests/support/lab/CLabPhone.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

std::string Busybox()
{
    std::string busybox = FindSystemProgram("busybox");
    if (busybox.empty())
        throw std::runtime_error("lab: busybox is not installed (scripts/deps installs it)");
    return busybox;
}

} // namespace

CLabPhone::CLabPhone(CNetworkLab& lab, const std::string& name, const std::string& mac,
                     const std::string& interfaceName)
    : lab(lab), name(name), mac(mac), interfaceName(interfaceName), space(lab.AddNamespace(name)), events(lab.File(name + "-dhcp.events"))
{
}

CLabPhone::~CLabPhone()
{
    // Ends the client before the other members go.
    client.reset();
}

void CLabPhone::StartDhcp()
{
    // Set before the client starts, so its requests carry this MAC.
    if (!mac.empty())
        lab.Ip(space, {"link", "set", interfaceName, "address", mac});
    // The client's script takes the lease as a phone's system would and notes each event.
    std::string script = lab.File(name + "-dhcp.sh");
    std::ofstream file(script);
    file << "#!/bin/sh\n"
            "case \"$1\" in\n"
            "deconfig) ip addr flush dev \"$interface\" ;;\n"
            "bound|renew)\n"
            "    ip addr flush dev \"$interface\"\n"
            "    ip addr add \"$ip/$mask\" dev \"$interface\"\n"
            "    [ -n \"$router\" ] && ip route replace default via \"${router%% *}\" dev \"$interface\"\n"
            "    ;;\n"
            "esac\n"
            "echo \"$1 $ip\" >> '"
         << events
         << "'\n"
            "exit 0\n";
    file.close();
    // Owner execute is needed for udhcpc to run the script.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    client = std::make_unique<CLabProcess>(
        std::vector<std::string>{Busybox(), "udhcpc", "-i", interfaceName, "-f", "-R", "-s", script, "-x",
                                 "hostname:" + name, "-t", "30", "-T", "1", "-A", "1"},
        CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, lab.File(name + "-dhcp.log")});
}

std::string CLabPhone::Lease(std::chrono::milliseconds limit)
{
    if (!client)
        StartDhcp();
    // Its script writes the lease into the lab's folder; or the client ends.
    CWakeups leased;
    // Wakes on writes in the lab's folder, where the events file is, or on the client's exit.
    leased.Folder(lab.Folder()).Exit(client->Pid());
    std::string address;
    // The result of Until is not needed: a timeout leaves `address` empty.
    leased.Until([&] { return !(address = LeasedAddress()).empty(); }, limit);
    return address;
}

void CLabPhone::Release(std::chrono::milliseconds limit)
{
    if (!client)
        return;
    // SIGTERM lets udhcpc send its release (-R) before ending.
    client->Signal(SIGTERM);
    client->WaitForExit(limit);
    client.reset();
}

bool CLabPhone::Ping(const std::string& address)
{
    // -W 2 waits two seconds for the reply; 5s bounds the whole command.
    return lab.Run(&space, {Busybox(), "ping", "-c", "1", "-W", "2", address}, 5s).exitCode == 0;
}

std::string CLabPhone::LeasedAddress() const
{
    std::istringstream lines(ReadTextFile(events));
    std::string line, last;
    while (std::getline(lines, line))
        last = line;
    std::istringstream words(last);
    std::string event, address;
    words >> event >> address;
    return event == "bound" || event == "renew" ? address : std::string();
}
