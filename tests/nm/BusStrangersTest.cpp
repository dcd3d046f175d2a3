// Another program on the system bus, as anyone may run one: the signals it
// sends in NetworkManager's or wpa_supplicant's name, or in the bus daemon's,
// change nothing, and a signal whose body cannot be read, even from
// NetworkManager itself, is dropped without stopping Zarnwell from following
// NetworkManager.
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "nm/BusConnection.h"
#include "nm/CNmMachine.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/nm/FakeNetworkManager.h"

using namespace std::chrono_literals;

namespace {

constexpr char DevicePath[] = "/org/freedesktop/NetworkManager/Devices/1";
constexpr char DaemonName[] = "org.freedesktop.DBus";
constexpr char DaemonPath[] = "/org/freedesktop/DBus";

using Body = std::function<void(sdbus::Message&)>;

struct Forgery {
    const char* name;
    const char* path;
    const char* interface;
    const char* member;
    Body body;
};

std::ostream& operator<<(std::ostream& out, const Forgery& forgery)
{
    return out << forgery.name;
}

// What Zarnwell knows of NetworkManager, to compare before and after.
struct Seen {
    bool running = false;
    std::string device;
    uint32_t state = 0;
    size_t accessPoints = 0;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{running " << seen.running << ", device " << seen.device << " in " << seen.state << " with "
               << seen.accessPoints << " access points}";
}

// CPU time of this process's threads whose names begin with `prefix`, in clock ticks.
long ThreadTicks(const std::string& prefix)
{
    long ticks = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        if (entry->d_name[0] == '.' || name.rfind(prefix, 0) != 0)
            continue;
        std::string stat;
        std::getline(std::ifstream(task + "/stat"), stat);
        // After the name in parentheses: state is field 3, utime 14, stime 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long user = 0, system = 0;
        for (int index = 3; fields >> field && index <= 15; ++index) {
            if (index == 14)
                user = std::stol(field);
            else if (index == 15)
                system = std::stol(field);
        }
        ticks += user + system;
    }
    if (tasks)
        closedir(tasks);
    return ticks;
}

class BusStrangers : public testing::Test {
protected:
    BusStrangers()
        : nm(R"({"wifi_devices": [{"interface": "wlan0"}],
                 "access_points": [{"ssid": "Lindqvist Home", "bssid": "02:00:00:00:01:01"}]})"),
          machine(clock, system, registry, nm.BusAddress(), nm.StateFolder()), stranger(ConnectToBus(nm.BusAddress()))
    {
        std::string problem;
        EXPECT_TRUE(machine.Start(problem)) << problem;
        machine.Settle();
        // Zarnwell's is the one connection neither NetworkManager's nor the test's.
        for (const std::string& name : UniqueNames())
            if (name != nm.Client().getUniqueName() && name != OwnerOf("org.freedesktop.NetworkManager"))
                zarnwell = name;
        // The owner changes wake the test's waits.
        wake = stranger->addMatch("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
                                  [](sdbus::Message&) {});
    }

    Seen Now()
    {
        auto s = machine.state.Lock();
        Seen seen{s.Running(), s.DevicePath()};
        if (const NmDevice* device = s.Device()) {
            seen.state = device->state;
            seen.accessPoints = device->accessPoints.size();
        }
        return seen;
    }

    std::vector<std::string> UniqueNames()
    {
        std::vector<std::string> names, unique;
        sdbus::createProxy(*stranger, DaemonName, DaemonPath)
            ->callMethod("ListNames")
            .onInterface(DaemonName)
            .storeResultsTo(names);
        for (const std::string& name : names)
            if (name[0] == ':' && name != stranger->getUniqueName())
                unique.push_back(name);
        return unique;
    }

    std::string OwnerOf(const std::string& name)
    {
        std::string owner;
        sdbus::createProxy(*stranger, DaemonName, DaemonPath)
            ->callMethod("GetNameOwner")
            .onInterface(DaemonName)
            .withArguments(name)
            .storeResultsTo(owner);
        return owner;
    }

    // As a stranger would: to everybody, and to each connection on the bus by its name.
    void Send(const Forgery& forgery)
    {
        auto object = sdbus::createObject(*stranger, forgery.path);
        std::vector<std::string> to = UniqueNames();
        to.insert(to.begin(), "");
        for (const std::string& destination : to) {
            sdbus::Signal signal = object->createSignal(forgery.interface, forgery.member);
            if (!destination.empty())
                signal.setDestination(destination);
            forgery.body(signal);
            object->emitSignal(signal);
        }
    }

    // Zarnwell's connection answers a ping once it has handled what came
    // before it: false when it no longer handles anything.
    bool Barrier()
    {
        try {
            sdbus::createProxy(*stranger, zarnwell, "/")
                ->callMethod("Ping")
                .onInterface("org.freedesktop.DBus.Peer")
                .withTimeout(2s);
        } catch (const sdbus::Error&) {
            return false;
        }
        machine.Settle();
        return true;
    }

    // NetworkManager leaving and coming back is still followed.
    void StillFollowsNetworkManager(const Seen& before)
    {
        nm.Stop();
        ASSERT_TRUE(WaitOnBus(*stranger, 5s, [&] { return Barrier() && !Now().running; }))
            << "Zarnwell did not see NetworkManager leave";
        EXPECT_EQ(Now().device, "");
        nm.Start();
        ASSERT_TRUE(WaitOnBus(*stranger, 10s, [&] { return Barrier() && Now() == before; }))
            << "Zarnwell did not see NetworkManager come back: " << Now();
    }

    // The bus threads stayed idle since `ticks` were counted at `start`: they
    // took a small part of the time that passed.
    void ExpectIdleSince(long ticks, std::chrono::steady_clock::time_point start)
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long spent = ThreadTicks("nm bus") - ticks;
        EXPECT_LT(spent, long(seconds * double(sysconf(_SC_CLK_TCK))) / 2 + 2)
            << "the bus threads spun: " << spent << " ticks in " << seconds << " s";
    }

    CFakeNetworkManager nm;
    CTempDir folder;
    CRegistry registry{folder.Path()};
    CRealClock clock;
    CQuietSystem system;
    CNmMachine machine;
    std::unique_ptr<sdbus::IConnection> stranger;
    std::string zarnwell; // its unique name on the bus
    sdbus::Slot wake;
};

class ForgedSignalsTest : public BusStrangers, public testing::WithParamInterface<Forgery> {};

TEST_P(ForgedSignalsTest, AreNotBelievedAndNetworkManagerIsStillFollowed)
{
    const Seen before = Now();
    ASSERT_TRUE(before.running);
    ASSERT_EQ(before.device, DevicePath);
    ASSERT_EQ(before.accessPoints, 1u);
    const long ticks = ThreadTicks("nm bus");
    const auto start = std::chrono::steady_clock::now();
    Send(GetParam());
    EXPECT_TRUE(Barrier()) << "Zarnwell stopped handling its bus";
    EXPECT_EQ(Now(), before);
    StillFollowsNetworkManager(before);
    ExpectIdleSince(ticks, start);
}

const std::vector<std::string> Removed = {"org.freedesktop.NetworkManager.Device",
                                          "org.freedesktop.NetworkManager.Device.Wireless"};

INSTANTIATE_TEST_SUITE_P(
    EachForgery, ForgedSignalsTest,
    testing::Values(
        // Read well, each would take the adapter away.
        Forgery{"NetworkManagerLeft", DaemonPath, DaemonName, "NameOwnerChanged",
                [](sdbus::Message& m) {
                    m << std::string("org.freedesktop.NetworkManager") << std::string(":1.1") << std::string("");
                }},
        Forgery{"DeviceUnavailable", DevicePath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                [](sdbus::Message& m) {
                    m << std::string("org.freedesktop.NetworkManager.Device")
                      << std::map<std::string, sdbus::Variant>{{"State", sdbus::Variant(uint32_t(20))}}
                      << std::vector<std::string>{};
                }},
        Forgery{"DeviceRemoved", "/org/freedesktop", "org.freedesktop.DBus.ObjectManager", "InterfacesRemoved",
                [](sdbus::Message& m) { m << sdbus::ObjectPath(DevicePath) << Removed; }},
        // Of the wrong types.
        Forgery{"PropertiesUnreadable", DevicePath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                [](sdbus::Message& m) { m << uint32_t(7); }},
        Forgery{"InterfacesAddedUnreadable", "/org/freedesktop", "org.freedesktop.DBus.ObjectManager",
                "InterfacesAdded", [](sdbus::Message& m) { m << std::string("x"); }},
        Forgery{"EapUnreadable", "/fi/w1/wpa_supplicant1/Interfaces/0", "fi.w1.wpa_supplicant1.Interface", "EAP",
                [](sdbus::Message& m) { m << int32_t(-1); }}),
    testing::PrintToStringParamName());

// NetworkManager itself sending what cannot be read (a bug of its, or a
// version that changed a signal): dropped, said once, and what it says after
// is still followed.
TEST_F(BusStrangers, UnreadableSignalsOfNetworkManagerAreDroppedAndSaidOnce)
{
    const Seen before = Now();
    ASSERT_TRUE(before.running);
    const long ticks = ThreadTicks("nm bus");
    const auto start = std::chrono::steady_clock::now();
    using Arguments = std::vector<sdbus::Variant>;
    testing::internal::CaptureStderr();
    for (const auto& [path, interface, member] :
         {std::tuple{DevicePath, "org.freedesktop.DBus.Properties", "PropertiesChanged"},
          std::tuple{"/org/freedesktop", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded"}}) {
        nm.Proxy(path)
            ->callMethod("EmitSignal")
            .onInterface("org.freedesktop.DBus.Mock")
            .withArguments(std::string(interface), std::string(member), std::string("u"),
                           Arguments{sdbus::Variant(uint32_t(7))});
    }
    const bool answered = Barrier();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answered) << "Zarnwell stopped handling its bus";
    EXPECT_EQ(Now(), before);
    const std::string line = "zarnwell: dropped a signal from org.freedesktop.NetworkManager that could not be read";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "said more than once: " << said;
    StillFollowsNetworkManager(before);
    ExpectIdleSince(ticks, start);
}

} // namespace
