#include "platform/RealClock.h"

#include <algorithm>

#include "platform/WorkerThread.h"

Ms CRealClock::Now()
{
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch());
}

bool CRealClock::WaitLocked(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                            std::optional<Ms> deadline)
{
    const CWorkerThread::Control* self = CWorkerThread::Current();
    const std::function<bool()> done = [&] { return CWorkerThread::TerminationRequested(self) || ready(); };
    CWaiter waiter{done, {}};
    waiters.push_back(&waiter);
    if (deadline) {
        auto until = std::chrono::steady_clock::time_point(*deadline);
        waiter.wake.wait_until(lock, until, done);
    } else {
        waiter.wake.wait(lock, done);
    }
    waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter));
    CWorkerThread::CheckTermination();
    return ready();
}

void CRealClock::NotifyLocked()
{
    // The predicates read state under this mutex, which the caller holds.
    for (CWaiter* waiter : waiters)
        if (waiter->done())
            waiter->wake.notify_one();
}
