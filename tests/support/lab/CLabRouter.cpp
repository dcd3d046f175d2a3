/*
 * Starts hostapd in a lab namespace as a WPS registrar on a wired interface, then drives it over
 * its control socket. The constructor writes the EAP user file, the configuration and, for some
 * security kinds, a prepared credential into the lab's folder. It then launches the daemon and
 * blocks until hostapd answers PING or ends. PushButton and EnterPin each send one command through
 * Command, which opens a fresh client socket per call; Log is read for error messages.
 */
#include "tests/support/lab/CLabRouter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"
#include "tests/support/lab/CControlSocket.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

// Wi-Fi Simple Configuration attributes: type, length, value, big-endian.
std::string Attribute(uint16_t type, const std::string& value)
{
    // Two bytes of type, two of length, then the value: for type 0x1045 and "lab" this gives 10 45
    // 00 03 'l' 'a' 'b'.
    std::string attribute = {char(type >> 8), char(type & 0xff), char(value.size() >> 8), char(value.size() & 0xff)};
    return attribute + value;
}

std::string Word(uint16_t value)
{
    return {char(value >> 8), char(value & 0xff)};
}

// A Credential attribute as a router puts it into M8.
std::string Credential(const std::string& ssid, uint16_t authType, uint16_t encryptionType, const std::string& key,
                       const std::array<uint8_t, 6>& enrolleeMac)
{
    // The outer attribute wraps the inner ones laid end to end, so its length field counts their
    // four-byte headers too.
    return Attribute(0x100e, Attribute(0x1026, "\x01") + Attribute(0x1045, ssid) + Attribute(0x1003, Word(authType)) +
                                 Attribute(0x100f, Word(encryptionType)) + Attribute(0x1027, key) +
                                 Attribute(0x1020, std::string(enrolleeMac.begin(), enrolleeMac.end())));
}

} // namespace

CLabRouter::CLabRouter(CNetworkLab& lab, const CLabNamespace& space, const std::string& interfaceName,
                       const std::array<uint8_t, 6>& enrolleeMac, const std::string& ssid,
                       LabRouterSecurity security, const std::string& passphrase)
    : lab(lab), interfaceName(interfaceName), controlFolder(lab.File(space.Role() + "-hostapd")),
      logFile(lab.File(space.Role() + "-hostapd.log"))
{
    std::string program = FindSystemProgram("hostapd");
    if (program.empty())
        throw std::runtime_error("lab: hostapd is not installed (scripts/deps installs it)");
    std::string users = lab.File(space.Role() + "-hostapd.eap_user");
    // Lets the WPS enrollee identity use the WSC method on hostapd's EAP server.
    std::ofstream(users) << "\"WFA-SimpleConfig-Enrollee-1-0\" WSC\n";

    // The registrar of a WPS router: EAP over the wire instead of the air.
    std::string config = lab.File(space.Role() + "-hostapd.conf");
    std::ofstream file(config);
    file << "driver=wired\n"
            "interface=" << interfaceName << "\n"
            "ctrl_interface=" << controlFolder << "\n"
            "logger_stdout=-1\n"
            "logger_stdout_level=2\n"
            "ieee8021x=1\n"
            "use_pae_group_addr=1\n"
            "eap_server=1\n"
            "eap_user_file=" << users << "\n"
            "ssid=" << ssid << "\n"
            "wps_state=2\n"
            "config_methods=label display push_button keypad\n"
            "device_name=Lab router\n";
    // Stays empty for WPA2-PSK, where hostapd builds the credential from its own settings.
    std::string handedOut;
    switch (security) {
    case LabRouterWpa2Psk:
        file << "wpa=2\nwpa_key_mgmt=WPA-PSK\nrsn_pairwise=CCMP\nwpa_passphrase=" << passphrase << "\n";
        break;
    case LabRouterWpaWpa2Psk:
    case LabRouterWpaWpa2PskWps1:
        file << "wpa=3\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP CCMP\nrsn_pairwise=TKIP CCMP\nwpa_passphrase="
             << passphrase << "\n";
        if (security == LabRouterWpaWpa2PskWps1)
            handedOut = Credential(ssid, 0x0022, 0x000c, passphrase, enrolleeMac);
        break;
    case LabRouterOpen:
        handedOut = Credential(ssid, 0x0001, 0x0001, "", enrolleeMac);
        break;
    }
    // With skip_cred_build, hostapd sends the bytes of the extra_cred file instead of a credential
    // of its own.
    if (!handedOut.empty()) {
        std::string credentials = lab.File(space.Role() + "-hostapd.cred");
        std::ofstream(credentials, std::ios::binary) << handedOut;
        file << "skip_cred_build=1\nextra_cred=" << credentials << "\n";
    }
    file.close();

    // It answers once its control socket is in the folder; or it ends.
    std::filesystem::create_directories(controlFolder);
    // The control folder is made and watched before hostapd starts, and the daemon's exit is added
    // once its id is known. The wait can then wake either on the socket appearing or on the
    // process ending.
    CWakeups started;
    started.Folder(controlFolder);
    daemon = std::make_unique<CLabProcess>(std::vector<std::string>{program, config},
                                           CLabProcessOptions{space.Name(), {}, {"PATH=/usr/sbin:/usr/bin"}, logFile});
    started.Exit(daemon->Pid());
    // The socket file alone is not enough: only a PONG reply shows that hostapd reads its socket.
    auto answers = [&] { return std::filesystem::exists(controlFolder + "/" + interfaceName) && Command("PING") == "PONG\n"; };
    // Running is checked again after the wait, because the predicate is also true when hostapd
    // exited, which is a failure too.
    if (!started.Until([&] { return answers() || !daemon->Running(); }, 10s) || !daemon->Running())
        throw std::runtime_error("lab: hostapd did not start; its log:\n" + Log());
}

void CLabRouter::PushButton()
{
    // Only an exact "OK\n" counts; an empty reply means the socket did not answer.
    if (std::string reply = Command("WPS_PBC"); reply != "OK\n")
        throw std::runtime_error("lab: hostapd refused the push button: " + reply);
}

void CLabRouter::EnterPin(const std::string& pin)
{
    // hostapd answers a PIN command with the PIN.
    if (std::string reply = Command("WPS_PIN any " + pin); reply.rfind("FAIL", 0) == 0 || reply.empty())
        throw std::runtime_error("lab: hostapd refused the PIN: " + reply);
}

std::string CLabRouter::Log() const
{
    return ReadTextFile(logFile);
}

// One request and its answer on hostapd's control socket, from a socket of
// ours in the lab's folder.
std::string CLabRouter::Command(const std::string& command)
{
    // Numbers each client socket so no two requests bind the same path; the counter is shared by
    // every router in the process.
    static int sequence = 0;
    try {
        CControlSocket socket(controlFolder + "/" + interfaceName,
                              lab.File("hostapd-client-" + std::to_string(++sequence)));
        return socket.Request(command);
    } catch (const std::runtime_error&) {
        // None of the callers accept the empty reply as success.
        return ""; // not listening (yet, or any more)
    }
}
