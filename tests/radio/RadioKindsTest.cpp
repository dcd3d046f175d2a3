/*
 * Puts one hostapd router on the air for each entry of Kinds and joins them in turn through the
 * Station tab, or joins a single hidden router by hand. JoinFrom chains the steps of one join:
 * wait for the name in the list, click to join, wait for the link and the router's authorization,
 * check the stored profile, then Disconnect from the details dialog and go on with the next index.
 * Each step only schedules the next, so the whole sequence runs inside Run's bounded time.
 */
#include <memory>
#include <vector>

#include "platform/CodePage.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// Every kind of network the Station tab joins, each a router of hostapd's on
// the air, joined through the real NetworkManager and wpa_supplicant.
namespace {

using Kind = StationKind;

struct RadioKind {
    Kind kind;
    CRadioNetwork network;
};

// Each entry pairs what the user enters with the router it meets; the SSID and key match on both
// sides, and each router gets its own subnet.
const RadioKind Kinds[] = {
    {{"Cafe Amsel Guest", nullptr, 0, false}, {"Cafe Amsel Guest", RadioOpen, "", 0, false, false, false, "192.168.2"}},
    {{"Garage WEP", u"g4r4g", 0, false}, {"Garage WEP", RadioWep, "g4r4g", 0, false, false, false, "192.168.3"}},
    {{"Workshop WEP", u"shop1shop2sh3", 2, true},
     {"Workshop WEP", RadioWep, "shop1shop2sh3", 2, true, false, false, "192.168.4"}},
    {{"Old Router", u"old router 2009", 0, false},
     {"Old Router", RadioWpaPskTkip, "old router 2009", 0, false, false, false, "192.168.5"}},
    {{"Rosewood Office", u"rosewood office", 0, false},
     {"Rosewood Office", RadioWpaWpa2Psk, "rosewood office", 0, false, false, false, "192.168.6"}},
};

class RadioKindsTest : public RadioFixture<StationFlowFixture> {
protected:
    // Joins the kinds from `next` on, one after another, each left with
    // Disconnect before the next.
    void JoinFrom(size_t next)
    {
        // Routers are made from Kinds in the same order, so index `next` names the same network in
        // both; past the last one the run ends.
        if (next == routers.size()) {
            Finish();
            return;
        }
        const std::string ssid = Kinds[next].kind.ssid;
        When("the router " + ssid + " in the list",
             [this, ssid] { return ClickableInList(ssid); }, 120s,
             [this, next, ssid] {
                 JoinByClick(Kinds[next].kind);
                 When("the link to " + ssid,
                      [this, next, ssid] { return ShowsLinkTo(ssid) && routers[next]->Authorized(pc.Stick().mac); }, 180s,
                      [this, next, ssid] {
                          EXPECT_EQ(LastProfileSsid(), ssid);
                          // Set up before the click on the linked row below, which is what brings
                          // up the details dialog.
                          WhenOpen<CModeDisconnectDlg>(std::chrono::milliseconds(500), [this](CModeDisconnectDlg* details) {
                              driver->Click(details->disconnectButton);
                          });
                          ClickCell(Panel().connectedGrid, 1, nameColumn);
                          // The next kind starts only once this link is down, so a single network
                          // is linked at a time.
                          When("the link's end after Disconnect", [this] { return Link() == LinkDisconnected; }, 60s,
                               [this, next] { JoinFrom(next + 1); });
                      });
             });
    }

    std::vector<std::unique_ptr<CRadioRouter>> routers;
};

TEST_F(RadioKindsTest, EveryKindJoinsByAClickAndItsRouterLetsThePcIn)
{
    // The role names come out as router0, router1 and so on, because the size is read before each
    // push.
    for (const RadioKind& kind : Kinds)
        routers.push_back(std::make_unique<CRadioRouter>(lab, radios, "router" + std::to_string(routers.size()),
                                                         kind.network));
    At(0ms, [&] { JoinFrom(0); });
    Run();
}

TEST_F(RadioKindsTest, AHiddenNetworkJoinsByManualAdd)
{
    CRadioRouter router(lab, radios, "router",
                        {"Basement Lab", RadioWpa2Psk, "basement lab", 0, false, true, false, "192.168.7"});
    At(0ms, [&] {
        When("the main window's list", [&] { return Panel().networkGrid.IsVisible() && !AnyFlowWindowOpen(); }, 60s,
             [&] {
                 EXPECT_EQ(RowOf(Panel().networkGrid, "Basement Lab"), -1) << "a hidden network is not listed";
                 AddWpa2ByHand(u"Basement Lab", u"basement lab");
                 When("the link to the hidden network",
                      [&] { return ShowsLinkTo("Basement Lab") && router.Authorized(pc.Stick().mac); }, 180s, [&] {
                          EXPECT_EQ(LastProfileSsid(), "Basement Lab");
                          // The program's own connection for the hidden network must carry the
                          // hidden flag.
                          EXPECT_EQ(pc.ConnectionSetting("Zarnwell Basement Lab", "802-11-wireless.hidden"), "yes");
                          Finish();
                      });
             });
    });
    Run();
}

} // namespace
