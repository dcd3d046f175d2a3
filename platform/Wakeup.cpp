/*
 * A flag under a mutex with a condition variable: Post sets it and wakes one waiter, and WaitUntil
 * clears it whatever ended the wait.
 */
#include "platform/Wakeup.h"

void CWakeup::Post()
{
    {
        std::lock_guard lock(mutex);
        set = true;
    }
    posted.notify_one();
}

void CWakeup::WaitUntil(std::optional<std::chrono::steady_clock::time_point> until)
{
    std::unique_lock lock(mutex);
    if (until)
        posted.wait_until(lock, *until, [this] { return set; });
    else
        posted.wait(lock, [this] { return set; });
    set = false;
}
