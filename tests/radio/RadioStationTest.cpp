/*
 * Drives the program's Station tab against real radios. Each test schedules watchers with At and
 * When, then lets Run play them until Finish ends the round. A router's SSID must show in the list
 * before the program's own dialogs are used to join it. The test then checks the outcome on both
 * sides: the router's authorization of the stick's MAC, and NetworkManager's connections and
 * settings. The first test runs a second round after RestartComputer and checks that the stored
 * link returns without any clicks.
 */
#include <optional>

#include "platform/CodePage.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// The Station tab on real radios: a WPA2 router of hostapd's, joined through
// the real NetworkManager and wpa_supplicant with a wrong key first.
namespace {

// Adds one helper on top of the radio fixture. The helper waits for a program dialog rather than
// for a list row.
class RadioStationTest : public RadioFixture<StationFlowFixture> {
protected:
    // Runs `then` on the dialog once it shows and `ready` holds for it.
    template <typename Dialog>
    void WhenShown(const std::string& what, std::function<bool(Dialog*)> ready, std::chrono::milliseconds limit,
                   std::function<void(Dialog*)> then)
    {
        When(
            what,
            [this, ready] {
                // The condition short-circuits, so `ready` only ever sees a non-null visible
                // dialog. The action calls Open again instead of keeping this pointer, so `then`
                // gets the dialog as it is when the action runs.
                Dialog* dialog = Open<Dialog>();
                return dialog && dialog->IsVisible() && ready(dialog);
            },
            limit, [this, then] { then(Open<Dialog>()); });
    }
};

TEST_F(RadioStationTest, AWrongKeyIsRefusedTheRightOneLinksAndARestartJoinsAgain)
{
    // The router's key is the second password typed below, so the first attempt must fail and the
    // second must succeed.
    CRadioRouter router(lab, radios, "router", {.ssid = "Lindqvist Home", .key = "correct horse battery"});
    // This is the connection name the program is expected to leave in NetworkManager for this
    // SSID, checked in both rounds.
    const std::string connection = "Zarnwell Lindqvist Home";
    At(0ms, [&] {
        // The password-dialog watcher is registered inside this action before ClickNetwork, so it
        // is already waiting when the click opens the dialog.
        When("the router in the list", [&] { return ClickableInList("Lindqvist Home"); }, 90s, [&] {
            WhenShown<CModePasswordDlg>("the password dialog", [](auto*) { return true; }, 30s,
                                        [&](CModePasswordDlg*) {
                                            EnterPassword(u"wrong horse battery");
                                            // A failed join brings the same dialog back with a
                                            // failure message, so this second watcher keys on the
                                            // message text and waits up to 120s for the attempt to
                                            // time out.
                                            WhenShown<CModePasswordDlg>(
                                                "the password dialog again",
                                                [](CModePasswordDlg* dialog) {
                                                    return dialog->message.text ==
                                                           u"Connect failed, please reconnect Lindqvist Home";
                                                },
                                                120s, [&](CModePasswordDlg* dialog) {
                                                    // After the refusal, the dialog keeps the wrong
                                                    // text. Nothing is stored as a profile, the router
                                                    // has not admitted the stick, and the device state
                                                    // is not 100.
                                                    EXPECT_EQ(dialog->passwordEdit.Text(), u"wrong horse battery");
                                                    EXPECT_EQ(LastProfileSsid(), "");
                                                    EXPECT_FALSE(router.Authorized(pc.Stick().mac));
                                                    EXPECT_NE(pc.DeviceState(), 100u);
                                                    // The span starts just before the right key, so
                                                    // SaySpan at the linked row times only the second
                                                    // attempt.
                                                    StartSpan();
                                                    EnterPassword(u"correct horse battery");
                                                });
                                        });
            ClickNetwork("Lindqvist Home");
        });
    });
    At(1ms, [&] {
        // This watcher has run since 1ms, so its 300s limit covers the failed attempt and the
        // successful one.
        When("the linked row", [&] { return ShowsLinkTo("Lindqvist Home"); }, 300s, [&] {
            SaySpan("the right key's OK to the linked row");
            EXPECT_TRUE(router.Authorized(pc.Stick().mac));
            EXPECT_EQ(pc.DeviceState(), 100u);
            EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
            // NetworkManager keeps one connection of Zarnwell's for the network, not started on its own.
            EXPECT_EQ(pc.ActiveConnections(), std::vector<std::string>{connection});
            EXPECT_EQ(pc.ConnectionSetting(connection, "connection.autoconnect"), "no");
            EXPECT_EQ(pc.ConnectionSetting(connection, "802-11-wireless.ssid"), "Lindqvist Home");
            EXPECT_EQ(pc.ConnectionSetting(connection, "802-11-wireless-security.key-mgmt"), "wpa-psk");
            const std::string address = pc.ConnectionSetting(connection, "IP4.ADDRESS");
            // An rfind at position 0 is a prefix test. Streaming the address shows the actual
            // value if the check fails.
            EXPECT_EQ(address.rfind("192.168.1.", 0), 0u) << address;
            WhenShown<CModeDisconnectDlg>("the details", [](auto*) { return true; }, 30s,
                                          [&, address](CModeDisconnectDlg* details) {
                                              EXPECT_EQ(details->status.text, u"Connected");
                                              EXPECT_EQ(Utf16ToUtf8(details->ipAddress.text) + "/24", address);
                                              EXPECT_EQ(Utf16ToUtf8(details->macAddress.text), router.Radio().mac); // the access point's
                                              driver->Click(details->closeButton);
                                              Finish();
                                          });
            // This click opens the details dialog, which the watcher registered just above is
            // waiting for.
            ClickCell(Panel().connectedGrid, 1, nameColumn);
        });
    });
    Run();
    // The restart round relies on the connection stored in the first round, so it is skipped if
    // anything failed there.
    ASSERT_FALSE(HasFailure());

    RestartComputer();
    At(0ms, [&] {
        // Nothing is clicked in this round, so the link has to come back by itself after the
        // restart, even though autoconnect was "no".
        When("the link again after the restart", [&] { return ShowsLinkTo("Lindqvist Home"); }, 180s, [&] {
            EXPECT_TRUE(router.Authorized(pc.Stick().mac));
            // No flow window may be open, so the stored key is used without asking the user again.
            EXPECT_FALSE(AnyFlowWindowOpen());
            // This checks all connections, not just the active ones, so a duplicate profile made
            // during the restart would fail it.
            EXPECT_EQ(pc.Connections(), std::vector<std::string>{connection});
            EXPECT_NE(pc.Log().find("com.kavlo.zarnwell/0]: agent registered"), std::string::npos);
            Finish();
        });
    });
    Run();
}

// Linked with a strong signal NetworkManager does not scan by itself: a
// router switched on meanwhile shows once the user presses Refresh. A scan
// while associated takes the simulated stick longer than the list's first
// look after Refresh, as a USB stick scanning in software does: the Refresh
// after NetworkManager has found it shows it.
TEST_F(RadioStationTest, RefreshWhileLinkedListsARouterSwitchedOnMeanwhile)
{
    CRadioRouter home(lab, radios, "router", {.ssid = "Lindqvist Home", .key = "correct horse battery"});
    // The cafe router is built only once the home link is up, so NetworkManager cannot have seen
    // it before.
    std::optional<CRadioRouter> cafe;
    // Refresh is only usable while it is visible and enabled and no panel scan is running.
    auto refreshAtHand = [&] {
        return Panel().refreshButton.IsVisible() && Panel().refreshButton.IsEnabled() && !Panel().scanning;
    };
    // Gives failure messages the state at the timeout, e.g. "rows 1, scanning, NetworkManager
    // lists 1".
    auto seen = [&] {
        return "rows " + std::to_string(Panel().networkGrid.RowCount()) + (Panel().scanning ? ", scanning" : "") +
               ", NetworkManager lists " + std::to_string(pc.AccessPointCount());
    };
    At(0ms, [&] {
        When("the router in the list", [&] { return ClickableInList("Lindqvist Home"); }, 90s,
             [&] { JoinWithKey("Lindqvist Home", u"correct horse battery"); });
    });
    At(1ms, [&] {
        When("the linked row", [&] { return ShowsLinkTo("Lindqvist Home"); }, 300s, [&] {
            cafe.emplace(lab, radios, "cafe", CRadioNetwork{.ssid = "Tern Street Cafe", .security = RadioOpen});
            When("Refresh at hand", refreshAtHand, 60s, [&] {
                // A count still at 1 shows NetworkManager had not scanned on its own while linked.
                EXPECT_EQ(pc.AccessPointCount(), 1u) << "NetworkManager scanned by itself";
                driver->Click(Panel().refreshButton);
                // The first Refresh only makes NetworkManager scan. This wait lasts until
                // NetworkManager lists both access points and the panel has finished its own look.
                When("NetworkManager's scan", [&] { return pc.AccessPointCount() == 2 && refreshAtHand(); }, 60s, [&] {
                    // The second Refresh reads the list after NetworkManager's results are in, so
                    // the new router can appear in it.
                    driver->Click(Panel().refreshButton);
                    When(
                        "the new router in the list", [&] { return RowOf(Panel().networkGrid, "Tern Street Cafe") > 0; },
                        30s,
                        [&] {
                            // Refreshing must not disturb the existing link.
                            EXPECT_TRUE(ShowsLinkTo("Lindqvist Home"));
                            Finish();
                        },
                        seen);
                }, seen);
            });
        });
    });
    Run();
}

} // namespace
