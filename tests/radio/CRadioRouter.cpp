#include "tests/radio/CRadioRouter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

void WriteSecurity(std::ostream& file, const CRadioNetwork& network)
{
    switch (network.security) {
    case RadioOpen:
        break;
    case RadioWep:
        file << "auth_algs=" << (network.wepShared ? 2 : 1) << "\n"
             << "wep_default_key=" << network.wepIndex << "\n"
             << "wep_key" << network.wepIndex << "=\"" << network.key << "\"\n";
        break;
    case RadioWpaPskTkip:
        file << "wpa=1\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\nwpa_passphrase=" << network.key << "\n";
        break;
    case RadioWpa2Psk:
        file << "wpa=2\nwpa_key_mgmt=WPA-PSK\nrsn_pairwise=CCMP\nwpa_passphrase=" << network.key << "\n";
        break;
    case RadioWpaWpa2Psk:
        file << "wpa=3\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP CCMP\nrsn_pairwise=CCMP\nwpa_passphrase="
             << network.key << "\n";
        break;
    }
}

} // namespace

CRadioRouter::CRadioRouter(CNetworkLab& lab, CHwsimRadios& radios, const std::string& role,
                           const CRadioNetwork& network)
    : lab(lab), radio(radios.Add(role)), role(role), controlFolder(lab.File(role + "-hostapd"))
{
    const CLabNamespace& space = lab.AddNamespace(role);
    CLabCommandResult moved = lab.Run(nullptr, {FindSystemProgram("iw"), "phy", radio.phy, "set", "netns", "name",
                                                space.Name()});
    if (moved.exitCode != 0)
        throw std::runtime_error("lab: cannot move " + radio.phy + " to the router's namespace: " + moved.output);
    lab.Ip(space, {"addr", "add", network.subnet + ".1/24", "dev", radio.interfaceName});

    std::string config = lab.File(role + "-hostapd.conf");
    std::ofstream file(config);
    file << "driver=nl80211\n"
            "interface=" << radio.interfaceName << "\n"
            "ctrl_interface=" << controlFolder << "\n"
            "logger_stdout=-1\n"
            "logger_stdout_level=1\n"
            "hw_mode=g\n"
            "channel=6\n"
            "ssid=" << network.ssid << "\n"
         << (network.hidden ? "ignore_broadcast_ssid=1\n" : "");
    WriteSecurity(file, network);
    if (network.wps) {
        std::string users = lab.File(role + "-hostapd.eap_user");
        std::ofstream(users) << "\"WFA-SimpleConfig-Enrollee-1-0\" WSC\n";
        file << "eap_server=1\neap_user_file=" << users << "\n"
             << "wps_state=2\nconfig_methods=label display push_button keypad\ndevice_name=Lab router\n";
    }
    file.close();

    std::filesystem::create_directories(controlFolder);
    CWakeups started;
    started.Folder(controlFolder);
    hostapd = std::make_unique<CLabProcess>(std::vector<std::string>{FindSystemProgram("hostapd"), "-d", config},
                                            CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin"},
                                                               lab.File(role + "-hostapd.log")});
    started.Exit(hostapd->Pid());
    // Its control socket may come and go while it sets the interface up: it
    // is there once it answers.
    std::string socket = controlFolder + "/" + radio.interfaceName;
    started.Until(
        [&] {
            events = CControlSocket::Attached(socket, lab.File(role + "-hostapd-events"));
            return events || !hostapd->Running();
        },
        20s);
    if (!hostapd->Running() || !events)
        throw std::runtime_error("lab: hostapd did not start; its log:\n" + Log());
    if (Command("STATUS").find("state=ENABLED") == std::string::npos && WaitForEvent("AP-ENABLED", 30s).empty())
        throw std::runtime_error("lab: hostapd's access point did not come up; its log:\n" + Log());

    if (!network.dhcp)
        return;
    dnsmasq = std::make_unique<CLabProcess>(
        std::vector<std::string>{FindSystemProgram("dnsmasq"), "--keep-in-foreground", "--conf-file=/dev/null",
                                 "--user=root", "--port=0", "--interface=" + radio.interfaceName, "--bind-interfaces",
                                 "--dhcp-range=" + network.subnet + ".23," + network.subnet + ".50,255.255.255.0,1h",
                                 "--dhcp-leasefile=" + lab.File(role + ".leases"),
                                 "--pid-file=" + lab.File(role + "-dnsmasq.pid"), "--log-dhcp",
                                 "--log-facility=" + lab.File(role + "-dnsmasq.log")},
        CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin"}, lab.File(role + "-dnsmasq.out")});
}

CRadioRouter::~CRadioRouter()
{
    events.reset();
    if (dnsmasq)
        dnsmasq->Stop();
    if (hostapd)
        hostapd->Stop();
}

std::string CRadioRouter::Command(const std::string& command)
{
    return events->Request(command);
}

bool CRadioRouter::Authorized(const std::string& mac)
{
    return hostapd->Running() && Command("STA " + mac).find("[AUTHORIZED]") != std::string::npos;
}

std::string CRadioRouter::WaitForEvent(const std::string& text, std::chrono::milliseconds limit)
{
    return events->WaitForEvent(text, limit);
}

void CRadioRouter::PushButton()
{
    if (std::string reply = Command("WPS_PBC"); reply != "OK\n")
        throw std::runtime_error("lab: hostapd refused the push button: " + reply);
}

void CRadioRouter::EnterPin(const std::string& pin)
{
    if (std::string reply = Command("WPS_PIN any " + pin); reply.empty() || reply.rfind("FAIL", 0) == 0)
        throw std::runtime_error("lab: hostapd refused the PIN: " + reply);
}

void CRadioRouter::SwitchOff()
{
    events.reset();
    hostapd->Stop();
}

std::string CRadioRouter::Log() const
{
    return ReadTextFile(lab.File(role + "-hostapd.log"));
}
