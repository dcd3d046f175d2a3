/*
 * Tests the simulated PC that the adapter's library sees: the connections the sharing calls list
 * and switch, the choice of the fastest link, a DHCP server program started through a launcher,
 * the system's hosted network competing for the radio, and phones joining the adapter's access
 * point. The fixture's helpers drive the library in a set order: AP mode, a new profile, the link
 * delay on the fake clock, then privacy, authentication, encryption, passphrase and SSID. Phones
 * are added to the world and their states are read back after advancing the clock. Stations
 * decodes the library's raw station buffer into authorised flags and IPv4 addresses.
 */
#include <arpa/inet.h>

#include "platform/CLauncher.h"
#include "platform/HexText.h"
#include "sim/CSimProgramHost.h"
#include "tests/sim/SimFixture.h"

namespace {

// The adapter's device name in the world; the sharing calls and the address setup pass it as the
// adapter, and a connection on this device is left out of the sharing list.
const char* const adapterName = "Kavlo 802.11n USB Wireless LAN Card";

// The PC around the adapter: its connections, its sharing, its DHCP program,
// the system's hosted access point, and the phones near it.
class SimComputerTest : public SimFixture {
protected:
    // Each call overwrites the fixture's single copy and returns a reference to that copy, so a
    // field set on the result changes the copy held here.
    SimConnection& Connection(const std::string& name, SimMedia media, bool connected, int speed = 0)
    {
        SimConnection c;
        c.name = name;
        c.media = media;
        c.connected = connected;
        c.speedMbps = speed;
        std::string error;
        // EXPECT, not ASSERT: gtest's ASSERT macros need a function returning void, and this one
        // returns a reference.
        EXPECT_TRUE(world.AddConnection(c, error)) << error;
        connection = c;
        return connection;
    }

    // The access point as the adapter configures one: open first, then its
    // security and its name; up after the link delay.
    void StartAccessPoint(const std::string& ssid, int authMode, const std::string& passphrase, int length = -1)
    {
        library.RT_AP_SwitchToAPMode();
        // 33 zeroed bytes hold an SSID of up to 32 bytes plus its terminator; a longer ssid would
        // not fit.
        char name[33] = {};
        std::memcpy(name, ssid.data(), ssid.size());
        library.RT_ACM_LinkVuvProfileNew(VuvProfile{}, name, name, 0, 1, 1);
        // The access point is up only after the link delay, so a full second passes before its
        // security is set.
        clock.FastForwardBy(1000ms);
        Configure(ssid, authMode, passphrase, length);
    }

    // Called alone on a running access point it changes the settings in place; the lease test
    // shows joined phones dropping as soon as it returns.
    void Configure(const std::string& ssid, int authMode, const std::string& passphrase, int length = -1)
    {
        library.RT_SetPrivacy(0, 0x40);
        library.RT_SetAuthenticaionMode(authMode);
        library.RT_SetEncryptionStatus(6);
        char text[256] = {};
        std::memcpy(text, passphrase.data(), passphrase.size());
        // Open mode (0) sets no passphrase; length < 0 means the passphrase's own size, so a
        // caller can hand over a key with an explicit length.
        if (authMode)
            library.RT_AP_SetPassphrase(text, length < 0 ? int(passphrase.size()) : length);
        library.RT_SetSSID(ssid.c_str());
    }

    // The adapter holds the server's address and the server runs.
    void ServeAddresses()
    {
        library.RT_SetNicTcpipAddr(adapterName, 0, "192.168.159.1", "255.255.255.0", "", "");
        // A zero return means the server did not start; the ASSERT only leaves this helper, so the
        // test goes on.
        ASSERT_NE(world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254"), 0u);
    }

    // extra is one "key=value" setting split at the first '='; without '=' the key and the value
    // both become the whole text.
    void Phone(const std::string& name, const std::string& passphrase, const std::string& extra = "")
    {
        SimPhone phone;
        std::string error;
        ASSERT_TRUE(phone.Set("name", name, error));
        ASSERT_TRUE(phone.Set("passphrase", passphrase, error));
        if (!extra.empty()) {
            ASSERT_TRUE(phone.Set(extra.substr(0, extra.find('=')), extra.substr(extra.find('=') + 1), error));
        }
        // The rename test relies on adding a phone under a name already present updating that
        // phone, not adding a second one.
        ASSERT_TRUE(world.AddPhone(phone, error)) << error;
    }

    // Linear search by name; an unknown name records a failure and returns a default view, so the
    // calling test keeps running.
    SimPhoneView PhoneNamed(const std::string& name)
    {
        for (const SimPhoneView& view : world.Phones())
            if (view.phone.name == name)
                return view;
        ADD_FAILURE() << "no phone " << name;
        return {};
    }

    // The station list as RT_AP_GetStationList gives it: (authorised, address) per entry in use.
    std::vector<std::pair<bool, std::string>> Stations()
    {
        // Entries are 24 bytes from the returned offset and all 64 must fit in 1600 bytes: 64 × 24
        // = 1536, so the offset may be at most 64.
        StationListBuffer buffer{};
        int count = 0, entrySize = 0, reserved = 0;
        uint32_t offset = 0;
        EXPECT_TRUE(library.RT_AP_GetStationList(buffer, 1600, count, entrySize, offset, reserved));
        EXPECT_EQ(entrySize, 24);
        EXPECT_LE(offset + 64u * 24u, 1600u);
        std::vector<std::pair<bool, std::string>> stations;
        for (int i = 0; i < 64; ++i) {
            const uint8_t* entry = buffer.bytes + offset + i * entrySize;
            // A zero first byte marks a slot not in use.
            if (!entry[0])
                continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, entry + 8, text, sizeof text);
            stations.emplace_back(entry[13] != 0, text);
        }
        // The count the call reports must match the slots found in use.
        EXPECT_EQ(int(stations.size()), count);
        return stations;
    }

    SimConnection connection;
};

TEST_F(SimComputerTest, TheSharingLibraryListsThePcsConnectionsAsTheyAreNow)
{
    Connection("Local Area Connection", MediaLan, true, 100);
    SimConnection dsl;
    std::string error;
    ASSERT_TRUE(dsl.Set("name", "DSL", error) && dsl.Set("media", "pppoe", error) &&
                dsl.Set("connected", "no", error) && dsl.Set("characteristics", "9", error));
    ASSERT_TRUE(world.AddConnection(dsl, error));
    Connection("Mobile", MediaPhone, true).device = "Vellor 3G Modem";
    SimConnection modem;
    ASSERT_TRUE(modem.Set("name", "Mobile 2", error) && modem.Set("device", "Quenta 3G Modem", error) &&
                modem.Set("media", "modem", error));
    ASSERT_TRUE(world.AddConnection(modem, error));
    SimConnection own; // a connection of the adapter itself is never offered
    ASSERT_TRUE(own.Set("name", "Wireless", error) && own.Set("device", adapterName, error));
    ASSERT_TRUE(world.AddConnection(own, error));

    ConnectionTable table{};
    int count = -1;
    // Five connections were added but four come back: the one on the adapter's own device is
    // dropped, and the rest keep the order they were added in, so entry 3 is "Mobile 2" with its
    // device as second name.
    library.ICS_Ordinal1(adapterName, table, count, 0);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(table.entries[0].name, "Local Area Connection");
    // Status 2 is a connected link; a disconnected DSL reads 0, while a LAN taken down reads 7.
    EXPECT_EQ(table.entries[0].status, 2u);
    EXPECT_EQ(table.entries[0].pppoe, 0);
    EXPECT_STREQ(table.entries[1].name, "DSL");
    EXPECT_EQ(table.entries[1].status, 0u);
    EXPECT_EQ(table.entries[1].characteristics, 9u);
    EXPECT_EQ(table.entries[1].pppoe, 1);
    EXPECT_STREQ(table.entries[3].secondName, "Quenta 3G Modem");

    ASSERT_TRUE(world.SetConnectionUp("DSL", true));
    ASSERT_TRUE(world.SetConnectionUp("Local Area Connection", false));
    // An unknown connection name is refused and changes nothing.
    EXPECT_FALSE(world.SetConnectionUp("Nowhere", true));
    table = {};
    library.ICS_Ordinal1(adapterName, table, count, 0);
    EXPECT_EQ(table.entries[0].status, 7u); // the cable is out
    EXPECT_EQ(table.entries[1].status, 2u);
}

TEST_F(SimComputerTest, TheFastestConnectedLinkIsTheHighSpeedAdapterWhenThereIsOne)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, bool, int>> connections; // name, connected, speed
        const char* fastest; // nullptr: the call fails
    };
    const Case cases[] = {
        {"one fastest", {{"A", true, 100}, {"B", true, 1000}, {"C", true, 10}}, "B"},
        {"the fastest is down", {{"A", true, 100}, {"B", false, 1000}}, "A"},
        {"two equally fast", {{"A", true, 1000}, {"B", true, 1000}, {"C", true, 10}}, nullptr},
        {"a tie below a faster one", {{"A", true, 100}, {"B", true, 100}, {"C", true, 1000}}, "C"},
        {"no speed reported", {{"A", true, 0}, {"B", true, 0}}, nullptr},
        {"nothing connected", {{"A", false, 100}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no connections, so links from the previous case cannot win.
        world.RemoveAllConnections();
        for (const auto& [name, connected, speed] : c.connections)
            Connection(name, MediaLan, connected, speed);
        char device[50] = {};
        char name[260] = {};
        // Succeeds only when the highest nonzero speed among connected links belongs to exactly
        // one link: 1000 and 1000 tie and fail, but 100 and 100 below 1000 give C, because only
        // the top must be unique. On failure the name stays empty.
        EXPECT_EQ(library.Get_Hi_Speed_Adapter(device, name), c.fastest != nullptr);
        EXPECT_STREQ(name, c.fastest ? c.fastest : "");
    }
}

TEST_F(SimComputerTest, SharingIsSwitchedOnlyBetweenConnectionsThePcHas)
{
    Open();
    Connection("Local Area Connection", MediaLan, true);
    int enabled = -1;
    char privateName[50] = {}, publicName[128] = {};
    auto state = [&] {
        library.ICS_Ordinal3(enabled, privateName, publicName);
        return enabled;
    };
    // Sharing turns on only when the private side is the adapter (or its connection, "Wireless
    // Network Connection 2") and the public side is a connection the PC has.
    library.ICS_Ordinal2(1, adapterName, "No Such Connection");
    EXPECT_EQ(state(), 0);
    library.ICS_Ordinal2(1, "Another Adapter", "Local Area Connection");
    EXPECT_EQ(state(), 0);
    library.ICS_Ordinal2(1, adapterName, "Local Area Connection");
    EXPECT_EQ(state(), 1);
    EXPECT_STREQ(privateName, adapterName);
    EXPECT_STREQ(publicName, "Local Area Connection");
    // An empty name turns sharing off.
    library.ICS_Ordinal5("");
    EXPECT_EQ(state(), 0);
    library.ICS_Ordinal2(1, "Wireless Network Connection 2", "Local Area Connection");
    EXPECT_EQ(state(), 1);
    // Passing 0 turns it off, and the public name read back is then empty.
    library.ICS_Ordinal2(0, privateName, publicName);
    EXPECT_EQ(state(), 0);
    EXPECT_STREQ(publicName, "");

    // A PC that refuses sharing leaves it off whatever it is asked; allowed again, it takes.
    world.AllowSharing(false);
    library.ICS_Ordinal2(1, adapterName, "Local Area Connection");
    EXPECT_EQ(state(), 0);
    EXPECT_FALSE(world.Status().sharingAllowed);
    world.AllowSharing(true);
    library.ICS_Ordinal2(1, adapterName, "Local Area Connection");
    EXPECT_EQ(state(), 1);
}

TEST_F(SimComputerTest, AStubbornDhcpServerOutlivesQuitAndTermination)
{
    // The host puts the world's programs in the launcher, so a command naming DORAVEZ runs the
    // simulated server, found here by its image name.
    CSimProgramHost host(world);
    CLauncher launcher;
    host.HostIn(launcher);
    auto servers = [&] {
        std::vector<uint32_t> pids;
        for (const CProcessEntry& entry : launcher.Processes())
            if (entry.imageName == "DORAVEZ.exe")
                pids.push_back(entry.pid);
        return pids;
    };
    SimComputerSettings computer;
    computer.dhcpQuits = false;
    computer.dhcpTerminable = false;
    world.ConfigureComputer(computer);
    // The quoted path holds a space; the server's address and range follow as arguments.
    ASSERT_TRUE(launcher.StartHidden("\"/opt/my apps/DORAVEZ\" -v -ip 192.168.159.1 -range 192.168.159.2-192.168.159.9"));
    ASSERT_EQ(servers().size(), 1u);
    // Starting the quitting instance succeeds, yet with dhcpQuits false the server stays, and with
    // dhcpTerminable false termination fails.
    EXPECT_TRUE(launcher.StartHidden("\"/opt/my apps/DORAVEZ\" -q"));
    EXPECT_FALSE(launcher.TerminateProcess(servers()[0]));
    EXPECT_EQ(servers().size(), 1u);

    computer.dhcpQuits = true;
    world.ConfigureComputer(computer);
    // A bare name without a path also finds the program; with dhcpQuits true, -q ends the server.
    EXPECT_TRUE(launcher.StartHidden("DORAVEZ -q"));
    EXPECT_TRUE(servers().empty());
}

TEST_F(SimComputerTest, TheHostedNetworkHoldsTheRadioWhileItRuns)
{
    SimComputerSettings computer;
    computer.hostedNetwork = HostedRunning;
    world.ConfigureComputer(computer);
    Open();
    EXPECT_TRUE(library.RT_ACM_SoftAP_IsEnable());
    // Status 2 while running, 1 once stopped, 0 with the radio off.
    EXPECT_EQ(library.RT_ACM_SoftAP_GetStatus(), 2);
    // AP mode is refused while the hosted network holds the radio.
    library.RT_AP_SwitchToAPMode();
    EXPECT_FALSE(library.RT_AP_GetIsAPMode());

    library.RT_ACM_SoftAP_Stop();
    EXPECT_EQ(library.RT_ACM_SoftAP_GetStatus(), 1);
    library.RT_SetRadioOff(true);
    EXPECT_EQ(library.RT_ACM_SoftAP_GetStatus(), 0);
    library.RT_SetRadioOff(false);
    // Disabled, the hosted network cannot start and the adapter may take AP mode.
    library.RT_ACM_SoftAP_Enable(0);
    EXPECT_FALSE(library.RT_ACM_SoftAP_IsEnable());
    std::string error;
    EXPECT_FALSE(world.SetHostedNetwork("start", error));
    EXPECT_EQ(error, "the hosted network is disabled");
    library.RT_AP_SwitchToAPMode();
    EXPECT_TRUE(library.RT_AP_GetIsAPMode());

    // Running again at the next start: the adapter goes back to the system first.
    ASSERT_TRUE(world.SetHostedNetwork("enable", error));
    EXPECT_FALSE(world.SetHostedNetwork("start", error)) << "it needs the radio the access point holds";
    library.RT_AP_SwitchToStationMode();
    EXPECT_TRUE(world.SetHostedNetwork("start", error)) << error;
    // Unplugging the adapter stops the hosted network, which is back to enabled but not running
    // (1) after plugging in.
    world.Unplug();
    world.Plug();
    Open();
    EXPECT_EQ(library.RT_ACM_SoftAP_GetStatus(), 1) << "it stopped with the adapter";
}

TEST_F(SimComputerTest, APhoneJoinsOnlyWithTheRightPassphraseAndSecurity)
{
    struct Case {
        const char* name;
        int authMode;             // 0 open, 6 WPA-PSK AES, 4 WPA2-PSK AES
        std::string apPassphrase; // 64 characters: handed over as the binary key
        std::string passphrase;   // the phone's
        std::string extra;        // another setting of the phone
        bool joins;
    };
    // key is 32 bytes of 0x5a and hexKey the same bytes written as 64 hex digits; keyHex is 64
    // digits of a different key.
    const std::string key(32, '\x5a');
    const std::string keyHex(64, '5');
    std::string hexKey;
    for (int i = 0; i < 32; ++i)
        hexKey += "5a";
    const Case cases[] = {
        {"WPA-PSK, right passphrase", 6, "40718293", "40718293", "", true},
        {"WPA-PSK, wrong passphrase", 6, "40718293", "40718294", "", false},
        {"WPA2-PSK, right passphrase", 4, "correct horse", "correct horse", "", true},
        {"WPA2-PSK, phone expects WPA-PSK", 4, "correct horse", "correct horse", "security=wpa-psk", false},
        {"WPA-PSK, phone expects WPA2-PSK", 6, "correct horse", "correct horse", "security=wpa2-psk", false},
        {"open, phone without a passphrase", 0, "", "", "", true},
        {"open, phone with one", 0, "", "correct horse", "", false},
        {"WPA-PSK, phone without one", 6, "40718293", "", "", false},
        {"binary key, phone types it in hexadecimal", 4, hexKey, hexKey, "", true},
        {"binary key, phone types another", 4, hexKey, keyHex, "", false},
        {"another access point's name", 6, "40718293", "40718293", "ssid=Elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.RemoveAllPhones();
        // Station mode first ends the previous case's access point, so each case starts a new one.
        library.RT_AP_SwitchToStationMode();
        Open();
        // A 64-character passphrase is parsed as hex, and the bytes are handed over with length
        // 64.
        if (c.apPassphrase.size() == 64) {
            std::string bytes;
            ASSERT_TRUE(ParseHex(c.apPassphrase, bytes));
            StartAccessPoint("Zarnwell_1A2B3C", c.authMode, bytes, 64);
        } else {
            StartAccessPoint("Zarnwell_1A2B3C", c.authMode, c.apPassphrase);
        }
        Phone("Phone", c.passphrase, c.extra);
        // Phones decide exactly 1000 ms after being added: away at 999 ms, settled 1 ms later.
        clock.FastForwardBy(999ms);
        EXPECT_EQ(PhoneNamed("Phone").state, PhoneAway);
        clock.FastForwardBy(1ms);
        // A phone told another SSID never sees this access point, so it stays away rather than
        // being refused.
        SimPhoneState expected = c.joins ? PhoneJoined : c.extra == "ssid=Elsewhere" ? PhoneAway : PhoneRefused;
        EXPECT_EQ(PhoneNamed("Phone").state, expected);
        // The state holds for a minute: a refused phone does not later join.
        clock.FastForwardBy(60s);
        EXPECT_EQ(PhoneNamed("Phone").state, expected);
        // Counted only once its key handshake is done.
        size_t authorised = 0;
        for (const auto& [ok, address] : Stations())
            authorised += ok;
        EXPECT_EQ(authorised, c.joins ? 1u : 0u);
    }
}

// A phone knows the network it was given, and makes its key from that name:
// renamed, the access point is a stranger to it until it is told the new name.
TEST_F(SimComputerTest, APhoneFollowsARenamedAccessPointOnlyWhenToldItsNewName)
{
    Open();
    StartAccessPoint("Zarnwell_1A2B3C", 6, "40718293");
    Phone("Anna", "40718293");                             // picks the access point it sees
    Phone("Ben", "40718293", "ssid=Zarnwell_1A2B3C");      // told its name
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(PhoneNamed("Anna").state, PhoneJoined);
    EXPECT_EQ(PhoneNamed("Anna").phone.ssid, "Zarnwell_1A2B3C");
    // Kept to check that Anna added again is the same phone.
    const auto mac = PhoneNamed("Anna").phone.mac;

    Configure("Zarnwell_Lounge", 6, "40718293"); // renamed, the same passphrase
    // After the rename both phones stay away, even the one that picked the access point it saw.
    clock.FastForwardBy(60s);
    for (const char* name : {"Anna", "Ben"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PhoneNamed(name).state, PhoneAway);
    }

    Phone("Anna", "40718293"); // told again: it picks the name it sees now
    Phone("Ben", "40718293", "ssid=Zarnwell_Lounge");
    EXPECT_EQ(world.Phones().size(), 2u);
    clock.FastForwardBy(1000ms);
    for (const char* name : {"Anna", "Ben"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PhoneNamed(name).state, PhoneJoined);
        EXPECT_EQ(PhoneNamed(name).phone.ssid, "Zarnwell_Lounge");
    }
    EXPECT_EQ(PhoneNamed("Anna").phone.mac, mac) << "the same phone";
}

TEST_F(SimComputerTest, PhonesLeaseFromTheRunningServerAndDropWhenTheSettingsChange)
{
    Open();
    StartAccessPoint("Zarnwell_1A2B3C", 6, "40718293");
    Phone("Anna", "40718293");
    Phone("Ben", "40718293");
    Phone("Guest", "12345678");
    clock.FastForwardBy(1000ms);
    // No server yet: joined, without an address.
    EXPECT_EQ(Stations(), (std::vector<std::pair<bool, std::string>>{
                              {true, "0.0.0.0"}, {true, "0.0.0.0"}, {false, "0.0.0.0"}}));
    // Starting the server leases at once to authorised stations in order, .2 then .3; the refused
    // one gets nothing.
    ServeAddresses();
    EXPECT_EQ(Stations(), (std::vector<std::pair<bool, std::string>>{
                              {true, "192.168.159.2"}, {true, "192.168.159.3"}, {false, "0.0.0.0"}}));
    ASSERT_TRUE(world.RemovePhone("Anna"));
    Phone("Cleo", "40718293");
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(PhoneNamed("Cleo").address, "192.168.159.2"); // Anna's address is free again

    // New settings: everyone drops; those whose passphrase still fits come back.
    Configure("Zarnwell_1A2B3C", 6, "12345678");
    // Phones drop as soon as the settings change, before the clock moves.
    EXPECT_EQ(PhoneNamed("Ben").state, PhoneAway);
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(PhoneNamed("Ben").state, PhoneRefused);
    EXPECT_EQ(PhoneNamed("Guest").state, PhoneJoined);
    // Every lease was freed when the phones dropped, so the first phone back gets .2 again.
    EXPECT_EQ(PhoneNamed("Guest").address, "192.168.159.2");

    // The access point goes: nobody is left.
    library.RT_AP_SwitchToStationMode();
    EXPECT_EQ(PhoneNamed("Guest").state, PhoneAway);
    EXPECT_EQ(PhoneNamed("Guest").address, "");
}

} // namespace
