#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// What a bounded wait on real processes sleeps on between two looks at its
// condition: a change in a folder, a process ending. It looks again only when
// one of them has happened, never on a timer of its own, so it neither spins
// nor oversleeps what it waits for. Make it before the action whose result
// it waits for, and nothing is missed.
class CWakeups {
public:
    CWakeups() = default;
    ~CWakeups();
    CWakeups(const CWakeups&) = delete;
    CWakeups& operator=(const CWakeups&) = delete;

    // A file made, written, moved or removed in `folder` (not below it).
    CWakeups& Folder(const std::string& folder);
    // The process `pid` ended, a child of the test or not.
    CWakeups& Exit(pid_t pid);

    // Looks at `done` now and after each change until it holds or `limit`
    // has passed; whether it held.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    int folderFd = -1;
    std::vector<int> exitFds;
    bool exitSeen = false; // a process that had ended before it was watched
};
