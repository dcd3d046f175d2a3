#pragma once

#include <memory>
#include <vector>

#include "platform/Clock.h"

// Wall time from the steady clock.
//
// Each wait has a wake-up of its own, and a notification wakes only the waits
// whose predicate now holds: with every worker, event and UI post sharing the
// one mutex, waking them all at each change would keep an idle program busy.
// The wake-up is posted when the notifier releases the mutex (CMutex), so the
// woken thread does not wake only to block on it.
class CRealClock final : public CClock {
public:
    Ms Now() override;
    bool WaitLocked(std::unique_lock<CMutex>& lock, const std::function<bool()>& ready,
                    std::optional<Ms> deadline) override;
    void NotifyLocked() override;

private:
    struct CWaiter {
        const std::function<bool()>& done;
        std::shared_ptr<CWakeup> wakeup;
        bool woken = false; // a wake-up is on its way; guarded by mutex
    };
    std::vector<CWaiter*> waiters; // guarded by mutex
};
