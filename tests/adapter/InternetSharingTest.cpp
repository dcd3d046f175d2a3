/*
 * Tests how the wireless adapter picks an internet connection to share, tears connection sharing
 * down and sets it up through the driver library, and starts and stops its DHCP server program.
 * The first fixture gives the adapter stubbed library answers, a host that records each program
 * start, and a listed sharing service, all joined through CPlatformServices. Its recorder turns
 * every library call into a text line so whole call orders can be compared. The second fixture
 * runs the adapter on a simulated machine whose world holds processes that can refuse to end. Both
 * fixtures join the mock clock before building the adapter and destroy the adapter before leaving
 * the clock.
 */
#include "platform/CProgramHost.h"
#include "platform/CSharingService.h"
#include "sim/CSimMachine.h"
#include "tests/adapter/StationFixture.h"
#include "tests/support/CQuietSystem.h"

using namespace std::chrono_literals;

namespace {

// The sharing library's answers as the test sets them: the connections of
// ordinal 1, the fastest connection, and whether sharing and the address
// take.
class CSharingLibrary : public CStationLibrary {
public:
    using CStationLibrary::CStationLibrary;

    // Copies no more than the first 10 entries, while the reported count defaults to the entry
    // count. Setting reportedCount lets it disagree with the table, e.g. 1000000 with one entry
    // filled.
    void ICS_Ordinal1(const char*, ConnectionTable& table, int& count, int) override
    {
        for (size_t i = 0; i < connections.size() && i < 10; ++i)
            table.entries[i] = connections[i];
        count = reportedCount.value_or(int(connections.size()));
    }
    // An empty fastest string makes the call fail, standing for a library with no fastest
    // connection to name.
    bool Get_Hi_Speed_Adapter(char (&)[50], char (&name)[260]) override
    {
        snprintf(name, sizeof name, "%s", fastest.c_str());
        return !fastest.empty();
    }
    // Sharing reads on from the enable that takes, until it is switched off.
    void ICS_Ordinal2(int enable, const char*, const char*) override { enables = enable ? enables + 1 : 0; }
    // Reports sharing on once the count of enables reaches takesAtEnable; with 3, the first two
    // checks read 0 and the third reads 1. With fullNames, both buffers are filled to their last
    // byte with no terminator.
    void ICS_Ordinal3(int& enabled, char (&privateName)[50], char (&publicName)[128]) override
    {
        enabled = takesAtEnable > 0 && enables >= takesAtEnable ? 1 : 0;
        if (fullNames) {
            memset(privateName, 'P', sizeof privateName);
            memset(publicName, 'Q', sizeof publicName);
        }
    }
    // These two flags drive the address and port retries in StartDhcpServer.
    bool RT_Check_Current_NIC_IPAddress(const char*, const char*) override { return addressTakes; }
    bool RT_Check_VuvDHCP_Port_Work() override { return serverAnswers; }

    std::vector<ConnectionEntry> connections;
    std::optional<int> reportedCount;
    std::string fastest;
    int takesAtEnable = 1; // 0: never
    bool fullNames = false; // ordinal 3 fills both names to their last byte
    // Any enable of 0 resets this, and each tear-down sends one, so every SetInternetSharing call
    // counts its enables from zero.
    int enables = 0;
    bool addressTakes = true;
    bool serverAnswers = true;
};

// Records the programs started and answers the process list.
class CRecordingHost : public CProgramHost {
public:
    // Every start reports success, so the test sees each launch, including the "-q" stop runs.
    bool Start(const std::vector<std::string>& argv) override
    {
        started.push_back(argv);
        return true;
    }
    // The fixture leaves serverPid at 0, so no server is ever listed as running here.
    void ListProcesses(std::vector<CProcessEntry>& out) override
    {
        if (serverPid)
            out.push_back({serverPid, "DORAVEZ.exe"});
    }
    bool Terminate(uint32_t) override { return false; }

    std::vector<std::vector<std::string>> started;
    uint32_t serverPid = 0;
};

// Stands in for the system's own list of sharing connections, which the adapter reads when osKind
// sends it there.
class CListedSharingService : public CSharingService {
public:
    bool EnumerateConnections(std::vector<CSharingConnection>& out) override
    {
        out = connections;
        return true;
    }
    std::vector<CSharingConnection> connections;
};

// Builds a zeroed entry; the defaults (characteristics 1, status 2, no PPPoE) make an ordinary
// candidate, and snprintf cuts names to their field sizes.
ConnectionEntry Entry(const char* name, uint32_t characteristics = 1, uint32_t status = 2, uint8_t pppoe = 0,
                      const char* secondName = "")
{
    ConnectionEntry entry = {};
    snprintf(entry.name, sizeof entry.name, "%s", name);
    snprintf(entry.secondName, sizeof entry.secondName, "%s", secondName);
    entry.characteristics = characteristics;
    entry.status = status;
    entry.pppoe = pppoe;
    return entry;
}

class InternetSharingTest : public ::testing::Test {
protected:
    // The adapter is given the recorder rather than the library, so every library call it makes is
    // logged before the stub answers it.
    InternetSharingTest()
    {
        clock.Participate();
        launcher.Host("ipconfig", &host);
        launcher.Host("DORAVEZ", &host);
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, services);
        strcpy(adapter->adapterName, "Kavlo USB");
        adapter->exeDir = "/opt/zarnwell/";
    }
    ~InternetSharingTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    // Fills the buffer with 'x' beforehand so a result that writes nothing shows up, then checks
    // the return value agrees with whether a name was written.
    std::string Chosen()
    {
        char out[260];
        memset(out, 'x', sizeof out);
        bool chosen = adapter->ChooseInternetConnection(out);
        EXPECT_EQ(chosen, out[0] != '\0');
        return out;
    }

    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CSharingLibrary library{clock};
    CRecordingDriverLibrary recorder{library};
    CNoSystemAdapters systemAdapters;
    CRecordingHost host;
    CLauncher launcher;
    CListedSharingService sharing;
    CQuietSystem system;
    CPlatformServices services{clock, system, registry, systemAdapters, launcher, sharing};
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

TEST_F(InternetSharingTest, TheInternetConnectionIsChosenByTheCandidateRules)
{
    struct Case {
        const char* name;
        std::vector<ConnectionEntry> connections;
        std::string fastest; // empty: Get_Hi_Speed_Adapter fails
        std::string chosen;
    };
    // For example, "two, no fastest: the PPPoE one" has Get_Hi_Speed_Adapter fail, so the entry
    // with pppoe 1 (DSL) is expected instead of Ethernet.
    const Case cases[] = {
        {"one candidate", {Entry("Ethernet")}, "", "Ethernet"},
        {"one candidate, the fastest not asked", {Entry("Ethernet")}, "Elsewhere", "Ethernet"},
        {"two, the fastest named", {Entry("Ethernet"), Entry("DSL", 1, 2, 1)}, "Ethernet", "Ethernet"},
        {"two, no fastest: the PPPoE one", {Entry("Ethernet"), Entry("DSL", 1, 2, 1)}, "", "DSL"},
        {"no PPPoE: the 3G modem", {Entry("Ethernet"), Entry("Mobile", 1, 2, 0, "Vellor 3G Modem")}, "",
         "Mobile"},
        {"neither", {Entry("Ethernet"), Entry("Office")}, "", ""},
        {"1394 never", {Entry("1394 Connection"), Entry("DSL", 1, 7, 1)}, "", ""},
        {"characteristics 9 never", {Entry("Ethernet", 9), Entry("DSL", 0, 2, 1)}, "", ""},
        {"not connected never", {Entry("Ethernet", 1, 7), Entry("DSL", 1, 0, 1)}, "", ""},
        {"1394 and 9 beside one good", {Entry("1394 Net"), Entry("Odd", 9), Entry("Mobile", 1, 2, 0, "Quenta 3G Modem")},
         "", "Mobile"},
        {"nothing", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.connections = c.connections;
        library.fastest = c.fastest;
        EXPECT_EQ(Chosen(), c.chosen);
    }
}

TEST_F(InternetSharingTest, ALibraryCountBeyondTheTableIsBounded)
{
    library.connections = {Entry("Ethernet")};
    // Counts of 0 or below must choose nothing; counts above the entries copied (11, 1000000) must
    // still choose Ethernet.
    for (int count : {-5, 0, 11, 1000000}) {
        SCOPED_TRACE(count);
        library.reportedCount = count;
        EXPECT_EQ(Chosen(), count > 0 ? "Ethernet" : "");
    }
}

TEST_F(InternetSharingTest, OnWindowsVistaTheFirstChoiceAsksTheLibraryAndLaterOnesTheSystem)
{
    // With osKind 6 the first choice reads the library and the second reads the system list; the
    // filtered list is expected to drop the type 4 dial-up and the 1394 device, leaving one entry.
    adapter->osKind = 6;
    library.connections = {Entry("From Library")};
    sharing.connections = {
        {"From System", "{1}", "Brenlo", 2, 3, 1, false},
        {"Dial-up", "{2}", "Modem", 2, 4, 1, false},            // not LAN, PPPoE or bridge
        {"FireWire", "{3}", "1394 Net Adapter", 2, 3, 1, false}, // a 1394 device
    };
    EXPECT_EQ(Chosen(), "From Library");
    EXPECT_EQ(Chosen(), "From System");
    ConnectionTable table = {};
    int count = -1;
    ASSERT_TRUE(adapter->EnumerateSharingConnections("Kavlo USB", table, count));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(table.entries[0].secondName, "{1}");

    sharing.connections.clear();
    // Twelve PPPoE connections plus the device's own (whose second name matches the adapter) must
    // be cut to 10 entries, with the own connection left out.
    for (int i = 0; i < 12; ++i)
        sharing.connections.push_back({"PPPoE " + std::to_string(i), "{p" + std::to_string(i) + "}", "WAN", 2, 6, 1,
                                       false});
    sharing.connections.push_back({"Own", "Kavlo USB", "Kavlo", 2, 3, 1, false}); // its GUID is the device
    ASSERT_TRUE(adapter->EnumerateSharingConnections("Kavlo USB", table, count));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(table.entries[9].pppoe, 1);

    // With osKind 13, even after earlier choices, the library is read again.
    adapter->osKind = 13;
    EXPECT_EQ(Chosen(), "From Library");
}

TEST_F(InternetSharingTest, SharingIsTornDownThenSetUpWithTheServer)
{
    library.connections = {Entry("Ethernet")};
    adapter->SetInternetSharing(true);
    // Sharing is switched off first: its state is read, disabled, ordinal 5 called, the soft AP's
    // sharing disabled and its address set back.
    const Lines teardown = {
        "ICS_Ordinal3(0,\"\",\"\")",
        "ICS_Ordinal2(0,\"\",\"\")",
        "ICS_Ordinal5(\"\")",
        "RT_DisableSoftAP_ICS()",
        "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",1,\"\",\"\")",
    };
    // Setup enables sharing with address 1 set before it, confirms it with ordinal 3, then gives
    // the card its static address, checks it twice and checks the DHCP port before enabling
    // sharing with the full range.
    const Lines setup = {
        "ICS_Ordinal1(\"Kavlo USB\",{record},0,0)",
        "ICS_Ordinal2(0,\"Kavlo USB\",\"Ethernet\")",
        "RT_SetNicTcpipAddr(\"Kavlo USB\",1,\"\",\"\",\"\",\"\")",
        "ICS_Ordinal2(1,\"Kavlo USB\",\"Ethernet\")",
        "ICS_Ordinal3(0,\"\",\"\")",
        // the server
        "RT_SetNicTcpipAddr(\"Kavlo USB\",0,\"192.168.159.1\",\"255.255.255.0\",\"\",\"\")",
        "RT_Check_Current_NIC_IPAddress(\"Kavlo USB\",\"192.168.159.1\")",
        "RT_Check_Current_NIC_IPAddress(\"Kavlo USB\",\"192.168.159.1\")",
        "RT_Check_VuvDHCP_Port_Work()",
        "ICS_DHCP_Enable(\"Kavlo USB\",\"192.168.159.1\",\"192.168.159.2\",\"192.168.159.254\")",
        "RT_EnableSoftAP_ICS(\"Kavlo USB\",\"Ethernet\")",
    };
    EXPECT_EQ(recorder.Calls(), teardown + setup);
    EXPECT_STREQ(adapter->internetConnection, "Ethernet");
    // The server is always asked to quit ("-q") before a new one is started with the address and
    // range.
    EXPECT_EQ(host.started, (std::vector<std::vector<std::string>>{
                                {"/opt/zarnwell/DORAVEZ", "-q"},
                                {"/opt/zarnwell/DORAVEZ", "-v", "-ip", "192.168.159.1", "-range",
                                 "192.168.159.2-192.168.159.254"}}));

    // Off: the server goes first, then the same tear-down, and nothing more.
    recorder.ClearCalls();
    host.started.clear();
    adapter->SetInternetSharing(false);
    EXPECT_EQ(recorder.Calls(), teardown);
    EXPECT_EQ(host.started, (std::vector<std::vector<std::string>>{{"/opt/zarnwell/DORAVEZ", "-q"}}));
}

TEST_F(InternetSharingTest, WithoutAConnectionToShareNothingIsSharedAndNoServerStarts)
{
    // With no connections, setup stops right after ordinal 1: no connection is stored and no
    // program starts.
    adapter->SetInternetSharing(true);
    EXPECT_EQ(recorder.Calls().back(), "ICS_Ordinal1(\"Kavlo USB\",{record},0,0)");
    EXPECT_STREQ(adapter->internetConnection, "");
    EXPECT_TRUE(host.started.empty());
}

TEST_F(InternetSharingTest, SharingThatDoesNotTakeIsAskedForTwiceMoreAndNeverTakingServesNothing)
{
    struct Case {
        const char* name;
        int takesAtEnable;
        int enables;
        int checks;
        bool shared;
    };
    // Sharing is enabled and checked up to three times; "never" makes all three and then shares
    // nothing.
    const Case cases[] = {
        {"at once", 1, 1, 1, true},
        {"at the last ask", 3, 3, 3, true},
        {"never", 0, 3, 3, false},
    };
    library.connections = {Entry("Ethernet")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.takesAtEnable = c.takesAtEnable;
        recorder.ClearCalls();
        host.started.clear();
        EXPECT_EQ(adapter->SetInternetSharing(true), c.shared);
        // After the tear-down: the connection is chosen, then asked for.
        Lines calls = recorder.Calls();
        // The tear-down also sends "ICS_Ordinal3(0,"","")", so everything before the choice is
        // dropped so that only the asks after it are counted.
        calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "ICS_Ordinal1(\"Kavlo USB\",{record},0,0)"));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ICS_Ordinal2(1,\"Kavlo USB\",\"Ethernet\")"), c.enables);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ICS_Ordinal3(0,\"\",\"\")"), c.checks);
        EXPECT_EQ(recorder.CallsStartingWith("RT_EnableSoftAP_ICS").size(), c.shared ? 1u : 0u);
        EXPECT_EQ(!host.started.empty(), c.shared) << "the server runs only when shared";
        EXPECT_STREQ(adapter->internetConnection, c.shared ? "Ethernet" : "");
    }
}

TEST_F(InternetSharingTest, SharingNamesThatFillTheirBuffersAreSwitchedOffWhole)
{
    // With both names filled to their buffer ends, the adapter must pass exactly 50 'P's and 128
    // 'Q's to ordinal 2, reading neither short nor past the end.
    library.fullNames = true;
    adapter->SetInternetSharing(false);
    Lines calls = recorder.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "ICS_Ordinal2(0,\"" + std::string(50, 'P') + "\",\"" + std::string(128, 'Q') + "\")");
}

TEST_F(InternetSharingTest, TheServerStartRetriesTheAddressAndToldTheSharingWhenItDidNotAnswer)
{
    library.addressTakes = false;
    library.serverAnswers = false;
    Ms began = clock.Now();
    adapter->StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    // 1 s for the launch, twice 500 ms for the address, 4 x 500 ms for the port.
    EXPECT_EQ(clock.Now() - began, 4000ms);
    // The address that never takes is set twice, once per 500 ms wait.
    EXPECT_EQ(recorder.CallsStartingWith("RT_SetSoftAP_TcpIpAddress"),
              Lines(2, "RT_SetSoftAP_TcpIpAddress(\"Kavlo USB\",0,\"192.168.159.1\",\"255.255.255.0\")"));
    // Five port checks with four 500 ms waits between them.
    EXPECT_EQ(recorder.CallsStartingWith("RT_Check_VuvDHCP_Port_Work").size(), 5u);
    // When the port never answers, sharing is told of the server's address with an empty range.
    EXPECT_EQ(recorder.Calls().back(), "ICS_DHCP_Enable(\"Kavlo USB\",\"192.168.159.1\",\"\",\"\")");
}

TEST_F(InternetSharingTest, TheProgramIsStartedByItsQuotedAbsolutePath)
{
    struct Case {
        std::string exeDir;
        std::string program; // empty: nothing starts
    };
    // Directories with spaces or shell characters are passed whole as one argument; a relative,
    // empty or double-quoted directory starts nothing.
    for (const Case& c : {Case{"/opt/my apps/zarnwell/", "/opt/my apps/zarnwell/DORAVEZ"},
                          Case{"/opt/a;b $(reboot)/", "/opt/a;b $(reboot)/DORAVEZ"}, Case{"relative/", ""},
                          Case{"", ""}, Case{"/opt/\"quoted\"/", ""}}) {
        SCOPED_TRACE(c.exeDir);
        host.started.clear();
        adapter->exeDir = c.exeDir;
        adapter->StopDhcpServer();
        if (c.program.empty())
            EXPECT_TRUE(host.started.empty());
        else
            EXPECT_EQ(host.started, (std::vector<std::vector<std::string>>{{c.program, "-q"}}));
    }
}

// The simulated PC's own DHCP program.
class DhcpServerTest : public ::testing::Test {
protected:
    DhcpServerTest()
    {
        clock.Participate();
        // The adapter uses the simulated machine's library and services, so the servers it starts
        // appear in that machine's process list.
        adapter = std::make_unique<CAdapterWirelessZadidar>(machine.library, machine.services);
        adapter->exeDir = "/opt/zarnwell/";
    }
    ~DhcpServerTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    // Collects the pids of every running "DORAVEZ.exe", however many are left.
    std::vector<uint32_t> Servers()
    {
        std::vector<uint32_t> pids;
        for (const CProcessEntry& process : launcher.Processes())
            if (process.imageName == "DORAVEZ.exe")
                pids.push_back(process.pid);
        return pids;
    }

    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CQuietSystem system;
    CSimMachine machine{clock, system, registry};
    CSimWorld& world = machine.world;
    CLauncher& launcher = machine.launcher;
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

TEST_F(DhcpServerTest, ASecondStartEndsTheFirstServer)
{
    adapter->StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    std::vector<uint32_t> first = Servers();
    ASSERT_EQ(first.size(), 1u);
    uint32_t pid = 0;
    EXPECT_TRUE(adapter->FindDhcpServerProcess(pid));
    EXPECT_EQ(pid, first[0]);

    // A second start must end the first server, leaving one with a new pid and dhcpServerStopped
    // set.
    adapter->StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    std::vector<uint32_t> second = Servers();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    EXPECT_TRUE(adapter->dhcpServerStopped);
}

TEST_F(DhcpServerTest, AServerThatWillNotEndEndsTheStopAfterAFewTries)
{
    struct Case {
        bool quits;
        bool terminable;
        bool stopped;
        Ms took;
    };
    // A server that quits stops at once; one that only ends when terminated takes 100 ms; one that
    // does neither gives up after 500 ms and stays listed.
    for (const Case& c : {Case{true, true, true, 0ms}, Case{false, true, true, 100ms},
                          Case{false, false, false, 500ms}}) {
        SCOPED_TRACE(std::to_string(c.quits) + std::to_string(c.terminable));
        SimComputerSettings computer;
        computer.dhcpQuits = c.quits;
        computer.dhcpTerminable = c.terminable;
        world.ConfigureComputer(computer);
        world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
        Ms began = clock.Now();
        adapter->StopDhcpServer();
        EXPECT_EQ(clock.Now() - began, c.took);
        EXPECT_EQ(adapter->dhcpServerStopped, c.stopped);
        EXPECT_EQ(Servers().empty(), c.stopped);
        // Resets the settings and ends any leftover server so the next case starts with none.
        world.ConfigureComputer(SimComputerSettings{});
        world.QuitDhcpServer();
    }
}

TEST_F(DhcpServerTest, AServerThatWillNotEndIsSaidOnceOnStandardError)
{
    SimComputerSettings computer;
    computer.dhcpQuits = false;
    computer.dhcpTerminable = false;
    world.ConfigureComputer(computer);
    uint32_t pid = world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    testing::internal::CaptureStderr();
    adapter->StopDhcpServer();
    // The same server survives the first stop, the start and the second stop, yet its message must
    // appear once, naming the pid the world first gave.
    adapter->StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    adapter->StopDhcpServer();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zarnwell: the DHCP server (process " + std::to_string(pid) + ") does not end; it is left running\n");
    EXPECT_FALSE(adapter->dhcpServerStopped);
}

} // namespace
