/*
 * Runs a hostapd access point on its own hwsim radio, in a namespace named after the role,
 * optionally with dnsmasq handing out addresses, and drives it through hostapd's control socket.
 * The constructor writes hostapd's config from the network description, with WriteSecurity
 * supplying the security lines and WriteEapUsers the user file whenever hostapd's EAP server is
 * needed. It then waits until the access point is enabled. For an OWE transition it adds a hidden
 * second BSS on the same radio, bridged with the first and with its own control socket, which
 * Station also asks. SwitchOff and the destructor close the sockets before stopping the processes.
 */
#include "tests/radio/CRadioRouter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/radio/CLabCertificates.h"
#include "tests/support/Wakeups.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

// Names the hidden BSS's interface, which is also the file name of its control socket.
std::string HiddenOweInterface(const CHwsimRadios::Radio& radio)
{
    return radio.interfaceName + "owe";
}

void WriteSecurity(std::ostream& file, const CRadioNetwork& network)
{
    switch (network.security) {
    case RadioOpen:
        break;
    case RadioWep:
        // auth_algs 2 selects shared key and 1 open system; the quoted key is an ASCII WEP key at
        // the chosen index.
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
    // wpa=3 offers WPA and WPA2 together, with TKIP and CCMP for WPA and CCMP for WPA2.
    case RadioWpaWpa2Psk:
        file << "wpa=3\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP CCMP\nrsn_pairwise=CCMP\nwpa_passphrase="
             << network.key << "\n";
        break;
    case RadioWpa3Sae:
        // SAE with management frame protection required; the mixed mode below makes protection
        // optional so that WPA2 clients can still join.
        file << "wpa=2\nwpa_key_mgmt=SAE\nrsn_pairwise=CCMP\nieee80211w=2\nwpa_passphrase=" << network.key << "\n";
        break;
    case RadioWpa2Wpa3:
        file << "wpa=2\nwpa_key_mgmt=WPA-PSK SAE\nrsn_pairwise=CCMP\nieee80211w=1\nwpa_passphrase=" << network.key
             << "\n";
        break;
    case RadioOwe:
        file << "wpa=2\nwpa_key_mgmt=OWE\nrsn_pairwise=CCMP\nieee80211w=2\n";
        break;
    case RadioOweTransition: // the open side; the hidden one is a network of its own
        break;
    case RadioWpa2Enterprise:
    case RadioWpa3Enterprise:
        // Without certificates the constructor stops here with a logic error.
        if (!network.certificates)
            throw std::logic_error("lab: an enterprise router needs the lab's certificates");
        // WPA3 Enterprise uses SHA-256 key management and required frame protection; the campus
        // authority, the server certificate and the unsealed server key are hostapd's side of the
        // EAP exchange.
        file << "ieee8021x=1\nwpa=2\nrsn_pairwise=CCMP\n"
             << (network.security == RadioWpa3Enterprise ? "wpa_key_mgmt=WPA-EAP-SHA256\nieee80211w=2\n"
                                                          : "wpa_key_mgmt=WPA-EAP\n")
             << "ca_cert=" << network.certificates->authority << "\n"
             << "server_cert=" << network.certificates->serverCert << "\n"
             << "private_key=" << network.certificates->serverKey << "\n";
        break;
    }
}

// hostapd's eap_user file: every phase 1 line comes before the phase 2 ones.
void WriteEapUsers(std::ostream& file, const CRadioNetwork& network)
{
    // This WSC identity entry lets hostapd's EAP server run WPS for enrollees.
    if (network.wps)
        file << "\"WFA-SimpleConfig-Enrollee-1-0\" WSC\n";
    if (network.security != RadioWpa2Enterprise && network.security != RadioWpa3Enterprise)
        return;
    // Two loops keep every phase 1 line first, even when some users have no inner method.
    for (const CRadioEapUser& user : RadioEapUsers)
        file << "\"" << user.identity << "\" " << user.method << "\n";
    for (const CRadioEapUser& user : RadioEapUsers)
        if (user.innerMethod)
            file << "\"" << user.identity << "\" " << user.innerMethod << " \"" << network.key << "\" [2]\n";
}

} // namespace

CRadioRouter::CRadioRouter(CNetworkLab& lab, CHwsimRadios& radios, const std::string& role,
                           const CRadioNetwork& network)
    : lab(lab), radio(radios.Add(role, network.fiveGhz)), role(role), controlFolder(lab.File(role + "-hostapd"))
{
    // The namespace is named after the role, as is every file of this router in the lab folder.
    const CLabNamespace& space = lab.AddNamespace(role);
    CLabCommandResult moved = lab.Run(nullptr, {FindSystemProgram("iw"), "phy", radio.phy, "set", "netns", "name",
                                                space.Name()});
    if (moved.exitCode != 0)
        throw std::runtime_error("lab: cannot move " + radio.phy + " to the router's namespace: " + moved.output);
    // A transition's two networks are one LAN: hostapd puts both in a bridge
    // that holds the router's address.
    const bool transition = network.security == RadioOweTransition;
    // For a transition the router's address goes on the bridge; otherwise it goes straight on the
    // radio's interface.
    const std::string lan = transition ? radio.interfaceName + "br" : radio.interfaceName;
    if (transition) {
        lab.Ip(space, {"link", "add", lan, "type", "bridge"});
        lab.Ip(space, {"link", "set", lan, "up"});
    }
    lab.Ip(space, {"addr", "add", network.subnet + ".1/24", "dev", lan});

    std::string config = lab.File(role + "-hostapd.conf");
    std::ofstream file(config);
    // Channel 36 on 5 GHz with a country code and 802.11d; otherwise channel 6 on 2.4 GHz.
    file << "driver=nl80211\n"
            "interface=" << radio.interfaceName << "\n"
            "ctrl_interface=" << controlFolder << "\n"
            "logger_stdout=-1\n"
            "logger_stdout_level=1\n"
         << (network.fiveGhz ? "hw_mode=a\nchannel=36\ncountry_code=US\nieee80211d=1\n" : "hw_mode=g\nchannel=6\n")
         << "ssid=" << network.ssid << "\n"
         << (network.hidden ? "ignore_broadcast_ssid=1\n" : "");
    WriteSecurity(file, network);
    // hostapd's own EAP server is needed both for WPS and for enterprise logins.
    if (network.wps || network.security == RadioWpa2Enterprise || network.security == RadioWpa3Enterprise) {
        std::string users = lab.File(role + "-hostapd.eap_user");
        std::ofstream usersFile(users);
        WriteEapUsers(usersFile, network);
        file << "eap_server=1\neap_user_file=" << users << "\n";
    }
    if (network.wps)
        file << "wps_state=2\nconfig_methods=label display push_button keypad\ndevice_name=Lab router\n";
    // Each side of a transition names the other; hostapd fills in the
    // other's BSSID and SSID.
    if (transition)
        file << "bridge=" << lan << "\n"
             << "owe_transition_ifname=" << HiddenOweInterface(radio) << "\n"
             << "bss=" << HiddenOweInterface(radio) << "\n"
             << "bridge=" << lan << "\n"
             << "ctrl_interface=" << controlFolder << "\n"
             << "ssid=" << network.ssid << "-owe\n"
             << "ignore_broadcast_ssid=1\n"
             << "wpa=2\nwpa_key_mgmt=OWE\nrsn_pairwise=CCMP\nieee80211w=2\n"
             << "owe_transition_ifname=" << radio.interfaceName << "\n";
    // Lines written before bss= configure the open BSS and those after it the hidden OWE one;
    // closing flushes everything before hostapd reads it.
    file.close();

    // The control folder must exist before the wakeups start watching it.
    std::filesystem::create_directories(controlFolder);
    CWakeups started;
    started.Folder(controlFolder);
    hostapd = std::make_unique<CLabProcess>(std::vector<std::string>{FindSystemProgram("hostapd"), "-dt", config},
                                            CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin"},
                                                               lab.File(role + "-hostapd.log")});
    started.Exit(hostapd->Pid());
    // Its control socket may come and go while it sets the interface up: it
    // is there once it answers.
    std::string socket = controlFolder + "/" + radio.interfaceName;
    // Attached is retried at each wakeup until it succeeds or hostapd exits, within 20 seconds.
    started.Until(
        [&] {
            events = CControlSocket::Attached(socket, lab.File(role + "-hostapd-events"));
            return events || !hostapd->Running();
        },
        20s);
    if (!hostapd->Running() || !events)
        throw std::runtime_error("lab: hostapd did not start; its log:\n" + Log());
    // AP-ENABLED may have been sent before the socket attached, so STATUS is asked first.
    if (Command("STATUS").find("state=ENABLED") == std::string::npos && WaitForEvent("AP-ENABLED", 30s).empty())
        throw std::runtime_error("lab: hostapd's access point did not come up; its log:\n" + Log());
    // The hidden BSS's socket is opened directly, once hostapd is known to be up.
    if (transition)
        hiddenOwe = std::make_unique<CControlSocket>(controlFolder + "/" + HiddenOweInterface(radio),
                                                     lab.File(role + "-hostapd-owe"));

    if (!network.dhcp)
        return;
    dnsmasq = std::make_unique<CLabProcess>(
        std::vector<std::string>{FindSystemProgram("dnsmasq"), "--keep-in-foreground", "--conf-file=/dev/null",
                                 "--user=root", "--port=0", "--interface=" + lan, "--bind-interfaces",
                                 "--dhcp-range=" + network.subnet + ".23," + network.subnet + ".50,255.255.255.0,1h",
                                 "--dhcp-leasefile=" + lab.File(role + ".leases"),
                                 "--pid-file=" + lab.File(role + "-dnsmasq.pid"), "--log-dhcp",
                                 "--log-facility=" + lab.File(role + "-dnsmasq.log")},
        CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin"}, lab.File(role + "-dnsmasq.out")});
}

CRadioRouter::~CRadioRouter()
{
    // Sockets close before the processes stop, and dnsmasq stops before hostapd.
    hiddenOwe.reset();
    events.reset();
    if (dnsmasq)
        dnsmasq->Stop();
    if (hostapd)
        hostapd->Stop();
}

std::string CRadioRouter::Command(const std::string& command)
{
    // events is null after SwitchOff, so this and WaitForEvent need hostapd switched on.
    return events->Request(command);
}

bool CRadioRouter::Authorized(const std::string& mac)
{
    // The reply is empty when the station is unknown, so an absent station never reads as
    // authorized.
    return Station(mac).find("[AUTHORIZED]") != std::string::npos;
}

std::string CRadioRouter::Station(const std::string& mac)
{
    // After SwitchOff this returns empty without asking; in the loop below a missing hidden socket
    // is skipped, and a reply counts only if it starts with the MAC, which rules out FAIL.
    if (!hostapd->Running())
        return "";
    // hostapd answers FAIL for a station it does not have.
    for (CControlSocket* network : {events.get(), hiddenOwe.get()})
        if (std::string station = network ? network->Request("STA " + mac) : ""; station.find(mac) == 0)
            return station;
    // Reached when neither BSS has the station.
    return "";
}

std::string CRadioRouter::WaitForEvent(const std::string& text, std::chrono::milliseconds limit)
{
    return events->WaitForEvent(text, limit);
}

void CRadioRouter::PushButton()
{
    // Only an exact "OK\n" counts as accepted.
    if (std::string reply = Command("WPS_PBC"); reply != "OK\n")
        throw std::runtime_error("lab: hostapd refused the push button: " + reply);
}

void CRadioRouter::EnterPin(const std::string& pin)
{
    // "any" accepts the PIN from any enrollee; an empty reply or one starting with FAIL counts as
    // refused.
    if (std::string reply = Command("WPS_PIN any " + pin); reply.empty() || reply.rfind("FAIL", 0) == 0)
        throw std::runtime_error("lab: hostapd refused the PIN: " + reply);
}

void CRadioRouter::SwitchOff()
{
    // The radio stays and dnsmasq keeps running; only hostapd stops, after its sockets are closed.
    hiddenOwe.reset();
    events.reset();
    hostapd->Stop();
}

std::string CRadioRouter::Log() const
{
    // The same path as the log option the constructor gave hostapd.
    return ReadTextFile(lab.File(role + "-hostapd.log"));
}
