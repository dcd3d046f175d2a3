#include <algorithm>
#include <cctype>
#include <future>

#include "platform/CodePage.h"
#include "tests/program/SoftApFlowFixture.h"
#include "tests/radio/CRadioPhone.h"
#include "tests/radio/RadioFixture.h"
#include "ui/shared/ModalPopup.h"
#include "ui/softap/CChangeClientsDlg.h"

using namespace std::chrono_literals;

// The SoftAP tab on real radios: NetworkManager's shared hotspot on the PC's
// stick, shared from its wired uplink, and phones of wpa_supplicant joining
// it over the air.
namespace {

class RadioHotspotTest : public RadioFixture<SoftApFlowFixture> {
protected:
    // What a phone met: its leased address, whether it reached the uplink's
    // gateway through the PC, or "refused" when it never associated.
    struct Joined {
        std::string address;
        bool reachedUplink = false;
    };
    // A phone joining, waited for on a thread of its own while the windows
    // keep running; its programs start here, as they end with the thread
    // that started them.
    std::future<Joined> JoinPhone(CRadioPhone& phone, const std::string& ssid, const std::string& passphrase)
    {
        phone.Join(ssid, passphrase);
        return std::async(std::launch::async, [&phone] {
            if (!phone.WaitAssociated(90s)) {
                phone.Leave(); // told the key is wrong, its owner gives up
                return Joined{"refused"};
            }
            Joined joined{phone.Lease(90s)};
            joined.reachedUplink = !joined.address.empty() && phone.Ping(CRadioPc::UplinkGateway);
            return joined;
        });
    }
    void ShiftBackToStation()
    {
        driver->Click(window->stationTabButton);
        ASSERT_TRUE(StationTabPanel().shiftPanel.IsVisible());
        driver->Click(StationTabPanel().shiftPanel.shiftButton);
        When("the shift back", [&] { return !ShiftRunning(); }, 120s, [&] {
            EXPECT_EQ(app.currentMode, ModeStation);
            // Nothing of the access point is left: its connection, its DHCP server, its address translation.
            EXPECT_EQ(pc.ActiveConnections(), std::vector<std::string>{"Wired uplink"});
            EXPECT_EQ(pc.Connections(), std::vector<std::string>{"Wired uplink"});
            EXPECT_FALSE(pc.RunsDnsmasq());
            EXPECT_EQ(pc.NftTables().find("nm-shared"), std::string::npos) << pc.NftTables();
            Finish();
        });
    }
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    template <typename T>
    static bool Ready(const std::future<T>& future)
    {
        return future.wait_for(0s) == std::future_status::ready;
    }
};

TEST_F(RadioHotspotTest, PhonesWithTheKeyJoinLeaseAndGoOutThroughThePcAndTheListShowsThem)
{
    pc.AddUplink();
    CRadioPhone phone(lab, radios, "phone");
    CRadioPhone stranger(lab, radios, "stranger");
    std::future<Joined> joined, refused;
    At(0ms, [&] {
        // Shown once the first tick has decided what shows: only then can a person click it.
        auto tabAtHand = [&] { return window->softApTabButton.IsVisible() && window->softApTabButton.IsEnabled(); };
        When("the SoftAP tab", tabAtHand, 60s, [&] {
            StartSpan();
            ShiftToSoftAp();
            When("the shift's end", [&] { return !ShiftRunning(); }, 240s, [&] {
                SaySpan("the shift to \"Sharing success\"");
                ASSERT_TRUE(ShowsSuccess()) << Utf16ToUtf8(Panel().resultText.Text());
                const std::string ssid = Adapter().SoftApProfile().ssid;
                EXPECT_EQ(Utf16ToUtf8(Editor().ssidValue.Text()), ssid);
                EXPECT_EQ(Sorted(pc.ActiveConnections()),
                          (std::vector<std::string>{"Wired uplink", "Zarnwell access point"}));
                EXPECT_EQ(pc.ConnectionSetting("Zarnwell access point", "802-11-wireless.ssid"), ssid);
                // Brought up once: a second activation would drop every phone joined.
                EXPECT_EQ(pc.Activations("Zarnwell access point"), 1);
                // In the world regulatory domain the stick may only listen on 5 GHz: no band is offered.
                EXPECT_FALSE(Editor().bandLabel.IsVisible());
                joined = JoinPhone(phone, ssid, Passphrase());
                refused = JoinPhone(stranger, ssid, "not-the-password");
                When("both phones", [&] { return Ready(joined) && Ready(refused); }, 240s, [&] {
                    const Joined phoneJoined = joined.get();
                    EXPECT_EQ(phoneJoined.address.rfind("192.168.159.", 0), 0u) << phoneJoined.address;
                    EXPECT_TRUE(phoneJoined.reachedUplink);
                    EXPECT_EQ(refused.get().address, "refused");
                    When("the phone counted", [&] { return Panel().countText.Text() == u"Current Connection: 1"; },
                         60s, [&, phoneJoined] {
                             driver->After(2s, [&, phoneJoined] {
                                 auto* list = dynamic_cast<CChangeClientsDlg*>(ActivePopup());
                                 ASSERT_NE(list, nullptr);
                                 ASSERT_EQ(list->grid.RowCount(), 2);
                                 EXPECT_EQ(Lower(Utf16ToUtf8(list->grid.GetCell(1, 0)->text)), phone.Mac());
                                 EXPECT_EQ(Utf16ToUtf8(list->grid.GetCell(1, 1)->text), phoneJoined.address);
                                 driver->Click(list->closeButton);
                             });
                             driver->Click(Panel().countText); // the list runs inside
                             ShiftBackToStation();
                         },
                         [&] { return Utf16ToUtf8(Panel().countText.Text()); });
                });
            });
        });
    });
    Run();
}

// The hotspot on 5 GHz, where the PC's stick runs an access point there: the
// band chosen in the settings, NetworkManager asked for band "a" on channel
// 36, and a phone that joins and leases an address from it.
class RadioFiveGhzHotspotTest : public RadioHotspotTest {
protected:
    static void SetUpTestSuite() { CRadioLabParts::fiveGhzStick = true; }
    static void TearDownTestSuite() { CRadioLabParts::fiveGhzStick = false; }
};

TEST_F(RadioFiveGhzHotspotTest, APhoneJoinsAndLeasesOnFiveGhz)
{
    pc.AddUplink();
    CRadioPhone phone(lab, radios, "phone");
    std::future<Joined> joined;
    At(0ms, [&] {
        auto tabAtHand = [&] { return window->softApTabButton.IsVisible() && window->softApTabButton.IsEnabled(); };
        When("the SoftAP tab", tabAtHand, 60s, [&] {
            ShiftToSoftAp();
            When("the shift's end", [&] { return !ShiftRunning(); }, 240s, [&] {
                ASSERT_TRUE(ShowsSuccess()) << Utf16ToUtf8(Panel().resultText.Text());
                ASSERT_TRUE(Editor().bandLabel.IsVisible()) << "NetworkManager tells a 5 GHz radio with an AP mode";
                driver->Click(Editor().changeButton);
                driver->Choose(Editor().bandList, 1);
                driver->Click(Editor().changeButton);
                When("the hotspot on 5 GHz",
                     [&] { return pc.ConnectionSetting("Zarnwell access point", "802-11-wireless.band") == "a" &&
                                  pc.Activations("Zarnwell access point") == 2; },
                     120s, [&] {
                         EXPECT_EQ(pc.ConnectionSetting("Zarnwell access point", "802-11-wireless.channel"), "36");
                         joined = JoinPhone(phone, Adapter().SoftApProfile().ssid, Passphrase());
                         When("the phone", [&] { return Ready(joined); }, 240s, [&] {
                             const Joined phoneJoined = joined.get();
                             EXPECT_EQ(phoneJoined.address.rfind("192.168.159.", 0), 0u) << phoneJoined.address;
                             EXPECT_TRUE(phoneJoined.reachedUplink);
                             When("the phone counted",
                                  [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, 60s,
                                  [&] { ShiftBackToStation(); },
                                  [&] { return Utf16ToUtf8(Panel().countText.Text()); });
                         });
                     },
                     [&] { return pc.ConnectionSetting("Zarnwell access point", "802-11-wireless.band"); });
            });
        });
    });
    Run();
}

} // namespace
