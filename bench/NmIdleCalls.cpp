// The D-Bus method calls the program sends NetworkManager in one idle minute
// of clock time, the whole program on the NetworkManager backend over the
// NetworkManager for tests, run as the whole-program tests run it; prints the
// calls of each case, and those that led up to it:
//
//   zarnwell_bench_nm_calls [--gtest_filter=...]
//
// The test NetworkManager logs every method call made on its objects,
// whoever made it. The measurement's own calls in the minute are the
// fixture's clock sync, a Peer.Ping on the program's connection every 100 ms
// of clock time; the program never pings (the backend's Settle, which sends
// it, is the tests'). libdbus answers Peer calls itself, before the fake's
// objects see them, so the log holds none; any that showed would be counted
// apart.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/program/NmStationWorld.h"
#include "tests/program/StationFlowFixture.h"

using namespace std::chrono_literals;

namespace {

// No access point in range: the survey finds nothing and asks for scans.
const char* const EmptyWorld = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}]
})";

constexpr std::chrono::milliseconds Minute = 60000ms;

class NmIdleCalls : public StationFlowFixture {
protected:
    explicit NmIdleCalls(const char* world = NmStationWorld) : StationFlowFixture(1033, world) {}

    // Joins "Lindqvist Home" with its key from 20 s on; linked by 40 s.
    void Join()
    {
        At(20000ms, [&] {
            WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg*) { EnterPassword(u"correct horse battery"); });
            ClickNetwork("Lindqvist Home");
        });
        At(40000ms, [&] { ASSERT_EQ(Link(), LinkConnected); });
    }

    // The calls from `start` to a minute later, printed under `title`; `shown`
    // checks at the start that the windows of the case are on screen.
    void CountMinute(std::chrono::milliseconds start, const std::string& title, std::function<void()> shown)
    {
        At(start, [this, title, shown] {
            ASSERT_TRUE(window->IsVisible());
            shown();
            Print(title + ", from the start to the minute", networkManager->CallLog());
            networkManager->ClearCallLog();
        });
        At(start + Minute, [this, title] { Print(title + ", the 60 s", networkManager->CallLog()); });
    }

    void Print(const std::string& title, const std::vector<CFakeNetworkManager::Call>& calls)
    {
        std::map<std::string, int> program;
        int programCalls = 0;
        int peer = 0;
        for (const auto& call : calls) {
            if (call.interface == "org.freedesktop.DBus.Peer") {
                ++peer;
                continue;
            }
            ++program[call.interface + "." + call.member + " " + call.path];
            ++programCalls;
        }
        std::printf("%s: %d calls of the program, %d Peer calls\n", title.c_str(), programCalls, peer);
        for (const auto& [call, count] : program)
            std::printf("    %4d  %s\n", count, call.c_str());
        std::fflush(stdout);
    }
};

TEST_F(NmIdleCalls, ConnectedMainWindowShown)
{
    Join();
    CountMinute(40050ms, "connected, main window shown", [] {});
    End(100100ms);
    Run();
}

TEST_F(NmIdleCalls, ConnectedDetailsWindowOpen)
{
    Join();
    // The details window is modal: what follows runs inside its loop.
    At(40010ms, [&] { ClickCell(Panel().connectedGrid, 1, nameColumn); });
    CountMinute(40050ms, "connected, details window open", [&] {
        auto* details = Open<CModeDisconnectDlg>();
        ASSERT_TRUE(details && details->IsVisible());
    });
    At(100060ms, [&] { driver->Click(Open<CModeDisconnectDlg>()->closeButton); });
    End(100100ms);
    Run();
}

TEST_F(NmIdleCalls, NotConnectedMainWindowShown)
{
    CountMinute(30050ms, "not connected, main window shown", [&] {
        ASSERT_GT(RowOf(Panel().networkGrid, "Lindqvist Home"), 0);
        ASSERT_NE(Link(), LinkConnected);
    });
    End(90100ms);
    Run();
}

class NmIdleCallsNothingInRange : public NmIdleCalls {
protected:
    NmIdleCallsNothingInRange() : NmIdleCalls(EmptyWorld) {}
};

// From 30 s on: the panel's own scan at start has given up (five empty ticks,
// the last at 25 s), and only the adapter's periodic survey asks.
TEST_F(NmIdleCallsNothingInRange, NotConnectedMainWindowShown)
{
    CountMinute(30050ms, "not connected, no network in range, main window shown", [&] {
        ASSERT_EQ(program->app.shownAdapterState, AdapterReady);
        ASSERT_NE(Link(), LinkConnected);
    });
    End(90100ms);
    Run();
}

} // namespace
