/*
 * Tests CWorkerThread's timed join, release and termination. The fixture tests run on a mock clock
 * in virtual time, so WaitFor and Sleep advance the clock rather than take real time. The last
 * three tests use the real clock to show that Terminate wakes a real wait, that destruction ends a
 * running worker, and that an event wakes only its own waiters. CUnwindWitness shows that an ended
 * worker's stack was unwound rather than abandoned. The `after` counters show that nothing past
 * the interrupted wait ran.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Event.h"
#include "platform/MockClock.h"
#include "platform/RealClock.h"
#include "platform/WorkerThread.h"

using namespace std::chrono_literals;

namespace {

// Sets its flag when it goes, as the worker's stack unwinds or returns.
struct CUnwindWitness {
    std::atomic<bool>& gone;
    ~CUnwindWitness() { gone = true; }
};

class WorkerThreadTest : public ::testing::Test {
protected:
    // The test thread takes part in the mock clock for the fixture's whole life, from before any
    // worker starts until after each worker has gone.
    WorkerThreadTest() { clock.Participate(); }
    ~WorkerThreadTest() override { clock.Leave(); }
    CMockClock clock;
};

TEST_F(WorkerThreadTest, TimedJoinSeesAWorkerThatEndsInTime)
{
    CWorkerThread worker;
    worker.Start(clock, [&] { clock.Sleep(999ms); });
    EXPECT_TRUE(worker.WaitFor(1000ms));
    // The worker ends at 999ms, which is inside the 1000ms timeout, so the clock stops there and
    // not at the timeout.
    EXPECT_EQ(clock.Now(), 999ms);
    // Once a join has succeeded, Release leaves the object holding no thread.
    worker.Release();
    EXPECT_FALSE(worker.HasThread());
}

TEST_F(WorkerThreadTest, TimedJoinGivesUpAfterItsTimeout)
{
    CWorkerThread worker;
    worker.Start(clock, [&] { clock.Sleep(1001ms); });
    EXPECT_FALSE(worker.WaitFor(1000ms));
    // A 1001ms sleep outlasts the timeout, so the join gives up with the clock at exactly 1000ms.
    EXPECT_EQ(clock.Now(), 1000ms);
    worker.Terminate();
    EXPECT_FALSE(worker.HasThread());
}

TEST_F(WorkerThreadTest, TerminatedWorkerRunsNothingAfterItsWait)
{
    std::atomic<int> after = 0;
    CEvent never(clock, CEvent::AutoReset);
    CWorkerThread worker;
    worker.Start(clock, [&] {
        never.Wait();
        after = 1;
    });
    // Five virtual seconds pass with the event never set, so the worker is still inside its wait
    // when it is terminated.
    clock.FastForwardBy(5000ms);
    worker.Terminate();
    EXPECT_EQ(after, 0);
}

TEST_F(WorkerThreadTest, TerminationUnwindsAtTheNextCheckpoint)
{
    std::atomic<bool> spinning = false;
    std::atomic<bool> unwound = false;
    std::atomic<int> after = 0;
    CWorkerThread worker;
    worker.Start(clock, [&] {
        // The witness's destructor sets `unwound` only if this frame is left by returning or by
        // unwinding.
        CUnwindWitness witness{unwound};
        spinning = true;
        // Busy without ever waiting on the clock, until it is marked.
        while (!CWorkerThread::TerminationRequested(CWorkerThread::Current())) {
        }
        CWorkerThread::CheckTermination(); // stands for a driver call
        after = 1;
    });
    // The test spins until the worker is inside its loop, so that Terminate reaches it in the
    // middle of its work.
    while (!spinning) {
    }
    worker.Terminate();
    // The worker never waited on the clock; it ended at its checkpoint, and its stack was unwound
    // before Terminate returned.
    EXPECT_TRUE(unwound);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(worker.HasThread());
}

TEST(WorkerThreadRealClockTest, TerminationWakesARealWait)
{
    CRealClock clock;
    CEvent never(clock, CEvent::ManualReset);
    std::atomic<int> after = 0;
    CWorkerThread worker;
    worker.Start(clock, [&] {
        never.Wait();
        after = 1;
    });
    // Terminate is called with the event never set, so the real wait can end only because of the
    // termination.
    worker.Terminate();
    EXPECT_EQ(after, 0);
}

TEST(WorkerThreadRealClockTest, DestructionEndsARunningWorker)
{
    CRealClock clock;
    CEvent never(clock, CEvent::ManualReset);
    std::atomic<bool> started = false;
    std::atomic<bool> unwound = false;
    std::atomic<int> after = 0;
    {
        CWorkerThread worker;
        worker.Start(clock, [&] {
            CUnwindWitness witness{unwound};
            started = true;
            never.Wait();
            after = 1;
        });
        // The test waits until the worker has started, so the destructor meets a worker blocked in
        // its wait.
        while (!started) {
        }
    }
    // Ended and joined before the destructor returned.
    EXPECT_TRUE(unwound);
    EXPECT_EQ(after, 0);
}

TEST(WorkerThreadRealClockTest, AnEventWakesItsOwnWaitersAndLeavesTheOthersWaiting)
{
    CRealClock clock;
    CEvent first(clock, CEvent::ManualReset);
    CEvent second(clock, CEvent::ManualReset);
    std::atomic<int> woken = 0;
    CWorkerThread one;
    CWorkerThread other;
    one.Start(clock, [&] {
        first.Wait();
        woken |= 1;
    });
    other.Start(clock, [&] {
        second.Wait();
        woken |= 2;
    });
    second.Set();
    EXPECT_TRUE(other.WaitFor(Ms(10000)));
    EXPECT_EQ(woken, 2);
    // A 20ms join times out while `first` is unset, showing that Set on `second` did not wake this
    // worker.
    EXPECT_FALSE(one.WaitFor(Ms(20))) << "a wait whose event is not set keeps waiting";
    first.Set();
    EXPECT_TRUE(one.WaitFor(Ms(10000)));
    EXPECT_EQ(woken, 3);
    // A deadline still ends a wait nobody notifies.
    CEvent never(clock, CEvent::ManualReset);
    EXPECT_FALSE(never.Wait(Ms(5)));
}

} // namespace
