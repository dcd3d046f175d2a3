/*
 * Runs the wait dialog shown during an adapter change under the fixture's clock, with a driver
 * library whose link reports each case scripts. It checks when each kind of wait ends, what the
 * dialog says and how it looks. The fixture builds an application over platform services made of
 * test members, loads language, settings and skin for a locale, and records Kavlo as the network a
 * connect asked for. Each case schedules Steps that rewrite the library's reports at set offsets,
 * runs the dialog modally and compares the clock time spent with the expected end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "platform/CRegistry.h"
#include "shell/CApplicationApp.h"
#include "tests/support/CNoSharingService.h"
#include "tests/support/CNoSystemAdapters.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/CSilentDriverLibrary.h"
#include "tests/ui/UiFixture.h"
#include "ui/shared/CChangeWaitDlg.h"

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// A driver whose link the test sets: its state, the network, whether the
// link has an address, and why a connect failed.
class CLinkLibrary : public CSilentDriverLibrary {
public:
    // With no link only the state is written. Otherwise the network name is copied into the
    // caller's buffer, bounded by its size, and the first BSSID byte is set.
    void RT_GetStatusLinkInfo(int& state, int&, char* ssid, int ssidSize, uint8_t (&bssid)[6]) override
    {
        state = linkState;
        if (state == DriverLinkNone)
            return;
        std::strncpy(ssid, network.load(), std::size_t(ssidSize));
        bssid[0] = 0x02;
    }
    int RT_GetLinkFailure() override { return failure; }
    int RT_GetVerdictSeconds() override { return verdictSeconds; }
    // Reports a fixed address only while the link is marked as addressed.
    bool GetIpInformation(const MacAddressBuffer&, IpInformation& info) override
    {
        if (!addressed)
            return false;
        std::strcpy(info.address1, "192.168.10.20");
        return true;
    }
    // Each starts as no link, no address, no failure and no verdict bound; every case resets them
    // to that again.
    std::atomic<int> linkState{DriverLinkNone};
    std::atomic<const char*> network{"Kavlo"};
    std::atomic<bool> addressed{false};
    std::atomic<int> failure{LinkFailureNone};
    std::atomic<int> verdictSeconds{0};
};

class ChangeWaitDlgTest : public UiFixture {
protected:
    explicit ChangeWaitDlgTest(uint32_t locale = 1033) : UiFixture(true)
    {
        app = std::make_unique<CApplicationApp>(library, services);
        const std::string resources = Repository() + "resources/";
        app->language.Load(resources, locale);
        app->settings.LoadSettings(resources, app->language.lcid);
        app->skin.BuildSkinPaths(resources, app->language.lcid, 6);
        // The network a connect asked for.
        std::lock_guard lock(app->adapter.connectProfileLock);
        // The adapter's profile is written under its own lock.
        std::strcpy(app->adapter.connectProfile.ssid, "Kavlo");
    }
    // Drops the app before any member it was built over is destroyed.
    ~ChangeWaitDlgTest() override { app.reset(); }

    CTempDir state;
    CRegistry registry{state.Path()};
    CQuietSystem system;
    CLinkLibrary library;
    CNoSystemAdapters adapters;
    CLauncher launcher;
    CNoSharingService sharing;
    CPlatformServices services{clock, system, registry, adapters, launcher, sharing};
    std::unique_ptr<CApplicationApp> app;
};

// What the adapter reports from a moment on.
struct Step {
    // An offset from the case's start, not an absolute clock time.
    milliseconds at;
    int linkState;
    bool addressed;
    bool modeSwitching;
    const char* network = "Kavlo";
    int failure = LinkFailureNone;
};

struct EndCase {
    const char* name;
    int waitKind;
    int osKind;
    int timeoutSeconds;
    std::vector<Step> steps;
    const char16_t* text;
    // Clock time from opening the dialog to its end.
    milliseconds ends;
    int verdictSeconds = 0; // the library's bound on its own verdict
};

TEST_F(ChangeWaitDlgTest, EndsWhenTheAdapterSaysSoOrWhenItsTimeIsUp)
{
    constexpr int none = DriverLinkNone, linked = DriverLinkStation, associating = DriverLinkAssociating;
    // The expected ends fit readings taken at whole-second ticks, so a change at 2.5 s ends a wait
    // at 3 s. A link that is down past the 12 s timeout is read at 12, 13, 14 and 15 s, ending the
    // wait at 15 s. An association reported from 13.5 s breaks that run, so the four readings come
    // at 15, 16, 17 and 18 s instead. With a library bound of 55 s, a wait without a verdict lasts
    // 55 s; a bound of 5 s still waits out the 12 s timeout.
    const std::vector<EndCase> cases = {
        {"a link with an address ends a connect", WaitConnecting, 13, 12, {{2500ms, linked, true, false}},
         u"Connecting...", 3000ms},
        {"since Vista a link without a usable address ends it too", WaitConnecting, 13, 12,
         {{2500ms, linked, false, false}}, u"Connecting...", 3000ms},
        {"on XP a link without a usable address is not enough: timeout and all 20 grace ticks", WaitConnecting, 4,
         15, {{2500ms, linked, false, false}}, u"Connecting...", 34000ms},
        {"on XP the address coming in the grace ends it", WaitConnecting, 4, 15,
         {{2500ms, linked, false, false}, {20500ms, linked, true, false}}, u"Connecting...", 21000ms},
        {"after the timeout, four readings of a down link end it", WaitConnecting, 13, 12,
         {{0ms, none, false, false}}, u"Connecting...", 15000ms},
        {"the four readings must come in a row", WaitConnecting, 13, 12,
         {{0ms, none, false, false}, {13500ms, associating, false, false}, {14500ms, none, false, false}},
         u"Connecting...", 18000ms},
        {"an association that never links ends after the grace", WaitConnecting, 13, 12,
         {{0ms, associating, false, false}}, u"Connecting...", 31000ms},
        {"a link to another network is no success: the grace runs out", WaitConnecting, 13, 12,
         {{2500ms, linked, true, false, "Home"}}, u"Connecting...", 31000ms},
        {"the adapter telling why the connect failed ends it at once", WaitConnecting, 13, 12,
         {{2500ms, associating, false, false, "Kavlo", LinkFailureKey}}, u"Connecting...", 3000ms},
        {"a library with a verdict of its own is waited for beyond the grace", WaitConnecting, 13, 12,
         {{0ms, associating, false, false}, {34500ms, none, false, false, "Kavlo", LinkFailureNoAddress}},
         u"Connecting...", 35000ms, 55},
        {"a link that is down does not end the wait for that verdict", WaitConnecting, 13, 12,
         {{0ms, none, false, false}, {39500ms, none, false, false, "Kavlo", LinkFailureKey}}, u"Connecting...",
         40000ms, 55},
        {"without a verdict it ends at the library's bound", WaitConnecting, 13, 12,
         {{0ms, associating, false, false}}, u"Connecting...", 55000ms, 55},
        {"the bound is never shorter than the timeout", WaitConnecting, 13, 12,
         {{0ms, none, false, false}}, u"Connecting...", 12000ms, 5},
        {"starting runs its full time, linked or not", WaitStarting, 13, 4, {{0ms, linked, true, false}},
         u"Starting...", 4000ms},
        {"closing runs its full time", WaitClosing, 13, 4, {{0ms, none, false, false}}, u"Closing...", 4000ms},
        {"sharing ends when the switch is done", WaitSharing, 13, 120,
         {{0ms, none, false, true}, {7500ms, none, false, false}}, u"Sharing...", 8000ms},
        {"sharing whose switch never ends runs its 120 s", WaitSharing, 13, 120, {{0ms, linked, true, true}},
         u"Sharing...", 120000ms},
        {"shifting ends at the first tick after the switch", WaitShifting, 13, 120, {{0ms, none, false, false}},
         u"Shifting...", 1000ms},
        {"an unknown kind shows Shifting and waits for its timeout", 9, 13, 3, {{0ms, linked, true, false}},
         u"Shifting...", 3000ms},
    };
    // Each case runs the driver on for at least its last step's offset after the dialog ends. That
    // way a step that a short wait never reached fires before the next case resets the library.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock runs on from case to case, so every time is taken relative to this start.
        const milliseconds start = clock.Now();
        app->osKind = c.osKind;
        // The library and the mode switch are reset before this case's steps are scheduled.
        library.linkState = DriverLinkNone;
        library.network = "Kavlo";
        library.addressed = false;
        library.failure = LinkFailureNone;
        library.verdictSeconds = c.verdictSeconds;
        app->adapter.modeSwitching = false;
        // Each step is captured by value, because the loop variable is gone by the time the
        // scheduled call runs.
        for (const Step& step : c.steps)
            driver->At(start + step.at, [&, step] {
                library.linkState = step.linkState;
                library.network = step.network;
                library.addressed = step.addressed;
                library.failure = step.failure;
                app->adapter.modeSwitching = step.modeSwitching;
            });
        CChangeWaitDlg panel(c.timeoutSeconds, c.waitKind);
        std::u16string shown;
        // At 0.5 s every case is still waiting, since the earliest expected end is 1 s.
        driver->At(start + 500ms, [&] { shown = panel.text.Text(); });
        EXPECT_EQ(panel.DoModal(), CDialog::ResultOk);
        EXPECT_EQ(clock.Now() - start, c.ends);
        EXPECT_EQ(shown, c.text);
        EXPECT_FALSE(ui->HasTimer(&panel, CChangeWaitDlg::tickTimer));
        // Nothing of this case may reach the next one.
        driver->RunFor(c.steps.back().at + 1ms);
    }
}

// A four-second closing wait, checked at 1.5 s. Translucency 102 gives opacity 200, the window has
// a region, the animation plays more than one frame, and the text is white and aligned 4. Enter
// and Escape leave the dialog open, with one tick counted.
TEST_F(ChangeWaitDlgTest, IsATranslucentRoundedPopupWithItsAnimationAndKeepsEnterAndEscape)
{
    CChangeWaitDlg panel(4, WaitClosing);
    driver->After(1500ms, [&] {
        EXPECT_TRUE(panel.IsVisible());
        EXPECT_EQ(panel.translucency, 102);
        EXPECT_EQ(panel.Opacity(), 200);
        EXPECT_TRUE(panel.HasRegion());
        EXPECT_TRUE(panel.animation.IsPlaying());
        EXPECT_GT(panel.animation.frames.size(), 1u);
        EXPECT_EQ(panel.text.normalColor, app->settings.textWhiteColor);
        EXPECT_EQ(panel.text.alignment, 4);
        driver->PressKey(panel, KeyReturn);
        driver->PressKey(panel, KeyEscape);
        EXPECT_TRUE(panel.Exists());
        EXPECT_EQ(panel.waitTicks, 1);
    });
    EXPECT_EQ(panel.DoModal(), CDialog::ResultOk);
    EXPECT_EQ(clock.Now(), 4000ms);
}

TEST_F(ChangeWaitDlgTest, ClosedFromOutsideItEndsAsCancelled)
{
    CChangeWaitDlg panel(12, WaitConnecting);
    // A close posted from outside ends the wait at once, at 2.5 s, as a cancel.
    driver->After(2500ms, [&] { panel.PostClose(); });
    EXPECT_EQ(panel.DoModal(), CDialog::ResultCancel);
    EXPECT_EQ(clock.Now(), 2500ms);
}

class ChangeWaitDlgChineseTest : public ChangeWaitDlgTest {
protected:
    // 2052 loads the Chinese texts.
    ChangeWaitDlgChineseTest() : ChangeWaitDlgTest(2052) {}
};

TEST_F(ChangeWaitDlgChineseTest, TextsAreTranslated)
{
    struct Case { int kind; const char16_t* text; };
    for (Case c : {Case{WaitShifting, u"正在切换..."}, {WaitSharing, u"正在共享..."}, {WaitConnecting, u"正在连接..."},
                   {WaitStarting, u"正在启动..."}, {WaitClosing, u"正在关闭..."}}) {
        CChangeWaitDlg panel(1, c.kind);
        std::u16string shown;
        // Each wait lasts 1 s, so the text is read halfway through.
        driver->After(500ms, [&] { shown = panel.text.Text(); });
        panel.DoModal();
        EXPECT_EQ(shown, c.text) << c.kind;
    }
}

} // namespace
