/*
 * Builds and tears down isolated network namespaces with iproute2's ip, each command run to its
 * end with its output logged in the lab's folder. Namespaces and the folder carry the prefix and
 * the owning process id, so a new lab can find and delete those whose owner no longer exists.
 * Namespaces are added in order, linked by veth pairs and set up through Ip and Run. The
 * destructor kills what runs inside them, deletes them newest first, then removes the folder.
 */
#include "tests/support/lab/CNetworkLab.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tests/support/Wakeups.h"

using namespace std::chrono_literals;

namespace {

std::string NamespacePrefix(pid_t pid)
{
    // For process 4242 this is "zwlab-4242-". Its namespaces are then zwlab-4242-0, zwlab-4242-1
    // and so on, and its folder is zwlab-4242- plus mkdtemp's six characters.
    return std::string(CNetworkLab::Prefix) + "-" + std::to_string(pid) + "-";
}

std::string IpProgram()
{
    return FindSystemProgram("ip");
}

std::vector<pid_t> NamespacePids(const std::string& name, const std::string& outputFile)
{
    std::vector<pid_t> pids;
    // ip netns pids prints one id per line; reading stops at the first token that is not a number.
    std::istringstream output(RunLabCommand({IpProgram(), "netns", "pids", name}, "", outputFile).output);
    for (pid_t pid; output >> pid;)
        pids.push_back(pid);
    return pids;
}

// A namespace or folder of a lab whose test process is gone.
bool Abandoned(const std::string& name)
{
    std::string prefix = std::string(CNetworkLab::Prefix) + "-";
    if (name.rfind(prefix, 0) != 0)
        return false;
    pid_t owner = 0;
    const char* start = name.data() + prefix.size();
    // For "zwlab-4242-1" this parses 4242 and stops at the '-'; "zwlab-x" fails the parse. kill
    // with signal 0 only tests for the process: ESRCH means none exists, while EPERM means one
    // lives under another user.
    auto [end, error] = std::from_chars(start, name.data() + name.size(), owner);
    if (error != std::errc() || end == start || *end != '-')
        return false;
    return owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string CNetworkLab::Unsupported()
{
    // Worked out once per process. The probe name carries this process's prefix, so a probe left
    // behind is cleaned up by a later lab.
    static const std::string why = [] {
        if (geteuid() != 0)
            return std::string("the network lab needs root (network namespaces and mounts)");
        if (IpProgram().empty())
            return std::string("iproute2's ip is not installed");
        CTempDir folder;
        std::string probe = NamespacePrefix(getpid()) + "probe";
        CLabCommandResult added = RunLabCommand({IpProgram(), "netns", "add", probe}, "", folder.File("probe.log"));
        RunLabCommand({IpProgram(), "netns", "del", probe}, "", folder.File("probe.log"));
        if (added.exitCode != 0)
            return "this machine gives no network namespaces: " + added.output;
        return std::string();
    }();
    return why;
}

CNetworkLab::CNetworkLab() : ip(IpProgram())
{
    std::string pattern = (std::filesystem::temp_directory_path() / (NamespacePrefix(getpid()) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("lab: cannot make its folder");
    folder = pattern;
    // Orphans of the lab's daemons (NetworkManager ends its dnsmasq and exits
    // without waiting for it) come to this process, which reaps them by id.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::error_code error;
    // The error_code overloads keep a missing /run/netns from throwing; the loop then does
    // nothing.
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error))
        if (Abandoned(entry.path().filename()))
            DeleteNamespace(entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error))
        if (entry.is_directory(error) && Abandoned(entry.path().filename()))
            std::filesystem::remove_all(entry.path(), error);
}

CNetworkLab::~CNetworkLab()
{
    // Runs before the folder is removed, since DeleteNamespace writes its log into it.
    for (auto space = spaces.rbegin(); space != spaces.rend(); ++space)
        DeleteNamespace((*space)->Name());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void CNetworkLab::DeleteNamespace(const std::string& name)
{
    std::string log = File("delete-" + name + ".log");
    // What the lab's daemons started and left (by its id), then the namespace.
    CWakeups ended;
    for (pid_t pid : NamespacePids(name, log)) {
        ended.Exit(pid);
        kill(pid, SIGKILL);
    }
    // ip is asked again until the namespace reports no process or 5s pass.
    bool empty = ended.Until([&] { return NamespacePids(name, log).empty(); }, 5s);
    CLabCommandResult deleted = RunLabCommand({IpProgram(), "netns", "del", name}, "", log);
    // Failures are only printed, never thrown, because this also runs from the destructor.
    if (deleted.exitCode != 0 || !empty)
        std::fprintf(stderr, "lab: namespace %s: %s, ip netns del %d: %s\n", name.c_str(),
                     empty ? "emptied" : "still has processes", deleted.exitCode, deleted.output.c_str());
}

CLabNamespace& CNetworkLab::AddNamespace(const std::string& role)
{
    // The index is the number of namespaces so far, so names are unique within a lab. spaces holds
    // pointers, so returned references stay valid as the vector grows.
    std::string name = NamespacePrefix(getpid()) + std::to_string(spaces.size());
    CLabCommandResult added = Run(nullptr, {ip, "netns", "add", name});
    if (added.exitCode != 0)
        throw std::runtime_error("lab: cannot add the namespace " + name + ": " + added.output);
    spaces.push_back(std::make_unique<CLabNamespace>(name, role));
    Ip(*spaces.back(), {"link", "set", "lo", "up"});
    return *spaces.back();
}

void CNetworkLab::Link(const CLabNamespace& a, const std::string& aName, const CLabNamespace& b,
                       const std::string& bName)
{
    // Both ends are made inside their namespaces, never among the machine's interfaces.
    CLabCommandResult linked =
        Run(nullptr, {ip, "link", "add", aName, "netns", a.Name(), "type", "veth", "peer", "name", bName, "netns",
                      b.Name()});
    if (linked.exitCode != 0)
        throw std::runtime_error("lab: cannot link " + a.Role() + " and " + b.Role() + ": " + linked.output);
    Ip(a, {"link", "set", aName, "up"});
    Ip(b, {"link", "set", bName, "up"});
}

void CNetworkLab::Ip(const CLabNamespace& space, const std::vector<std::string>& arguments)
{
    // With -n, ip acts inside that namespace. A failing {"link","set","lo","up"} in "pc" reports
    // "lab: ip link set lo up in pc failed: " and ip's output.
    std::vector<std::string> argv = {ip, "-n", space.Name()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    CLabCommandResult result = Run(nullptr, argv);
    if (result.exitCode != 0) {
        std::string command;
        for (const std::string& a : arguments)
            command += " " + a;
        throw std::runtime_error("lab: ip" + command + " in " + space.Role() + " failed: " + result.output);
    }
}

CLabCommandResult CNetworkLab::Run(const CLabNamespace* space, const std::vector<std::string>& argv,
                                   std::chrono::milliseconds limit)
{
    // Each call takes its own number, even across threads, so no two commands write one log.
    return RunLabCommand(argv, space ? space->Name() : "", File("command-" + std::to_string(++commands) + ".log"),
                         limit);
}
