/*
 * Runs the machine's NetworkManager against one hwsim radio, the stick, and reads its state back
 * through nmcli, D-Bus and its log; its configuration and saved connections are kept under the lab
 * folder. The constructor adds the stick, empties NetworkManager's state folders, writes a
 * configuration that leaves every device but the stick and the uplink unmanaged, and then starts
 * the daemon. WaitFor reruns a check at each NetworkManager signal on the member bus, while the
 * state getters each open a bus connection of their own per call. Nmcli returns empty output for a
 * failed command, so its callers read failure as absence.
 */
#include "tests/radio/CRadioPc.h"

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "nm/BusConnection.h"
#include "tests/support/Wakeups.h"
#include "tests/support/lab/CLabNetworkManager.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

const char* const Service = "org.freedesktop.NetworkManager";
const char* const ManagerPath = "/org/freedesktop/NetworkManager";
const char* const DeviceInterface = "org.freedesktop.NetworkManager.Device";
const char* const WirelessInterface = "org.freedesktop.NetworkManager.Device.Wireless";
// Match rule for every signal NetworkManager sends; these signals are what wake WaitFor.
const char* const Signals = "type='signal',sender='org.freedesktop.NetworkManager'";
const char* const SystemBus = "unix:path=/run/dbus/system_bus_socket";
// Where the machine's NetworkManager keeps its state; the lab machine's own,
// in memory, emptied for each test's PC.
const char* const StateFolders[] = {"/var/lib/NetworkManager", "/run/NetworkManager"};

// Splits on newlines and drops empty lines, e.g. "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Keeps the last `size` characters, so error messages carry only the end of a long log.
std::string Tail(const std::string& text, size_t size = 4000)
{
    return text.size() > size ? text.substr(text.size() - size) : text;
}

} // namespace

// Members are built in declaration order, so the stick exists, and its interface name is known,
// before the configuration below names it.
CRadioPc::CRadioPc(CNetworkLab& lab, CHwsimRadios& radios, bool fiveGhzStick)
    : lab(lab), radios(radios), stick(radios.Add("pc", fiveGhzStick)), bus(SystemBus), folder(lab.File("pc"))
{
    std::error_code error;
    // Errors are ignored, so a missing state folder is skipped; only the folders' contents are
    // removed, not the folders themselves.
    for (const char* state : StateFolders)
        for (const auto& entry : std::filesystem::directory_iterator(state, error))
            std::filesystem::remove_all(entry.path(), error);
    for (const char* sub : {"system-connections", "conf.d", "lib-conf.d"})
        std::filesystem::create_directories(folder + "/" + sub);
    // The keyfile path keeps saved connections in the lab folder, no-auto-default=* stops default
    // wired connections from being made, and connectivity checks are off.
    std::ofstream(folder + "/NetworkManager.conf")
        << "[main]\n"
           "plugins=keyfile\n"
           "auth-polkit=false\n"
           "dns=none\n"
           "rc-manager=unmanaged\n"
           "hostname-mode=none\n"
           "no-auto-default=*\n"
           "dhcp=internal\n"
           "[keyfile]\n"
           "path="
        << folder
        << "/system-connections\n"
           "unmanaged-devices=*,except:interface-name:"
        << stick.interfaceName
        << ",except:interface-name:uplink\n"
           "[device]\n"
           "wifi.scan-rand-mac-address=no\n"
           "[connectivity]\n"
           "enabled=false\n"
           "[logging]\n"
           "level=INFO\n";
    StartNetworkManager();
}

CRadioPc::~CRadioPc()
{
    StopNetworkManager();
}

void CRadioPc::StartNetworkManager()
{
    LaunchNetworkManager();
    WaitForNetworkManager();
}

void CRadioPc::LaunchNetworkManager()
{
    // All three configuration locations point into the lab folder, and the daemon's output goes to
    // folder + ".log", which is the file Log reads.
    daemon = std::make_unique<CLabProcess>(
        std::vector<std::string>{FindSystemProgram("NetworkManager"), "--debug", "--log-level=INFO",
                                 "--config=" + folder + "/NetworkManager.conf", "--config-dir=" + folder + "/conf.d",
                                 "--system-config-dir=" + folder + "/lib-conf.d"},
        CLabProcessOptions{"", {}, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"}, folder + ".log"});
}

void CRadioPc::WaitForNetworkManager()
{
    try {
        // The bus name must appear within 60 seconds; a timeout is rethrown with the tail of the
        // log.
        bus.WaitForName(Service, 60s);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("lab: NetworkManager did not start; its log ends:\n" + Tail(Log()));
    }
    // Ready once it has taken the stick in (and the uplink, when there is one).
    bool ready = WaitFor(
        [&] {
            // DeviceState reads 0 until NetworkManager has a device for the stick; the uplink
            // counts once nmcli prints exactly one state line for it.
            return DeviceState() >= 30 &&
                   (!uplink || Lines(Nmcli({"-g", "GENERAL.STATE", "device", "show", "uplink"})).size() == 1);
        },
        90s);
    if (!ready)
        throw std::runtime_error("lab: NetworkManager did not take the stick in; its log ends:\n" + Tail(Log()));
}

void CRadioPc::StopNetworkManager()
{
    // Returns at once when nothing was launched, as after an earlier stop.
    if (!daemon)
        return;
    CLabNetworkManager::End(*daemon, "/run/NetworkManager");
    daemon.reset();
}

void CRadioPc::RestartComputer()
{
    // Unlike the constructor, this leaves the state folders and the lab folder alone, so saved
    // connections come back after the restart.
    StopNetworkManager();
    // Setting the interface down drops any association before the new daemon starts.
    if (CLabCommandResult down = lab.Run(nullptr, {FindSystemProgram("ip"), "link", "set", stick.interfaceName, "down"});
        down.exitCode != 0)
        throw std::runtime_error("lab: cannot power the stick off: " + down.output);
    StartNetworkManager();
}

void CRadioPc::PullStick()
{
    // The stick member keeps its old id and names after this.
    radios.Remove(stick);
}

void CRadioPc::AddUplink()
{
    // The veth pair's "uplink" end stays in the PC's namespace, since lab.Run gets no namespace;
    // the wan0 end moves into "internet" and gets the gateway address.
    const CLabNamespace& internet = lab.AddNamespace("internet");
    std::string ip = FindSystemProgram("ip");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{ip, "link", "add", "uplink", "type", "veth", "peer", "name", "wan0", "netns",
                                   internet.Name()},
          {ip, "-n", internet.Name(), "addr", "add", std::string(UplinkGateway) + "/24", "dev", "wan0"},
          {ip, "-n", internet.Name(), "link", "set", "wan0", "up"}})
        if (CLabCommandResult result = lab.Run(nullptr, command); result.exitCode != 0)
            throw std::runtime_error("lab: cannot lay the uplink: " + result.output);
    // Set before the waits, so any later WaitForNetworkManager call, such as the one in
    // RestartComputer, also waits for the uplink.
    uplink = true;
    // NetworkManager leaves veth pairs to containers unless told to manage one.
    bool known = WaitFor([&] { return !Nmcli({"-g", "GENERAL.STATE", "device", "show", "uplink"}).empty(); }, 30s);
    if (!known)
        throw std::runtime_error("lab: NetworkManager did not see the uplink; its log ends:\n" + Tail(Log()));
    Nmcli({"device", "set", "uplink", "managed", "yes"});
    Nmcli({"connection", "add", "type", "ethernet", "ifname", "uplink", "con-name", "Wired uplink",
           "ipv4.method", "manual", "ipv4.addresses", "10.99.0.2/24", "ipv4.gateway", UplinkGateway, "ipv6.method",
           "disabled"});
    Nmcli({"connection", "up", "Wired uplink"});
    // Compares the whole output to a single line, so both an extra line and an empty reply count
    // as not yet activated.
    bool up = WaitFor([&] { return Lines(Nmcli({"-g", "GENERAL.STATE", "connection", "show", "Wired uplink"})) ==
                                   std::vector<std::string>{"activated"}; },
                      60s);
    if (!up)
        throw std::runtime_error("lab: the wired uplink did not come up; NetworkManager's log ends:\n" + Tail(Log()));
}

void CRadioPc::AddUsersNetwork(const std::string& ssid, const std::string& passphrase)
{
    // autoconnect lets NetworkManager join this network by itself; the SSID doubles as the
    // connection name, which is the id Activations and ConnectionSetting expect.
    Nmcli({"connection", "add", "type", "wifi", "ifname", stick.interfaceName, "con-name", ssid, "ssid", ssid,
           "wifi-sec.key-mgmt", "wpa-psk", "wifi-sec.psk", passphrase, "connection.autoconnect", "yes"});
}

void CRadioPc::SwitchWifi(bool on)
{
    Nmcli({"radio", "wifi", on ? "on" : "off"});
}

void CRadioPc::DisconnectStick()
{
    Nmcli({"device", "disconnect", stick.interfaceName});
}

bool CRadioPc::WifiEnabled()
{
    try {
        // Opens a fresh connection on each call; any D-Bus failure, such as NetworkManager not
        // running, reads as Wi-Fi off.
        auto bus = ConnectToBus(SystemBus);
        return sdbus::createProxy(*bus, Service, ManagerPath)
            ->getProperty("WirelessEnabled")
            .onInterface(Service)
            .get<bool>();
    } catch (const sdbus::Error&) {
        return false;
    }
}

int CRadioPc::Activations(const std::string& id)
{
    // Counts every occurrence in the whole log; two activation lines for the same id give 2.
    const std::string log = Log(), mark = "Activation: starting connection '" + id + "'";
    int count = 0;
    // Searching on from at + 1 finds each later occurrence exactly once.
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        ++count;
    return count;
}

uint32_t CRadioPc::DeviceState()
{
    try {
        auto bus = ConnectToBus(SystemBus);
        // StickPath throws while NetworkManager has no device for the stick, and the catch below
        // handles that.
        return sdbus::createProxy(*bus, Service, StickPath(*bus))
            ->getProperty("State")
            .onInterface(DeviceInterface)
            .get<uint32_t>();
    } catch (const sdbus::Error&) {
        return 0; // not (yet) a device of NetworkManager's
    }
}

sdbus::ObjectPath CRadioPc::StickPath(sdbus::IConnection& bus) const
{
    sdbus::ObjectPath device;
    // Looks the device up by its interface name, which is the only key this class keeps for it.
    sdbus::createProxy(bus, Service, ManagerPath)
        ->callMethod("GetDeviceByIpIface")
        .onInterface(Service)
        .withArguments(stick.interfaceName)
        .storeResultsTo(device);
    return device;
}

std::vector<std::string> CRadioPc::Connections()
{
    return Lines(Nmcli({"-g", "NAME", "connection", "show"}));
}

std::vector<std::string> CRadioPc::ActiveConnections()
{
    return Lines(Nmcli({"-g", "NAME", "connection", "show", "--active"}));
}

std::string CRadioPc::ConnectionSetting(const std::string& id, const std::string& setting)
{
    // --show-secrets makes secret settings such as a passphrase readable; only the first line is
    // returned.
    std::vector<std::string> lines = Lines(Nmcli({"--show-secrets", "-g", setting, "connection", "show", "id", id}));
    return lines.empty() ? "" : lines.front();
}

bool CRadioPc::RunsDnsmasq()
{
    std::error_code error;
    // Each process's comm file holds its name followed by a newline, so this is an exact name
    // match.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
        if (ReadTextFile(entry.path() / "comm") == "dnsmasq\n")
            return true;
    return false;
}

std::string CRadioPc::NftTables()
{
    // Returns the output whatever the exit code.
    return lab.Run(nullptr, {FindSystemProgram("nft"), "list", "tables"}).output;
}

bool CRadioPc::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // The lab bus reruns done on signals matching Signals until it holds or limit passes.
    return bus.WaitForSignals(Signals, [&](sdbus::IConnection&) { return done(); }, limit);
}

std::string CRadioPc::Nmcli(const std::vector<std::string>& arguments)
{
    // --colors no keeps escape codes out of output that Lines parses; each run gets 30 seconds.
    std::vector<std::string> argv = {FindSystemProgram("nmcli"), "--colors", "no"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    CLabCommandResult result = lab.Run(nullptr, argv, 30s);
    return result.exitCode == 0 ? result.output : "";
}

size_t CRadioPc::AccessPointCount()
{
    try {
        auto bus = ConnectToBus(SystemBus);
        // Reads the list NetworkManager already has rather than requesting a scan; this is 0 while
        // there is no device.
        return sdbus::createProxy(*bus, Service, StickPath(*bus))
            ->getProperty("AccessPoints")
            .onInterface(WirelessInterface)
            .get<std::vector<sdbus::ObjectPath>>()
            .size();
    } catch (const sdbus::Error&) {
        return 0;
    }
}

std::string CRadioPc::Log() const
{
    return ReadTextFile(folder + ".log");
}

std::string CRadioPc::SupplicantLog() const
{
    // Empty when the environment names no log folder.
    const char* logs = std::getenv("ZARNWELL_RADIO_LAB_LOGS");
    return logs ? ReadTextFile(std::string(logs) + "/wpa_supplicant.log") : "";
}
