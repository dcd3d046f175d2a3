/*
 * Checks how the backend is chosen. ChooseBackend is given the backend and world values, where
 * nullptr stands for unset. It returns false with a problem text for unknown names and otherwise
 * sets the backend. The program is then run as a child process with an empty backend, and then
 * with an unknown one, to check its exit code and what it prints. The zarnwell-sim tool is run
 * beside the first program and must refuse, since no simulated world is running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program/Backend.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZarnwellProcess.h"

namespace {

TEST(BackendTest, TheEnvironmentChoosesTheMachineAndARealPcNeverGetsTheSimulatedOneUnasked)
{
    struct Case {
        const char* backend;
        const char* world;
        bool known;
        Backend expected;
    };
    // Unset or empty values give NetworkManager. A world file alone gives the simulated backend.
    // An explicit networkmanager wins over a world file. Names are matched exactly, so
    // "NetworkManager" and "sim" are rejected.
    const Case cases[] = {
        {nullptr, nullptr, true, BackendNetworkManager},
        {"", "", true, BackendNetworkManager},
        {nullptr, "/tmp/world.ini", true, BackendSimulated},
        {"networkmanager", "/tmp/world.ini", true, BackendNetworkManager},
        {"simulated", nullptr, true, BackendSimulated},
        {"NetworkManager", nullptr, false, BackendNetworkManager},
        {"sim", nullptr, false, BackendNetworkManager},
    };
    for (const Case& c : cases) {
        // Preset so that the comparison reads a defined value; it is only compared when the name
        // is known.
        Backend chosen = BackendNetworkManager;
        std::string problem;
        // Labels each failure with its case, printing "(unset)" for a null value.
        SCOPED_TRACE(std::string(c.backend ? c.backend : "(unset)") + " " + (c.world ? c.world : "(unset)"));
        EXPECT_EQ(ChooseBackend(c.backend, c.world, chosen, problem), c.known);
        if (c.known)
            EXPECT_EQ(chosen, c.expected);
        else
            EXPECT_NE(problem.find("networkmanager or simulated"), std::string::npos) << problem;
    }
}

// The common case on a PC without NetworkManager, and this machine: it runs,
// shows no adapter, and says once why and how to try the simulated adapter.
TEST(BackendTest, WithoutNetworkManagerItSaysSoOnceAndZarnwellSimIsToldThisIsNoSimulatedWorld)
{
    CTempDir home;
    // An empty ZARNWELL_BACKEND counts as unset, as in the table, so the program tries
    // NetworkManager.
    CZarnwellProcess program(home, {}, {"ZARNWELL_BACKEND="});
    ASSERT_TRUE(program.WaitForOutput("zarnwell: running on the computer's own Wi-Fi")) << program.output;
    const std::string line = "NetworkManager does not answer on the system bus";
    size_t first = program.output.find(line);
    ASSERT_NE(first, std::string::npos) << program.output;
    // Searching again from one past the first match finds no second copy, so the line was printed
    // once.
    EXPECT_EQ(program.output.find(line, first + 1), std::string::npos) << program.output;
    EXPECT_NE(program.output.find("ZARNWELL_BACKEND=simulated"), std::string::npos) << program.output;

    // The tool is pointed at a socket path in the temporary home.
    CChildProcess tool(std::string(getenv("ZARNWELL_BIN_DIR")) + "/zarnwell-sim", {"networks"},
                       {"ZARNWELL_SIM_SOCKET=" + home.File("sim.sock"), "PATH=/usr/bin:/bin"});
    // A nonzero exit shows the tool refused to drive the computer's own Wi-Fi.
    EXPECT_NE(tool.WaitForExit(), 0);
    EXPECT_NE(tool.output.find("drives only the simulated adapter"), std::string::npos) << tool.output;

    program.Terminate();
    // Ended by Terminate, the program still exits with 0.
    EXPECT_EQ(program.WaitForExit(10000), 0) << program.output;
}

TEST(BackendTest, AnUnknownBackendEndsAtOnceWithOneLine)
{
    CTempDir home;
    CZarnwellProcess program(home, {}, {"ZARNWELL_BACKEND=wifi"});
    // An unknown name ends the program with exit code 1. Exactly one newline is printed, and that
    // line names the bad setting.
    EXPECT_EQ(program.WaitForExit(), 1) << program.output;
    EXPECT_EQ(std::count(program.output.begin(), program.output.end(), '\n'), 1) << program.output;
    EXPECT_NE(program.output.find("ZARNWELL_BACKEND=wifi"), std::string::npos) << program.output;
}

} // namespace
