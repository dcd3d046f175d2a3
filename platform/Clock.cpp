#include "platform/Clock.h"

void CClock::CMutex::lock()
{
    // A holder keeps it for a few instructions (no wake-up leaves while it is
    // held), so a thread that finds it taken, often one just woken, tries
    // again for a moment rather than sleeping to be woken once more.
    for (int attempt = 0; attempt < 200; ++attempt)
        if (mutex.try_lock())
            return;
    mutex.lock();
}

void CClock::CMutex::unlock()
{
    if (wakeups.empty()) {
        mutex.unlock();
        return;
    }
    std::vector<std::shared_ptr<CWakeup>> due;
    due.swap(wakeups);
    mutex.unlock();
    for (const auto& wakeup : due)
        wakeup->Post();
}

void CClock::Sleep(Ms duration)
{
    Ms deadline = Now() + duration;
    std::unique_lock lock(mutex);
    WaitLocked(lock, [] { return false; }, deadline);
}
