#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Wakeup.h"

using Ms = std::chrono::milliseconds;

// The one source of time. Every sleep, event wait, thread join and UI timer goes
// through a clock, so a whole scenario can run in mock time.
//
// All waits share the clock's mutex: state that a wait's predicate reads is
// written under Mutex() and followed by NotifyLocked().
class CClock {
public:
    // The mutex the waits share. A wake-up queued while it is held reaches its
    // wait once it is released, so the woken thread finds the mutex free
    // instead of blocking on it once more. Meets Lockable.
    class CMutex {
    public:
        void lock();
        bool try_lock() { return mutex.try_lock(); }
        void unlock();
        // With the mutex held: posts `wakeup` when the holder releases it.
        void PostOnUnlock(std::shared_ptr<CWakeup> wakeup) { wakeups.push_back(std::move(wakeup)); }

    private:
        std::mutex mutex;
        std::vector<std::shared_ptr<CWakeup>> wakeups; // guarded by mutex
    };

    virtual ~CClock() = default;

    // Milliseconds since the clock's own epoch.
    virtual Ms Now() = 0;

    CMutex& Mutex() { return mutex; }

    // Waits with `lock` (on Mutex()) held until `ready()` holds or `deadline`
    // passes; no deadline waits for ever. Returns ready(). A worker thread that
    // has been marked for termination unwinds from here.
    virtual bool WaitLocked(std::unique_lock<CMutex>& lock, const std::function<bool()>& ready,
                            std::optional<Ms> deadline) = 0;

    // Wakes waiters so they re-check their predicates. Call with Mutex() held.
    virtual void NotifyLocked() = 0;

    // Thread participation (only the mock clock cares): the parent calls
    // ThreadCreated before the thread runs, the thread calls ThreadBound first
    // and ThreadExitingLocked last, under Mutex().
    virtual void ThreadCreated() {}
    virtual void ThreadBound() {}
    virtual void ThreadExitingLocked() {}

    void Sleep(Ms duration);

protected:
    CMutex mutex;
};
