/*
 * Tests the adapter's access-point mode against CAccessPointLibrary, a fake driver library wrapped
 * by a recorder that logs each call as a line, with a mock clock so waits are measured in
 * simulated milliseconds. Each test calls the adapter, then checks the recorded call lines, what
 * the fake captured (passphrase, linked suites, polls) and the elapsed clock time. Cases cover the
 * default access point made on first load, loading and showing a stored one, the configuration
 * call sequence, the link-status wait, parsing the station table, waiting for the address, and
 * applying new settings on a worker.
 */
#include <algorithm>
#include <set>

#include "adapter/KeyDerivation.h"
#include "adapter/driver_library/CLinkSettings.h"
#include "adapter/driver_library/WifiBand.h"
#include "tests/adapter/StationFixture.h"
#include "tests/support/CQuietSystem.h"

using namespace std::chrono_literals;

namespace {

// The adapter in access-point mode: its access point shows as linked from
// the `pollsUntilUp`th link-status poll on (never when negative); the station
// list and the address are what the test sets.
class CAccessPointLibrary : public CStationLibrary {
public:
    using CStationLibrary::CStationLibrary;

    // Reports access-point mode so the adapter takes its access-point paths.
    bool RT_AP_GetIsAPMode() override { return true; }
    // Counts each poll; with pollsUntilUp 30 the first 29 polls report no link and the 30th and
    // later report the access point up.
    void RT_GetStatusLinkInfo(int& state, int&, char*, int, uint8_t (&)[6]) override
    {
        std::lock_guard lock(mutex);
        ++polls;
        state = pollsUntilUp >= 0 && polls >= pollsUntilUp ? DriverLinkAccessPoint : DriverLinkNone;
    }
    void RT_AP_SetPassphrase(const char (&passphrase)[256], int length) override
    {
        std::lock_guard lock(mutex);
        // Keeps the first length bytes, capped at 256 with a negative length taken as 0; a length
        // of 64 keeps only 32 bytes, so a hex key is captured as the 32 raw bytes the adapter
        // places in the buffer.
        apPassphrase.assign(passphrase, std::min<size_t>(256, length == 64 ? 32 : size_t(std::max(length, 0))));
    }
    bool RT_AP_GetStationList(StationListBuffer& buffer, int, int& count, int& size, uint32_t& offset,
                              int&) override
    {
        std::lock_guard lock(mutex);
        // Returns the whole test-filled buffer with a count of 0 and the test's entry size and
        // table offset, so the adapter must locate entries from the layout.
        buffer = stations;
        count = 0;
        size = entrySize;
        offset = tableOffset;
        return true;
    }
    void RT_ACM_LinkVuvProfileNew(const VuvProfile& profile, const char (&)[33], const char (&)[33], int, int,
                                  int) override
    {
        std::lock_guard lock(mutex);
        // Records each linked profile's security suite so a test can see whether an open link came
        // before the real one.
        linked.push_back(ProfileLinkSecurity(profile).suite);
    }
    void RT_GetMacAddress(MacAddressBuffer& mac) override { mac.bytes[0] = 1; }
    bool GetIpInformation(const MacAddressBuffer&, IpInformation& info) override
    {
        std::lock_guard lock(mutex);
        snprintf(info.address1, sizeof info.address1, "%s", address.c_str());
        return true;
    }

    // Guards the fields below, which the adapter's worker thread can reach while the test reads or
    // resets them.
    std::mutex mutex;
    // At 1 the access point is up from the first poll.
    int pollsUntilUp = 1;
    int polls = 0;
    std::string apPassphrase;
    std::vector<LinkSuite> linked; // what the access point ran from each link on
    StationListBuffer stations = {};
    // Default table layout: 24-byte entries starting at byte 64 of the station buffer.
    int entrySize = 24;
    uint32_t tableOffset = 64;
    std::string address = "0.0.0.0";
};

class SoftApTest : public ::testing::Test {
protected:
    SoftApTest()
    {
        // The test thread joins the mock clock before the adapter exists and leaves it only after
        // the destructor has destroyed the adapter.
        clock.Participate();
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, services);
        // Default SSID prefix that LoadSoftApProfile extends with generated characters.
        strcpy(adapter->apDefaultSsid, "Zarnwell_");
    }
    ~SoftApTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    // A stored access point of this SSID, security and passphrase.
    VuvProfile Stored(uint32_t securityKind, const std::string& passphrase)
    {
        // Built by the adapter itself, so stored profiles match what it makes from the same
        // description.
        VuvProfile profile;
        adapter->BuildProfileFromDescription(
            MakeDescription({.ssid = "Garden", .securityKind = securityKind, .passphrase = passphrase}), profile);
        return profile;
    }

    CMockClock clock;
    CTempDir state;
    // Members depend on earlier ones: the registry on the temp dir, the recorder on the fake
    // library, services on the members before it, and the adapter is made last in the constructor.
    CRegistry registry{state.Path()};
    CAccessPointLibrary library{clock};
    CRecordingDriverLibrary recorder{library};
    CNoSystemAdapters systemAdapters;
    CLauncher launcher;
    CNoSharingService sharing;
    CQuietSystem system;
    CPlatformServices services{clock, system, registry, systemAdapters, launcher, sharing};
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

// Checks text against an equal-length pattern where D is a digit, H is a letter A to F only, L is
// an uppercase letter and any other character must appear as is; for example 7C3A0F matches DHDHDH
// and 7C3A09 does not.
bool Matches(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool ok = pattern[i] == 'D'   ? c >= '0' && c <= '9'
                  : pattern[i] == 'H' ? c >= 'A' && c <= 'F'
                  : pattern[i] == 'L' ? c >= 'A' && c <= 'Z'
                                      : c == pattern[i];
        if (!ok)
            return false;
    }
    return true;
}

TEST_F(SoftApTest, TheFirstAccessPointIsMadeOnceStoredAndKept)
{
    struct Case {
        uint32_t lcid;
        std::string prefix;
        std::string ssidPattern;
        std::string passphrasePattern;
    };
    // The 0x0804 locale expects a fixed passphrase, and the others expect alternating uppercase
    // letters and digits; the 30-byte prefix plus two characters makes a 32-byte SSID.
    const Case cases[] = {
        {1033, "Zarnwell_", "Zarnwell_DHDHDH", "LDLDLDLD"},
        {0x0804, "Zarnwell_", "Zarnwell_DHDHDH", "40718293"},
        // 30 bytes of prefix leave room for two of the six characters.
        {1033, std::string(30, 'p'), std::string(30, 'p') + "DH", "LDLDLDLD"},
        {1033, "", "DHDHDH", "LDLDLDLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ssidPattern);
        // Deleting the stored access point makes each case create a fresh default instead of
        // reloading the previous one.
        registry.DeleteValue(HiveLocalMachine, "Software\\Kavlo\\Zarnwell\\Profile", "APProfile");
        adapter->lcid = c.lcid;
        // Zeroing the whole field first leaves no tail of a longer earlier prefix.
        memset(adapter->apDefaultSsid, 0, sizeof adapter->apDefaultSsid);
        memcpy(adapter->apDefaultSsid, c.prefix.data(), c.prefix.size());
        VuvProfile first = {};
        adapter->LoadSoftApProfile(first);
        EXPECT_TRUE(Matches(first.ssid, c.ssidPattern)) << first.ssid;
        EXPECT_STREQ(first.profileName, first.ssid);
        EXPECT_TRUE(Matches(first.passphrase, c.passphrasePattern)) << first.passphrase;
        EXPECT_EQ(first.passphraseLength, 8u);
        EXPECT_EQ(first.flags, 0xC0Du);
        EXPECT_EQ(first.channel, 1);
        EXPECT_EQ(first.keyManagement, 0x04u);
        EXPECT_EQ(first.pairwiseCiphers, 0x10u);
        uint8_t pmk[32];
        // The stored PMK must be the one derived from the generated passphrase and SSID.
        DerivePmk(first.passphrase, 8, reinterpret_cast<const uint8_t*>(first.ssid), strlen(first.ssid), pmk);
        EXPECT_EQ(memcmp(first.pmk, pmk, 32), 0);

        VuvProfile again = {};
        // A second load must return the same bytes, showing the first result was stored and
        // reused.
        adapter->LoadSoftApProfile(again);
        EXPECT_EQ(memcmp(&first, &again, sizeof first), 0) << "made a second time";
    }
}

TEST_F(SoftApTest, TwoDefaultAccessPointsMadeInTheSameSecondDiffer)
{
    std::set<std::string> passphrases;
    // Twenty passphrases are made without advancing the mock clock; more than 15 distinct values
    // show they do not follow from the time.
    for (int i = 0; i < 20; ++i)
        passphrases.insert(adapter->MakeDefaultPassphrase());
    EXPECT_GT(passphrases.size(), 15u) << "the characters must not follow from the time";
}

TEST_F(SoftApTest, AStoredAccessPointIsLoadedWithoutThe8021xMarkAndShownForEditing)
{
    VuvProfile stored = Stored(4, "garden-party");
    // The 802.1X flag set on the stored copy must be cleared on load, with every other flag kept.
    stored.flags |= Profile8021x;
    adapter->SaveProfile("APProfile", stored);
    VuvProfile loaded = {};
    adapter->LoadSoftApProfile(loaded);
    EXPECT_EQ(loaded.flags, stored.flags & ~Profile8021x);

    struct Case {
        uint32_t kind;
        std::string passphrase;
        uint32_t shownKind;
    };
    for (const Case& c : {Case{3, "garden-party", 3}, Case{4, "garden-party", 4}, Case{0, "", 0}}) {
        adapter->SaveProfile("APProfile", Stored(c.kind, c.passphrase));
        NetworkDescription shown;
        // Filling with 0x5a exposes any field GetSoftApSettings leaves untouched, so the zero
        // cipher and WEP key length prove those fields are written.
        memset(&shown, 0x5a, sizeof shown);
        adapter->GetSoftApSettings(shown);
        EXPECT_STREQ(shown.ssid, "Garden");
        EXPECT_EQ(shown.securityKind, c.shownKind);
        EXPECT_EQ(std::string(shown.passphrase, shown.passphraseLength), c.passphrase);
        EXPECT_EQ(shown.cipher, 0u);
        EXPECT_EQ(shown.wepKeyLength[0], 0);
    }
}

// The call sequence of one configuration, with the access point up at the first poll.
TEST_F(SoftApTest, ConfiguringTheAccessPointBringsItUpWithItsSecurityThenSetsItAgain)
{
    // Calls shared by every security kind, from dropping the link to setting the preamble, before
    // the kind-specific calls.
    const Lines start = {
        "RT_Disassociate()",
        "RT_SetNetworkType(1)",
        "RT_ACM_Delete_AllProfiles()",
        "RT_ACM_LinkVuvProfileNew({record},\"Garden\",\"Garden\",0,1,1)",
        "RT_GetStatusLinkInfo(0,0,ptr,33,000000000000)",
        "RT_Set_Filter_Type(0)",
        "RT_SetIsHidden_SSID(0)",
        "RT_Set802_1xStatus(0)",
        "RT_SetAUTOChannel(0)",
        "RT_SetChannel(1)",
        "RT_GetPowerSaveMode()",
        "RT_SetPowerSaveMode(2)",
        "RT_GetRates(0,0,0,0,0)",
        "RT_SetRates(1,1,2,3,4)",
        "RT_GetPreambleMode()",
        "RT_SetPreambleMode(1)",
    };
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t cipher;
        std::string passphrase;
        Lines security;
        std::string handedOver;
        LinkSuite runs;
    };
    // The third case passes this hex text and expects the library to receive the 32 bytes 0 to 31
    // built into counting.
    const std::string hex = CountingKeyHex();
    std::string counting;
    for (int i = 0; i < 32; ++i)
        counting += char(i);
    const Case cases[] = {
        {"WPA-PSK AES", 3, 0, "garden-party",
         {"RT_SetAuthenticaionMode(6)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,5,4)",
          "RT_AP_SetPassphrase(\"garden-party\",12)"},
         "garden-party", SuiteWpaPsk},
        {"WPA2-PSK TKIP", 4, 1, "garden-party",
         {"RT_SetAuthenticaionMode(7)", "RT_SetEncryptionStatus(4)", "RT_SetMHSecurityInfo(1,5,5)",
          "RT_AP_SetPassphrase(\"garden-party\",12)"},
         "garden-party", SuiteWpa2Psk},
        {"the key in hexadecimal goes as its 32 bytes", 4, 0, hex,
         {"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)",
          "RT_AP_SetPassphrase(\"\",64)"},
         counting, SuiteWpa2Psk},
        {"open", 0, 0, "", {"RT_SetPrivacy(0,64)", "RT_SetAuthenticaionMode(0)", "RT_SetMHSecurityInfo(1,0,0)"}, "",
         SuiteOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.ClearCalls();
        library.polls = 0;
        library.apPassphrase.clear();
        library.linked.clear();
        VuvProfile profile;
        adapter->BuildProfileFromDescription(
            MakeDescription({.ssid = "Garden", .securityKind = c.kind, .cipher = c.cipher, .passphrase = c.passphrase}),
            profile);
        Ms began = clock.Now();
        adapter->ConfigureSoftAp(profile);
        // With the access point up at the first poll, the whole configuration takes 400 ms of mock
        // time.
        EXPECT_EQ(clock.Now() - began, 400ms);
        // The expected calls are the common start, then the case's security calls, with setting
        // the SSID last.
        EXPECT_EQ(recorder.Calls(), start + c.security + Lines{"RT_SetSSID(\"Garden\")"});
        EXPECT_EQ(library.apPassphrase, c.handedOver);
        // Exactly one link, made with the final suite.
        EXPECT_EQ(library.linked, std::vector<LinkSuite>{c.runs}) << "never linked open first";
    }
}

TEST_F(SoftApTest, TheLinkWaitEndsWhenTheAccessPointIsUpOrAfterTwoRoundsOfThirtyPolls)
{
    struct Case {
        int pollsUntilUp;
        Ms took;
        int links;
        int polls;
    };
    // The times fit 200 ms per poll plus 200 ms once the access point is up: up at poll 1 gives
    // 400 and at poll 30 gives 6200. A round holds 30 polls, so up at poll 31 needs a second link,
    // and never up stops after 60 polls at 12000 ms.
    for (const Case& c : {Case{1, 400ms, 1, 1}, Case{30, 6200ms, 1, 30}, Case{31, 6400ms, 2, 31},
                          Case{-1, 12000ms, 2, 60}}) {
        SCOPED_TRACE(c.pollsUntilUp);
        recorder.ClearCalls();
        library.pollsUntilUp = c.pollsUntilUp;
        library.polls = 0;
        VuvProfile profile;
        adapter->BuildProfileFromDescription(MakeDescription({.ssid = "Garden"}), profile);
        Ms began = clock.Now();
        adapter->ConfigureSoftAp(profile);
        EXPECT_EQ(clock.Now() - began, c.took);
        int links = 0, polls = 0;
        for (const std::string& call : recorder.Calls()) {
            links += call.starts_with("RT_ACM_LinkVuvProfileNew(");
            polls += call.starts_with("RT_GetStatusLinkInfo(");
        }
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(polls, c.polls);
        // Configuration still ends by setting the SSID when the access point never came up.
        EXPECT_EQ(recorder.Calls().back(), "RT_SetSSID(\"Garden\")");
    }
}

TEST_F(SoftApTest, OnlyStationsWithBothMarksAreCountedAndABadTableIsNotRead)
{
    // Writes one station entry at the fake's table position: bytes 0 and 13 are the two marks, and
    // byte 5 holds the index so the test can tell entries apart.
    auto put = [&](int index, uint8_t first, uint8_t fourteenth) {
        uint8_t* entry = library.stations.bytes + library.tableOffset + index * library.entrySize;
        entry[0] = first;
        entry[5] = uint8_t(index);
        entry[13] = fourteenth;
    };
    put(0, 1, 1);
    put(1, 0, 1);
    put(2, 1, 0);
    put(63, 1, 1);
    // The list starts with three elements to show the refresh replaces its contents; only entries
    // 0 and 63, the ones with both marks, remain.
    std::vector<StationEntry> list(3);
    adapter->RefreshStationList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bytes[5], 0);
    EXPECT_EQ(list[1].bytes[5], 63);

    struct Bad {
        const char* name;
        int entrySize;
        uint32_t offset;
    };
    // Offset 65 is one byte past the offset that fits, and 0xFFFFFFF0 would wrap if added to a
    // size. 8-byte entries cannot hold byte 13, and 100-byte and negative sizes are rejected too,
    // each leaving the list empty.
    for (const Bad& bad : {Bad{"beyond the buffer", 24, 65}, Bad{"far beyond", 24, 0xFFFFFFF0u},
                           Bad{"entries too small", 8, 0}, Bad{"entries too large", 100, 0},
                           Bad{"a negative size", -24, 64}}) {
        SCOPED_TRACE(bad.name);
        library.entrySize = bad.entrySize;
        library.tableOffset = bad.offset;
        // The list is non-empty before the call, so an empty list proves it was cleared.
        list.resize(1);
        adapter->RefreshStationList(list);
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(SoftApTest, TheAccessPointsAddressIsWaitedForASecondAtATime)
{
    struct Case {
        std::string address;
        int tries;
        bool found;
        Ms took;
    };
    // Only the exact expected address succeeds, at once; any other, including one that merely
    // begins with it, is retried once a second until the tries run out, so 5 tries take 5000 ms.
    for (const Case& c : {Case{"192.168.159.1", 5, true, 0ms}, Case{"0.0.0.0", 5, false, 5000ms},
                          Case{"192.168.1.23", 2, false, 2000ms}, Case{"192.168.159.10", 1, false, 1000ms}}) {
        SCOPED_TRACE(c.address);
        library.address = c.address;
        recorder.ClearCalls();
        Ms began = clock.Now();
        EXPECT_EQ(adapter->WaitForSoftApAddress(c.tries), c.found);
        EXPECT_EQ(clock.Now() - began, c.took);
        // Each wait begins with this recorded call before the address is read.
        EXPECT_EQ(recorder.Calls().front(), "ICS_Ordinal3(0,\"\",\"\")");
    }
}

TEST_F(SoftApTest, NewSettingsAreStoredAndConfiguredOnTheirOwnWorker)
{
    // Storing and setting softApProfile happen on the calling thread, while configuring runs on a
    // worker that only proceeds as the mock clock advances.
    adapter->ApplySoftApSettings(MakeDescription({.ssid = "Garden", .securityKind = 4, .passphrase = "garden-party"}));
    VuvProfile stored = {};
    ASSERT_TRUE(adapter->LoadProfile("APProfile", stored));
    EXPECT_STREQ(stored.ssid, "Garden");
    EXPECT_EQ(memcmp(&stored, &adapter->softApProfile, sizeof stored), 0);
    // After a simulated second the worker has handed the passphrase to the library.
    clock.FastForwardBy(1s);
    EXPECT_EQ(library.apPassphrase, "garden-party");
}

TEST_F(SoftApTest, TheBandIsStoredWithTheProfileAndRunWhereTheAdapterCan)
{
    // A profile stored before the band was known reads as 2.4 GHz on channel 1.
    VuvProfile old = Stored(KindWpa2Psk, "garden-party");
    adapter->SaveProfile("APProfile", old);
    NetworkDescription shown = {};
    adapter->GetSoftApSettings(shown);
    EXPECT_NE(shown.band, Band5);

    NetworkDescription wanted = MakeDescription({.ssid = "Garden", .securityKind = 4, .passphrase = "garden-party"});
    wanted.band = Band5;
    adapter->ApplySoftApSettings(wanted);
    VuvProfile stored = {};
    ASSERT_TRUE(adapter->LoadProfile("APProfile", stored));
    EXPECT_EQ(stored.band, Band5);
    // A 5 GHz access point is stored on channel 36.
    EXPECT_EQ(stored.channel, 36);
    shown = {};
    adapter->GetSoftApSettings(shown);
    EXPECT_EQ(shown.band, Band5);
    // Everything else is what 2.4 GHz stores.
    VuvProfile same = stored;
    same.band = 0;
    same.channel = 1;
    VuvProfile built = {};
    // Building from the same description yields band 0 and channel 1, so band and channel are the
    // only stored differences.
    adapter->BuildProfileFromDescription(wanted, built);
    EXPECT_EQ(memcmp(&same, &built, sizeof same), 0);
    // Lets the worker started by ApplySoftApSettings finish before calls are recorded.
    clock.FastForwardBy(1s);

    // Configured on channel 36 where the library runs 5 GHz, on 1 where it does not.
    for (auto [support, channel] : {std::pair{SupportsAccessPoint5Ghz, "RT_SetChannel(36)"},
                                    std::pair{0u, "RT_SetChannel(1)"}}) {
        recorder.ClearCalls();
        // The band-support result picks the channel: with SupportsAccessPoint5Ghz the stored 36 is
        // used, and with 0 the adapter falls back to channel 1.
        recorder.OverrideResult("RT_GetBandSupport", support);
        // Resetting polls lets the fake report the access point up again at the first poll.
        library.polls = 0;
        adapter->ConfigureSoftAp(stored);
        const Lines calls = recorder.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), channel), calls.end()) << support;
    }
}

} // namespace
