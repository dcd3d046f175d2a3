#include <gtest/gtest.h>

#include <atomic>

#include "platform/Event.h"
#include "platform/RealClock.h"
#include "platform/WorkerThread.h"

// The real clock posts a wake-up once the notifier lets go of the shared
// mutex: none may be lost, and one that arrives after its wait has ended
// (its deadline came first) must find nothing gone.
namespace {

TEST(RealClockTest, TwoThreadsTakeTurnsWithoutLosingAWakeUp)
{
    CRealClock clock;
    CEvent ping(clock, CEvent::AutoReset);
    CEvent pong(clock, CEvent::AutoReset);
    constexpr int Turns = 5000;
    std::atomic<int> answered = 0;
    CWorkerThread partner;
    partner.Start(clock, [&] {
        for (int turn = 0; turn < Turns; ++turn) {
            if (!ping.Wait(Ms(10000)))
                return;
            ++answered;
            pong.Set();
        }
    });
    for (int turn = 0; turn < Turns; ++turn) {
        ping.Set();
        ASSERT_TRUE(pong.Wait(Ms(10000))) << "turn " << turn;
    }
    EXPECT_TRUE(partner.WaitFor(Ms(10000)));
    EXPECT_EQ(answered, Turns);
}

TEST(RealClockTest, AWakeUpArrivingAfterItsWaitTimedOutIsHarmless)
{
    CRealClock clock;
    bool flag = false; // guarded by the clock's mutex
    std::atomic<bool> stop = false;
    CWorkerThread notifier;
    notifier.Start(clock, [&] {
        while (!stop) {
            std::lock_guard lock(clock.Mutex());
            flag = !flag;
            clock.NotifyLocked();
        }
    });
    int seen = 0;
    for (int round = 0; round < 2000; ++round) {
        std::unique_lock lock(clock.Mutex());
        seen += clock.WaitLocked(lock, [&] { return flag; }, clock.Now() + Ms(1));
    }
    stop = true;
    EXPECT_TRUE(notifier.WaitFor(Ms(10000)));
    EXPECT_GT(seen, 0);
}

} // namespace
