#pragma once

#include <string>

// A named mutex between processes: an exclusive flock on "<name>.lock" in the
// user's runtime folder (RuntimeDirectory), or in the state folder when there
// is none or the file cannot be made there. The lock is the kernel's, so it
// goes with its holder's end and a crashed instance never blocks the next.
class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // True when a lock file could be opened. `alreadyExisted` tells that
    // another holder (this process included) has the mutex; then this object
    // holds nothing. Otherwise it holds the mutex until Close() or the end of
    // the process. A name must not contain "/".
    bool Create(const std::string& name, bool& alreadyExisted);
    void Close();
    // The folder the lock file is in, once Create found one.
    const std::string& Folder() const { return folder; }

private:
    int fd = -1;
    std::string folder;
};
