#pragma once

#include <condition_variable>
#include <vector>

#include "platform/Clock.h"

// Wall time from the steady clock.
//
// Each wait has a wake-up of its own, and a notification wakes only the waits
// whose predicate now holds: with every worker, event and UI post sharing the
// one mutex, waking them all at each change would keep an idle program busy.
class CRealClock final : public CClock {
public:
    Ms Now() override;
    bool WaitLocked(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                    std::optional<Ms> deadline) override;
    void NotifyLocked() override;

private:
    struct CWaiter {
        const std::function<bool()>& done;
        std::condition_variable wake;
    };
    std::vector<CWaiter*> waiters; // guarded by mutex
};
