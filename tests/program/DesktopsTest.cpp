// The whole program on real desktops of the test's own: an X server with a
// window manager (xfwm4, Xfce's), with an XEmbed tray (trayer) or none, on a
// private session bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZarnwellProcess.h"

using namespace std::chrono_literals;

namespace {

class DesktopsTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!x.Usable())
            GTEST_SKIP() << x.Problem();
    }
    // A window manager keeps a minimised window in its task bar.
    void StartWindowManager()
    {
        if (!x.Start("xfwm4", {"/usr/bin/xfwm4", "--compositor=off", "--sm-client-disable"}, Session()))
            GTEST_SKIP() << "xfwm4 is not installed (scripts/deps installs it)";
        // It owns the window manager selection once it runs.
        CXDisplay::Until([&] { return std::system(("DISPLAY=" + x.Name() + " wmctrl -m >/dev/null 2>&1").c_str()) == 0; },
                         10s);
    }
    void StartXEmbedTray()
    {
        ASSERT_TRUE(x.Start("trayer", {"/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                                       "request", "--height", "24"}))
            << "trayer is not installed (scripts/deps installs it)";
    }
    std::vector<std::string> Session() const { return {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()}; }
    std::unique_ptr<CZarnwellProcess> Start(const std::vector<std::string>& args)
    {
        return std::make_unique<CZarnwellProcess>(
            home, args,
            std::vector<std::string>{"QT_QPA_PLATFORM=", "DISPLAY=" + x.Name(),
                                     "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "HOME=" + home.Path(),
                                     "XDG_CONFIG_HOME=" + home.File("config"), "LANGUAGE=", "LANG=C.UTF-8"});
    }
    // The main window (the biggest of the program's), once it is on the screen.
    std::optional<CXDisplay::Shown> MainWindow(pid_t pid)
    {
        for (const CXDisplay::Shown& window : x.Windows(pid))
            if (!window.iconic && window.height > 300)
                return window;
        return std::nullopt;
    }

    CXDisplay x;
    CPrivateBus bus;
    CTempDir home;
};

TEST_F(DesktopsTest, WithoutATraySaysSoOnceAndClosingMinimisesTheWindowWhichASecondStartBringsBack)
{
    StartWindowManager();
    auto first = Start({"hide"});
    ASSERT_TRUE(first->WaitForOutput("zarnwell: running")) << first->output;
    std::optional<CXDisplay::Shown> main;
    ASSERT_TRUE(CXDisplay::Until([&] { return (main = MainWindow(first->Pid())).has_value(); }, 10s))
        << "hide is ignored without a tray: " << first->output;
    EXPECT_EQ(main->x + main->width, 1024 - 80);
    EXPECT_EQ(main->y, 80);

    x.Close(main->id);
    EXPECT_TRUE(CXDisplay::Until(
        [&] {
            auto windows = x.Windows(first->Pid());
            return std::any_of(windows.begin(), windows.end(), [](auto& w) { return w.iconic; });
        },
        5s))
        << "closed without a tray, the window goes to the task bar";

    auto second = Start({});
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->output, "");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(first->Pid()).has_value(); }, 5s));
    x.Screenshot(home.File("no-tray.png"));

    first->Terminate();
    EXPECT_EQ(first->WaitForExit(), 0);
    const std::string said = "no StatusNotifierItem host, no XEmbed tray";
    ASSERT_NE(first->output.find(said), std::string::npos) << first->output;
    EXPECT_EQ(first->output.find(said), first->output.rfind(said)) << "said once: " << first->output;
}

TEST_F(DesktopsTest, ASecondStartBringsForwardTheWindowHiddenInTheTray)
{
    StartXEmbedTray();
    auto first = Start({"hide"});
    ASSERT_TRUE(CXDisplay::Until([&] { return x.HoldsTrayIcon(first->Pid()); }, 10s)) << first->output;
    EXPECT_EQ(first->output.find("tray icons"), std::string::npos) << first->output;

    auto second = Start({});
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->output, "");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(first->Pid()).has_value(); }, 5s));
}

TEST_F(DesktopsTest, TheTrayGoingAwayWhileTheWindowIsHiddenShowsIt)
{
    StartXEmbedTray();
    auto program = Start({"hide"});
    ASSERT_TRUE(CXDisplay::Until([&] { return x.HoldsTrayIcon(program->Pid()); }, 10s)) << program->output;

    x.Stop("trayer");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(program->Pid()).has_value(); }, 5s))
        << "a panel restarting leaves a window nobody can reach";
}

} // namespace
