#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/program/StationFlowFixture.h"
#include "tests/radio/CLabCertificates.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/station/CModeEnterpriseDlg.h"

using namespace std::chrono_literals;

// Enterprise (802.1X) networks on the air, routers of hostapd's with its own
// EAP server, signed in to through the enterprise dialog by the real
// NetworkManager and wpa_supplicant: each method linked with 802.1X, each
// refusal said as it is, and the link again after a restart.
namespace {

// One campus network per method, each signed in to through the enterprise
// dialog with the CA's file and the server's name checked.
struct RadioEnterpriseKind {
    const char* ssid;
    int method;           // the dialog's method row: PEAP, TTLS, TLS
    int inner;            // TTLS's inner row: MSCHAPv2, PAP
    const char* identity; // one of RadioEapUsers
    RadioSecurity security = RadioWpa2Enterprise;
    const char* akm = "00-0f-ac-1"; // the suite the router sees the PC join with
};

// WPA3-Enterprise (802.1X over SHA-256, protected management frames) joins
// as itself, yet NetworkManager lists it with the 802.1X flag alone, so it
// is named as WPA2-Enterprise is.
const RadioEnterpriseKind EnterpriseKinds[] = {
    {"Campus PEAP", 0, 0, "ada"},
    {"Campus TTLS PAP", 1, 1, "ben"},
    {"Campus TTLS MSCHAPv2", 1, 0, "cleo"},
    {"Campus TLS", 2, 0, "dev"},
    {"Campus WPA3", 0, 0, "ada", RadioWpa3Enterprise, "00-0f-ac-5"},
};

// Sign-ins to one campus network the router refuses, each for its own
// reason, said as wpa_supplicant and NetworkManager tell it.
struct RadioEnterpriseRefusal {
    const char* what;
    const char* password;
    bool impostorCa; // the file of a CA that signed nothing of the campus's
    const char* domain;
    const char16_t* said;
};

const RadioEnterpriseRefusal Refusals[] = {
    {"a wrong password", "wrong password", false, CLabCertificates::ServerName,
     u"Campus refused the identity or the password"},
    {"the impostor's CA", "campus password", true, CLabCertificates::ServerName,
     u"The server of Campus could not be verified with the CA certificate given"},
    {"a domain the server is not in", "campus password", false, "wifi.other.example",
     u"The server of Campus is not in the domain given"},
};

class RadioEnterpriseTest : public RadioFixture<StationFlowFixture> {
protected:
    // Signs in to the enterprise kinds from `next` on, one after another,
    // each left with Disconnect before the next.
    void SignInFrom(size_t next)
    {
        if (next == routers.size()) {
            Finish();
            return;
        }
        const RadioEnterpriseKind& kind = EnterpriseKinds[next];
        const std::string ssid = kind.ssid;
        When("the router " + ssid + " in the list", [this, ssid] { return ClickableInList(ssid); }, 120s,
             [this, next, ssid, &kind] {
                 WhenOpen<CModeEnterpriseDlg>(500ms, [this, &kind](CModeEnterpriseDlg* dialog) {
                     driver->Choose(dialog->methodList, kind.method);
                     if (kind.method == 1)
                         driver->Choose(dialog->innerList, kind.inner);
                     driver->Type(dialog->identityEdit, Utf8ToUtf16(kind.identity));
                     if (kind.method == 2) {
                         driver->Type(dialog->certificateEdit, Utf8ToUtf16(certificates->clientCert));
                         driver->Type(dialog->keyEdit, Utf8ToUtf16(certificates->clientKey));
                         driver->Type(dialog->keyPasswordEdit, Utf8ToUtf16(CLabCertificates::ClientKeyPassword));
                     } else {
                         driver->Type(dialog->passwordEdit, u"campus password");
                     }
                     driver->Choose(dialog->caList, 1); // from a file
                     driver->Type(dialog->caEdit, Utf8ToUtf16(certificates->authority));
                     driver->Type(dialog->domainEdit, Utf8ToUtf16(CLabCertificates::ServerName));
                     driver->Click(dialog->okButton);
                 });
                 ClickNetwork(ssid);
                 When("the link to " + ssid,
                      [this, next, ssid] { return ShowsLinkTo(ssid) && routers[next]->Authorized(pc.Stick().mac); },
                      180s, [this, next, ssid, &kind] {
                          EXPECT_EQ(LastProfileSsid(), ssid);
                          const std::string station = routers[next]->Station(pc.Stick().mac);
                          EXPECT_NE(station.find("AKMSuiteSelector=" + std::string(kind.akm) + "\n"),
                                    std::string::npos)
                              << station;
                          WhenOpen<CModeDisconnectDlg>(500ms, [this](CModeDisconnectDlg* details) {
                              EXPECT_EQ(details->security.text, u"WPA2-Enterprise");
                              driver->Click(details->disconnectButton);
                          });
                          ClickCell(Panel().connectedGrid, 1, nameColumn);
                          When("the link's end after Disconnect", [this] { return Link() == LinkDisconnected; }, 60s,
                               [this, next] { SignInFrom(next + 1); });
                      });
             });
    }

    // Signs in to Campus with PEAP as `Refusals[next]` says, or rightly past
    // them; each refusal said in a message after the busy panel, and the
    // sign-in back with the retry prompt for the next entries.
    void RefuseFrom(size_t next)
    {
        const bool right = next == std::size(Refusals);
        const std::string what = right ? "the right sign-in" : Refusals[next].what;
        When(
            "the sign-in for " + what,
            [this, next] {
                auto* dialog = Open<CModeEnterpriseDlg>();
                return dialog && dialog->IsVisible() &&
                       dialog->message.text ==
                           (next == 0 ? u"Sign in to Campus" : u"Connect failed, please reconnect Campus");
            },
            next == 0 ? 30s : 60s,
            [this, next, right, what] {
                auto* dialog = Open<CModeEnterpriseDlg>();
                driver->Choose(dialog->methodList, 0);
                driver->Choose(dialog->caList, 1); // from a file
                for (CEdit* edit : {&dialog->identityEdit, &dialog->passwordEdit, &dialog->caEdit, &dialog->domainEdit})
                    edit->SetText(u"");
                driver->Type(dialog->identityEdit, u"ada");
                driver->Type(dialog->passwordEdit, Utf8ToUtf16(right ? "campus password" : Refusals[next].password));
                const bool impostor = !right && Refusals[next].impostorCa;
                driver->Type(dialog->caEdit,
                             Utf8ToUtf16(impostor ? certificates->otherAuthority : certificates->authority));
                driver->Type(dialog->domainEdit,
                             Utf8ToUtf16(right ? CLabCertificates::ServerName : Refusals[next].domain));
                driver->Click(dialog->okButton);
                When("the busy panel after " + what, [this] {
                    auto* busy = Open<CChangeWaitDlg>();
                    return busy && busy->IsVisible();
                }, 30s, [this, next, right, what] {
                    if (right) {
                        When("the link to Campus",
                             [this] { return ShowsLinkTo("Campus") && routers[0]->Authorized(pc.Stick().mac); },
                             180s, [this] { Finish(); });
                        return;
                    }
                    // NetworkManager gives up about 26 s after the start.
                    const auto busySince = std::chrono::steady_clock::now();
                    busyEnded.reset();
                    When("the message after " + what, [this] {
                        auto* busy = Open<CChangeWaitDlg>();
                        if (!busyEnded && !(busy && busy->IsVisible()))
                            busyEnded = std::chrono::steady_clock::now();
                        return MessageBox() != nullptr;
                    }, 120s,
                         [this, next] {
                             EXPECT_EQ(MessageBox()->Control(CMessageBox::messageId)->Text(), Refusals[next].said)
                                 << Refusals[next].what;
                             EXPECT_FALSE(routers[0]->Authorized(pc.Stick().mac));
                             EXPECT_EQ(LastProfileSsid(), "");
                             driver->PressKey(*MessageBox(), KeyReturn);
                             RefuseFrom(next + 1);
                         },
                         [this, busySince] { return Shown(busySince); });
                });
            });
    }

    // What the windows and the adapter show instead of a message: the busy
    // panel's span since `busySince` tells whether it outlasted the attempt.
    std::string Shown(std::chrono::steady_clock::time_point busySince)
    {
        auto* busy = Open<CChangeWaitDlg>();
        auto* signIn = Open<CModeEnterpriseDlg>();
        std::string shown = busy && busy->IsVisible() ? "the busy panel" : "no busy panel";
        shown += signIn && signIn->IsVisible() ? ", the sign-in (" + Utf16ToUtf8(signIn->message.text) + ")"
                                               : ", no sign-in";
        if (busyEnded)
            shown += ", the busy panel ended after " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*busyEnded - busySince).count()) +
                     " s";
        return shown + ", failure " + std::to_string(Adapter().ConnectFailure()) + ", link " +
               std::to_string(Adapter().GetLinkState());
    }

    std::optional<std::chrono::steady_clock::time_point> busyEnded;
    std::unique_ptr<CLabCertificates> certificates;
    std::vector<std::unique_ptr<CRadioRouter>> routers;
};

TEST_F(RadioEnterpriseTest, EachEnterpriseMethodSignsInThroughTheEnterpriseDialog)
{
    certificates = std::make_unique<CLabCertificates>(lab);
    for (const RadioEnterpriseKind& kind : EnterpriseKinds) {
        const std::string role = "campus" + std::to_string(routers.size());
        routers.push_back(std::make_unique<CRadioRouter>(
            lab, radios, role,
            CRadioNetwork{.ssid = kind.ssid, .security = kind.security, .key = "campus password",
                          .subnet = "192.168." + std::to_string(10 + routers.size()),
                          .certificates = certificates.get()}));
        Witness(kind.ssid, [router = routers.back().get()] { return router->Log(); });
    }
    At(0ms, [&] { SignInFrom(0); });
    Run();
}

// Refused for a wrong password, a server of another CA, then of another
// domain, each said as it is and mended in the sign-in; the right entries
// link, and after a restart the network links again by itself, its password
// kept by NetworkManager alone.
TEST_F(RadioEnterpriseTest, EachEnterpriseRefusalIsSaidTheRightSignInLinksAndARestartLinksAgain)
{
    certificates = std::make_unique<CLabCertificates>(lab);
    routers.push_back(std::make_unique<CRadioRouter>(
        lab, radios, "campus",
        CRadioNetwork{.ssid = "Campus", .security = RadioWpa2Enterprise, .key = "campus password",
                      .subnet = "192.168.10", .certificates = certificates.get()}));
    Witness("Campus", [this] { return routers[0]->Log(); });
    const std::string connection = "Zarnwell Campus";
    At(0ms, [&] {
        When("the router Campus in the list", [&] { return ClickableInList("Campus"); }, 120s, [&] {
            RefuseFrom(0);
            ClickNetwork("Campus");
        });
    });
    Run();
    ASSERT_FALSE(HasFailure());
    EapSettings kept;
    ASSERT_TRUE(Adapter().LoadEapSettings("ProfileEap", kept));
    EXPECT_EQ(kept.identity, "ada");
    EXPECT_TRUE(kept.password.empty());
    EXPECT_EQ(pc.Connections(), std::vector<std::string>{connection});

    RestartComputer();
    At(0ms, [&] {
        // No click and no window: the link comes by itself.
        When("the link again after the restart",
             [&] { return ShowsLinkTo("Campus") && routers[0]->Authorized(pc.Stick().mac); }, 180s, [&] {
                 EXPECT_EQ(pc.Connections(), std::vector<std::string>{connection});
                 EXPECT_EQ(pc.ConnectionSetting(connection, "802-1x.password"), "campus password");
                 EXPECT_EQ(pc.ConnectionSetting(connection, "802-1x.domain-suffix-match"),
                           CLabCertificates::ServerName);
                 Finish();
             });
    });
    Run();
}

} // namespace
