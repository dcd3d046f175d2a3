#include <cstring>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/program/ProgramFixture.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"
#include "tests/support/lab/CLabProcess.h"
#include "ui/wps/CWpsDlg.h"

using namespace std::chrono_literals;

// WPS over the air: the WPS window's push button and the adapter's PIN
// against hostapd's registrar on a router, through the PC's wpa_supplicant.
namespace {

constexpr int commandWps = 32774;

class RadioWpsTest : public RadioFixture<ProgramFixture> {
protected:
    RadioWpsTest() : router(lab, radios, "router", {"Lindqvist Home", RadioWpa2Psk, "correct horse battery", 0, false,
                                                    false, true, "192.168.1"})
    {
        // The registrar's side of the exchange, without the rest of hostapd's debugging.
        Witness("the router's WPS", [this] {
            std::istringstream log(router.Log());
            std::string said;
            for (std::string line; std::getline(log, line);)
                if (line.find("WPS") != std::string::npos)
                    said += line + "\n";
            return said;
        });
    }

    CWpsDlg* Wps() { return dynamic_cast<CWpsDlg*>(driver->FindWindow(CWpsDlg::templateId)); }
    std::string LastProfileSsid()
    {
        VuvProfile profile = {};
        if (!program->app.adapter.LoadProfile("Profile", profile))
            return "";
        return std::string(profile.ssid, strnlen(profile.ssid, sizeof profile.ssid));
    }
    // Opens the WPS window from the menu once the list is there; `start`
    // runs on it while it is open (the window's loop runs inside).
    void WithWpsWindow(std::function<void(CWpsDlg&)> start)
    {
        When("the list", [&] { return window->stationPanel.networkGrid.IsVisible(); }, 60s, [this, start] {
            When("the WPS window", [this] { return Wps() && Wps()->IsVisible(); }, 30s,
                 [this, start] { start(*Wps()); });
            window->OnCommand(commandWps);
        });
    }
    // The window says "Connected", the router has let the PC in, and the
    // network is stored; then the window is closed.
    void ExpectJoined()
    {
        When("the WPS window's Connected",
             [this] { return Wps() && Wps()->connectPanel.headline.text == u"Connected"; }, 240s,
             [this] {
                 driver->Click(Wps()->closeButton);
                 When("the router letting the PC in", [this] { return router.Authorized(pc.Stick().mac); }, 120s,
                      [this] {
                          EXPECT_EQ(LastProfileSsid(), "Lindqvist Home");
                          Finish();
                      });
             },
             [this] { return Wps() ? Utf16ToUtf8(Wps()->connectPanel.headline.text) : "no WPS window"; });
    }

    std::string SupplicantSays(const std::vector<std::string>& command)
    {
        std::vector<std::string> argv{"/usr/sbin/wpa_cli", "-i", pc.Stick().interfaceName};
        argv.insert(argv.end(), command.begin(), command.end());
        return RunLabCommand(argv, "", lab.File("wpa_cli.out"), 10s).output;
    }
    // A scan asked for over D-Bus as NetworkManager asks for its periodic ones; what wpa_supplicant answered.
    std::string ScanAsNetworkManagerDoes()
    {
        const std::string found = RunLabCommand({"/usr/bin/busctl", "--system", "call", "fi.w1.wpa_supplicant1",
                                                 "/fi/w1/wpa_supplicant1", "fi.w1.wpa_supplicant1", "GetInterface",
                                                 "s", pc.Stick().interfaceName},
                                                "", lab.File("busctl.out"), 10s)
                                      .output;
        const size_t start = found.find('"');
        const std::string path = found.substr(start + 1, found.rfind('"') - start - 1);
        return RunLabCommand({"/usr/bin/busctl", "--system", "call", "fi.w1.wpa_supplicant1", path,
                              "fi.w1.wpa_supplicant1.Interface", "Scan", "a{sv}", "2", "Type", "s", "active",
                              "AllowRoam", "b", "false"},
                             "", lab.File("busctl.out"), 10s)
            .output;
    }

    CRadioRouter router;
    std::future<std::string> failed;
};

TEST_F(RadioWpsTest, PushButtonJoinsTheRouter)
{
    At(0ms, [&] {
        WithWpsWindow([&](CWpsDlg& dialog) {
            router.PushButton();
            driver->Click(dialog.connectButton);
            ExpectJoined();
        });
    });
    Run();
}

// NetworkManager's periodic scans ask wpa_supplicant not to roam on their
// results; one refused while the attempt's own scan runs left wpa_supplicant
// 2.10 taking that scan's results as its own, and the attempt sat idle.
TEST_F(RadioWpsTest, PushButtonJoinsThoughNetworkManagerAsksForAScanMeanwhile)
{
    At(0ms, [&] {
        WithWpsWindow([&](CWpsDlg& dialog) {
            router.PushButton();
            driver->Click(dialog.connectButton);
            When("wpa_supplicant scanning for the router",
                 [this] { return SupplicantSays({"status"}).find("wpa_state=SCANNING") != std::string::npos; }, 60s,
                 [this] {
                     EXPECT_NE(ScanAsNetworkManagerDoes().find("rejected"), std::string::npos);
                     ExpectJoined();
                 });
        });
    });
    Run();
}

TEST_F(RadioWpsTest, TheAdaptersPinEnteredAtTheRouterJoins)
{
    At(0ms, [&] {
        WithWpsWindow([&](CWpsDlg& dialog) {
            driver->Click(dialog.modeRadios[1]);
            const std::string pin = Utf16ToUtf8(dialog.pinPanel.pinText.text);
            ASSERT_EQ(pin.size(), 8u);
            driver->Click(dialog.connectButton);
            router.EnterPin(pin);
            ExpectJoined();
        });
    });
    Run();
}

TEST_F(RadioWpsTest, AnotherPinAtTheRouterGivesNothing)
{
    At(0ms, [&] {
        WithWpsWindow([&](CWpsDlg& dialog) {
            driver->Click(dialog.modeRadios[1]);
            std::string wrong = Utf16ToUtf8(dialog.pinPanel.pinText.text) == "12345670" ? "87654325" : "12345670";
            router.EnterPin(wrong);
            driver->Click(dialog.connectButton);
            // The registrar finds the PIN wrong; nothing is joined or stored.
            failed = std::async(std::launch::async, [this] { return router.WaitForEvent("WPS-FAIL", 120s); });
            When("the registrar's verdict", [this] { return failed.wait_for(0s) == std::future_status::ready; },
                 130s, [this] {
                     if (failed.get().empty())
                         return Fail("the registrar never judged a PIN");
                     EXPECT_FALSE(router.Authorized(pc.Stick().mac));
                     EXPECT_EQ(LastProfileSsid(), "");
                     EXPECT_NE(Wps()->connectPanel.headline.text, u"Connected");
                     Finish();
                 });
        });
    });
    Run();
}

} // namespace
