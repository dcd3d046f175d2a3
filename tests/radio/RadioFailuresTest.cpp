#include <future>

#include "platform/CodePage.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// Failures as a user meets them, on real radios: the router switched off
// while linked, the stick pulled out, NetworkManager restarted. What the
// windows show, and that the network joined stays stored.
namespace {

class RadioFailuresTest : public RadioFixture<StationFlowFixture> {
protected:
    RadioFailuresTest() : router(lab, radios, "router", {.ssid = "Lindqvist Home", .key = "correct horse battery"}) {}

    // Joins the router, then runs `then` with the link up.
    void OnceLinked(std::function<void()> then)
    {
        At(0ms, [this, then] {
            When("the router in the list", [this] { return ClickableInList("Lindqvist Home"); }, 90s,
                 [this, then] {
                     JoinWithKey("Lindqvist Home", u"correct horse battery");
                     When("the link", [this] { return ShowsLinkTo("Lindqvist Home") && router.Authorized(pc.Stick().mac); }, 240s, then);
                 });
        });
    }

    CRadioRouter router;
};

TEST_F(RadioFailuresTest, TheRouterSwitchedOffEndsTheLinkAndTheNetworkStaysStored)
{
    OnceLinked([&] {
        router.SwitchOff();
        When("the link's end", [&] { return Link() != LinkConnected && !Panel().connectedGrid.IsVisible(); }, 180s,
             [&] {
                 EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
                 EXPECT_EQ(program->app.shownAdapterState, AdapterReady);
                 // NetworkManager gives the link up too, once wpa_supplicant finds no router to roam to.
                 Meanwhile("NetworkManager's verdict", [&] { pc.WaitFor([&] { return pc.DeviceState() != 100; }, 120s); },
                           [&] {
                               EXPECT_NE(pc.DeviceState(), 100u);
                               Finish();
                           });
             });
    });
    Run();
}

TEST_F(RadioFailuresTest, TheStickPulledOutLeavesNoAdapterAndTheNetworkStored)
{
    OnceLinked([&] {
        pc.PullStick();
        When("no adapter", [&] { return program->app.shownAdapterState == AdapterNone; }, 120s, [&] {
            EXPECT_FALSE(AnyFlowWindowOpen());
            EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
            Finish();
        });
    });
    Run();
}

TEST_F(RadioFailuresTest, NetworkManagerRestartedTheAdapterComesBackLinked)
{
    OnceLinked([&] {
        Meanwhile("NetworkManager's end", [&] { pc.StopNetworkManager(); }, [&] {
            When("no adapter", [&] { return program->app.shownAdapterState == AdapterNone; }, 60s, [&] {
                pc.LaunchNetworkManager();
                Meanwhile("NetworkManager's start", [&] { pc.WaitForNetworkManager(); }, [&] {
                    When("the link again", [&] { return program->app.shownAdapterState == AdapterReady && ShowsLinkTo("Lindqvist Home"); },
                         240s, [&] {
                             EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
                             // Its agent is back too, or a wrong key would bring the desktop's prompt.
                             EXPECT_NE(pc.Log().find("com.kavlo.zarnwell/0]: agent registered"), std::string::npos);
                             Finish();
                         });
                });
            });
        });
    });
    Run();
}

} // namespace
