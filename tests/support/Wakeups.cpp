/*
 * Sleeps in poll on one inotify descriptor and on process descriptors from pidfd_open, and
 * rechecks a caller's condition after each wake until it holds or the deadline passes. Folder and
 * Exit must be called before Until; the destructor closes every descriptor still open, while Until
 * closes those of processes it has seen end.
 */
#include "tests/support/Wakeups.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

CWakeups::~CWakeups()
{
    if (folderFd >= 0)
        close(folderFd);
    for (int fd : exitFds)
        close(fd);
}

CWakeups& CWakeups::Folder(const std::string& folder)
{
    // One inotify instance serves every folder, each Folder call adding a watch; non-blocking so
    // the drain loop in Until stops once the queue is empty.
    if (folderFd < 0)
        folderFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (folderFd < 0 ||
        inotify_add_watch(folderFd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE) <
            0)
        throw std::runtime_error("cannot watch the folder " + folder);
    return *this;
}

CWakeups& CWakeups::Exit(pid_t pid)
{
    // Debian 12's glibc declares pidfd_open without C linkage: the call itself.
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0)
        exitFds.push_back(fd);
    else
        exitSeen = true; // no such process: it has ended (and been reaped)
    return *this;
}

bool CWakeups::Until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        // A process already gone when watched forces one extra look without sleeping, then the
        // flag clears.
        if (exitSeen) {
            exitSeen = false;
            continue;
        }
        // Rounding up keeps a remaining 0.3 ms as a 1 ms poll instead of 0; a remainder of zero or
        // less ends the wait with false.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        std::vector<pollfd> watched;
        if (folderFd >= 0)
            watched.push_back({folderFd, POLLIN, 0});
        for (int fd : exitFds)
            watched.push_back({fd, POLLIN, 0});
        // A timeout or interrupted poll loops back to check the condition and the deadline.
        if (poll(watched.data(), watched.size(), int(left.count())) <= 0)
            continue;
        for (const pollfd& p : watched) {
            if (!p.revents)
                continue;
            if (p.fd == folderFd) {
                char events[4096];
                // Events are only a reason to look again, so the queue is drained and its contents
                // discarded.
                while (read(folderFd, events, sizeof events) > 0) {
                }
            } else {
                // An ended process stays readable: it wakes this wait once.
                close(p.fd);
                // Closing the descriptor after its exit keeps it from waking every later poll at
                // once.
                exitFds.erase(std::find(exitFds.begin(), exitFds.end(), p.fd));
            }
        }
    }
}
