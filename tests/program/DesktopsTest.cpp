// The whole program on real desktops of the test's own, each on a private
// session bus: an X server with a window manager (xfwm4, Xfce's) and an
// XEmbed tray (trayer) or none; a StatusNotifierItem host; weston, a Wayland
// compositor, with Xwayland or without.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/PrivateBus.h"
#include "tests/support/Sway.h"
#include "tests/support/TempDir.h"
#include "tests/support/Weston.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZarnwellProcess.h"

using namespace std::chrono_literals;

namespace {

// A StatusNotifierItem watcher and host on the session bus, as KDE Plasma's
// or swaybar's tray is; started once the watcher's name is taken.
std::unique_ptr<CSpawnedProcess> StartStatusNotifierHost(const CPrivateBus& bus, const CTempDir& home)
{
    const std::vector<std::string> session = {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()};
    auto host = std::make_unique<CSpawnedProcess>(
        std::vector<std::string>{"/usr/bin/python3",
                                 std::string(ZARNWELL_SOURCE_DIR) + "tests/support/sni/status-notifier-host.py"},
        session, home.File("sni-host.log"));
    const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address() +
                            "' gdbus call -e -d org.freedesktop.DBus -o /org/freedesktop/DBus -m "
                            "org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null";
    const bool up = CXDisplay::Until(
        [&] {
            FILE* pipe = popen(ask.c_str(), "r");
            char answer[64] = {};
            const size_t n = fread(answer, 1, sizeof answer - 1, pipe);
            pclose(pipe);
            return std::string(answer, n).find("true") != std::string::npos;
        },
        10s);
    return up ? std::move(host) : nullptr;
}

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
    // With no XEmbed tray beside it.
    void StartStatusNotifierHost() { ASSERT_TRUE(sniHost = ::StartStatusNotifierHost(bus, home)); }
    std::unique_ptr<CZarnwellProcess> Start(const std::vector<std::string>& args, const std::string& lang = "C.UTF-8")
    {
        return std::make_unique<CZarnwellProcess>(
            home, args,
            std::vector<std::string>{"QT_QPA_PLATFORM=", "DISPLAY=" + x.Name(),
                                     "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "HOME=" + home.Path(),
                                     "XDG_CONFIG_HOME=" + home.File("config"), "LANGUAGE=", "LANG=" + lang});
    }
    // A method call on the session bus with gdbus, as a tray host makes it:
    // {method, arguments...} on the bus itself, or {"@destination", "path",
    // "interface.method", arguments...}; its printed answer, or "error: ...".
    // A call not answered within `seconds` fails.
    std::string Bus(std::vector<std::string> call, int seconds = 5)
    {
        std::string command = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address() + "' gdbus call -e --timeout " +
                              std::to_string(seconds);
        if (call[0][0] == '@') {
            command += " -d " + call[0].substr(1) + " -o " + call[1] + " -m " + call[2];
            call.erase(call.begin(), call.begin() + 3);
        } else {
            command += " -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus." + call[0];
            call.erase(call.begin());
        }
        command += " --"; // "-1" is an argument, not an option
        for (const std::string& argument : call)
            command += " '" + argument + "'";
        command += " 2>&1";
        std::string answer;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            answer.append(buffer, n);
        const int status = pclose(pipe);
        while (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return status == 0 ? answer : "error: " + answer;
    }
    // The item the watcher holds: its bus name, once one registered.
    std::string RegisteredItem()
    {
        std::string items = Bus({"@org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                 "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                                 "RegisteredStatusNotifierItems"});
        // "service/path", the item's bus name first.
        const size_t at = items.find("['");
        return at == std::string::npos ? "" : items.substr(at + 2, items.find('/', at) - at - 2);
    }
    std::string ItemProperty(const std::string& item, const std::string& name)
    {
        return Bus({"@" + item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                    "org.kde.StatusNotifierItem", name});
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
    std::unique_ptr<CSpawnedProcess> sniHost;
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
    EXPECT_FALSE(CXDisplay::Until([&] { return MainWindow(first->Pid()).has_value(); }, 2s))
        << "it stays there until something brings it back";

    auto second = Start({});
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->output, "");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(first->Pid()).has_value(); }, 5s));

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
    // An XEmbed panel restarting, a StatusNotifierItem host (a tray
    // extension switched off).
    for (bool statusNotifier : {false, true}) {
        SCOPED_TRACE(statusNotifier ? "StatusNotifierItem" : "XEmbed");
        if (statusNotifier)
            StartStatusNotifierHost();
        else
            StartXEmbedTray();
        auto program = Start({});
        // Shown at its place by the first tick.
        std::optional<CXDisplay::Shown> main;
        ASSERT_TRUE(CXDisplay::Until([&] { return (main = MainWindow(program->Pid())) && main->y == 80; }, 10s))
            << program->output;
        ASSERT_TRUE(statusNotifier ? !RegisteredItem().empty() : x.HoldsTrayIcon(program->Pid()));
        x.Close(main->id); // into the tray
        ASSERT_TRUE(CXDisplay::Until([&] { return !MainWindow(program->Pid()); }, 5s));

        if (statusNotifier)
            sniHost.reset();
        else
            x.Stop("trayer");
        EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(program->Pid()).has_value(); }, 5s))
            << "hidden in a tray that is gone, nothing brings the window back";
        program->Terminate();
        EXPECT_EQ(program->WaitForExit(), 0) << program->output;
    }
}

// At login the desktop's StatusNotifierItem host often starts after the
// programs it autostarts: the icon moves to it from the XEmbed tray, with the
// menu it draws, and back to the XEmbed tray when it goes.
TEST_F(DesktopsTest, AStatusNotifierHostThatComesLaterGetsTheIconAndGivesItBackWhenItGoes)
{
    StartXEmbedTray();
    auto program = Start({"hide"});
    ASSERT_TRUE(CXDisplay::Until([&] { return x.HoldsTrayIcon(program->Pid()); }, 10s)) << program->output;

    StartStatusNotifierHost();
    std::string item;
    ASSERT_TRUE(CXDisplay::Until([&] { return !(item = RegisteredItem()).empty(); }, 5s)) << program->output;
    EXPECT_TRUE(CXDisplay::Until([&] { return !x.HoldsTrayIcon(program->Pid()); }, 5s)) << "in one tray only";
    EXPECT_NE(ItemProperty(item, "Title").find("Kavlo Network Adapter"), std::string::npos);
    EXPECT_NE(ItemProperty(item, "ToolTip").find("Kavlo Network Adapter"), std::string::npos);
    EXPECT_NE(ItemProperty(item, "IconPixmap").find("(22, 22, "), std::string::npos) << "the icon's picture";
    const std::string menuPath = ItemProperty(item, "Menu");
    ASSERT_NE(menuPath.find("/MenuBar"), std::string::npos) << menuPath;
    const std::string layout = Bus({"@" + item, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "@as []"});
    const size_t launch = layout.find("'label': <'Launch UI'>");
    ASSERT_NE(launch, std::string::npos) << layout;
    EXPECT_NE(layout.find("'label': <'Exit'>"), std::string::npos) << layout;
    EXPECT_NE(layout.find("'icon-data'"), std::string::npos) << layout;
    const size_t open = layout.rfind("(", launch);
    const std::string launchId = layout.substr(open + 1, layout.find(',', open) - open - 1);
    EXPECT_EQ(Bus({"@" + item, "/MenuBar", "com.canonical.dbusmenu.Event", launchId, "clicked", "<0>", "0"}), "()");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(program->Pid()).has_value(); }, 5s));

    sniHost.reset();
    EXPECT_TRUE(CXDisplay::Until([&] { return x.HoldsTrayIcon(program->Pid()); }, 5s))
        << "back in the XEmbed tray: " << program->output;
    program->Terminate();
    EXPECT_EQ(program->WaitForExit(), 0) << program->output;
}

struct MenuCase {
    const char* lang;
    const char* launch;
    const char* exit;
    const char* name;
};

class StatusNotifierTrayTest : public DesktopsTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(StatusNotifierTrayTest, TheHostDrawsTheTrayMenuAndItsCallsAreAnsweredAtOnce)
{
    const MenuCase& c = GetParam();
    StartStatusNotifierHost();
    auto program = Start({"hide"}, c.lang);
    std::string item;
    ASSERT_TRUE(CXDisplay::Until([&] { return !(item = RegisteredItem()).empty(); }, 10s)) << program->output;
    EXPECT_EQ(program->output.find("tray icons"), std::string::npos) << program->output;

    // The item names the program and exports its menu.
    EXPECT_NE(ItemProperty(item, "Title").find(c.name), std::string::npos) << ItemProperty(item, "Title");
    EXPECT_NE(ItemProperty(item, "ToolTip").find(c.name), std::string::npos) << ItemProperty(item, "ToolTip");
    const std::string menuPath = ItemProperty(item, "Menu");
    ASSERT_EQ(menuPath.find("NO_DBUSMENU"), std::string::npos) << menuPath;
    const std::string path = menuPath.substr(menuPath.find('/'), menuPath.find('\'', menuPath.find('/')) -
                                                                      menuPath.find('/'));
    const std::string layout = Bus({"@" + item, path, "com.canonical.dbusmenu.GetLayout", "0", "-1", "@as []"});
    const size_t launch = layout.find(std::string("'label': <'") + c.launch + "'>");
    const size_t exit = layout.find(std::string("'label': <'") + c.exit + "'>");
    ASSERT_NE(launch, std::string::npos) << layout;
    ASSERT_NE(exit, std::string::npos) << layout;
    EXPECT_LT(launch, exit) << layout;
    EXPECT_NE(layout.find("'icon-data'"), std::string::npos) << "each entry with its bitmap: " << layout;
    // The entry's id is the number that opens its parenthesis in the layout.
    auto entryId = [&](size_t labelAt) {
        const size_t open = layout.rfind("(", labelAt);
        return layout.substr(open + 1, layout.find(',', open) - open - 1);
    };

    // Launch UI, chosen in the host's menu.
    EXPECT_EQ(Bus({"@" + item, path, "com.canonical.dbusmenu.Event", entryId(launch), "clicked", "<0>", "0"}), "()");
    EXPECT_TRUE(CXDisplay::Until([&] { return MainWindow(program->Pid()).has_value(); }, 5s));

    // A host asking for the menu at the icon, twice, and clicking while it
    // is open: each call is answered at once.
    for (const char* method : {"ContextMenu", "ContextMenu", "Activate"})
        EXPECT_EQ(Bus({"@" + item, "/StatusNotifierItem", std::string("org.kde.StatusNotifierItem.") + method, "900",
                       "740"},
                      1),
                  "()")
            << method;

    // Exit, chosen in the host's menu, asks first as the other menus do.
    EXPECT_EQ(Bus({"@" + item, path, "com.canonical.dbusmenu.Event", entryId(exit), "clicked", "<0>", "0"}), "()");
    EXPECT_TRUE(CXDisplay::Until([&] { return x.Windows(program->Pid()).size() >= 2; }, 5s));
    EXPECT_TRUE(program->Running());
    program->Terminate();
    EXPECT_EQ(program->WaitForExit(), 0) << program->output;
}

// Weston headless, as GNOME's Wayland session is without a tray extension:
// no tray, and the compositor places the program's windows.
class WaylandTest : public testing::Test {
protected:
    std::unique_ptr<CZarnwellProcess> Start(const std::vector<std::string>& args, const std::string& display,
                                            const std::string& token = "")
    {
        return std::make_unique<CZarnwellProcess>(
            home, args,
            std::vector<std::string>{"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=" + weston->Socket(),
                                     "DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(),
                                     "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("config"),
                                     "XDG_ACTIVATION_TOKEN=" + token, "LANG=C.UTF-8"});
    }
    void Compositor(bool xwayland)
    {
        weston = std::make_unique<CWeston>(xwayland);
        if (!weston->Usable())
            GTEST_SKIP() << weston->Problem();
    }

    CPrivateBus bus;
    CTempDir home;
    std::unique_ptr<CWeston> weston;
};

TEST_F(WaylandTest, AWaylandClientWithoutATraySaysSoOnceWithoutToolkitWarningsAndASecondStartReachesIt)
{
    Compositor(false);
    auto first = Start({"hide"}, "");
    ASSERT_TRUE(first->WaitForOutput("no XEmbed tray")) << first->output;
    // With no tray to hide in, "hide" is ignored: the window is on the output.
    EXPECT_TRUE(CXDisplay::Until([&] { return weston->ShowsWindowOf(first->Pid()); }, 5s)) << first->output;
    auto second = Start({}, "", "launcher-token-1");
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->output, "");
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(weston->ShowsWindowOf(first->Pid()));
    first->Terminate();
    EXPECT_EQ(first->WaitForExit(), 0) << first->output;
    // Qt's X11 tray, made on Wayland, complained of a signal only X11 has.
    EXPECT_EQ(first->output.find("QObject::connect"), std::string::npos) << first->output;
    const std::string said = "no StatusNotifierItem host";
    EXPECT_EQ(first->output.find(said), first->output.rfind(said)) << first->output;
}

// Hidden in a StatusNotifierItem tray (KDE Plasma's, GNOME's extension), the
// window is on no output until a second start shows it.
TEST_F(WaylandTest, AWindowHiddenInTheTrayIsShownByASecondStart)
{
    Compositor(false);
    std::unique_ptr<CSpawnedProcess> host = StartStatusNotifierHost(bus, home);
    ASSERT_TRUE(host);
    auto first = Start({"hide"}, "");
    ASSERT_TRUE(first->WaitForOutput("zarnwell: running")) << first->output;
    // Past the first tick, which would have shown it had it not been hidden.
    EXPECT_FALSE(CXDisplay::Until([&] { return weston->ShowsWindowOf(first->Pid()); }, 4s)) << first->output;

    auto second = Start({}, "", "launcher-token-1");
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->output, "");
    EXPECT_TRUE(CXDisplay::Until([&] { return weston->ShowsWindowOf(first->Pid()); }, 5s)) << first->output;
    first->Terminate();
    EXPECT_EQ(first->WaitForExit(), 0) << first->output;
}

TEST_F(WaylandTest, ThroughXwaylandTheMainWindowOpensOnTheOutputAtTheTopRight)
{
    Compositor(true);
    CXDisplay x(weston->XDisplayName());
    ASSERT_TRUE(x.Usable()) << x.Problem();
    auto program = Start({}, weston->XDisplayName());
    std::optional<CXDisplay::Shown> main;
    auto shown = [&] {
        for (const CXDisplay::Shown& window : x.Windows(program->Pid()))
            if (window.height > 300 && !window.iconic)
                main = window;
        return main && main->y == 80;
    };
    // Made at the output's corner and moved after, the window stayed there.
    EXPECT_TRUE(CXDisplay::Until(shown, 10s)) << (main ? std::to_string(main->x) + "," + std::to_string(main->y)
                                                        : std::string("no window")) << program->output;
    ASSERT_TRUE(main);
    EXPECT_EQ(main->x + main->width, 1024 - 80);
    program->Terminate();
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST(SwayTest, ATilingCompositorFloatsTheWindowAtItsOwnSize)
{
    CSway sway;
    if (!sway.Usable())
        GTEST_SKIP() << sway.Problem();
    CPrivateBus bus;
    CTempDir home;
    CZarnwellProcess program(home, {},
                             {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=" + sway.Socket(), "DISPLAY=",
                              "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "HOME=" + home.Path(),
                              "XDG_CONFIG_HOME=" + home.File("config"), "LANG=C.UTF-8"});
    std::string held;
    // Tiled, it was stretched over the output ("con 1024x743") and its skin broke.
    EXPECT_TRUE(CXDisplay::Until([&] { return (held = sway.Holds("zarnwell")) == "floating_con 275x455"; }, 10s))
        << held << "\n" << program.output;
    program.Terminate();
    EXPECT_EQ(program.WaitForExit(), 0) << program.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusNotifierTrayTest,
                         testing::Values(MenuCase{"C.UTF-8", "Launch UI", "Exit", "Kavlo Network Adapter"},
                                         MenuCase{"zh_CN.UTF-8", "打开主界面", "退出", "Kavlo 无线网卡"}),
                         [](const auto& info) { return std::string(info.param.lang).substr(0, 2) == "zh"
                                                           ? std::string("Chinese")
                                                           : std::string("English"); });

} // namespace
