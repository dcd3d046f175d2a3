/*
 * Brings up a hostapd router on 5 GHz and walks the station panel through it: the list row's band
 * badge, the channel in the details dialog, the password, then the linked row and its details
 * again, with hostapd's own list of authorized stations as proof of the link.
 */
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// A router on 5 GHz on real radios: listed with its band, its details saying
// the channel with it, and joined through the real NetworkManager.
namespace {

class RadioBandsTest : public RadioFixture<StationFlowFixture> {};

TEST_F(RadioBandsTest, AFiveGhzRouterIsListedWithItsBandAndJoined)
{
    // Setting fiveGhz puts the router on channel 36, which is why both details dialogs expect "36
    // (5 GHz)".
    CRadioRouter router(lab, radios, "router",
                        {.ssid = "Lindqvist 5G", .key = "correct horse battery", .fiveGhz = true});
    Witness("hostapd", [&] { return router.Log(); });
    At(0ms, [&] {
        When("the router in the list", [&] { return ClickableInList("Lindqvist 5G"); }, 90s, [&] {
            CGridCtrl& grid = Panel().networkGrid;
            EXPECT_EQ(grid.GetCell(RowOf(grid, "Lindqvist 5G"), nameColumn)->badge, u"5 GHz");
            // The details handler is set before ClickNetwork below opens the dialog, and the
            // password handler inside it is set before the Connect click that brings its dialog.
            WhenOpen<CModeConnectDlg>(500ms, [&](CModeConnectDlg* details) {
                EXPECT_EQ(details->channel.text, u"36 (5 GHz)");
                driver->Click(details->connectButton);
                WhenOpen<CModePasswordDlg>(500ms, [&](CModePasswordDlg*) { EnterPassword(u"correct horse battery"); });
            });
            ClickNetwork("Lindqvist 5G", infoColumn);
        });
    });
    At(1ms, [&] {
        When("the linked row", [&] { return ShowsLinkTo("Lindqvist 5G"); }, 300s, [&] {
            // Checking hostapd's side as well means the link is proven on the router, not only in
            // the panel.
            EXPECT_TRUE(router.Authorized(pc.Stick().mac));
            EXPECT_EQ(Panel().connectedGrid.GetCell(1, nameColumn)->badge, u"5 GHz");
            WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
                EXPECT_EQ(details->channel.text, u"36 (5 GHz)");
                driver->Click(details->closeButton);
                // Finish is called only after the second details dialog has been checked and
                // closed.
                Finish();
            });
            ClickCell(Panel().connectedGrid, 1, nameColumn);
        });
    });
    Run();
}

} // namespace
