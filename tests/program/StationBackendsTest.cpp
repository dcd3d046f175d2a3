/*
 * Runs one Station-tab flow on each backend, chosen by the test parameter: the simulated adapter,
 * or NetworkManager with its test world. The test joins a network by click and key, restarts the
 * computer, then checks that the link comes back by itself and the panel shows it with no flow
 * window open.
 */
#include "tests/program/NmStationWorld.h"
#include "tests/program/StationFlowFixture.h"

using namespace std::chrono_literals;

// The same flows on both machines: the simulated adapter and the computer's
// own Wi-Fi through NetworkManager, whose test world names its networks and
// keys as the simulated one does.
namespace {

enum TestBackend { OnSimulatedAdapter, OnNetworkManager };

class StationBackendsTest : public StationFlowFixture, public ::testing::WithParamInterface<TestBackend> {
protected:
    // Only the NetworkManager parameter passes a world name; the simulated one passes the empty
    // name the fixture also defaults to.
    StationBackendsTest() : StationFlowFixture(1033, GetParam() == OnNetworkManager ? NmStationWorld : "") {}
};

TEST_P(StationBackendsTest, TheNetworkJoinedLastIsJoinedAgainAfterARestartWithoutAWindow)
{
    At(20000ms, [&] {
        JoinWithKey("Lindqvist Home", u"correct horse battery");
    });
    At(40000ms, [&] { ASSERT_EQ(Link(), LinkConnected); });
    End(40100ms);
    Run();

    RestartComputer();
    // Right after the restart the link is down, so a later link is one the program made again by
    // itself.
    At(41000ms, [&] { EXPECT_EQ(Link(), LinkDisconnected); });
    At(100000ms, [&] {
        // 33 bytes: a 32-byte SSID plus its terminator.
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_EQ(Adapter().QueryLink(ssid, bssid), LinkConnected);
        EXPECT_STREQ(ssid, "Lindqvist Home");
        EXPECT_TRUE(Panel().connectedGrid.IsVisible());
        EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->text, u"Lindqvist Home");
        EXPECT_FALSE(AnyFlowWindowOpen());
    });
    End(100100ms);
    Run();
}

INSTANTIATE_TEST_SUITE_P(Machines, StationBackendsTest, ::testing::Values(OnSimulatedAdapter, OnNetworkManager),
                         [](const auto& info) {
                             // These names become the test-name suffixes.
                             return info.param == OnNetworkManager ? "NetworkManager" : "SimulatedAdapter";
                         });

} // namespace
