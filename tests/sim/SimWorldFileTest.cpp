/*
 * Tests LoadSimWorld reading an INI-style file into the fixture's world: the shipped world beside
 * the test binaries, and sections for computer, connections, phones, adapter and networks. Each
 * problem is one line naming the section and saying whether only the key was refused ("its default
 * stays") or the whole section; unknown sections are reported and skipped. The Write helper
 * overwrites one World.ini in a temporary folder per call. The last test covers SimWorldPath and
 * the environment variable that overrides it.
 */
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "sim/SimWorldFile.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/TempDir.h"

namespace {

class SimWorldFileTest : public SimFixture {
protected:
    std::string Write(const std::string& text)
    {
        std::string path = temp.File("World.ini");
        std::ofstream(path) << text;
        return path;
    }

    CTempDir temp;
};

TEST_F(SimWorldFileTest, TheShippedWorldHasEveryKindOfNetwork)
{
    // The shipped world is read from the Sim folder under the test binary folder.
    const std::string bin = ZARNWELL_TEST_BIN_DIR;
    std::vector<std::string> problems;
    ASSERT_TRUE(LoadSimWorld(bin + "/Sim/World.ini", world, problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(world.Status().plugged);
    EXPECT_EQ(world.DeviceName(), "Kavlo 802.11n USB Wireless LAN Card");

    std::set<SimSecurity> kinds;
    std::map<std::string, int> perSsid;
    bool hidden = false, chinese = false, noLease = false;
    for (const SimNetworkState& state : world.Networks()) {
        const SimNetwork& n = state.network;
        kinds.insert(n.security);
        ++perSsid[n.ssid];
        hidden |= n.hidden;
        // A hidden network, a network with this non-ASCII name and one without DHCP must each
        // appear at least once.
        chinese |= n.ssid == "\xe5\x92\x96\xe5\x95\xa1\xe9\xa6\x86\xe6\x97\xa0\xe7\xba\xbf\xe7\xbd\x91\xe7\xbb\x9c";
        noLease |= !n.dhcp;
    }
    EXPECT_EQ(kinds, (std::set<SimSecurity>{SecurityOpen, SecurityWep, SecurityWpaPsk, SecurityWpa2Psk,
                                            SecurityWpaWpa2Psk}));
    // Two access points share this SSID, and the second name, given as raw bytes, appears once.
    EXPECT_EQ(perSsid["City Library"], 2);
    EXPECT_EQ(perSsid["\xbc\xd2\xcd\xa5\xcd\xf8\xc2\xe7"], 1);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(chinese);
    EXPECT_TRUE(noLease);

    // An Internet connection to share, and the kinds the choice of one passes over.
    std::set<SimMedia> media;
    bool connectedLan = false;
    for (const SimConnection& c : world.Connections()) {
        media.insert(c.media);
        // rfind at position 0 is a prefix test: a connected LAN whose name does not start with
        // "1394" is the one to share.
        connectedLan |= c.media == MediaLan && c.connected && c.name.rfind("1394", 0) != 0;
    }
    EXPECT_EQ(media, (std::set<SimMedia>{MediaLan, MediaPppoe, MediaPhone}));
    EXPECT_TRUE(connectedLan);
}

TEST_F(SimWorldFileTest, ComputerConnectionsAndPhonesAreRead)
{
    std::string path = Write("[Computer]\n"
                             "hosted_network=running\n"
                             "dhcp_quits=no\n"
                             "sharing_allowed=no\n"
                             "[Connection Dsl]\n"
                             "name=DSL\n"
                             "media=pppoe\n"
                             "connected=no\n"
                             "[Connection Odd]\n"
                             "name=Odd\n"
                             "media=carrier-pigeon\n"
                             "[Phone Anna]\n"
                             "name=Anna\n"
                             "passphrase=secret-words\n"
                             "[Phone Nameless]\n"
                             "passphrase=x\n");
    std::vector<std::string> problems;
    ASSERT_TRUE(LoadSimWorld(path, world, problems));
    // Problems come in file order; the bad connection and the nameless phone are left out, the
    // rest kept.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "[Connection Odd] media must be lan, modem, pppoe or bridge: refused with its section",
                            "[Phone Nameless] a phone needs a name: refused with its section",
                        }));
    ASSERT_EQ(world.Connections().size(), 1u);
    EXPECT_EQ(world.Connections()[0].name, "DSL");
    EXPECT_EQ(world.Connections()[0].Status(), ConnectionDisconnected);
    ASSERT_EQ(world.Phones().size(), 1u);
    EXPECT_EQ(world.Phones()[0].phone.passphrase, "secret-words");
    EXPECT_EQ(world.Status().hostedNetwork, HostedRunning);
    EXPECT_FALSE(world.Status().sharingAllowed);
    EXPECT_EQ(world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254"), 5000001u);
    // Quitting fails because the file set dhcp_quits=no.
    EXPECT_FALSE(world.QuitDhcpServer());
}

TEST_F(SimWorldFileTest, BadSectionsAreLeftOutAndDescribed)
{
    // Seventeen Chinese characters are 51 bytes of UTF-8.
    std::string wide;
    // 17 × 3 bytes = 51, over the 49-byte limit for the connection name.
    for (int i = 0; i < 17; ++i)
        wide += "\xe7\xbd\x91";
    std::string path = Write("[Adapter]\n"
                             "link_delay_ms=250\n"
                             "name=Test Adapter\n"
                             "colour=green\n"
                             "connection=" + wide + "\n"
                             "[Network Good]\n"
                             "ssid=Good\n"
                             "security=wpa-psk\n"
                             "psk_hex=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n"
                             "[Network NoKey]\n"
                             "ssid=NoKey\n"
                             "security=wpa2-psk\n"
                             "[Network BadMac]\n"
                             "ssid=BadMac\n"
                             "bssid=00:11:22\n"
                             "[Weather]\n"
                             "sun=yes\n");
    std::vector<std::string> problems;
    ASSERT_TRUE(LoadSimWorld(path, world, problems));
    // A refused adapter key leaves the section's other keys in force (name and link delay apply,
    // the default connection name stays), while a bad network drops its section.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "[Adapter] unknown key colour: refused, its default stays",
                            "[Adapter] connection must be 1 to 49 bytes, not 51: refused, its default stays",
                            "[Network NoKey] wpa needs a passphrase of 8 to 63 characters or psk_hex: refused with its "
                            "section",
                            "[Network BadMac] bssid must look like 00:11:22:33:44:55: refused with its section",
                            "[Weather]: unknown section",
                        }));
    ASSERT_EQ(world.Networks().size(), 1u);
    EXPECT_EQ(world.Networks()[0].network.ssid, "Good");
    EXPECT_EQ(world.DeviceName(), "Test Adapter");
    EXPECT_EQ(world.ConnectionName(), "Wireless Network Connection 2");
    EXPECT_EQ(world.Settings().linkDelay, 250ms);
}

TEST_F(SimWorldFileTest, AMissingFileLeavesTheWorldAlone)
{
    Add("Kept", SecurityOpen);
    std::vector<std::string> problems;
    // A missing file returns false and leaves the network already added in place.
    EXPECT_FALSE(LoadSimWorld(temp.File("none.ini"), world, problems));
    EXPECT_EQ(world.Networks().size(), 1u);
}

// Networks without a BSSID get the 255 local addresses, and no world holds
// more than its limit, so a huge file cannot make every call on it slow.
TEST_F(SimWorldFileTest, AWorldHoldsItsLimitOfNetworks)
{
    // Sections without a bssid get local addresses, of which only 255 exist, so the last problem
    // names an address already used; named sections run 10 past the limit.
    std::string unnamed, named;
    for (int i = 0; i < 300; ++i)
        unnamed += "[Network " + std::to_string(i) + "]\nssid=n" + std::to_string(i) + "\n";
    char section[64];
    for (int i = 0; i < int(CSimWorld::maxNetworks) + 10; ++i) {
        // i >> 8 and i & 0xFF give the last two bytes, so each index up to 65535 gets its own
        // bssid: i = 4095 gives 0f:ff.
        snprintf(section, sizeof section, "[Network %d]\nssid=n\nbssid=00:aa:00:00:%02x:%02x\n", i, i >> 8, i & 0xFF);
        named += section;
    }
    struct Case { std::string text; size_t held; std::string problem; };
    for (const Case& c : {Case{unnamed, 255, "a network with bssid 02:5a:00:00:00:ff exists"},
                          Case{named, CSimWorld::maxNetworks, "the world holds 4096 networks already"}}) {
        std::vector<std::string> problems;
        ASSERT_TRUE(LoadSimWorld(Write(c.text), world, problems));
        EXPECT_EQ(world.Networks().size(), c.held);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.back(), c.problem);
    }
    // Networks are held in file order up to the limit, so the last one kept is index 4095.
    EXPECT_EQ(world.Networks().back().network.bssid, (std::array<uint8_t, 6>{0, 0xaa, 0, 0, 0x0f, 0xff}));
}

TEST_F(SimWorldFileTest, TheEnvironmentNamesAnotherWorld)
{
    // Without ZARNWELL_WORLD the path is the folder plus Sim/World.ini; the variable is cleared
    // again so later tests see the default.
    unsetenv("ZARNWELL_WORLD");
    EXPECT_EQ(SimWorldPath("/opt/zarnwell"), "/opt/zarnwell/Sim/World.ini");
    setenv("ZARNWELL_WORLD", "/tmp/other.ini", 1);
    EXPECT_EQ(SimWorldPath("/opt/zarnwell"), "/tmp/other.ini");
    unsetenv("ZARNWELL_WORLD");
}

} // namespace
