/*
 * Starts NetworkManager in a lab namespace with a generated configuration and private bind mounts.
 * It then waits until NetworkManager owns its bus name and answers ListConnections. Its own sdbus
 * connection in `connection` carries every later call. Activate waits twice through
 * CLabBus::WaitForSignals, re-checking on each NetworkManager signal: first until the device is
 * managed, then until the active connection settles. Stop drops the connection before ending the
 * daemon, and End also reaps the dnsmasq helpers named by pid files. Failures throw with the tail
 * of NetworkManager's log.
 */
#include "tests/support/lab/CLabNetworkManager.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "nm/BusConnection.h"
#include "tests/support/Wakeups.h"
#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

const char* const Service = "org.freedesktop.NetworkManager";
const char* const ManagerPath = "/org/freedesktop/NetworkManager";
const char* const SettingsPath = "/org/freedesktop/NetworkManager/Settings";
const char* const NetworkManagerSignals = "type='signal',sender='org.freedesktop.NetworkManager'";

// Compared by value with the State properties read in Activate.
constexpr uint32_t DeviceDisconnected = 30;
constexpr uint32_t ActiveActivated = 2;
constexpr uint32_t ActiveDeactivated = 4;

// The last `size` bytes: a 5000-byte log gives bytes 2000 to 4999; shorter text comes back whole.
std::string Tail(const std::string& text, size_t size = 3000)
{
    return text.size() > size ? text.substr(text.size() - size) : text;
}

} // namespace

CLabNetworkManager::CLabNetworkManager(CNetworkLab& lab, const CLabNamespace& space, CLabBus& bus,
                                       const std::vector<std::string>& unmanaged)
    : bus(bus), folder(lab.File("nm-" + space.Role()))
{
    std::string program = FindSystemProgram("NetworkManager");
    if (program.empty())
        throw std::runtime_error("lab: NetworkManager is not installed (scripts/deps installs network-manager)");
    // rfind at 0 tests for a prefix; the /run mount below would cover a folder under /run in
    // NetworkManager's view.
    if (lab.Folder().rfind("/run/", 0) == 0)
        throw std::runtime_error("lab: the lab's folder must not be under /run: NetworkManager gets a /run of its own");
    // Each bind source must exist; folders already there are left as they are.
    for (const char* sub :
         {"run", "lib", "etc/conf.d", "etc/system-connections", "etc/dnsmasq-shared.d", "etc/lib-conf.d"})
        std::filesystem::create_directories(folder + "/" + sub);

    std::ofstream config(folder + "/etc/NetworkManager.conf");
    // Paths here are as NetworkManager sees them through the mounts, so the keyfile path is the
    // lab's etc/system-connections.
    config << "[main]\n"
              "plugins=keyfile\n"
              "auth-polkit=false\n"
              "dns=none\n"
              "rc-manager=unmanaged\n"
              "systemd-resolved=false\n"
              "hostname-mode=none\n"
              "no-auto-default=*\n"
              "dhcp=internal\n"
              "[logging]\n"
              "level=INFO\n"
              "[keyfile]\n"
              "path=/etc/NetworkManager/system-connections\n";
    // For example {"veth0", "wlan1"} gives
    // unmanaged-devices=interface-name:veth0;interface-name:wlan1;
    if (!unmanaged.empty()) {
        config << "unmanaged-devices=";
        for (const std::string& name : unmanaged)
            config << "interface-name:" << name << ";";
        config << "\n";
    }
    config.close();

    // Lab folders on the left, NetworkManager's paths on the right; the child applies them only
    // after entering the namespace.
    std::vector<CLabMount> mounts = {
        {folder + "/run", "/run"},
        {folder + "/lib", "/var/lib/NetworkManager"},
        {folder + "/etc", "/etc/NetworkManager"},
    };
    // Its log stays in its file, not in the machine's journal.
    if (std::filesystem::exists("/dev/log"))
        mounts.push_back({"/dev/null", "/dev/log"});
    // Sharing asks modprobe for NAT helpers: kernel modules are the machine's.
    std::string modprobe = FindSystemProgram("modprobe");
    // Binding `true` over modprobe makes each module request succeed without loading; canonical
    // resolves symlinks so the real file is covered.
    std::string stub = FindSystemProgram("true");
    if (!modprobe.empty() && !stub.empty()) {
        std::error_code error;
        // On failure `error` is set and the stub is skipped, so sharing then runs the real
        // modprobe.
        std::filesystem::path target = std::filesystem::canonical(modprobe, error);
        if (!error)
            mounts.push_back({stub, target});
    }

    daemon = std::make_unique<CLabProcess>(
        std::vector<std::string>{program, "--debug", "--log-level=INFO",
                                 "--config=/etc/NetworkManager/NetworkManager.conf",
                                 "--config-dir=/etc/NetworkManager/conf.d",
                                 "--system-config-dir=/etc/NetworkManager/lib-conf.d"},
        CLabProcessOptions{space.Name(), mounts,
                           {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.Address(), "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                            "LC_ALL=C"},
                           folder + "/NetworkManager.log"});
    // The bus's own message is replaced by one ending with NetworkManager's log tail.
    try {
        bus.WaitForName(Service, 20s);
    } catch (const std::runtime_error&) {
        throw Failure("did not start");
    }
    // A connection of its own with a ten-second call timeout, used by every call of this object.
    connection = ConnectToBus(bus.Address());
    connection->setMethodCallTimeout(10s);
    // It takes its bus name before it has exported every object: its settings
    // answer last, announced as every object it exports.
    bool exported = bus.WaitForSignals(
        NetworkManagerSignals,
        [&](sdbus::IConnection&) {
            // The waiter's connection is ignored; any error, such as the settings object not yet
            // exported, means keep waiting.
            try {
                std::vector<sdbus::ObjectPath> paths;
                sdbus::createProxy(*connection, Service, "/org/freedesktop/NetworkManager/Settings")
                    ->callMethod("ListConnections")
                    .onInterface("org.freedesktop.NetworkManager.Settings")
                    .storeResultsTo(paths);
                return true;
            } catch (const sdbus::Error&) {
                return false;
            }
        },
        20s);
    if (!exported)
        throw Failure("did not export its settings");
}

CLabNetworkManager::~CLabNetworkManager()
{
    Stop();
}

std::string CLabNetworkManager::Log() const
{
    return ReadTextFile(folder + "/NetworkManager.log");
}

void CLabNetworkManager::Stop()
{
    // A second Stop, as from the destructor, finds `daemon` null and returns here.
    connection.reset();
    if (!daemon)
        return;
    End(*daemon, RunFolder());
    daemon.reset();
}

void CLabNetworkManager::End(CLabProcess& daemon, const std::string& runFolder)
{
    // It signals its dnsmasq to end but does not wait for it: the lab, its
    // subreaper, reaps it.
    std::vector<pid_t> helpers;
    std::error_code error;
    // The pid files are read before the stop; a missing folder sets `error` and leaves `helpers`
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(runFolder, error))
        if (entry.path().filename().string().rfind("nm-dnsmasq-", 0) == 0)
            helpers.push_back(pid_t(std::atol(ReadTextFile(entry.path()).c_str())));
    // Deactivating a shared connection on the radio lab's slow machine takes it several seconds.
    daemon.Stop(20s);
    for (pid_t helper : helpers) {
        // atol gives 0 for an empty or non-numeric pid file, which is skipped.
        if (helper <= 0)
            continue;
        CWakeups ended;
        ended.Exit(helper);
        // waitpid can reap the helper because the lab is its subreaper; nonzero means reaped or no
        // such child.
        auto reaped = [helper] { return waitpid(helper, nullptr, WNOHANG) != 0; };
        // Five seconds to end on its own, then SIGKILL and five more.
        if (!ended.Until(reaped, 5s)) {
            kill(helper, SIGKILL);
            ended.Until(reaped, 5s);
        }
    }
}

std::unique_ptr<sdbus::IProxy> CLabNetworkManager::Proxy(const std::string& path)
{
    return sdbus::createProxy(*connection, Service, path);
}

std::runtime_error CLabNetworkManager::Failure(const std::string& what) const
{
    return std::runtime_error("lab: NetworkManager " + what + "; its log ends:\n" + Tail(Log()));
}

sdbus::ObjectPath CLabNetworkManager::AddConnectionUnsaved(const CNmSettings& settings)
{
    sdbus::ObjectPath path;
    Proxy(SettingsPath)
        ->callMethod("AddConnectionUnsaved")
        .onInterface("org.freedesktop.NetworkManager.Settings")
        .withArguments(settings)
        .storeResultsTo(path);
    return path;
}

CNmSettings CLabNetworkManager::GetSettings(const sdbus::ObjectPath& connectionPath)
{
    CNmSettings settings;
    Proxy(connectionPath)
        ->callMethod("GetSettings")
        .onInterface("org.freedesktop.NetworkManager.Settings.Connection")
        .storeResultsTo(settings);
    return settings;
}

void CLabNetworkManager::Activate(const CNmSettings& settings, const std::string& interfaceName,
                                  std::chrono::milliseconds limit)
{
    auto manager = Proxy(ManagerPath);
    sdbus::ObjectPath device;
    // The interface is managed once NetworkManager has taken it in.
    bool managed = bus.WaitForSignals(
        NetworkManagerSignals,
        [&](sdbus::IConnection&) {
            try {
                manager->callMethod("GetDeviceByIpIface")
                    .onInterface(Service)
                    .withArguments(interfaceName)
                    .storeResultsTo(device);
                // GetDeviceByIpIface fails until the interface is a device; from
                // DeviceDisconnected upward it counts as taken in.
                uint32_t state = Proxy(device)->getProperty("State").onInterface(std::string(Service) + ".Device");
                return state >= DeviceDisconnected;
            } catch (const sdbus::Error&) {
                return false;
            }
        },
        limit);
    if (!managed)
        throw Failure("did not take " + interfaceName + " in");

    sdbus::ObjectPath connectionPath, active;
    // Returns the new connection's path and the active connection's; only the active one is
    // watched.
    manager->callMethod("AddAndActivateConnection")
        .onInterface(Service)
        .withArguments(settings, device, sdbus::ObjectPath("/"))
        .storeResultsTo(connectionPath, active);
    uint32_t state = 0;
    bool activated = bus.WaitForSignals(
        NetworkManagerSignals,
        [&](sdbus::IConnection&) {
            try {
                // Either end state stops the wait; any other state waits for the next signal.
                state = Proxy(active)->getProperty("State").onInterface(std::string(Service) + ".Connection.Active");
            } catch (const sdbus::Error&) {
                state = ActiveDeactivated; // gone: it failed
            }
            return state == ActiveActivated || state == ActiveDeactivated;
        },
        limit);
    // A timeout and a Deactivated state both throw.
    if (!activated || state != ActiveActivated)
        throw Failure("did not activate the connection on " + interfaceName);
}
