/*
 * Starts a program by its full path in a forked child. With a namespace given, the child enters
 * it, takes private mount and UTS namespaces with a read-only /sys and bind mounts, and then execs
 * with only the given environment. All allocation happens in the parent, in a CChildPlan. A
 * close-on-exec pipe lets the constructor wait until exec succeeds or the child exits. Running
 * reaps without blocking and caches the wait status for WaitForExit and Stop.
 */
#include "tests/support/lab/CLabProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/Wakeups.h"

using namespace std::chrono_literals;

namespace {

// Everything the child needs, made before the fork: after it, the child of a
// threaded process may only make system calls.
struct CChildPlan {
    // argv and environment point into these strings, so they must not change after those vectors
    // are built.
    std::vector<std::string> argvText;
    std::vector<std::string> environmentText;
    std::vector<char*> argv;
    std::vector<char*> environment;
    std::vector<CLabMount> mounts;
    pid_t parent = -1;
    int netnsFd = -1;
    int logFd = -1;
    int nullFd = -1;
    int execFd = -1; // closed by a successful exec, or by the child's end
};

[[noreturn]] void FailInChild(const char* what)
{
    const char prefix[] = "lab: cannot ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, what, strlen(what));
    (void)!write(STDERR_FILENO, "\n", 1);
    // 126, the shell's status for a program that cannot run; the message lands in the log, as
    // stderr is redirected by then.
    _exit(126);
}

[[noreturn]] void RunChild(const CChildPlan& plan)
{
    // The child is killed if the parent dies; the getppid check catches a parent that died before
    // prctl took effect.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != plan.parent)
        _exit(127);
    // Handlers and the signal mask are inherited through fork; both are reset before exec.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(plan.nullFd, STDIN_FILENO);
    dup2(plan.logFd, STDOUT_FILENO);
    dup2(plan.logFd, STDERR_FILENO);

    // The mounts are applied only with a namespace; without one they are ignored.
    if (plan.netnsFd >= 0) {
        if (setns(plan.netnsFd, CLONE_NEWNET) != 0)
            FailInChild("enter the network namespace");
        if (unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0)
            FailInChild("make a mount namespace");
        // Nothing mounted here reaches the machine's own mounts.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0)
            FailInChild("make the mounts private");
        // The namespace's own interfaces, and read-only: NetworkManager then
        // takes it for a container and does not wait for udev.
        if (umount2("/sys", MNT_DETACH) != 0 ||
            mount("sysfs", "/sys", "sysfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            FailInChild("mount the namespace's /sys");
        for (const CLabMount& m : plan.mounts)
            if (mount(m.source.c_str(), m.target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                FailInChild(m.target.c_str());
    }
    // Kept as the only descriptor beyond the standard three, closed by exec.
    if (dup2(plan.execFd, 3) != 3 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0)
        FailInChild("keep the start's pipe");
    // Closes every inherited descriptor from 4 up.
    close_range(4, ~0U, 0);
    execve(plan.argv[0], plan.argv.data(), plan.environment.data());
    // Reached only when execve fails; the exit closes the pipe, waking the parent.
    FailInChild(plan.argv[0]);
}

} // namespace

CLabProcess::CLabProcess(std::vector<std::string> argv, CLabProcessOptions options)
{
    // execve does no PATH search, so the path must be absolute.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        throw std::runtime_error("lab: a program is started by its full path");
    argv0 = argv[0];
    CChildPlan plan;
    plan.argvText = std::move(argv);
    plan.environmentText = std::move(options.environment);
    for (std::string& a : plan.argvText)
        plan.argv.push_back(a.data());
    plan.argv.push_back(nullptr);
    for (std::string& e : plan.environmentText)
        plan.environment.push_back(e.data());
    plan.environment.push_back(nullptr);
    plan.mounts = std::move(options.mounts);
    // Recorded for the child's getppid check.
    plan.parent = getpid();

    // Truncated on each start.
    std::string log = options.logFile.empty() ? "/dev/null" : options.logFile;
    plan.logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    plan.nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (!options.netns.empty())
        plan.netnsFd = open(("/run/netns/" + options.netns).c_str(), O_RDONLY | O_CLOEXEC);
    int started[2] = {-1, -1};
    bool ready = plan.logFd >= 0 && plan.nullFd >= 0 && (options.netns.empty() || plan.netnsFd >= 0) &&
                 pipe2(started, O_CLOEXEC) == 0;
    plan.execFd = started[1];
    if (ready) {
        pid = fork();
        if (pid == 0)
            RunChild(plan);
    }
    // Saved before the closes below can change errno.
    int forkError = errno;
    // The child keeps its own copy of started[1] until exec or exit, so the read below returns at
    // exactly that point.
    for (int fd : {plan.logFd, plan.nullFd, plan.netnsFd, started[1]})
        if (fd >= 0)
            close(fd);
    if (!ready || pid < 0) {
        if (started[0] >= 0)
            close(started[0]);
        throw std::runtime_error("lab: cannot start " + argv0 + " (" + std::strerror(forkError) + ")");
    }
    // Returns once the program runs, in its namespace (or the child ended
    // trying): whatever the test does next meets the program, not its start.
    pollfd end = {started[0], POLLIN, 0};
    char nothing;
    // Up to ten seconds; EINTR retries.
    while (poll(&end, 1, 10000) < 0 && errno == EINTR) {
    }
    while (read(started[0], &nothing, 1) < 0 && errno == EINTR) {
    }
    close(started[0]);
}

CLabProcess::~CLabProcess()
{
    Stop();
}

bool CLabProcess::Running()
{
    // Once reaped, `status` is set and waitpid is not called again for this pid.
    if (pid <= 0 || status)
        return false;
    int waitStatus = 0;
    pid_t result = waitpid(pid, &waitStatus, WNOHANG);
    if (result == 0)
        return true;
    // -1 when waitpid fails, e.g. the child is no longer ours to wait for.
    status = result == pid ? waitStatus : -1;
    return false;
}

void CLabProcess::Signal(int signal)
{
    if (Running())
        kill(pid, signal);
}

std::optional<int> CLabProcess::WaitForExit(std::chrono::milliseconds limit)
{
    CWakeups ended;
    if (pid > 0)
        ended.Exit(pid);
    if (ended.Until([&] { return !Running(); }, limit))
        return status;
    return std::nullopt;
}

std::optional<int> CLabProcess::Stop(std::chrono::milliseconds grace)
{
    if (!Running())
        return status;
    kill(pid, SIGTERM);
    if (std::optional<int> ended = WaitForExit(grace))
        return ended;
    kill(pid, SIGKILL);
    // Ten seconds after SIGKILL; nullopt only if it is still not gone.
    return WaitForExit(10s);
}

CLabCommandResult RunLabCommand(const std::vector<std::string>& argv, const std::string& netns,
                                const std::string& outputFile, std::chrono::milliseconds limit)
{
    CLabCommandResult result;
    {
        // Scoped so the destructor has stopped the child before its output is read.
        CLabProcess process(argv, {netns, {}, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"}, outputFile});
        std::optional<int> status = process.WaitForExit(limit);
        // On timeout it is killed without grace; that and a signal death leave exitCode as
        // default-initialised.
        if (!status)
            process.Stop(0ms);
        else if (WIFEXITED(*status))
            result.exitCode = WEXITSTATUS(*status);
    }
    result.output = ReadTextFile(outputFile);
    return result;
}

std::string FindSystemProgram(const std::string& name)
{
    // The first executable match in this order, /usr/sbin first; empty when there is none.
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        std::string path = std::string(folder) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::string ReadTextFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
