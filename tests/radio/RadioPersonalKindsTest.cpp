#include <memory>
#include <string>
#include <vector>

#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"

using namespace std::chrono_literals;

// Today's personal kinds the Station tab joins, each a router of hostapd's on
// the air, joined by a click through the real NetworkManager and
// wpa_supplicant: WPA3 through the password dialog, Enhanced Open through the
// open network's question; linked, let in by the router with its own suite,
// and named in the details.
namespace {

struct RadioModernKind {
    StationKind kind;
    CRadioNetwork network;
    const char* suite;       // the AKM suite the router names for the PC
    const char16_t* shownAs; // the details' security
};

const RadioModernKind PersonalKinds[] = {
    {{"Lindenhof WPA3", u"lindenhof wpa3", 0, false},
     {.ssid = "Lindenhof WPA3", .security = RadioWpa3Sae, .key = "lindenhof wpa3", .subnet = "192.168.2"},
     "00-0f-ac-8",
     u"WPA3-SAE"},
    // Offered both, the PC takes SAE.
    {{"Marktplatz", u"marktplatz 2024", 0, false},
     {.ssid = "Marktplatz", .security = RadioWpa2Wpa3, .key = "marktplatz 2024", .subnet = "192.168.3"},
     "00-0f-ac-8",
     u"WPA2-PSK"},
};

const RadioModernKind EnhancedOpenKinds[] = {
    // Asked as an open network is, joined encrypted.
    {{"Tern Street Cafe", nullptr, 0, false},
     {.ssid = "Tern Street Cafe", .security = RadioOwe, .subnet = "192.168.4"},
     "00-0f-ac-18",
     u"Enhanced Open"},
    // The open side of a transition is listed; the join lands on its hidden Enhanced Open side.
    {{"Harbour Library", nullptr, 0, false},
     {.ssid = "Harbour Library", .security = RadioOweTransition, .subnet = "192.168.5"},
     "00-0f-ac-18",
     u"Enhanced Open"},
};

class RadioPersonalKindsTest : public RadioFixture<StationFlowFixture> {
protected:
    // Joins the kinds from `next` on, one after another, each left with
    // Disconnect before the next.
    void JoinFrom(size_t next)
    {
        if (next == routers.size()) {
            Finish();
            return;
        }
        const RadioModernKind& kind = *kinds[next];
        const std::string ssid = kind.kind.ssid;
        When("the router " + ssid + " in the list", [this, ssid] { return ClickableInList(ssid); }, 120s,
             [this, next, ssid, &kind] {
                 JoinByClick(kind.kind);
                 When("the link to " + ssid,
                      [this, next, ssid] { return ShowsLinkTo(ssid) && routers[next]->Authorized(pc.Stick().mac); },
                      180s, [this, next, ssid, &kind] {
                          EXPECT_EQ(LastProfileSsid(), ssid);
                          const std::string station = routers[next]->Station(pc.Stick().mac);
                          EXPECT_NE(station.find(std::string("AKMSuiteSelector=") + kind.suite + "\n"),
                                    std::string::npos)
                              << station;
                          WhenOpen<CModeDisconnectDlg>(500ms, [this, &kind](CModeDisconnectDlg* details) {
                              EXPECT_EQ(details->security.text, kind.shownAs);
                              driver->Click(details->disconnectButton);
                          });
                          ClickCell(Panel().connectedGrid, 1, nameColumn);
                          When("the link's end after Disconnect", [this] { return Link() == LinkDisconnected; }, 60s,
                               [this, next] { JoinFrom(next + 1); });
                      },
                      [this] { return Shown(); });
             },
             [this] { return Shown(); });
    }

    // A router on the air for each of `table`'s kinds, to be joined in turn.
    template <size_t N>
    void PutOnAir(const RadioModernKind (&table)[N])
    {
        for (const RadioModernKind& kind : table) {
            kinds.push_back(&kind);
            const std::string role = "router" + std::to_string(routers.size());
            routers.push_back(std::make_unique<CRadioRouter>(lab, radios, role, kind.network));
            Witness(kind.network.ssid, [router = routers.back().get()] { return router->Log(); });
        }
    }

    std::vector<const RadioModernKind*> kinds;
    std::vector<std::unique_ptr<CRadioRouter>> routers;
};

TEST_F(RadioPersonalKindsTest, EachPersonalKindJoinsByAClickWithItsOwnSuite)
{
    PutOnAir(PersonalKinds);
    At(0ms, [&] { JoinFrom(0); });
    Run();
}

TEST_F(RadioPersonalKindsTest, EnhancedOpenJoinsByAClickOnItsEncryptedSide)
{
    // The PC is each router's first Enhanced Open guest: hostapd's first
    // answer (OpenSSL setting up its curve) is the slowest it gives.
    PutOnAir(EnhancedOpenKinds);
    At(0ms, [&] { JoinFrom(0); });
    Run();
}

} // namespace
