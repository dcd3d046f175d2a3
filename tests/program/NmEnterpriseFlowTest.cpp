#include <fstream>

#include "adapter/StoredRecords.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/nm/FakeNetworkManager.h"

using namespace std::chrono_literals;

// An 802.1X network on the computer's own Wi-Fi, through the enterprise
// sign-in: the test NetworkManager's access point has an authentication
// server that checks the server's certificate and name before the password,
// and wpa_supplicant tells what it refused.
namespace {

struct CCampusFiles {
    CCampusFiles()
    {
        for (const char* name : {"campus-ca.pem", "other-ca.pem"})
            std::ofstream(files.File(name)) << "-----BEGIN TEST-----\n" << name << "\n-----END TEST-----\n";
    }
    std::string World() const
    {
        return R"({"wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33",
                   "usb": true}],
          "access_points": [
          {"ssid": "Campus", "bssid": "02:00:00:00:01:01", "strength": 80, "security": "wpa2-eap",
           "eap_methods": ["peap", "ttls"], "eap_users": {"a.lindqvist@campus.example": "Vinter 2026!"},
           "eap_ca_cert": ")" + files.File("campus-ca.pem") + R"(", "eap_server_name": "radius.campus.example",
           "network": "192.168.9.0/24", "lease": "192.168.9.23"},
          {"ssid": "Harbour", "bssid": "02:00:00:00:01:02", "strength": 70, "security": "wpa-eap",)" + Server() + R"(},
          {"ssid": "Ministry", "bssid": "02:00:00:00:01:03", "strength": 60, "security": "wpa3-eap-192",)" +
               Server() + R"(},
          {"ssid": "Archive", "bssid": "02:00:00:00:01:04", "strength": 50, "security": "wpa2-eap", "hidden": true,)" +
               Server() + R"(}]})";
    }
    // The campus's authentication server, for its other networks too.
    std::string Server() const
    {
        return R"( "eap_methods": ["peap"], "eap_users": {"a.lindqvist@campus.example": "Vinter 2026!"},
           "eap_ca_cert": ")" + files.File("campus-ca.pem") + R"(", "eap_server_name": "radius.campus.example")";
    }
    CTempDir files;
};

// The files come first: the world names them.
class NmEnterpriseFlowTest : private CCampusFiles, public StationFlowFixture {
protected:
    NmEnterpriseFlowTest() : StationFlowFixture(1033, World()) {}

    void SetUp() override
    {
        if (!CFakeNetworkManager::MayAskSupplicant())
            GTEST_SKIP() << "wpa_supplicant's policy lets only root and the group netdev hear it";
    }

    // Fills the sign-in for PEAP against the campus CA, with `domain` and `password`.
    void SignIn(CModeEnterpriseDlg* dialog, const std::u16string& domain, const std::u16string& password)
    {
        driver->Choose(dialog->caList, 1); // From a file
        for (CEdit* edit : {&dialog->identityEdit, &dialog->passwordEdit, &dialog->caEdit, &dialog->domainEdit})
            edit->SetText(u"");
        driver->Type(dialog->identityEdit, u"a.lindqvist@campus.example");
        driver->Type(dialog->passwordEdit, password);
        driver->Type(dialog->caEdit, Utf8ToUtf16(files.File("campus-ca.pem")));
        driver->Type(dialog->domainEdit, domain);
        driver->Click(dialog->okButton);
    }
    // The message box says `text`, and goes with Enter.
    void Says(const std::u16string& text)
    {
        CDialog* box = MessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Control(CMessageBox::messageId)->Text(), text);
        driver->PressKey(*box, KeyReturn);
    }
};

// A server outside the domain, then a wrong password, each told as it is and
// mended in the sign-in; the right one links, and what is kept of the network
// holds no secret.
TEST_F(NmEnterpriseFlowTest, EachRefusalIsToldAsItIsAndTheRightSignInLinks)
{
    At(20000ms, [&] {
        WhenOpen<CModeEnterpriseDlg>(500ms, [&](CModeEnterpriseDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Sign in to Campus");
            SignIn(dialog, u"wifi.campus.example", u"Vinter 2026!");
        });
        ClickNetwork("Campus");
    });
    At(60000ms, [&] {
        Says(u"The server of Campus is not in the domain given");
        WhenOpen<CModeEnterpriseDlg>(500ms, [&](CModeEnterpriseDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Connect failed, please reconnect Campus");
            SignIn(dialog, u"campus.example", u"Sommar 2025");
        });
    });
    At(100000ms, [&] {
        Says(u"Campus refused the identity or the password");
        WhenOpen<CModeEnterpriseDlg>(500ms, [&](CModeEnterpriseDlg* dialog) {
            SignIn(dialog, u"campus.example", u"Vinter 2026!");
        });
    });
    At(140000ms, [&] {
        ASSERT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LastProfileSsid(), "Campus");
        EapSettings kept;
        ASSERT_TRUE(Adapter().LoadEapSettings("ProfileEap", kept));
        EXPECT_EQ(kept.identity, "a.lindqvist@campus.example");
        EXPECT_EQ(kept.domain, "campus.example");
        EXPECT_TRUE(kept.password.empty());
        WhenOpen<CModeDisconnectDlg>(500ms, [&](CModeDisconnectDlg* details) {
            EXPECT_EQ(details->security.text, u"WPA2-Enterprise");
            driver->Click(details->disconnectButton);
        });
        ClickCell(Panel().connectedGrid, 1, nameColumn);
    });
    // Known now: it opens as it was left, its password kept by NetworkManager.
    At(150000ms, [&] {
        WhenOpen<CModeEnterpriseDlg>(500ms, [&](CModeEnterpriseDlg* dialog) {
            EXPECT_EQ(dialog->identityEdit.Text(), u"a.lindqvist@campus.example");
            EXPECT_EQ(dialog->domainEdit.Text(), u"campus.example");
            EXPECT_EQ(dialog->passwordEdit.Text(), u"");
            driver->Click(dialog->okButton);
        });
        ClickNetwork("Campus");
    });
    At(180000ms, [&] { EXPECT_EQ(Link(), LinkConnected); });
    End(181000ms);
    Run();
}

// Each 802.1X network is listed and linked under its own name: on WPA's
// older element (TKIP), on WPA2, and WPA3-Enterprise's 192-bit mode, which
// joins only as itself.
TEST_F(NmEnterpriseFlowTest, EachEnterpriseNetworkIsListedAndLinkedAsItIs)
{
    struct Case {
        const char* ssid;
        const char16_t* name;
    };
    const Case cases[] = {
        {"Harbour", u"WPA-Enterprise"}, {"Campus", u"WPA2-Enterprise"}, {"Ministry", u"WPA3-Enterprise"}};
    std::chrono::milliseconds at = 20000ms;
    for (const Case& c : cases) {
        At(at, [&, c] {
            WhenOpen<CModeConnectDlg>(500ms, [&, c](CModeConnectDlg* summary) {
                EXPECT_EQ(summary->security.text, c.name) << c.ssid;
                driver->Click(summary->connectButton);
            });
            WhenOpen<CModeEnterpriseDlg>(1000ms, [&](CModeEnterpriseDlg* dialog) {
                SignIn(dialog, u"campus.example", u"Vinter 2026!");
            });
            ClickNetwork(c.ssid, infoColumn);
        });
        At(at + 20000ms, [&, c] {
            EXPECT_TRUE(ShowsLinkTo(c.ssid)) << c.ssid;
            WhenOpen<CModeDisconnectDlg>(500ms, [&, c](CModeDisconnectDlg* details) {
                EXPECT_EQ(details->security.text, c.name) << c.ssid;
                driver->Click(details->disconnectButton);
            });
            ClickCell(Panel().connectedGrid, 1, nameColumn);
        });
        at += 30000ms;
    }
    End(at);
    Run();
}

// A hidden 802.1X network entered by hand: the sign-in follows, and it links.
TEST_F(NmEnterpriseFlowTest, AHiddenEnterpriseNetworkEnteredByHandSignsInAndLinks)
{
    At(20000ms, [&] {
        WhenOpen<CModeEnterpriseDlg>(1000ms, [&](CModeEnterpriseDlg* dialog) {
            EXPECT_EQ(dialog->message.text, u"Sign in to Archive");
            SignIn(dialog, u"campus.example", u"Vinter 2026!");
        });
        AddByHand(u"Archive", u"WPA2-Enterprise", u"");
    });
    At(50000ms, [&] {
        EXPECT_TRUE(ShowsLinkTo("Archive"));
        EXPECT_EQ(LastProfileSsid(), "Archive");
    });
    End(50100ms);
    Run();
}

// A slow authentication server on a network whose DHCP never answers:
// NetworkManager's verdict comes 35 s after the join began, later than a
// stick's wait would last, and is still told as it is, not as a refused
// sign-in.
TEST_F(NmEnterpriseFlowTest, AVerdictPastTheSticksWaitIsToldAsItIs)
{
    At(19000ms, [&] {
        networkManager->SetTiming({{"association_ms", sdbus::Variant(15000)}});
        networkManager->SetAccessPoint("02:00:00:00:01:01", {{"dhcp_ms", sdbus::Variant(-1)}});
    });
    At(20000ms, [&] {
        WhenOpen<CModeEnterpriseDlg>(500ms, [&](CModeEnterpriseDlg* dialog) {
            SignIn(dialog, u"campus.example", u"Vinter 2026!");
        });
        ClickNetwork("Campus");
    });
    At(54000ms, [&] { EXPECT_NE(Open<CChangeWaitDlg>(), nullptr) << "the verdict is still to come"; });
    At(60000ms, [&] {
        Says(u"Campus gave no IP address");
        EXPECT_FALSE(AnyFlowWindowOpen());
    });
    End(61000ms);
    Run();
}

} // namespace
