/*
 * Checks that NameThisThread sets the name the kernel shows for the calling thread, cut to fifteen
 * characters. Each case runs on a fresh std::thread so that the test runner's own thread keeps its
 * name.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/ThreadName.h"

namespace {

// What the system shows for the calling thread.
std::string OwnComm()
{
    // The per-thread comm file is found by kernel thread id, because /proc/self/comm would show
    // the main thread instead.
    std::ifstream in("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

TEST(ThreadName, TheSystemShowsTheNameCutToFifteenCharacters)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"ticker", "ticker"},
        {"softap config", "softap config"},
        {"a name longer than fifteen", "a name longer t"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Joining before the check makes sure `shown` has been written.
        std::thread([&] {
            NameThisThread(c.given);
            shown = OwnComm();
        }).join();
        EXPECT_EQ(shown, c.shown) << c.given;
    }
}
