/*
 * Starts the program as real processes that share one temporary home, and checks its
 * single-instance lock from outside. A second copy must end at once with status 0 and no output
 * while the first keeps running. A copy killed without cleanup must not keep the next one from
 * starting. When no directory can hold the lock, the program must fail with status 1 and a
 * message, and never report that it is running.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/ZarnwellProcess.h"

namespace {

// Printed once an instance has started; the tests wait for it so that the lock is held before they
// go on.
constexpr const char* Running = "zarnwell: running";

TEST(InstanceProcessTest, SecondCopyEndsAtOnceAndSilentlyWhileTheFirstGoesOn)
{
    CTempDir home;
    CZarnwellProcess first(home, {});
    ASSERT_TRUE(first.WaitForOutput(Running)) << first.output;

    ASSERT_TRUE(first.Running()) << first.output;
    CZarnwellProcess second(home, {"hide"});
    EXPECT_EQ(second.WaitForExit(), 0) << "first: " << first.output;
    EXPECT_EQ(second.output, "") << "first: " << first.output; // no message at all

    EXPECT_TRUE(first.Running());
    first.Terminate();
    EXPECT_EQ(first.WaitForExit(), 0); // workers stopped, clean end
}

TEST(InstanceProcessTest, ACrashedInstanceNeverBlocksTheNext)
{
    CTempDir home;
    {
        // Destroying this object at the end of the block kills the process, so the process never
        // releases its lock itself.
        CZarnwellProcess crashed(home, {});
        ASSERT_TRUE(crashed.WaitForOutput(Running));
    } // killed with SIGKILL
    CZarnwellProcess next(home, {});
    EXPECT_TRUE(next.WaitForOutput(Running)) << next.output;
    next.Terminate();
    EXPECT_EQ(next.WaitForExit(), 0) << next.output;
}

TEST(InstanceProcessTest, WithoutAnyPlaceForTheLockItEndsWithAMessageAndAFailure)
{
    CTempDir home;
    // A regular file, so that a state directory beneath it cannot be created.
    std::ofstream(home.File("file")) << "x";
    CZarnwellProcess process(home, {}, {"XDG_RUNTIME_DIR=" + home.File("missing"),
                                        "ZARNWELL_STATE_DIR=" + home.File("file/state")});
    EXPECT_EQ(process.WaitForExit(), 1) << process.output;
    EXPECT_NE(process.output.find("single-instance lock"), std::string::npos) << process.output;
    EXPECT_EQ(process.output.find(Running), std::string::npos) << process.output;
}

} // namespace
