#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// One wait's wake-up. Held by shared pointer, so a wake-up posted after the
// wait it was meant for has ended (its deadline came first) still finds it.
class CWakeup {
public:
    void Post();
    // Until posted or `until` passes (none: for ever); takes the post.
    void WaitUntil(std::optional<std::chrono::steady_clock::time_point> until);

private:
    std::mutex mutex;
    std::condition_variable posted;
    bool set = false; // guarded by mutex
};
