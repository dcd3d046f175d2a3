// What an idle tray program costs a laptop: each program started with only
// its tray icon under a private Xvfb with trayer as the tray host, left alone
// for a minute, all in the same run and side by side:
//
//   zarnwell_bench_idle [ROUNDS [BIN]]   default 1; figures are the medians
//
// BIN, another build's bin folder, adds its Zarnwell beside this one on both
// backends, so a change is measured against its predecessor in the same run.
//
//   - Zarnwell ("hide") on the simulated adapter (the shipped world);
//   - Zarnwell ("hide") on the NetworkManager backend, over the NetworkManager
//     for tests on a private system bus, its USB stick linked to
//     "Lindqvist Home" by nmcli before anything starts;
//   - NetworkManager's applet (nm-applet) on that same NetworkManager;
//   - wpa_gui ("-t", in the tray) on a wpa_supplicant of its own, linked on a
//     wired port in a network namespace it alone holds.
//
// Prints, for each, over the minute from 20 s after the start: how often a
// second its threads were woken (voluntary context switches, each a sleep
// ended) and preempted (involuntary ones, /proc/PID/task/*/status), and the
// CPU time of the minute (/proc/PID/task/*/schedstat); and the same per
// thread, named by its comm. Every process runs in a
// state folder of its own with a private session bus and is ended by its id.
// A measurement, not a test: it stays out of ctest. It needs what
// scripts/figures needs (Xvfb, trayer), network-manager-gnome and wpagui.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/NmStationWorld.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wakeups.h"
#include "tests/support/nm/FakeNetworkManager.h"

using namespace std::chrono_literals;

namespace {

constexpr auto Settle = 20s;
constexpr auto Minute = 60s;

struct ThreadCount {
    std::string name;
    long long woken = 0;     // voluntary switches: the thread slept and was woken
    long long preempted = 0; // involuntary switches: it was running and had to wait
    long long cpuNs = 0;
};
using Snapshot = std::map<int, ThreadCount>; // by thread id

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

Snapshot Take(pid_t pid)
{
    Snapshot threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const std::string task = entry.path().string();
        ThreadCount count;
        count.name = ReadLine(task + "/comm");
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:"))
                count.woken = std::stoll(line.substr(line.find(':') + 1));
            else if (line.starts_with("nonvoluntary_ctxt_switches:"))
                count.preempted = std::stoll(line.substr(line.find(':') + 1));
        std::istringstream(ReadLine(task + "/schedstat")) >> count.cpuNs;
        threads[std::stoi(entry.path().filename().string())] = count;
    }
    return threads;
}

// The minute between two snapshots, per thread name (threads of one name
// summed; a thread started meanwhile counts from zero).
std::map<std::string, ThreadCount> Between(const Snapshot& before, const Snapshot& after)
{
    std::map<std::string, ThreadCount> byName;
    for (const auto& [tid, now] : after) {
        auto then = before.find(tid);
        ThreadCount& sum = byName[now.name];
        sum.name = now.name;
        sum.woken += now.woken - (then == before.end() ? 0 : then->second.woken);
        sum.preempted += now.preempted - (then == before.end() ? 0 : then->second.preempted);
        sum.cpuNs += now.cpuNs - (then == before.end() ? 0 : then->second.cpuNs);
    }
    return byName;
}

struct Case {
    std::string title;
    std::vector<std::string> argv;
    std::vector<std::string> env;
};

// Per second, per minute; medians over the rounds.
struct Figures {
    std::vector<double> woken, preempted, cpuMs;
    std::map<std::string, std::vector<double>> threadWoken, threadPreempted, threadCpuMs;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

std::string FreeDisplay()
{
    for (int n = 200 + getpid() % 500;; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

// The lock file and socket a killed Xvfb leaves, removed after it (declared
// before it, so it goes after it).
struct CDisplayFiles {
    std::string number;
    ~CDisplayFiles()
    {
        std::error_code ignored;
        std::filesystem::remove("/tmp/.X" + number + "-lock", ignored);
        std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
    }
};

// The device linked by nmcli, as NetworkManager's own clients link it; the
// test NetworkManager moves on only when its clock is advanced.
void LinkStation(CFakeNetworkManager& networkManager, const CTempDir& folder)
{
    CSpawnedProcess nmcli({"/usr/bin/nmcli", "--wait", "0", "device", "wifi", "connect", "Lindqvist Home",
                           "password", "correct horse battery", "ifname", "wlx00c0ca112233"},
                          {"DBUS_SYSTEM_BUS_ADDRESS=" + networkManager.BusAddress(), "PATH=/usr/bin:/bin",
                           "HOME=" + folder.Path()},
                          folder.File("nmcli.log"));
    CWakeups wakeups;
    wakeups.Exit(nmcli.Pid());
    wakeups.Until([&] { return !nmcli.Running(); }, 20s);
    networkManager.AdvanceTime(10s);
    // NM_STATE_CONNECTED_LOCAL (50) and above: a connection is active.
    const auto state = networkManager.Get<uint32_t>("/org/freedesktop/NetworkManager",
                                                    "org.freedesktop.NetworkManager", "State");
    if (state < 50)
        std::fprintf(stderr, "the stick did not link (NetworkManager's state %u), see %s\n", state,
                     folder.File("nmcli.log").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const char* binDir = getenv("ZARNWELL_BIN_DIR");
    const std::string zarnwell = std::string(binDir ? binDir : ZARNWELL_DEFAULT_BIN_DIR) + "/zarnwell";

    CTempDir work;
    // Xvfb's socket folder, as the first X server on the machine makes it.
    if (mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);
    const std::string display = FreeDisplay();
    CDisplayFiles displayFiles{display.substr(1)};
    CSpawnedProcess xvfb({"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                         {"PATH=/usr/bin:/bin"}, work.File("xvfb.log"));
    {
        CWakeups wakeups;
        wakeups.Folder("/tmp/.X11-unix").Exit(xvfb.Pid());
        if (!wakeups.Until([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1)); }, 10s)) {
            std::fprintf(stderr, "Xvfb did not start, see %s\n", work.File("xvfb.log").c_str());
            return 1;
        }
    }
    CSpawnedProcess trayer({"/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                            "--height", "24"},
                           {"DISPLAY=" + display, "PATH=/usr/bin:/bin", "HOME=" + work.Path()},
                           work.File("trayer.log"));
    std::this_thread::sleep_for(2s); // the tray's selection taken before any icon looks for it

    CFakeNetworkManager networkManager(NmStationWorld);
    LinkStation(networkManager, work);

    // wpa_supplicant linked on a wired port of a namespace of its own.
    const std::string control = work.File("wpa");
    mkdir(control.c_str(), 0700);
    std::ofstream(work.File("wpa.conf")) << "ctrl_interface=" << control << "\nap_scan=0\nnetwork={\n key_mgmt=NONE\n}\n";
    CSpawnedProcess supplicant(
        {"/usr/bin/unshare", "--net", "/bin/sh", "-c",
         "ip link set lo up && ip link add wired0 type veth peer name wired1 && ip link set wired0 up && "
         "ip link set wired1 up && exec /usr/sbin/wpa_supplicant -Dwired -iwired0 -c " + work.File("wpa.conf")},
        {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, work.File("wpa_supplicant.log"));

    std::vector<Case> cases = {
        {"Zarnwell, simulated adapter", {zarnwell, "hide"}, {"ZARNWELL_BACKEND=simulated"}},
        {"Zarnwell, NetworkManager", {zarnwell, "hide"}, {"ZARNWELL_BACKEND=networkmanager"}},
        {"nm-applet", {"/usr/bin/nm-applet"}, {"GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"}},
        {"wpa_gui", {"/usr/sbin/wpa_gui", "-t", "-q", "-p", control, "-i", "wired0"}, {}},
    };
    if (argc > 2)
        for (const char* backend : {"simulated", "networkmanager"})
            cases.push_back({std::string("Zarnwell from ") + argv[2] + ", " + backend,
                             {std::string(argv[2]) + "/zarnwell", "hide"},
                             {std::string("ZARNWELL_BACKEND=") + backend}});
    const size_t wpaGui = 3; // its place in `cases`
    std::vector<Figures> figures(cases.size());

    for (int round = 1; round <= rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round, rounds);
        std::vector<std::unique_ptr<CTempDir>> states;
        std::vector<std::unique_ptr<CPrivateBus>> sessions;
        std::vector<std::unique_ptr<CSpawnedProcess>> programs;
        for (const Case& c : cases) {
            auto& state = *states.emplace_back(std::make_unique<CTempDir>());
            auto& session = *sessions.emplace_back(std::make_unique<CPrivateBus>());
            std::vector<std::string> env = {"DISPLAY=" + display,
                                            "PATH=/usr/bin:/bin",
                                            "HOME=" + state.Path(),
                                            "XDG_RUNTIME_DIR=" + state.Path(),
                                            "XDG_CONFIG_HOME=" + state.File("config"),
                                            "XDG_DATA_HOME=" + state.File("data"),
                                            "XDG_CACHE_HOME=" + state.File("cache"),
                                            "ZARNWELL_STATE_DIR=" + state.File("zarnwell"),
                                            "ZARNWELL_SIM_SOCKET=" + state.File("sim.sock"),
                                            "DBUS_SESSION_BUS_ADDRESS=" + session.Address(),
                                            "DBUS_SYSTEM_BUS_ADDRESS=" + networkManager.BusAddress()};
            env.insert(env.end(), c.env.begin(), c.env.end());
            programs.push_back(std::make_unique<CSpawnedProcess>(c.argv, env, state.File("output.log")));
        }
        std::this_thread::sleep_for(Settle);
        std::vector<Snapshot> before;
        for (auto& program : programs)
            before.push_back(Take(program->Pid()));
        std::this_thread::sleep_for(Minute);
        for (size_t i = 0; i < cases.size(); ++i) {
            if (!programs[i]->Running()) {
                std::fprintf(stderr, "%s ended early: %s\n", cases[i].title.c_str(),
                             ReadLine(states[i]->File("output.log")).c_str());
                continue;
            }
            double woken = 0, preempted = 0, cpuMs = 0;
            for (const auto& [name, count] : Between(before[i], Take(programs[i]->Pid()))) {
                figures[i].threadWoken[name].push_back(count.woken / 60.0);
                figures[i].threadPreempted[name].push_back(count.preempted / 60.0);
                figures[i].threadCpuMs[name].push_back(count.cpuNs / 1e6);
                woken += count.woken / 60.0;
                preempted += count.preempted / 60.0;
                cpuMs += count.cpuNs / 1e6;
            }
            figures[i].woken.push_back(woken);
            figures[i].preempted.push_back(preempted);
            figures[i].cpuMs.push_back(cpuMs);
        }
        const pid_t gui = programs[wpaGui]->Pid();
        programs.clear();
        // wpa_gui's end of its control connection, which a killed wpa_gui leaves behind.
        for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
            if (entry.path().filename().string().starts_with("wpa_ctrl_" + std::to_string(gui) + "-"))
                std::filesystem::remove(entry.path());
    }

    std::printf("| program | woken a second | preempted a second | CPU per minute |\n|---|---|---|---|\n");
    for (size_t i = 0; i < cases.size(); ++i)
        std::printf("| %s | %.2f | %.2f | %.1f ms |\n", cases[i].title.c_str(), Median(figures[i].woken),
                    Median(figures[i].preempted), Median(figures[i].cpuMs));
    for (size_t i = 0; i < cases.size(); ++i) {
        std::printf("\n%s, per thread: woken, preempted a second; CPU per minute\n", cases[i].title.c_str());
        for (const auto& [name, woken] : figures[i].threadWoken)
            std::printf("    %-16s %6.2f %6.2f %7.2f ms\n", name.c_str(), Median(woken),
                        Median(figures[i].threadPreempted[name]), Median(figures[i].threadCpuMs[name]));
    }
    return 0;
}
