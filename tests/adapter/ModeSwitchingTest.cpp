#include <set>

#include "platform/CProgramHost.h"
#include "platform/CodePage.h"
#include "sim/CSimMachine.h"
#include "tests/adapter/StationFixture.h"
#include "tests/support/CQuietSystem.h"

using namespace std::chrono_literals;

namespace {

const char* const connectionKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\Kavlo USB\\Connection";

// An adapter in access-point mode with its radio off, and the system's hosted
// access point as the test sets it. Its access point is up at the first
// look; the PC has one connection to share, its sharing takes unless the test
// says otherwise, and the DHCP server answers on the address the adapter took.
class CModeLibrary : public CStationLibrary {
public:
    using CStationLibrary::CStationLibrary;

    bool RT_AP_GetIsAPMode() override { return apMode; }
    bool RT_GetIsRadioOff() override { return true; }
    bool RT_ACM_SoftAP_IsEnable() override { return hostedEnabled; }
    int RT_ACM_SoftAP_GetStatus() override { return hostedStatus; }
    void RT_GetStatusLinkInfo(int& state, int&, char*, int, uint8_t (&)[6]) override { state = DriverLinkAccessPoint; }
    void ICS_Ordinal1(const char*, ConnectionTable& table, int& count, int) override
    {
        strcpy(table.entries[0].name, "Ethernet");
        table.entries[0].characteristics = 1;
        table.entries[0].status = 2;
        count = 1;
    }
    void ICS_Ordinal3(int& enabled, char (&)[50], char (&)[128]) override { enabled = sharingTakes; }
    bool RT_Check_Current_NIC_IPAddress(const char*, const char*) override { return true; }
    bool RT_Check_VuvDHCP_Port_Work() override { return true; }
    bool GetIpInformation(const MacAddressBuffer&, IpInformation& info) override
    {
        strcpy(info.address1, addressShown ? "192.168.159.1" : "169.254.7.7");
        return true;
    }

    std::atomic<bool> apMode = true;
    std::atomic<bool> hostedEnabled = false;
    std::atomic<int> hostedStatus = 0;
    std::atomic<bool> sharingTakes = true;
    std::atomic<bool> addressShown = false; // the adapter shows the access point's address
};

// Notes when each call is made, by its name.
class CTimedLibrary : public CDriverLibrary {
public:
    CTimedLibrary(CDriverLibrary& library, CClock& clock) : library(library), clock(clock) {}

#define ZARNWELL_TIMED(result, name, params, args) \
    result name params override                    \
    {                                              \
        Note(#name);                               \
        return library.name args;                  \
    }
    ZARNWELL_DRIVER_FUNCTIONS(ZARNWELL_TIMED)
#undef ZARNWELL_TIMED

    using Timeline = std::vector<std::pair<long long, std::string>>;
    // The calls among `names`, with the clock time in ms each was made at.
    Timeline Calls(const std::set<std::string>& names)
    {
        std::lock_guard lock(mutex);
        Timeline chosen;
        for (const auto& call : calls)
            if (names.count(call.second))
                chosen.push_back(call);
        return chosen;
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        calls.clear();
    }

private:
    void Note(const char* name)
    {
        std::lock_guard lock(mutex);
        calls.emplace_back(clock.Now().count(), name);
    }

    CDriverLibrary& library;
    CClock& clock;
    std::mutex mutex;
    Timeline calls;
};

class CRecordingHost : public CProgramHost {
public:
    bool Start(const std::vector<std::string>& argv) override
    {
        std::lock_guard lock(mutex);
        started.push_back(argv);
        return true;
    }
    void ListProcesses(std::vector<CProcessEntry>&) override {}
    bool Terminate(uint32_t) override { return false; }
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
        launcher.Host("ipconfig", &host);
        launcher.Host("DORAVEZ", &host);
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, services);
        strcpy(adapter->adapterName, "Kavlo USB");
        adapter->exeDir = "/opt/zarnwell/";
    }
    ~ModeSequenceTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CModeLibrary library{clock};
    CTimedLibrary timed{library, clock};
    CRecordingDriverLibrary recorder{timed};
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

const Lines SharingOff = {
    "ICS_Ordinal3(0,\"\",\"\")", "ICS_Ordinal2(0,\"\",\"\")", "ICS_Ordinal5(\"\")", "RT_DisableSoftAP_ICS()",
    "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",1,\"\",\"\")",
};

TEST_F(ModeSequenceTest, AStationOnlyForgetsTheButtonAndTurnsTheRadioOn)
{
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
    // 45 Chinese characters are 135 bytes in UTF-8, more than Windows' code
    // pages ever made of the 49 the name may have.
    std::string chinese;
    for (int i = 0; i < 45; ++i)
        chinese += "网";
    struct Case {
        std::string name;
        const char* codePage; // empty: the locale's
    };
    for (const auto& [name, codePage] : {Case{"Wireless Network Connection 2", ""}, Case{"Wi-Fi \"Home\"", ""},
                                         Case{"a;b $(reboot) `id`", ""}, Case{"ends in \\", ""},
                                         Case{chinese, "UTF-8"}}) {
        SCOPED_TRACE(name);
        SetLocalCodePage(codePage);
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, connectionKey));
        ASSERT_TRUE(registry.SetString(HiveLocalMachine, connectionKey, "Name", name));
        recorder.ClearCalls();
        CRecordingHost fresh;
        launcher.Host("ipconfig", &fresh);
        launcher.Host("DORAVEZ", &fresh);
        adapter->SwitchToStation();
        const Lines expected = Lines{"RT_Set_HW_PBCStatus()", "RT_AP_GetIsAPMode()"} + SharingOff +
                               Lines{"RT_AP_SwitchToStationMode()",
                                     "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",1,\"\",\"\")",
                                     "RT_GetIsRadioOff()", "RT_SetRadioOff(0)"};
        EXPECT_EQ(recorder.Calls(), expected);
        EXPECT_EQ(fresh.Started(), (std::vector<std::vector<std::string>>{{"/opt/zarnwell/DORAVEZ", "-q"},
                                                                         {"/opt/zarnwell/DORAVEZ", "-q"},
                                                                         {"ipconfig", "/release", name},
                                                                         {"ipconfig", "/renew", name}}));
        launcher.Host("ipconfig", &host);
        launcher.Host("DORAVEZ", &host);
        SetLocalCodePage("");
    }

    // Without a name the commands still run, with an empty one.
    registry.DeleteValue(HiveLocalMachine, connectionKey, "Name");
    adapter->SwitchToStation();
    std::vector<std::vector<std::string>> started = host.Started();
    ASSERT_GE(started.size(), 2u);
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

// The switch to the access point step by step, in clock time: the 2 s pause,
// the mode, two configurations of the access point (each up at the first look
// after 200 ms, then 200 ms more), sharing with the server's 1 s start, and
// five address checks a second apart.
TEST_F(ModeSequenceTest, TheSwitchToTheAccessPointRunsItsStepsInTime)
{
    const std::set<std::string> steps = {
        "RT_SetNicTcpipAddr", "RT_ACM_SoftAP_IsEnable", "RT_ACM_Delete_AllProfiles", "RT_AP_SwitchToAPMode",
        "RT_AP_GetIsAPMode", "RT_GetIsRadioOff", "RT_Disassociate", "RT_SetSSID", "ICS_Ordinal1",
        "ICS_DHCP_Enable", "RT_EnableSoftAP_ICS", "GetIpInformation"};
    const CTimedLibrary::Timeline expected = {
        {0, "RT_SetNicTcpipAddr"},           // automatic addressing
        {0, "RT_ACM_SoftAP_IsEnable"},       // no hosted access point: the server is stopped
        {0, "RT_ACM_Delete_AllProfiles"},
        {2000, "RT_AP_SwitchToAPMode"},      // after the pause: once,
        {2000, "RT_AP_SwitchToAPMode"},      // then the first attempt,
        {3000, "RT_AP_GetIsAPMode"},         // confirmed a second later
        {3000, "RT_GetIsRadioOff"},
        {3000, "RT_Disassociate"},           // the first configuration
        {3000, "RT_ACM_Delete_AllProfiles"},
        {3400, "RT_SetSSID"},
        {3400, "RT_Disassociate"},           // the second
        {3400, "RT_ACM_Delete_AllProfiles"},
        {3800, "RT_SetSSID"},
        {3800, "ICS_Ordinal1"},              // sharing: the connection chosen,
        {3800, "RT_SetNicTcpipAddr"},        // the adapter automatic again, then
        {3800, "RT_SetNicTcpipAddr"},        // static for the server,
        {4800, "ICS_DHCP_Enable"},           // which answers once started
        {4800, "RT_EnableSoftAP_ICS"},
        {4800, "GetIpInformation"},          // the five address checks
        {5800, "GetIpInformation"},
        {6800, "GetIpInformation"},
        {7800, "GetIpInformation"},
        {8800, "GetIpInformation"},
    };
    adapter->SwitchToSoftAp();
    EXPECT_EQ(timed.Calls(steps), expected);
    EXPECT_EQ(clock.Now(), 9800ms);
    EXPECT_FALSE(adapter->modeSwitchDone);
    EXPECT_FALSE(adapter->modeSwitching);

    // How it ends: by the address, and only when sharing took.
    struct Case {
        const char* name;
        bool sharingTakes;
        bool addressShown;
        bool done;
        Ms took;
        size_t checks;
    };
    const Case cases[] = {
        {"the address at the first check", true, true, true, 4800ms, 1},
        {"no address", true, false, false, 9800ms, 5},
        {"sharing never takes: no server", false, true, false, 3800ms, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.sharingTakes = c.sharingTakes;
        library.addressShown = c.addressShown;
        timed.Clear();
        Ms began = clock.Now();
        adapter->SwitchToSoftAp();
        EXPECT_EQ(adapter->modeSwitchDone, c.done);
        EXPECT_EQ(clock.Now() - began, c.took);
        EXPECT_EQ(timed.Calls({"GetIpInformation"}).size(), c.checks);
        EXPECT_EQ(timed.Calls({"ICS_DHCP_Enable"}).size(), c.sharingTakes ? 1u : 0u);
    }
}

TEST_F(ModeSequenceTest, TheStartersStoreTheModeAndRestoreModeFollowsIt)
{
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "Software\\Kavlo\\Zarnwell"));
    adapter->BeginSoftApMode();
    EXPECT_EQ(adapter->networkMode, 1);
    EXPECT_EQ(adapter->LoadNetworkMode(), 1);
    EXPECT_TRUE(adapter->modeSwitching);
    adapter->BeginStationMode();
    EXPECT_EQ(adapter->LoadNetworkMode(), 0);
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
    const Lines hosted = {"RT_ACM_SoftAP_IsEnable()", "RT_ACM_SoftAP_GetStatus()", "RT_ACM_SoftAP_Stop()",
                          "RT_ACM_SoftAP_Enable(0)"};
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
        EXPECT_TRUE(world.AddConnection(ethernet, error)) << error;
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, machine.services);
        adapter->exeDir = "/opt/zarnwell/";
        strcpy(adapter->apDefaultSsid, "Zarnwell_");
        adapter->StartDeviceWatch();
        adapter->StartTicker();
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
    uint32_t mode = 7;
    ASSERT_TRUE(ModeStored(mode)) << "the first shift is remembered at a restart";
    EXPECT_EQ(mode, 1u);
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
    VuvProfile first = {};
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
    adapter->ApplySoftApSettings(settings);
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
    EXPECT_EQ(adapter->adapterState, AdapterNone);
    recorder.ClearCalls();
    ASSERT_TRUE(world.Plug());
    clock.FastForwardBy(1s);
    EXPECT_EQ(adapter->adapterState, AdapterInitialising);
    // The pause, then the access-point mode before the adapter is ready.
    clock.FastForwardBy(3s);
    EXPECT_TRUE(world.Status().apMode);
    EXPECT_EQ(adapter->adapterState, AdapterReady);
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(adapter->modeSwitchDone);
    SimStatus status = world.Status();
    EXPECT_TRUE(status.softApRunning);
    EXPECT_EQ(status.address, "192.168.159.1");
    EXPECT_TRUE(recorder.CallsStartingWith("RT_SiteSurveyEx").empty()) << "no survey in access-point mode";
}

} // namespace
