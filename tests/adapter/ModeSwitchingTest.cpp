/*
 * Tests the adapter's switching between station and access-point mode at two levels.
 * ModeSequenceTest runs the switches over a scripted library whose mode, radio and
 * hosted-access-point answers the test sets, and it checks the exact order of the driver calls
 * recorded and the programs started through the launcher. ModeSwitchingTest runs them over the
 * simulated machine, advancing the mock clock until modeSwitching clears. It then checks what the
 * world shows: the access point, sharing, the DHCP server, addresses, the stored mode and which
 * phones join. Both fixtures join the mock clock when built and reset the adapter before leaving
 * the clock.
 */
#include "platform/CProgramHost.h"
#include "sim/CSimMachine.h"
#include "tests/adapter/StationFixture.h"
#include "tests/support/CQuietSystem.h"

using namespace std::chrono_literals;

namespace {

// The registry key whose Name value gives the connection name that the station switch passes to
// ipconfig.
const char* const connectionKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\Kavlo USB\\Connection";

// An adapter in access-point mode with its radio off, and the system's hosted
// access point as the test sets it.
class CModeLibrary : public CStationLibrary {
public:
    using CStationLibrary::CStationLibrary;

    // Mode and hosted answers come from atomics that the test changes between switches, and a
    // switch may read them from its own thread. The radio always reads as off, so every switch
    // ends by turning it on.
    bool RT_AP_GetIsAPMode() override { return apMode; }
    bool RT_GetIsRadioOff() override { return true; }
    bool RT_ACM_SoftAP_IsEnable() override { return hostedEnabled; }
    int RT_ACM_SoftAP_GetStatus() override { return hostedStatus; }

    std::atomic<bool> apMode = true;
    std::atomic<bool> hostedEnabled = false;
    std::atomic<int> hostedStatus = 0;
};

class CRecordingHost : public CProgramHost {
public:
    // Records each argv under the mutex and reports success. Listing finds no processes and
    // termination always fails.
    bool Start(const std::vector<std::string>& argv) override
    {
        std::lock_guard lock(mutex);
        started.push_back(argv);
        return true;
    }
    void ListProcesses(std::vector<CProcessEntry>&) override {}
    bool Terminate(uint32_t) override { return false; }
    // Returns a copy taken under the lock, so a check cannot race a start made on the switch's
    // thread.
    std::vector<std::vector<std::string>> Started()
    {
        std::lock_guard lock(mutex);
        return started;
    }

private:
    std::mutex mutex;
    std::vector<std::vector<std::string>> started;
};

class ModeSequenceTest : public ::testing::Test {
protected:
    ModeSequenceTest()
    {
        clock.Participate();
        // Both programs start through the recording host; the prefix in exeDir shows up in the
        // recorded argv as "/opt/zarnwell/DORAVEZ".
        launcher.Host("ipconfig", &host);
        launcher.Host("DORAVEZ", &host);
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, services);
        strcpy(adapter->adapterName, "Kavlo USB");
        adapter->exeDir = "/opt/zarnwell/";
    }
    ~ModeSequenceTest() override
    {
        // The adapter goes first, while the clock is still joined.
        adapter.reset();
        clock.Leave();
    }

    // Members are built in declaration order: the registry needs state, the library needs clock,
    // the recorder needs the library, and services needs all of these before the adapter uses
    // them.
    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CModeLibrary library{clock};
    CRecordingDriverLibrary recorder{library};
    CNoSystemAdapters systemAdapters;
    CRecordingHost host;
    CLauncher launcher;
    CNoSharingService sharing;
    CQuietSystem system;
    CPlatformServices services{clock, system, registry, systemAdapters, launcher, sharing};
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

// The switch to the access point begins by clearing the adapter's address.
const char* const AddressCleared = "RT_SetNicTcpipAddr(\"Kavlo USB\",1,\"\",\"\",\"\",\"\")";

// The calls that turn sharing off, in order. They appear both when leaving the access point and
// when a running hosted access point is stopped.
const Lines SharingOff = {
    "ICS_Ordinal3(0,\"\",\"\")", "ICS_Ordinal2(0,\"\",\"\")", "ICS_Ordinal5(\"\")", "RT_DisableSoftAP_ICS()",
    "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",1,\"\",\"\")",
};

TEST_F(ModeSequenceTest, AStationOnlyForgetsTheButtonAndTurnsTheRadioOn)
{
    // With the adapter not in access-point mode, the switch only clears the push-button status,
    // checks the mode and turns on the radio that reads as off. It starts nothing, and it has
    // finished by the time SwitchToStation returns.
    library.apMode = false;
    adapter->SwitchToStation();
    EXPECT_EQ(recorder.Calls(), (Lines{"RT_Set_HW_PBCStatus()", "RT_AP_GetIsAPMode()", "RT_GetIsRadioOff()",
                                       "RT_SetRadioOff(0)"}));
    EXPECT_TRUE(host.Started().empty());
    EXPECT_TRUE(adapter->modeSwitchDone);
    EXPECT_FALSE(adapter->modeSwitching);
}

TEST_F(ModeSequenceTest, LeavingTheAccessPointReleasesAndRenewsTheConnectionByItsWholeName)
{
    // Quotes, shell characters and a trailing backslash must reach ipconfig as one argv element,
    // unchanged.
    for (const std::string& name : {std::string("Wireless Network Connection 2"), std::string("Wi-Fi \"Home\""),
                                    std::string("a;b $(reboot) `id`"), std::string("ends in \\")}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, connectionKey));
        ASSERT_TRUE(registry.SetString(HiveLocalMachine, connectionKey, "Name", name));
        recorder.ClearCalls();
        // A fresh host for each name, so Started shows only this switch's programs; the shared
        // host is put back at the end of the loop.
        CRecordingHost fresh;
        launcher.Host("ipconfig", &fresh);
        launcher.Host("DORAVEZ", &fresh);
        adapter->SwitchToStation();
        const Lines expected = Lines{"RT_Set_HW_PBCStatus()", "RT_AP_GetIsAPMode()"} + SharingOff +
                               Lines{"RT_AP_SwitchToStationMode()",
                                     "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",1,\"\",\"\")",
                                     "RT_GetIsRadioOff()", "RT_SetRadioOff(0)"};
        EXPECT_EQ(recorder.Calls(), expected);
        // DORAVEZ -q is started twice, then release and renew, each taking the whole name as its
        // last argument.
        EXPECT_EQ(fresh.Started(), (std::vector<std::vector<std::string>>{{"/opt/zarnwell/DORAVEZ", "-q"},
                                                                         {"/opt/zarnwell/DORAVEZ", "-q"},
                                                                         {"ipconfig", "/release", name},
                                                                         {"ipconfig", "/renew", name}}));
        launcher.Host("ipconfig", &host);
        launcher.Host("DORAVEZ", &host);
    }

    // Without a name the commands still run, with an empty one.
    registry.DeleteValue(HiveLocalMachine, connectionKey, "Name");
    adapter->SwitchToStation();
    std::vector<std::vector<std::string>> started = host.Started();
    ASSERT_GE(started.size(), 2u);
    // Renew is started last, so the second from the end is the release, with an empty name.
    EXPECT_EQ(started[started.size() - 2], (std::vector<std::string>{"ipconfig", "/release", ""}));
}

TEST_F(ModeSequenceTest, TheHostedAccessPointGivesTheAdapterBackBeforeTheSwitch)
{
    struct Case {
        const char* name;
        bool enabled;
        int status;
        Lines calls;
    };
    const Lines start = {AddressCleared, "RT_ACM_SoftAP_IsEnable()"};
    // Running (status 2): status is read, sharing is turned off, then the hosted access point is
    // stopped and disabled. Idle (status 1): it is only disabled. None: no call follows the enable
    // query.
    const Case cases[] = {
        {"running", true, 2,
         start + Lines{"RT_ACM_SoftAP_GetStatus()"} + SharingOff +
             Lines{"RT_ACM_SoftAP_Stop()", "RT_ACM_SoftAP_Enable(0)"}},
        {"idle", true, 1, start + Lines{"RT_ACM_SoftAP_GetStatus()", "RT_ACM_SoftAP_Enable(0)"}},
        {"none", false, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.hostedEnabled = c.enabled;
        library.hostedStatus = c.status;
        recorder.ClearCalls();
        adapter->SwitchToSoftAp();
        Lines calls = recorder.Calls();
        // Only the calls before RT_ACM_Delete_AllProfiles differ between cases; the calls after it
        // are checked as the same for all.
        auto end = std::find(calls.begin(), calls.end(), "RT_ACM_Delete_AllProfiles()");
        ASSERT_NE(end, calls.end());
        EXPECT_EQ(Lines(calls.begin(), end), c.calls);
        // Then the access-point mode, a second time only when it did not take at once.
        EXPECT_EQ(*(end + 1), "RT_AP_SwitchToAPMode()");
        EXPECT_EQ(*(end + 2), "RT_AP_SwitchToAPMode()");
        EXPECT_EQ(*(end + 3), "RT_AP_GetIsAPMode()");
        EXPECT_EQ(*(end + 4), "RT_GetIsRadioOff()");
    }
}

TEST_F(ModeSequenceTest, TheStartersStoreTheModeAndRestoreModeFollowsIt)
{
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "Software\\Kavlo\\Zarnwell"));
    // Starting the switch stores mode 1 both in networkMode and in the registry at once, and
    // modeSwitching is already set when the call returns.
    adapter->BeginSoftApMode();
    EXPECT_EQ(adapter->networkMode, 1);
    EXPECT_EQ(adapter->LoadNetworkMode(), 1);
    EXPECT_TRUE(adapter->modeSwitching);
    adapter->BeginStationMode();
    EXPECT_EQ(adapter->LoadNetworkMode(), 0);
    // 60 s of mock time lets the switch's thread finish and clear modeSwitching.
    clock.FastForwardBy(60s);
    EXPECT_FALSE(adapter->modeSwitching);

    // Restoring: the idle hosted access point is let go; then the remembered mode.
    struct Case {
        const char* name;
        int networkMode;
        int osKind;
        Lines calls;
        const char* switchStart;
    };
    // With hosted enabled and status 0, RestoreMode both stops and disables it before acting on
    // the stored mode.
    const Lines hosted = {"RT_ACM_SoftAP_IsEnable()", "RT_ACM_SoftAP_GetStatus()", "RT_ACM_SoftAP_Stop()",
                          "RT_ACM_SoftAP_Enable(0)"};
    // Mode 0 only checks the mode, then the station switch begins with RT_Set_HW_PBCStatus. Mode 1
    // switches to access-point mode first, then the access-point switch begins with the address
    // cleared. osKind 6 makes no hosted calls at all.
    const Case cases[] = {
        {"station, in access-point mode", 0, 13, hosted + Lines{"RT_AP_GetIsAPMode()"}, "RT_Set_HW_PBCStatus()"},
        {"access point", 1, 13, hosted + Lines{"RT_AP_SwitchToAPMode()", "RT_AP_GetIsAPMode()"}, AddressCleared},
        {"access point before Windows 7", 1, 6, {"RT_AP_SwitchToAPMode()", "RT_AP_GetIsAPMode()"}, AddressCleared},
    };
    library.hostedEnabled = true;
    library.hostedStatus = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adapter->networkMode = c.networkMode;
        adapter->osKind = c.osKind;
        recorder.ClearCalls();
        adapter->RestoreMode();
        EXPECT_EQ(adapter->LoadNetworkMode(), c.networkMode);
        // The switch it started runs on its own thread, and may already have
        // ended: RestoreMode's calls come first, the switch's right after.
        clock.FastForwardBy(60s);
        EXPECT_FALSE(adapter->modeSwitching);
        Lines calls = recorder.Calls();
        // Strictly greater, so at least one call follows RestoreMode's own: the first call of the
        // switch it started.
        ASSERT_GT(calls.size(), c.calls.size());
        EXPECT_EQ(Lines(calls.begin(), calls.begin() + c.calls.size()), c.calls);
        EXPECT_EQ(calls[c.calls.size()], c.switchStart) << "a switch was started";
    }
}

// The adapter service over the simulated PC: a plugged adapter, an Ethernet
// connection to share, and the registry key of the adapter's connection.
class ModeSwitchingTest : public ::testing::Test {
protected:
    ModeSwitchingTest()
    {
        clock.Participate();
        SimConnection ethernet;
        ethernet.name = "Local Area Connection";
        ethernet.speedMbps = 1000;
        std::string error;
        // The Ethernet connection gives the access point something to share.
        EXPECT_TRUE(world.AddConnection(ethernet, error)) << error;
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, machine.services);
        adapter->exeDir = "/opt/zarnwell/";
        strcpy(adapter->apDefaultSsid, "Zarnwell_");
        adapter->StartDeviceWatch();
        adapter->StartTicker();
        // 3 s of mock time let the device watch find the plugged adapter and bring it to
        // AdapterReady.
        clock.FastForwardBy(3s);
        EXPECT_EQ(adapter->adapterState, AdapterReady);
    }
    ~ModeSwitchingTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    // Runs the switch to its end; false when it never ended.
    bool Switched()
    {
        // At most 120 one-second steps; a switch still running after that counts as never ended.
        for (int second = 0; second < 120 && adapter->modeSwitching; ++second)
            clock.FastForwardBy(1s);
        return !adapter->modeSwitching;
    }
    bool ModeStored(uint32_t& mode)
    {
        return registry.QueryNumber(HiveLocalMachine, "Software\\Kavlo\\Zarnwell", "NetworkMode", mode);
    }
    size_t Count(const std::string& call)
    {
        size_t n = 0;
        for (const std::string& line : recorder.Calls())
            n += line == call;
        return n;
    }

    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CQuietSystem system;
    CSimMachine machine{clock, system, registry};
    CSimWorld& world = machine.world;
    CRecordingDriverLibrary recorder{machine.library};
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

TEST_F(ModeSwitchingTest, TheFirstSwitchStoresTheAccessPointAndTheModeOnAMachineThatHasStoredNothingYet)
{
    adapter->BeginSoftApMode();
    // Preset to 7, so a query that succeeds without writing would show.
    uint32_t mode = 7;
    ASSERT_TRUE(ModeStored(mode)) << "the first shift is remembered at a restart";
    EXPECT_EQ(mode, 1u);
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
    VuvProfile first = {};
    // APProfile is made by the first switch, and its SSID and passphrase are what the simulated
    // access point must use.
    ASSERT_TRUE(adapter->LoadProfile("APProfile", first));
    SimStatus status = world.Status();
    EXPECT_TRUE(status.apMode && status.softApRunning);
    EXPECT_EQ(status.softApSsid, first.ssid);
    EXPECT_EQ(status.softApSecurity, SecurityWpaPsk);
    EXPECT_EQ(status.softApPassphrase, first.passphrase);
    EXPECT_EQ(status.sharedConnection, "Local Area Connection");
    EXPECT_NE(status.dhcpServerPid, 0u);
    EXPECT_EQ(status.address, "192.168.159.1");
    EXPECT_STREQ(adapter->internetConnection, "Local Area Connection");

    // Back to the station, stored too.
    adapter->BeginStationMode();
    ASSERT_TRUE(Switched());
    ASSERT_TRUE(ModeStored(mode));
    EXPECT_EQ(mode, 0u);
    status = world.Status();
    EXPECT_FALSE(status.apMode);
    EXPECT_FALSE(status.sharing);
    EXPECT_EQ(status.dhcpServerPid, 0u);
    EXPECT_EQ(status.address, "0.0.0.0") << "automatic addressing again";

    adapter->BeginSoftApMode();
    ASSERT_TRUE(ModeStored(mode));
    EXPECT_EQ(mode, 1u);
    ASSERT_TRUE(Switched());
    // The third switch reuses the stored SSID instead of making a new default.
    EXPECT_EQ(world.Status().softApSsid, first.ssid) << "the default is made once";
}

TEST_F(ModeSwitchingTest, APhoneIsCountedOnlyWithTheRightPassphrase)
{
    adapter->BeginSoftApMode();
    ASSERT_TRUE(Switched());
    VuvProfile profile = adapter->SoftApProfile();
    for (auto [name, passphrase] : {std::pair<const char*, std::string>{"Anna", profile.passphrase},
                                    {"Guest", "wrong-one"}}) {
        SimPhone phone;
        phone.name = name;
        phone.passphrase = passphrase;
        std::string error;
        ASSERT_TRUE(world.AddPhone(phone, error)) << error;
    }
    clock.FastForwardBy(1s);
    std::vector<StationEntry> clients;
    adapter->RefreshStationList(clients);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(world.Phones()[0].address, "192.168.159.2");
    EXPECT_EQ(world.Phones()[1].state, PhoneRefused);
    // A minute on, the count is still one: the refused phone has not got in later and the joined
    // one stayed.
    clock.FastForwardBy(60s);
    adapter->RefreshStationList(clients);
    EXPECT_EQ(clients.size(), 1u);
}

// The settings editor's OK applies the access point's settings again while
// sharing and the DHCP server run. At no moment may a phone that does not
// know the password join it, nor be given an address.
TEST_F(ModeSwitchingTest, NoPhoneWithoutThePasswordJoinsWhileTheSettingsAreApplied)
{
    SimAdapterSettings quick = world.Settings();
    quick.linkDelay = 100ms; // phones nearby try a moment after the access point appears
    world.Configure(quick);
    // The new settings take a new session: the adapter starts over, as after a replug.
    world.Unplug();
    clock.FastForwardBy(1s);
    world.Plug();
    clock.FastForwardBy(3s);
    ASSERT_EQ(adapter->adapterState, AdapterReady);
    adapter->BeginSoftApMode();
    ASSERT_TRUE(Switched());
    ASSERT_TRUE(adapter->modeSwitchDone);
    const VuvProfile profile = adapter->SoftApProfile();
    for (auto [name, passphrase] : {std::pair<const char*, std::string>{"Owner", profile.passphrase},
                                    {"Intruder", ""}}) {
        SimPhone phone;
        phone.name = name;
        phone.ssid = profile.ssid;
        phone.passphrase = passphrase;
        std::string error;
        ASSERT_TRUE(world.AddPhone(phone, error)) << error;
    }
    clock.FastForwardBy(1s);
    ASSERT_EQ(world.Phones()[0].state, PhoneJoined);
    ASSERT_EQ(world.Phones()[1].state, PhoneRefused);

    NetworkDescription settings = {};
    adapter->GetSoftApSettings(settings);
    // Applying the very settings just read, as the editor's OK does.
    adapter->ApplySoftApSettings(settings);
    // Checked every 25 ms for 5 s, so any moment the intruder joined or held an address would be
    // seen.
    for (Ms t = 0ms; t < 5s; t += 25ms) {
        clock.FastForwardBy(25ms);
        SimPhoneView intruder = world.Phones()[1];
        EXPECT_NE(intruder.state, PhoneJoined) << "at " << t.count() << " ms";
        EXPECT_EQ(intruder.address, "") << "at " << t.count() << " ms";
    }
    EXPECT_EQ(world.Phones()[0].state, PhoneJoined);
    EXPECT_EQ(world.Status().softApSecurity, SecurityWpaPsk);
}

TEST_F(ModeSwitchingTest, WithoutAConnectionToShareTheSwitchFailsAndTheRetryTriesThreeTimesMore)
{
    // With the shared connection down, the switch ends but is not marked done, no connection is
    // chosen, and the access point still runs.
    world.SetConnectionUp("Local Area Connection", false);
    adapter->BeginSoftApMode();
    ASSERT_TRUE(Switched());
    EXPECT_FALSE(adapter->modeSwitchDone);
    EXPECT_STREQ(adapter->internetConnection, "");
    EXPECT_TRUE(world.Status().softApRunning) << "the access point runs, without an address for its clients";

    recorder.ClearCalls();
    adapter->BeginSoftApRetry();
    ASSERT_TRUE(Switched());
    EXPECT_FALSE(adapter->modeSwitchDone);
    // Sharing is set up once, then three times more, before the final two checks.
    EXPECT_EQ(Count("ICS_Ordinal5(\"\")"), 4u);
    EXPECT_EQ(Count("ICS_Ordinal3(0,\"\",\"\")"), 4u + 4u);

    // The connection is back: the retry succeeds.
    world.SetConnectionUp("Local Area Connection", true);
    adapter->BeginSoftApRetry();
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
}

TEST_F(ModeSwitchingTest, TheHostedAccessPointIsStoppedBeforeTheSwitch)
{
    SimComputerSettings computer;
    // The simulated computer's hosted network is running at the start; after the switch it is
    // disabled while the adapter's own access point runs.
    computer.hostedNetwork = HostedRunning;
    world.ConfigureComputer(computer);
    adapter->BeginSoftApMode();
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
    SimStatus status = world.Status();
    EXPECT_EQ(status.hostedNetwork, HostedDisabled);
    EXPECT_TRUE(status.softApRunning);
}

TEST_F(ModeSwitchingTest, AfterAReplugTheAccessPointComesBack)
{
    adapter->BeginSoftApMode();
    ASSERT_TRUE(Switched());
    ASSERT_TRUE(world.Unplug());
    clock.FastForwardBy(1s);
    // 1 s after the unplug the device watch has seen the adapter go.
    EXPECT_EQ(adapter->adapterState, AdapterNone);
    recorder.ClearCalls();
    ASSERT_TRUE(world.Plug());
    clock.FastForwardBy(1s);
    EXPECT_EQ(adapter->adapterState, AdapterInitialising);
    // The pause, then the access-point mode before the adapter is ready.
    clock.FastForwardBy(3s);
    EXPECT_TRUE(world.Status().apMode);
    EXPECT_EQ(adapter->adapterState, AdapterReady);
    // The switch resumes on its own from the stored mode; no Begin call is made after the replug.
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
    SimStatus status = world.Status();
    EXPECT_TRUE(status.softApRunning);
    EXPECT_EQ(status.address, "192.168.159.1");
    // Since the replug, no site survey call has been recorded at all.
    EXPECT_TRUE(recorder.CallsStartingWith("RT_SiteSurveyEx").empty()) << "no survey in access-point mode";
}

} // namespace
