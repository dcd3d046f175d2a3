#include "platform/Clock.h"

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
