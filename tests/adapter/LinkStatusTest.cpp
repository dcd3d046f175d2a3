/*
 * Tests how the adapter turns the scripted driver library's state into what it reports: the link
 * state from the state word, SSID, BSSID and address, the first usable address with the system
 * adapter list as fallback, the rate, the security kind and the combined connection details. Each
 * test changes the library through Change and then calls one adapter query, so every query reads
 * the library's state as it is at that moment. The last test writes the adapter's survey records
 * directly under networksLock to check where the details take channel and band from.
 */
#include "tests/adapter/AdapterFixture.h"
#include "adapter/driver_library/ProfileSecurity.h"
#include "adapter/driver_library/WifiBand.h"

namespace {

using LinkStatusTest = AdapterFixture;

// Sets a whole link in one change: the state word, the SSID, a fixed BSSID and the first of the
// three addresses. The other two addresses keep whatever the fixture or an earlier change left.
void Link(CScriptedLibrary& library, int state, const std::string& ssid, const std::string& address)
{
    library.Change([&](auto& s) {
        s.linkState = state;
        s.linkSsid = ssid;
        // Fixed BSSID that later checks compare by its last byte, 0x5e, and as the text
        // "00:1a:2b:3c:4d:5e".
        const uint8_t bssid[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        memcpy(s.linkBssid, bssid, 6);
        s.addresses[0] = address;
    });
}

TEST_F(LinkStatusTest, LinkStateByStateWordAndAddress)
{
    struct Case {
        int state;
        const char* ssid;
        const char* address;
        LinkState expected;
    };
    // A station link with a routable address is connected. A link-local 169.254 address, the zero
    // address or no address gives LinkNoAddress. Any other state word, or an empty SSID, gives
    // LinkDisconnected whatever the address.
    for (Case c : {Case{DriverLinkStation, "Home", "192.168.1.5", LinkConnected},
                   Case{DriverLinkStation, "Home", "169.254.3.7", LinkNoAddress},
                   Case{DriverLinkStation, "Home", "0.0.0.0", LinkNoAddress},
                   Case{DriverLinkStation, "Home", "", LinkNoAddress},
                   Case{DriverLinkAssociating, "Home", "192.168.1.5", LinkDisconnected},
                   Case{DriverLinkAccessPoint, "Home", "192.168.1.5", LinkDisconnected},
                   Case{DriverLinkStation, "", "192.168.1.5", LinkDisconnected}}) {
        Link(library, c.state, c.ssid, c.address);
        // 33 bytes hold at most 32 SSID bytes plus the terminator, which the long-SSID test relies
        // on.
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        EXPECT_EQ(adapter->QueryLink(ssid, bssid), c.expected) << c.state << " " << c.ssid << " " << c.address;
        // Only cases with an SSID are checked here; the empty-SSID case shows nothing about what
        // is written.
        if (c.ssid[0]) {
            EXPECT_STREQ(ssid, c.ssid); // written even when not connected
            EXPECT_EQ(bssid[5], 0x5e);
        }
    }
}

TEST_F(LinkStatusTest, NoBssidMeansNotConnected)
{
    Link(library, DriverLinkStation, "Home", "192.168.1.5");
    // Zeroing all six BSSID bytes after Link turns an otherwise good station link into
    // LinkDisconnected, and the SSID buffer is left empty.
    library.Change([](auto& s) { memset(s.linkBssid, 0, 6); });
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    EXPECT_EQ(adapter->QueryLink(ssid, bssid), LinkDisconnected);
    EXPECT_STREQ(ssid, "");
}

TEST_F(LinkStatusTest, LongSsidIsCutToThirtyTwoBytes)
{
    // A 40-byte SSID against a 33-byte buffer prefilled with 'z': the result must be exactly 32
    // 'x' and a terminator, so neither the input nor the prefill reaches past byte 32.
    Link(library, DriverLinkStation, std::string(40, 'x'), "10.0.0.9");
    char ssid[33];
    memset(ssid, 'z', sizeof ssid);
    uint8_t bssid[6] = {};
    EXPECT_EQ(adapter->QueryLink(ssid, bssid), LinkConnected);
    EXPECT_EQ(std::string(ssid), std::string(32, 'x'));
}

TEST_F(LinkStatusTest, AddressIsTheFirstUsableOfThree)
{
    struct Case {
        const char* first;
        const char* second;
        const char* third;
        const char* expected;
    };
    for (Case c : {Case{"0.0.0.0", "0.0.0.0", "10.0.0.2", "10.0.0.2"}, Case{"1.2.3.4", "10.0.0.2", "", "1.2.3.4"},
                   Case{"1.2.3", "10.0.0.2", "", "10.0.0.2"}, Case{"1.2.34", "10.0.0.2", "", "10.0.0.2"}, Case{"", "", "172.16.0.1", "172.16.0.1"}}) {
        library.Change([&](auto& s) {
            s.addresses[0] = c.first;
            s.addresses[1] = c.second;
            s.addresses[2] = c.third;
        });
        // 16 bytes fit the longest dotted-quad text: 15 characters plus the terminator.
        char out[16] = {};
        adapter->GetIpAddress(out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST_F(LinkStatusTest, SystemListAnswersWhenTheHelperHasNoAddress)
{
    strcpy(adapter->adapterName, "Kavlo USB");
    systemAdapters.adapters = {{"eth0", {"192.168.0.10"}}, {"Kavlo USB", {"", "0.0.0.0", "192.168.1.77"}}};
    library.Change([](auto& s) { s.addresses[2] = "0.0.0.0"; });
    char out[16] = {};
    adapter->GetIpAddress(out);
    EXPECT_STREQ(out, "192.168.1.77");

    // A helper that does not answer leaves the buffer alone.
    library.Change([](auto& s) { s.ipInfoAnswers = false; });
    char untouched[16] = "keep";
    adapter->GetIpAddress(untouched);
    EXPECT_STREQ(untouched, "keep");
}

TEST_F(LinkStatusTest, OverlongAddressTextIsBounded)
{
    // 400 digits in the first slot still come out terminated inside the 16-byte buffer, at length
    // 15.
    library.Change([](auto& s) { s.addresses[0] = std::string(400, '9'); });
    char out[16];
    adapter->GetIpAddress(out);
    EXPECT_EQ(strlen(out), 15u);
}

TEST_F(LinkStatusTest, RateInHalfMegabitSteps)
{
    struct Case {
        uint32_t reported; // units of 100 bit/s
        double mbps;
    };
    // Worked: 15000 × 100 bit/s is 1.5 Mbit/s. 1444000 is 144.4 but expects 144.0, and 4999 is
    // 0.4999 but expects 0, so the rate is rounded down to a multiple of 0.5 Mbit/s.
    for (Case c : {Case{0, 0.0}, Case{10000, 1.0}, Case{15000, 1.5}, Case{55000, 5.5}, Case{540000, 54.0},
                   Case{1444000, 144.0}, Case{4999, 0.0}}) {
        library.Change([&](auto& s) { s.rate = c.reported; });
        EXPECT_DOUBLE_EQ(adapter->GetLinkRate(), c.mbps) << c.reported;
    }
}

TEST_F(LinkStatusTest, SecurityKindOfTheLink)
{
    struct Case {
        int encryption, authentication, kind;
    };
    // Beyond the chip maker's numbers, each enterprise link as it is.
    for (Case c : {Case{0, 0, 2}, Case{0, 7, 2}, Case{4, 3, 3}, Case{4, 4, 3}, Case{6, 6, 4}, Case{6, 7, 4},
                   Case{1, 0, 0}, Case{6, 5, 0}, Case{6, AuthModeSae, KindWpa3Sae}, Case{6, AuthModeOwe, KindOwe},
                   Case{4, AuthModeEapWpa, KindWpa}, Case{6, AuthModeEap, KindWpa2},
                   Case{6, AuthModeEapSuiteB, KindWpa3}}) {
        library.Change([&](auto& s) {
            s.encryption = c.encryption;
            s.authentication = c.authentication;
        });
        // Encryption 0 with authentication 0 or 7 gives 2, 4 with 3 or 4 gives 3, and 6 with 6 or
        // 7 gives 4. Unmatched pairs such as 1/0 or 6/5 give 0, and the named modes give their own
        // kinds.
        EXPECT_EQ(adapter->GetLinkSecurityKind(), c.kind) << c.encryption << "/" << c.authentication;
    }
}

TEST_F(LinkStatusTest, RawLinkStateForTheBusyPanel)
{
    // Unlike QueryLink, GetLinkState passes the station and associating words through unchanged
    // and maps only the others to LinkDisconnected. The address is empty and plays no part.
    for (auto [reported, expected] : {std::pair<int, int>{DriverLinkStation, DriverLinkStation},
                                      {DriverLinkAssociating, DriverLinkAssociating},
                                      {DriverLinkAccessPoint, LinkDisconnected},
                                      {DriverLinkNone, LinkDisconnected}}) {
        Link(library, reported, "Home", "");
        EXPECT_EQ(adapter->GetLinkState(), expected) << reported;
    }
}

TEST_F(LinkStatusTest, DetailsOfAConnectedNetwork)
{
    Link(library, DriverLinkStation, "Home", "192.168.1.5");
    library.Change([](auto& s) {
        s.quality = 77;
        s.rate = 540000;
        s.encryption = 6;
        s.authentication = 7;
    });
    ConnectionDetails details;
    EXPECT_EQ(adapter->GetConnectionDetails(details), LinkConnected);
    EXPECT_EQ(details.linkState, LinkConnected);
    EXPECT_EQ(details.restricted, 0);
    EXPECT_STREQ(details.ssid, "Home");
    EXPECT_STREQ(details.bssidText, "00:1a:2b:3c:4d:5e");
    EXPECT_STREQ(details.ipAddress, "192.168.1.5");
    EXPECT_EQ(details.quality, 77);
    EXPECT_DOUBLE_EQ(details.rateMbps, 54.0);
    EXPECT_EQ(details.securityKind, 4);

    // The same link with a link-local address reports LinkNoAddress and sets restricted to 1.
    Link(library, DriverLinkStation, "Home", "169.254.1.1");
    EXPECT_EQ(adapter->GetConnectionDetails(details), LinkNoAddress);
    EXPECT_EQ(details.restricted, 1);

    // The library still reports quality 77, yet the details read 0 once the link is gone.
    Link(library, DriverLinkNone, "", "");
    EXPECT_EQ(adapter->GetConnectionDetails(details), LinkDisconnected);
    EXPECT_EQ(details.quality, 0);
}

TEST_F(LinkStatusTest, TheLinkedAccessPointsChannelAndBandAsTheSurveyHeardThem)
{
    Link(library, DriverLinkStation, "Home", "192.168.1.5");
    ConnectionDetails details;
    adapter->GetConnectionDetails(details);
    EXPECT_EQ(details.channel, 0); // not heard yet
    EXPECT_EQ(details.band, BandUnknown);

    // The same name on 2.4 GHz and, linked, on 5 GHz.
    {
        std::lock_guard lock(adapter->networksLock);
        NetworkRecord& other = adapter->networks.records[0];
        std::strcpy(other.ssid, "Home");
        // Record 0 shares the SSID but not the linked BSSID, so a match by name alone would give
        // channel 6.
        other.bssid[5] = 0x5f;
        other.channel = 6;
        other.band = Band24;
        NetworkRecord& linked = adapter->networks.records[1];
        std::strcpy(linked.ssid, "Home");
        const uint8_t bssid[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        std::memcpy(linked.bssid, bssid, 6);
        linked.channel = 36;
        linked.band = Band5;
        adapter->networkCount = 2;
    }
    // The details take the record whose BSSID equals the link's: channel 36 on Band5, not the
    // earlier record with the same SSID.
    adapter->GetConnectionDetails(details);
    EXPECT_EQ(details.channel, 36);
    EXPECT_EQ(details.band, Band5);
}

} // namespace
