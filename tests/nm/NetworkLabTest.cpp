// The lab itself: the real daemons run only inside its namespaces and
// folders, and nothing of them outlives it.
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/nm/HotspotNetwork.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wakeups.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// What of the machine a NetworkManager could change: its folders (names,
// sizes, times), the names in /run, the machine's own nftables tables.
std::string MachineState()
{
    std::ostringstream state;
    for (const char* folder : {"/etc/NetworkManager", "/var/lib/NetworkManager", "/run/NetworkManager"}) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            state << it->path() << " " << (it->is_regular_file(ignored) ? it->file_size(ignored) : 0) << " "
                  << it->last_write_time(ignored).time_since_epoch().count() << "\n";
        }
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/run", error))
        state << entry.path() << "\n";
    state << RunLabCommand({FindSystemProgram("nft"), "list", "tables"}, "", "/dev/null").output;
    return state.str();
}

// Running, or ended and not yet reaped.
bool Exists(pid_t pid)
{
    return pid > 0 && kill(pid, 0) == 0;
}

// The network namespaces this test process made.
std::vector<std::string> OurNamespaces()
{
    std::vector<std::string> names;
    std::string prefix = std::string(CNetworkLab::Prefix) + "-" + std::to_string(getpid()) + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename());
    return names;
}

pid_t PidIn(const std::string& file)
{
    try {
        return pid_t(std::stol(ReadTextFile(file)));
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

TEST(NetworkLab, NetworkManagerSharingLeavesNothingOfItselfBehind)
{
    if (std::string why = CNetworkLab::Unsupported(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_FALSE(FindSystemProgram("nft").empty()) << "nftables is not installed (scripts/deps installs it)";
    std::string before = MachineState();
    pid_t networkManager = -1, dnsmasq = -1;
    std::string folder;
    {
        CHotspotNetwork network;
        CWakeups pidWritten;
        pidWritten.Folder(network.nm->RunFolder());
        network.nm->Activate(CHotspotNetwork::SharedConnection(), CHotspotNetwork::AccessPoint, 20s);
        networkManager = network.nm->Pid();
        // The hotspot may be up before its dnsmasq has written its pid file.
        pidWritten.Until([&] { return Exists(dnsmasq = PidIn(network.nm->RunFolder() + "/nm-dnsmasq-wl0.pid")); },
                         10s);
        folder = network.lab.Folder();
        EXPECT_EQ(OurNamespaces().size(), 3u);
        // What sharing brings up is there, but inside the lab only.
        EXPECT_TRUE(Exists(dnsmasq));
        EXPECT_THAT(network.lab.Run(&network.pc, {FindSystemProgram("nft"), "list", "tables"}).output,
                    HasSubstr("nm-shared-wl0"));
        EXPECT_EQ(MachineState(), before);
    }
    EXPECT_FALSE(Exists(networkManager));
    EXPECT_FALSE(Exists(dnsmasq));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_THAT(OurNamespaces(), ::testing::IsEmpty());
    EXPECT_EQ(MachineState(), before);
}

TEST(NetworkLab, DeletesWhatACrashedTestLeftBehind)
{
    if (std::string why = CNetworkLab::Unsupported(); !why.empty())
        GTEST_SKIP() << why;
    // A test process that is gone, its namespace and a daemon still inside.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    std::string left = std::string(CNetworkLab::Prefix) + "-" + std::to_string(gone) + "-0";
    CTempDir folder;
    ASSERT_EQ(RunLabCommand({FindSystemProgram("ip"), "netns", "add", left}, "", folder.File("add.log")).exitCode, 0);
    CLabProcess daemon({FindSystemProgram("sleep"), "600"}, {left, {}, {}, ""});
    std::string leftFolder = std::filesystem::temp_directory_path() / (left + "AbC123");
    std::filesystem::create_directories(leftFolder + "/nm-pc/run");
    std::vector<std::string> pids = {FindSystemProgram("ip"), "netns", "pids", left};
    ASSERT_NE(RunLabCommand(pids, "", folder.File("pids.log")).output.find(std::to_string(daemon.Pid())),
              std::string::npos);

    CNetworkLab lab;
    EXPECT_TRUE(daemon.WaitForExit(5s));
    EXPECT_FALSE(std::filesystem::exists("/run/netns/" + left));
    EXPECT_FALSE(std::filesystem::exists(leftFolder));
    RunLabCommand({FindSystemProgram("ip"), "netns", "del", left}, "", folder.File("del.log"));
}
