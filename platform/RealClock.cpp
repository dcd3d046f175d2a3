/*
 * Waits in real steady-clock time. Each wait registers a waiter with its own wake-up, and
 * NotifyLocked posts only to waiters whose predicate holds, through the mutex when it is unlocked.
 */
#include "platform/RealClock.h"

#include <algorithm>

#include "platform/WorkerThread.h"

Ms CRealClock::Now()
{
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch());
}

bool CRealClock::WaitLocked(std::unique_lock<CMutex>& lock, const std::function<bool()>& ready,
                            std::optional<Ms> deadline)
{
    const CWorkerThread::Control* self = CWorkerThread::Current();
    const std::function<bool()> done = [&] { return CWorkerThread::TerminationRequested(self) || ready(); };
    std::optional<std::chrono::steady_clock::time_point> until;
    // Deadlines are in the same steady-clock milliseconds that Now returns, so they convert
    // straight to a time point.
    if (deadline)
        until = std::chrono::steady_clock::time_point(*deadline);
    CWaiter waiter{done, std::make_shared<CWakeup>()};
    waiters.push_back(&waiter);
    while (!done() && !(until && std::chrono::steady_clock::now() >= *until)) {
        // Cleared before each sleep so that a later notification can post again; the wake-up takes
        // the post when the wait ends.
        waiter.woken = false;
        lock.unlock();
        waiter.wakeup->WaitUntil(until);
        lock.lock();
    }
    waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter));
    CWorkerThread::CheckTermination();
    return ready();
}

void CRealClock::NotifyLocked()
{
    // The predicates read state under this mutex, which the caller holds.
    for (CWaiter* waiter : waiters)
        if (!waiter->woken && waiter->done()) {
            waiter->woken = true;
            mutex.PostOnUnlock(waiter->wakeup);
        }
}
