/*
 * Runs the program beside settings the user made in NetworkManager directly, and checks that it
 * respects them. A failed join to another router lets the user's saved network return by itself,
 * and a Wi-Fi switch turned off outside stays off until the user turns it on in the panel. A
 * disconnect made through nmcli counts as the user's own. A router whose DHCP server is down ends
 * in a message, with no profile and no NetworkManager connection left behind. Each test sets its
 * chain of waits inside At and drives it with Run until Finish.
 */
#include <algorithm>
#include <future>

#include "platform/CodePage.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// Zarnwell beside the user's own setup of the real NetworkManager: their
// saved network, their Wi-Fi switch, their disconnects; and failures said as
// the daemons tell them.
namespace {

class RadioCitizenTest : public RadioFixture<StationFlowFixture> {
protected:
    // Matches `id` exactly against the names of NetworkManager's active connections.
    bool Active(const std::string& id)
    {
        const std::vector<std::string> active = pc.ActiveConnections();
        return std::find(active.begin(), active.end(), id) != active.end();
    }
    // Waits up to 120 s for `ssid` to become clickable in the list, then runs `then`.
    void WhenListed(const std::string& ssid, std::function<void()> then)
    {
        When(ssid + " in the list", [this, ssid] { return ClickableInList(ssid); }, 120s, then,
             [this] { return Shown(); });
    }

};

TEST_F(RadioCitizenTest, AfterAFailedAttemptTheUsersOwnNetworkComesBackByItself)
{
    // The home router gets its own subnet, 192.168.8, so that its addresses stay apart from the
    // other router's default 192.168.1.
    CRadioRouter home(lab, radios, "home", {.ssid = "Brenlo 5G", .key = "brenlo family", .subnet = "192.168.8"});
    CRadioRouter other(lab, radios, "other", {.ssid = "Lindqvist Home", .key = "correct horse battery"});
    // The user's network is saved and up before the attempt, so any later change to it comes from
    // the attempt itself.
    pc.AddUsersNetwork("Brenlo 5G", "brenlo family");
    ASSERT_TRUE(pc.WaitFor([&] { return Active("Brenlo 5G"); }, 120s)) << "the user's own network is up before";
    At(0ms, [&] {
        WhenListed("Lindqvist Home", [&] {
            WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg*) {
                // The wrong key makes the join fail, so the dialog comes back with the retry
                // message awaited below.
                EnterPassword(u"wrong horse battery");
                When(
                    "the password dialog again",
                    [&] {
                        auto* dialog = Open<CModePasswordDlg>();
                        return dialog && dialog->IsVisible() &&
                               dialog->message.text == u"Connect failed, please reconnect Lindqvist Home";
                    },
                    180s, [&] {
                        // Escape gives up the retry instead of entering another key.
                        driver->PressKey(*Open<CModePasswordDlg>(), KeyEscape);
                        // Nothing of the attempt is left, and NetworkManager joins the user's network again.
                        Meanwhile("the user's network", [&] { pc.WaitFor([&] { return Active("Brenlo 5G"); }, 120s); },
                                  [&] {
                                      EXPECT_TRUE(Active("Brenlo 5G"));
                                      // The only NetworkManager connection left is the user's, and
                                      // no profile remains for Lindqvist Home.
                                      EXPECT_EQ(pc.Connections(), std::vector<std::string>{"Brenlo 5G"});
                                      EXPECT_TRUE(home.Authorized(pc.Stick().mac));
                                      EXPECT_EQ(LastProfileSsid(), "");
                                      Finish();
                                  });
                    });
            });
            ClickNetwork("Lindqvist Home");
        });
    });
    Run();
}

TEST_F(RadioCitizenTest, WifiSwitchedOffByTheUserStaysOffWhenZarnwellStarts)
{
    // Wi-Fi is switched off on the PC before the program starts, as the user would do outside it.
    pc.SwitchWifi(false);
    ASSERT_TRUE(pc.WaitFor([&] { return !pc.WifiEnabled(); }, 30s));
    At(0ms, [&] {
        When("the radio shown off", [&] { return Panel().IsVisible() && !Panel().radioShownOn; }, 60s, [&] {
            EXPECT_FALSE(pc.WifiEnabled());
            // Once the adapter is ready, the user switches it on in Zarnwell: then it is on.
            When("the adapter ready", [&] { return Adapter().adapterState == AdapterReady; }, 60s, [&] {
                driver->Click(Panel().radioButton);
                When("Wi-Fi on", [&] { return Panel().radioShownOn && pc.WifiEnabled(); }, 60s, [&] { Finish(); });
            });
        });
    });
    Run();
}

TEST_F(RadioCitizenTest, ADisconnectMadeElsewhereIsTheUsersToo)
{
    CRadioRouter router(lab, radios, "router", {.ssid = "Lindqvist Home", .key = "correct horse battery"});
    At(0ms, [&] {
        WhenListed("Lindqvist Home", [&] {
            JoinWithKey("Lindqvist Home", u"correct horse battery");
            // Requiring hostapd's authorization as well as the panel's link ensures that the
            // disconnect below ends a real association.
            When("the link", [&] { return Link() == LinkConnected && router.Authorized(pc.Stick().mac); }, 180s, [&] {
                // The disconnect is made in nmcli, outside the program, so the program learns of
                // it only through NetworkManager.
                Meanwhile("the disconnect in nmcli", [&] { pc.DisconnectStick(); }, [&] {
                    When("the link's end", [&] { return Link() == LinkDisconnected; }, 60s, [&] {
                        // NetworkManager's reason says the user ended it: the automatic connect leaves it so.
                        EXPECT_EQ(Adapter().ConnectFailure(), LinkEndedByUser);
                        Finish();
                    });
                });
            });
        });
    });
    Run();
}

TEST_F(RadioCitizenTest, ANetworkWhoseDhcpNeverAnswersIsSaidSoAndNothingIsKept)
{
    // With dhcp false the router's DHCP server is down, so the join can associate yet no address
    // ever comes.
    CRadioRouter router(lab, radios, "router",
                        {.ssid = "Lindqvist Home", .key = "correct horse battery", .dhcp = false});
    At(0ms, [&] {
        WhenListed("Lindqvist Home", [&] {
            // The message comes inside the click's flow, which waits for it to be closed.
            When("the message", [&] { return MessageBox() != nullptr; }, 180s, [&] {
                EXPECT_EQ(MessageBox()->Control(CMessageBox::messageId)->Text(), u"Lindqvist Home gave no IP address");
                EXPECT_EQ(LastProfileSsid(), "");
                EXPECT_NE(Link(), LinkConnected);
                EXPECT_EQ(pc.Connections(), std::vector<std::string>{});
                Finish();
            });
            JoinWithKey("Lindqvist Home", u"correct horse battery");
        });
    });
    Run();
}

} // namespace
