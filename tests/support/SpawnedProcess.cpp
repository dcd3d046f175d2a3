/*
 * Starts a program with posix_spawn, with standard input from /dev/null and standard output and
 * error appended to one log, and keeps its id until it is reaped. Running, End and Kill each set
 * the id to -1 once the child is reaped, so any later call, including the destructor's Kill, does
 * nothing.
 */
#include "tests/support/SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/Wakeups.h"

CSpawnedProcess::CSpawnedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::string& logFile)
{
    // posix_spawn takes non-const char pointers, so the strings are copied; argp and envp point
    // into these copies, which must live until the call returns.
    std::vector<std::string> args = argv, environment = env;
    std::vector<char*> argp, envp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Order matters: the log is opened as standard output first, then duplicated onto standard
    // error, so both share one append-mode descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    int failed = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        pid = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
}

CSpawnedProcess::~CSpawnedProcess()
{
    Kill();
}

bool CSpawnedProcess::Running()
{
    if (pid <= 0)
        return false;
    // With WNOHANG, waitpid returns 0 while the child runs; only a return of the id itself means
    // it was reaped, and after that it must not be waited for again.
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

void CSpawnedProcess::End(std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return;
    CWakeups wakeups;
    wakeups.Exit(pid);
    kill(pid, SIGTERM);
    wakeups.Until([&] { return !Running(); }, limit);
    Kill();
}

void CSpawnedProcess::Kill()
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
