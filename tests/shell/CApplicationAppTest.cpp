/*
 * Tests how CApplicationApp starts, using a scripted system that reports a chosen module path, OS
 * version, elevation and locale and records relaunch requests instead of performing them. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder, so each test's single-instance lock and
 * socket live there. It also keeps the registry in another temporary folder. Each test builds an
 * app with Make, calls StartUp with command-line arguments, and checks the fields StartUp filled
 * in, the workers it started, and what it wrote to stderr. Resetting `app` releases that instance
 * so a later one can start in the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "platform/CRegistry.h"
#include "platform/CSystem.h"
#include "platform/MockClock.h"
#include "platform/ProcessInfo.h"
#include "shell/CApplicationApp.h"
#include "tests/adapter/AdapterFixture.h"
#include "tests/support/CNoSharingService.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

// Stands in for the platform's system queries. Each answer comes from a public field that a test
// sets before Make.
class CScriptedSystem : public CSystem {
public:
    std::string ModulePath() override { return modulePath; }
    COsVersionInfo OsVersion() override { return version; }
    bool IsWow64() override { return false; }
    bool IsElevated() override { return elevated; }
    // Records the request so tests can check which exe, arguments and folder a relaunch would use.
    void RelaunchElevated(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& dir) override
    {
        relaunches.push_back({exe, args, dir});
    }
    uint32_t DefaultLocaleId() override { return locale; }

    struct Relaunch {
        std::string exe;
        std::vector<std::string> args;
        std::string dir;
    };
    // Defaults to the test executable's own path. A test can replace it to pose as an installed
    // program.
    std::string modulePath = ::ModulePath();
    COsVersionInfo version{2, 10, 0};
    uint32_t locale = 1033;
    // Defaults to elevated so that StartUp normally goes past the elevation check.
    bool elevated = true;
    std::vector<Relaunch> relaunches;
};

class ApplicationStartTest : public ::testing::Test {
protected:
    // The runtime folder is set before any app exists, so every instance in a test shares one lock
    // and one socket location.
    ApplicationStartTest()
    {
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        clock.Participate();
    }
    ~ApplicationStartTest() override
    {
        // The app is destroyed before the clock leaves, so its teardown still runs while the mock
        // clock is joined.
        app.reset();
        clock.Leave();
    }
    CApplicationApp& Make()
    {
        // The previous app, if any, is destroyed only after the new one is constructed. That
        // happens during this assignment, before the caller's StartUp.
        app = std::make_unique<CApplicationApp>(library, services);
        return *app;
    }

    CTempDir runtime;
    CTempDir state;
    CMockClock clock;
    // The registry is declared after `state`, whose path it needs. `services` is declared after
    // everything it refers to for the same reason.
    CRegistry registry{state.Path()};
    CScriptedSystem system;
    CScriptedLibrary library;
    CFixedSystemAdapters systemAdapters;
    CLauncher launcher;
    CNoSharingService sharing;
    CPlatformServices services{clock, system, registry, systemAdapters, launcher, sharing};
    std::unique_ptr<CApplicationApp> app;
};

TEST_F(ApplicationStartTest, HideOnlyForTheSingleExactArgument)
{
    struct Case {
        std::vector<std::string> args;
        int hidden;
    };
    // Only a single argument spelled exactly "hide" sets startHidden to 1. Case changes, a leading
    // or trailing space, or an extra argument all give 0.
    for (const Case& c : {Case{{"hide"}, 1}, Case{{}, 0}, Case{{"Hide"}, 0}, Case{{" hide"}, 0},
                          Case{{"hide", "x"}, 0}, Case{{"hide "}, 0}}) {
        CApplicationApp& a = Make();
        ASSERT_TRUE(a.StartUp(c.args));
        // On failure, this names the first argument and the argument count, e.g. "hide x2".
        EXPECT_EQ(a.startHidden, c.hidden) << (c.args.empty() ? "" : c.args[0]) << " x" << c.args.size();
        app.reset();
    }
}

TEST_F(ApplicationStartTest, SecondInstanceInTheSameSessionEndsAtOnce)
{
    CApplicationApp& first = Make();
    ASSERT_TRUE(first.StartUp({}));
    // The second copy uses the same services and runtime folder, so it finds the first copy's
    // lock. It stops before starting any worker.
    CApplicationApp second(library, services);
    EXPECT_FALSE(second.StartUp({}));
    EXPECT_FALSE(second.adapter.workers[CAdapterWirelessZadidar::SlotTicker].HasThread());
    EXPECT_TRUE(first.adapter.workers[CAdapterWirelessZadidar::SlotTicker].HasThread());
}

TEST_F(ApplicationStartTest, WithoutAnyLockFileItEndsWithAMessageInsteadOfRunningUnguarded)
{
    // Restores the variable when the test ends, so the broken path does not leak into other tests.
    CSavedEnvironment environment{"ZARNWELL_STATE_DIR"};
    // A plain file named "file" means "file/state" can never become a folder. Together with a
    // missing runtime folder, this leaves nowhere for the lock file.
    std::ofstream(runtime.File("file")) << "x";
    setenv("XDG_RUNTIME_DIR", runtime.File("missing").c_str(), 1);
    setenv("ZARNWELL_STATE_DIR", runtime.File("file/state").c_str(), 1);
    bool servicesStarted = false;
    CApplicationApp& a = Make();
    // Replacing the hook shows whether StartUp got as far as starting services.
    a.startServices = [&] { servicesStarted = true; };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a.StartUp({}));
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("zarnwell: cannot make the single-instance lock file"), std::string::npos) << message;
    EXPECT_NE(a.exitStatus, 0);
    EXPECT_FALSE(servicesStarted);
    EXPECT_FALSE(a.adapter.workers[CAdapterWirelessZadidar::SlotTicker].HasThread());
}

// A socket's path has room for 107 bytes: past that neither copy can reach
// the other, and each says so instead of a second start doing nothing.
TEST_F(ApplicationStartTest, ASocketPathTooLongIsSaidByBothCopies)
{
    // A 110-character folder name alone pushes the socket path past its 107-byte room.
    const std::string deep = runtime.File(std::string(110, 'r'));
    std::filesystem::create_directory(deep);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    const std::string door = deep + "/Application_Q7K2X.sock";
    CApplicationApp& first = Make();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(first.StartUp({}));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zarnwell: " + door + " is too long for a socket, so starting it again cannot show this window"),
              std::string::npos)
        << said;
    // Exactly one newline means this message is the only thing the first copy wrote.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    CApplicationApp second(library, services);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(second.StartUp({}));
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zarnwell: " + door + " is too long for a socket, so the running copy cannot be asked"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(ApplicationStartTest, WithoutElevationOnlyAnElevatedCopyIsAskedFor)
{
    system.elevated = false;
    bool servicesStarted = false;
    CApplicationApp& a = Make();
    a.startServices = [&] { servicesStarted = true; };
    // The "hide" argument is expected to reach the relaunch unchanged.
    EXPECT_FALSE(a.StartUp({"hide"}));
    EXPECT_FALSE(servicesStarted);
    EXPECT_FALSE(a.adapter.workers[CAdapterWirelessZadidar::SlotTicker].HasThread());
    EXPECT_FALSE(a.adapter.workers[CAdapterWirelessZadidar::SlotDeviceWatch].HasThread());
    ASSERT_EQ(system.relaunches.size(), 1u);
    EXPECT_EQ(system.relaunches[0].exe, a.exePath);
    EXPECT_EQ(system.relaunches[0].args, std::vector<std::string>{"hide"});
    EXPECT_EQ(system.relaunches[0].dir, a.exeDir);

    // The mutex was let go, so the elevated copy can run.
    app.reset();
    system.elevated = true;
    EXPECT_TRUE(Make().StartUp({}));
}

TEST_F(ApplicationStartTest, OlderSystemsSkipTheElevationCheck)
{
    system.elevated = false;
    // Below some version, the non-elevated copy still starts, sets osKind to 3 and asks for no
    // relaunch.
    system.version = {2, 5, 1}; // XP
    CApplicationApp& a = Make();
    EXPECT_TRUE(a.StartUp({}));
    EXPECT_EQ(a.osKind, 3);
    EXPECT_TRUE(system.relaunches.empty());
}

TEST_F(ApplicationStartTest, StoredModeDecidesTheModeShown)
{
    const std::string root = "Software\\Kavlo\\Zarnwell";
    registry.CreateKey(HiveLocalMachine, root);
    // A stored 1 or 5 gives soft AP and a stored 0 gives station. The adapter's networkMode
    // follows as 1 or 0.
    for (auto [stored, mode] : {std::pair{1u, ModeSoftAp}, {5u, ModeSoftAp}, {0u, ModeStation}}) {
        registry.SetNumber(HiveLocalMachine, root, "NetworkMode", stored);
        CApplicationApp& a = Make();
        ASSERT_TRUE(a.StartUp({}));
        EXPECT_EQ(a.currentMode, mode) << stored;
        EXPECT_EQ(a.adapter.networkMode, mode == ModeSoftAp ? 1 : 0);
        app.reset();
    }
    // With no stored value at all, the mode falls back to station.
    registry.DeleteValue(HiveLocalMachine, root, "NetworkMode");
    EXPECT_TRUE(Make().StartUp({}));
    EXPECT_EQ(app->currentMode, ModeStation);
}

TEST_F(ApplicationStartTest, PathsAndVersionOfTheRunningExecutable)
{
    CApplicationApp& a = Make();
    ASSERT_TRUE(a.StartUp({}));
    EXPECT_EQ(a.exeDir.back(), '/');
    // exePath must start with exeDir, and exeDir must end with '/'.
    EXPECT_EQ(a.exePath.rfind(a.exeDir, 0), 0u);
    EXPECT_EQ(a.versionText, "V"); // test executables carry no version record
    EXPECT_EQ(&App(), &a);
}

TEST_F(ApplicationStartTest, TheInstallFolderIsTheSystemsModulePathsAndTheAdapterGetsWhatItNeedsFromIt)
{
    // ZARNWELL_BIN_DIR must be set for this test. Every expected path is built from it.
    const std::string bin = std::string(getenv("ZARNWELL_BIN_DIR")) + "/";
    system.modulePath = bin + "zarnwell";
    // Locale 2052 maps to lcid 0x0804, which is the same number. Both locales keep the same SSID
    // prefix.
    for (auto [locale, lcid, prefix] : {std::tuple{1033u, 1033u, "Kavlo_"}, {2052u, 0x0804u, "Kavlo_"}}) {
        system.locale = locale;
        CApplicationApp& a = Make();
        ASSERT_TRUE(a.StartUp({}));
        EXPECT_EQ(a.exePath, bin + "zarnwell");
        EXPECT_EQ(a.exeDir, bin);
        EXPECT_EQ(a.versionText, "V" ZARNWELL_TEST_VERSION); // the built program's record
        EXPECT_EQ(a.language.lcid, lcid);
        // Skin files are looked up under the install folder taken from the module path.
        EXPECT_EQ(a.skin.mainBack, bin + "Skin/main_back.bmp");
        // Handed to the adapter before its workers started.
        EXPECT_EQ(a.adapter.exeDir, bin);
        EXPECT_EQ(a.adapter.lcid, lcid);
        EXPECT_STREQ(a.adapter.apDefaultSsid, prefix);
        EXPECT_EQ(a.adapter.osKind, a.osKind);
        app.reset();
    }
}

} // namespace
