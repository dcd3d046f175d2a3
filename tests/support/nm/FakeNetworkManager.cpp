/*
 * Runs a dbusmock NetworkManager template as a child process on a private bus, and drives it
 * through one control proxy on the test's own connection. The constructor writes the world JSON
 * into the temp folder and creates the state folder. It then subscribes to the Ready signal before
 * the first Start, so the signal sent during start-up cannot be missed. Start passes the template
 * the state folder and the world file, then blocks until Ready arrives or the child dies. Every
 * world method is a blocking call on the control interface, and Restart keeps the bus, folder and
 * connection.
 */
#include "tests/support/nm/FakeNetworkManager.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "nm/BusConnection.h"

namespace {

// The Ready signal and every world call travel on this interface at this path, which the template
// serves beside NetworkManager's own objects.
const char* const ControlInterface = "com.kavlo.Zarnwell.TestWorld";
const char* const ControlPath = "/com/kavlo/Zarnwell/TestWorld";
// The fake owns NetworkManager's well-known name, so the control proxy and each Proxy reach it by
// this name.
const char* const NetworkManagerName = "org.freedesktop.NetworkManager";
// Every user may connect, as the system bus's own system.conf allows; wpa_supplicant's
// D-Bus policy as Debian installs it (/etc/dbus-1/system.d/wpa_supplicant.conf): only root
// and the group netdev may call it or hear its signals.
const char* const SupplicantPolicy = R"(  <policy context="default">
    <allow user="*"/>
  </policy>
  <policy user="root">
    <allow own="fi.w1.wpa_supplicant1"/>
    <allow send_destination="fi.w1.wpa_supplicant1"/>
    <allow send_interface="fi.w1.wpa_supplicant1"/>
    <allow receive_sender="fi.w1.wpa_supplicant1" receive_type="signal"/>
  </policy>
  <policy group="netdev">
    <allow send_destination="fi.w1.wpa_supplicant1"/>
    <allow send_interface="fi.w1.wpa_supplicant1"/>
    <allow receive_sender="fi.w1.wpa_supplicant1" receive_type="signal"/>
  </policy>
  <policy context="default">
    <deny own="fi.w1.wpa_supplicant1"/>
    <deny send_destination="fi.w1.wpa_supplicant1"/>
    <deny receive_sender="fi.w1.wpa_supplicant1" receive_type="signal"/>
  </policy>
)";

// Reads the whole file into a string. A file that cannot be opened gives an empty string, because
// the stream iterator then starts at its end.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The private bus is built with the supplicant policy, so tests see the same root/netdev split
// that MayAskSupplicant checks. The folder member is declared before the bus, so it already exists
// here.
CFakeNetworkManager::CFakeNetworkManager(const std::string& worldJson) : bus(SupplicantPolicy)
{
    // Written once. Start hands the template this same path on each start, while what changes is
    // kept in the state folder.
    std::ofstream(folder.File("world.json")) << worldJson;
    std::filesystem::create_directories(StateFolder());
    // The test connects to the private bus by its address, the same way the program under test
    // does.
    client = sdbus::createSessionBusConnectionWithAddress(bus.Address());
    control = sdbus::createProxy(*client, NetworkManagerName, ControlPath);
    // The handler only sets the flag that WaitUntilServing polls.
    control->uponSignal("Ready").onInterface(ControlInterface).call([this] { ready = true; });
    // Activates the signal subscription. Without it the Ready handler would never run and every
    // Start would time out.
    control->finishRegistration();
    Start();
}

CFakeNetworkManager::~CFakeNetworkManager()
{
    Stop();
}

void CFakeNetworkManager::Start()
{
    // A second Start on a running fake does nothing, so two children never compete for the name.
    if (Running())
        return;
    // Cleared so that a Ready from an earlier run cannot count for this one.
    ready = false;
    // The JSON parameters name both paths inside the temp folder, for example {"state_dir":
    // "<tmp>/state", "world": "<tmp>/world.json"}.
    const std::string parameters =
        R"({"state_dir": ")" + StateFolder() + R"(", "world": ")" + folder.File("world.json") + R"("})";
    // dbusmock's --system makes the child use DBUS_SYSTEM_BUS_ADDRESS, which is set here to the
    // private bus. The child's output goes to fake.out, which a failed start puts into its
    // exception.
    process = std::make_unique<CSpawnedProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                                 ZARNWELL_FAKE_NM_TEMPLATE, "-l", LogFile(), "-p", parameters},
        // No bytecode next to the template in the checkout.
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + bus.Address(), "PATH=/usr/bin:/bin",
                                 "PYTHONDONTWRITEBYTECODE=1"},
        folder.File("fake.out"));
    WaitUntilServing();
}

void CFakeNetworkManager::WaitUntilServing()
{
    // dbusmock takes the name before the template has built NetworkManager's
    // objects; the template says Ready once all of them are there.
    WaitOnBus(*client, std::chrono::seconds(20), [&] { return ready || !process->Running(); });
    // Reached with ready false when the 20 s ran out or the child exited first; either way the
    // caller gets the child's output.
    if (!ready)
        throw std::runtime_error("the test NetworkManager does not serve:\n" + ReadFile(folder.File("fake.out")));
}

void CFakeNetworkManager::Stop()
{
    // Releases the spawned process. Running is then false, so the next Start spawns a new one.
    process.reset();
}

void CFakeNetworkManager::Restart()
{
    // Stop must come first, because Start returns early while the old child still runs.
    Stop();
    Start();
}

std::string CFakeNetworkManager::AddWifiDevice(const Fields& fields)
{
    sdbus::ObjectPath path;
    // NetworkManager's object path for the new device, returned as a plain string.
    control->callMethod("AddWifiDevice").onInterface(ControlInterface).withArguments(fields).storeResultsTo(path);
    return path;
}

std::string CFakeNetworkManager::AddEthernetDevice(const Fields& fields)
{
    sdbus::ObjectPath path;
    control->callMethod("AddEthernetDevice").onInterface(ControlInterface).withArguments(fields).storeResultsTo(path);
    return path;
}

void CFakeNetworkManager::RemoveDevice(const std::string& interface)
{
    control->callMethod("RemoveDevice").onInterface(ControlInterface).withArguments(interface);
}

void CFakeNetworkManager::SetDevice(const std::string& interface, const Fields& changes)
{
    control->callMethod("SetDevice").onInterface(ControlInterface).withArguments(interface, changes);
}

void CFakeNetworkManager::SetHardwareRadio(bool on)
{
    control->callMethod("SetHardwareRadio").onInterface(ControlInterface).withArguments(on);
}

std::string CFakeNetworkManager::AddAccessPoint(const Fields& fields)
{
    std::string bssid;
    // The fake reports the new access point by its BSSID, which SetAccessPoint and
    // RemoveAccessPoint then take.
    control->callMethod("AddAccessPoint").onInterface(ControlInterface).withArguments(fields).storeResultsTo(bssid);
    return bssid;
}

void CFakeNetworkManager::SetAccessPoint(const std::string& bssid, const Fields& changes)
{
    control->callMethod("SetAccessPoint").onInterface(ControlInterface).withArguments(bssid, changes);
}

void CFakeNetworkManager::RemoveAccessPoint(const std::string& bssid)
{
    control->callMethod("RemoveAccessPoint").onInterface(ControlInterface).withArguments(bssid);
}

void CFakeNetworkManager::SetTiming(const Fields& timing)
{
    control->callMethod("SetTiming").onInterface(ControlInterface).withArguments(timing);
}

void CFakeNetworkManager::AdvanceTime(std::chrono::milliseconds span)
{
    // Sent as an unsigned 64-bit count of milliseconds on the fake's own clock, which Now reads
    // back.
    control->callMethod("AdvanceTime").onInterface(ControlInterface).withArguments(uint64_t(span.count()));
}

std::chrono::milliseconds CFakeNetworkManager::Now()
{
    uint64_t now = 0;
    control->callMethod("Now").onInterface(ControlInterface).storeResultsTo(now);
    return std::chrono::milliseconds(now);
}

std::string CFakeNetworkManager::JoinHotspot(const std::string& mac, const std::string& hostname,
                                             const std::string& ssid, const std::string& passphrase)
{
    std::string address;
    // The SSID goes as a byte array, the form NetworkManager uses for SSIDs; the returned string
    // is the address the fake gave the station.
    control->callMethod("JoinHotspot")
        .onInterface(ControlInterface)
        .withArguments(mac, hostname, std::vector<uint8_t>(ssid.begin(), ssid.end()), passphrase)
        .storeResultsTo(address);
    return address;
}

void CFakeNetworkManager::LeaveHotspot(const std::string& mac)
{
    control->callMethod("LeaveHotspot").onInterface(ControlInterface).withArguments(mac);
}

std::vector<CFakeNetworkManager::Station> CFakeNetworkManager::HotspotStations(const std::string& interface)
{
    // Each row holds three strings in Station's field order: mac, address, hostname.
    std::vector<sdbus::Struct<std::string, std::string, std::string>> rows;
    control->callMethod("HotspotStations").onInterface(ControlInterface).withArguments(interface).storeResultsTo(rows);
    std::vector<Station> stations;
    for (const auto& row : rows)
        stations.push_back({row.get<0>(), row.get<1>(), row.get<2>()});
    return stations;
}

void CFakeNetworkManager::SetPermission(const std::string& action, const std::string& result)
{
    control->callMethod("SetPermission").onInterface(ControlInterface).withArguments(action, result);
}

void CFakeNetworkManager::SetClientUser(const std::string& busName, const std::string& user)
{
    control->callMethod("SetClientUser").onInterface(ControlInterface).withArguments(busName, user);
}

void CFakeNetworkManager::HoldPolkit(bool held)
{
    control->callMethod("HoldPolkit").onInterface(ControlInterface).withArguments(held);
}

std::vector<CFakeNetworkManager::Call> CFakeNetworkManager::CallLog()
{
    // Each row holds three strings in Call's field order: interface, member, path.
    std::vector<sdbus::Struct<std::string, std::string, std::string>> rows;
    control->callMethod("CallLog").onInterface(ControlInterface).storeResultsTo(rows);
    std::vector<Call> calls;
    for (const auto& row : rows)
        calls.push_back({row.get<0>(), row.get<1>(), row.get<2>()});
    return calls;
}

void CFakeNetworkManager::ClearCallLog()
{
    control->callMethod("ClearCallLog").onInterface(ControlInterface);
}

bool CFakeNetworkManager::MayAskSupplicant()
{
    // Root passes at once, matching the policy's root section.
    if (geteuid() == 0)
        return true;
    const group* netdev = getgrnam("netdev");
    // The first getgroups call only counts the supplementary groups and the second fills them. A
    // -1 from the second is clamped to 0, which leaves the list empty.
    std::vector<gid_t> groups(getgroups(0, nullptr));
    groups.resize(std::max(0, getgroups(int(groups.size()), groups.data())));
    // The effective gid is checked too, since getgroups need not list it. With no netdev group on
    // the system the answer is false.
    return netdev && (getegid() == netdev->gr_gid ||
                      std::find(groups.begin(), groups.end(), netdev->gr_gid) != groups.end());
}

std::unique_ptr<sdbus::IProxy> CFakeNetworkManager::Proxy(const std::string& path)
{
    // A fresh proxy on the test's connection each time; the caller owns it.
    return sdbus::createProxy(*client, NetworkManagerName, path);
}

sdbus::Variant CFakeNetworkManager::Property(const std::string& path, const std::string& interface,
                                             const std::string& name)
{
    // The proxy is dropped once the value has been read.
    return Proxy(path)->getProperty(name).onInterface(interface);
}
