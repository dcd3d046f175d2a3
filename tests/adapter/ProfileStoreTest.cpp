/*
 * Tests how the adapter keeps network profiles, the network mode, EAP settings and an index of
 * auto-saved networks in the registry fake. Each test writes through the adapter, then reads or
 * tampers with the raw values through registry. Stored records begin with fixed marker and version
 * bytes, and the tests flip those bytes, truncate values or lengthen them to pin which records the
 * readers accept. The auto-save index holds at most five networks. Each is an index value named by
 * SSID and carrying a timestamp, beside a data value and an optional EAP value of the same name.
 * SetTime rewrites timestamps to choose which network a sixth store evicts.
 */
#include "tests/adapter/AdapterFixture.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include "adapter/StoredRecords.h"
#include "platform/CodePage.h"

namespace {

const std::string Root = "Software\\Kavlo\\Zarnwell";
const std::string ProfileKey = Root + "\\Profile";
// Index, data and EAP values for auto-saved networks sit in three sibling keys, each value named
// by the network's SSID.
const std::string IndexKey = Root + "\\Profile\\AutoSave\\ProfileInfo";
const std::string DataKey = Root + "\\Profile\\AutoSave\\ProfileData";
const std::string EapKey = Root + "\\Profile\\AutoSave\\ProfileEap";

// Builds a minimal infrastructure profile whose name and SSID are both the given text, truncated
// by snprintf to each field; marker goes into the first PMK byte so a test can tell which stored
// copy it read back.
VuvProfile Profile(const char* ssid, uint8_t marker = 1)
{
    VuvProfile p{};
    snprintf(p.profileName, sizeof p.profileName, "%s", ssid);
    snprintf(p.ssid, sizeof p.ssid, "%s", ssid);
    p.flags = ProfileBuilt | ProfileInfrastructure;
    p.pmk[0] = marker;
    return p;
}

// Builds an index value in the 46-byte layout IndexRecordLayout checks: five marker bytes, a 1 at
// byte 5, the SSID from byte 6 unterminated and zero-padded up to byte 42, then the time in host
// byte order in bytes 42 to 45. The SSID must be at most 36 bytes, or the copy runs into the time
// field.
std::vector<uint8_t> IndexRecord(const char* ssid, uint32_t time)
{
    std::vector<uint8_t> r(46);
    memcpy(r.data(), "Kavlo", 5);
    r[5] = 1;
    memcpy(r.data() + 6, ssid, strlen(ssid));
    memcpy(r.data() + 42, &time, 4);
    return r;
}

using ProfileStoreTest = AdapterFixture;

TEST_F(ProfileStoreTest, SavedProfileIsStoredByteForByteAndLoadsBack)
{
    VuvProfile p = Profile("Home", 7);
    adapter->SaveProfile("Profile", p);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(registry.QueryBinary(HiveLocalMachine, ProfileKey, "Profile", stored));
    // The value is a six-byte header, four marker bytes then bytes checked as 0x04 and 0x01,
    // followed by the raw profile bytes.
    ASSERT_EQ(stored.size(), 1094u);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), "Merq");
    EXPECT_EQ(stored[4], 0x04);
    EXPECT_EQ(stored[5], 0x01);
    EXPECT_EQ(memcmp(stored.data() + 6, &p, sizeof p), 0);

    VuvProfile loaded{};
    EXPECT_TRUE(adapter->LoadProfile("Profile", loaded));
    EXPECT_EQ(memcmp(&loaded, &p, sizeof p), 0);
    // A name that was never written must report failure rather than yield a default profile.
    EXPECT_FALSE(adapter->LoadProfile("APProfile", loaded));
}

TEST_F(ProfileStoreTest, RecordMarkersDecideWhatLoads)
{
    adapter->SaveProfile("Profile", Profile("Home"));
    std::vector<uint8_t> stored;
    registry.QueryBinary(HiveLocalMachine, ProfileKey, "Profile", stored);
    struct Case {
        size_t offset;
        uint8_t value;
        bool loads;
    };
    // Each case changes one header byte of a good record: byte 5 may differ and still load, while
    // a changed byte 4 or a lowercase first marker byte rejects the record; the offset is streamed
    // so a failure names its case.
    for (Case c : {Case{5, 0x07, true}, Case{4, 0x05, false}, Case{0, 'm', false}}) {
        // Copying from the untouched record each time keeps the cases independent.
        std::vector<uint8_t> changed = stored;
        changed[c.offset] = c.value;
        registry.SetBinary(HiveLocalMachine, ProfileKey, "Profile", changed);
        VuvProfile loaded{};
        EXPECT_EQ(adapter->LoadProfile("Profile", loaded), c.loads) << c.offset;
    }
    // Keeping the first 100 bytes leaves the header intact, so the failure comes from the length
    // alone.
    registry.SetBinary(HiveLocalMachine, ProfileKey, "Profile", std::vector<uint8_t>(stored.begin(), stored.begin() + 100));
    VuvProfile loaded{};
    EXPECT_FALSE(adapter->LoadProfile("Profile", loaded)); // truncated value
}

TEST_F(ProfileStoreTest, NetworkModeIsStoredEvenOnAMachineThatHasStoredNothingYet)
{
    // Before anything is stored the mode reads as 0, and these saves run before any profile value
    // exists.
    EXPECT_EQ(adapter->LoadNetworkMode(), 0);
    adapter->SaveNetworkMode(1);
    EXPECT_EQ(adapter->LoadNetworkMode(), 1);
    adapter->SaveNetworkMode(0);
    EXPECT_EQ(adapter->LoadNetworkMode(), 0);

    adapter->SaveProfile("APProfile", Profile("Kavlo_1"));
    // Any nonzero mode is written as 1: saving 7 leaves the raw value 1.
    adapter->SaveNetworkMode(7);
    uint32_t raw = 0;
    ASSERT_TRUE(registry.QueryNumber(HiveLocalMachine, Root, "NetworkMode", raw));
    EXPECT_EQ(raw, 1u);
    EXPECT_EQ(adapter->LoadNetworkMode(), 1);

    // A raw 5 written directly also loads as 1, so the reader maps nonzero to 1 as well.
    registry.SetNumber(HiveLocalMachine, Root, "NetworkMode", 5);
    EXPECT_EQ(adapter->LoadNetworkMode(), 1);
    adapter->SaveNetworkMode(0);
    EXPECT_EQ(adapter->LoadNetworkMode(), 0);
}

// Fixture for auto-saved networks, with helpers that store a profile under its own SSID, list
// index value names in enumeration order and overwrite an entry's timestamp.
class AutoStoreTest : public ProfileStoreTest {
protected:
    void Store(const char* ssid, uint8_t marker = 1) { adapter->StoreAutoSavedProfile(Profile(ssid, marker), ssid); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        std::string name;
        // Enumerates until EnumValue reports no value at index i, so the order is the registry's
        // enumeration order.
        for (uint32_t i = 0; registry.EnumValue(HiveLocalMachine, IndexKey, i, name); ++i)
            names.push_back(name);
        return names;
    }
    void SetTime(const char* ssid, uint32_t time)
    {
        registry.SetBinary(HiveLocalMachine, IndexKey, ssid, IndexRecord(ssid, time));
    }
};

TEST_F(AutoStoreTest, IndexRecordLayout)
{
    // The stored time must be the current time in seconds; the five-second window after the
    // recorded start allows for a slow run.
    uint32_t before = static_cast<uint32_t>(time(nullptr));
    Store("Home");
    std::vector<uint8_t> index;
    ASSERT_TRUE(registry.QueryBinary(HiveLocalMachine, IndexKey, "Home", index));
    ASSERT_EQ(index.size(), 46u);
    EXPECT_EQ(std::string(index.begin(), index.begin() + 5), "Kavlo");
    EXPECT_EQ(index[5], 0x01);
    EXPECT_EQ(std::string(index.begin() + 6, index.begin() + 10), "Home");
    // Bytes 10 to 41 are the unused rest of the SSID field and must be zeros.
    EXPECT_TRUE(std::all_of(index.begin() + 10, index.begin() + 42, [](uint8_t b) { return b == 0; }));
    uint32_t stored = 0;
    memcpy(&stored, index.data() + 42, 4);
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, before + 5);
}

TEST_F(AutoStoreTest, ValuesTooLongForTheReadBuffersReadAsNothing)
{
    // Four good entries leave the index one short of full, so a fifth counted entry would flip
    // full to true.
    for (const char* ssid : {"n1", "n2", "n3", "n4"})
        Store(ssid);
    std::vector<uint8_t> longIndex = IndexRecord("n5", 1);
    // At 257 bytes the index value is longer than the reader's buffer, so it counts as absent
    // although its first 46 bytes are a valid record.
    longIndex.resize(257);
    registry.SetBinary(HiveLocalMachine, IndexKey, "n5", longIndex);
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    adapter->FindAutoSavedProfile("n5", found, isFound, full, oldest, matched);
    EXPECT_FALSE(full); // four counted
    EXPECT_EQ(matched, "");

    adapter->SaveProfile("Profile", Profile("Home"));
    std::vector<uint8_t> stored;
    registry.QueryBinary(HiveLocalMachine, ProfileKey, "Profile", stored);
    // Likewise a 3001-byte profile value with intact header and profile bytes does not load.
    stored.resize(3001);
    registry.SetBinary(HiveLocalMachine, ProfileKey, "Profile", stored);
    VuvProfile loaded{};
    EXPECT_FALSE(adapter->LoadProfile("Profile", loaded));
}

TEST_F(AutoStoreTest, StoredNetworkIsFoundByItsSsid)
{
    Store("Home", 9);
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    // isFound, the matched name and PMK marker 9 all come from the stored entry; one entry is far
    // from full.
    adapter->FindAutoSavedProfile("Home", found, isFound, full, oldest, matched);
    EXPECT_TRUE(isFound);
    EXPECT_FALSE(full);
    EXPECT_EQ(matched, "Home");
    EXPECT_EQ(found.pmk[0], 9);
    // A miss clears matched even though the same variables held the earlier hit.
    adapter->FindAutoSavedProfile("Other", found, isFound, full, oldest, matched);
    EXPECT_FALSE(isFound);
    EXPECT_EQ(matched, "");
}

TEST_F(AutoStoreTest, SixthNetworkEvictsTheOldest)
{
    for (const char* ssid : {"n1", "n2", "n3", "n4", "n5"})
        Store(ssid);
    for (auto [ssid, time] : {std::pair{"n1", 500u}, {"n2", 100u}, {"n3", 300u}, {"n4", 400u}, {"n5", 200u}})
        SetTime(ssid, time);
    Store("n6");
    EXPECT_EQ(Names(), (std::vector<std::string>{"n1", "n3", "n4", "n5", "n6"}));
    std::vector<uint8_t> data;
    // Eviction deletes the data value as well as the index entry.
    EXPECT_FALSE(registry.QueryBinary(HiveLocalMachine, DataKey, "n2", data));
}

TEST_F(AutoStoreTest, EqualOldestTimesEvictTheOneEnumeratedLast)
{
    for (const char* ssid : {"n1", "n2", "n3", "n4", "n5"})
        Store(ssid);
    // n1, n2 and n3 tie at 100; of these n3 is enumerated last and is the one removed.
    for (auto [ssid, time] : {std::pair{"n1", 100u}, {"n2", 100u}, {"n3", 100u}, {"n4", 400u}, {"n5", 200u}})
        SetTime(ssid, time);
    Store("n6");
    EXPECT_EQ(Names(), (std::vector<std::string>{"n1", "n2", "n4", "n5", "n6"}));
}

TEST_F(AutoStoreTest, StoringAKnownNetworkOverwritesAndRemovesNothing)
{
    for (const char* ssid : {"n1", "n2", "n3", "n4", "n5"})
        Store(ssid);
    // Storing n3 again while five are stored replaces its entry instead of evicting another, and
    // the new PMK marker 42 shows the data was rewritten.
    Store("n3", 42);
    EXPECT_EQ(Names().size(), 5u);
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    adapter->FindAutoSavedProfile("n3", found, isFound, full, oldest, matched);
    EXPECT_TRUE(isFound);
    // Five entries count as full even when the looked-up SSID is among them.
    EXPECT_TRUE(full);
    EXPECT_EQ(found.pmk[0], 42);
}

TEST_F(AutoStoreTest, IndexValueWithoutItsMarkerIsNeitherCountedNorMatched)
{
    for (const char* ssid : {"n1", "n2", "n3", "n4"})
        Store(ssid);
    std::vector<uint8_t> bad = IndexRecord("n5", 1);
    // A lowercase first marker byte makes the value invalid; with four valid entries full stays
    // false, so it was not counted.
    bad[0] = 'k';
    registry.SetBinary(HiveLocalMachine, IndexKey, "n5", bad);
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    adapter->FindAutoSavedProfile("n5", found, isFound, full, oldest, matched);
    EXPECT_FALSE(full);
    EXPECT_EQ(matched, "");
}

TEST_F(AutoStoreTest, ValueNameIsTheSsidThroughTheAnsiCodePage)
{
    // Under this code page the SSID bytes become a UTF-8 value name, and a lookup by the same
    // bytes must convert the same way to find it.
    SetLocalCodePage("CP936");
    const char gbk[] = "\xCD\xF8\xC2\xE7"; // "网络" in GBK
    adapter->connectProfile = Profile(gbk);
    adapter->AutoSaveProfile();
    EXPECT_EQ(Names(), std::vector<std::string>{"网络"});
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    adapter->FindAutoSavedProfile(gbk, found, isFound, full, oldest, matched);
    EXPECT_TRUE(isFound);
    SetLocalCodePage("");
}

// EAP settings with a password set, used where tests check what a stored record keeps and drops.
EapSettings Campus()
{
    EapSettings eap;
    eap.method = EapTtls;
    eap.inner = InnerPap;
    eap.identity = "alice@campus.example";
    eap.anonymousIdentity = "anonymous@campus.example";
    eap.serverCheck = CheckCaFile;
    eap.caCertificate = "/home/alice/campus-ca.pem";
    eap.domain = "campus.example";
    eap.password = "Vinter 2026!";
    return eap;
}

// Byte substring search, used to look for secrets inside raw stored values and files.
bool Holds(const std::vector<uint8_t>& data, const std::string& text)
{
    return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
}

// An 802.1X network's settings are kept beside its profile, never its secrets,
// and go with it.
TEST_F(AutoStoreTest, EapSettingsAreKeptBesideTheirProfileWithoutSecrets)
{
    VuvProfile campus = Profile("eduroam");
    // The 802.1X flags make this a profile whose EAP settings are saved alongside it.
    campus.flags |= Profile8021x | Profile8021xWpa2;
    EapSettings eap = Campus();
    eap.method = EapTls;
    eap.privateKeyPassword = "key secret";
    adapter->connectProfile = campus;
    adapter->connectEap = eap;
    // SaveConnectProfile writes an EAP value named ProfileEap under the profile key, and
    // AutoSaveProfile writes one under the EAP key named by SSID; the loop below checks both.
    adapter->SaveConnectProfile();
    adapter->AutoSaveProfile();

    // What reads back is everything except the two secrets, which come back empty.
    EapSettings expected = eap;
    expected.password.clear();
    expected.privateKeyPassword.clear();
    EapSettings loaded;
    ASSERT_TRUE(adapter->LoadEapSettings("ProfileEap", loaded));
    EXPECT_EQ(loaded, expected);
    ASSERT_TRUE(adapter->FindAutoSavedEapSettings("eduroam", loaded));
    EXPECT_EQ(loaded, expected);
    for (const auto& [key, name] : {std::pair{ProfileKey, std::string("ProfileEap")}, {EapKey, std::string("eduroam")}}) {
        std::vector<uint8_t> stored;
        ASSERT_TRUE(registry.QueryBinary(HiveLocalMachine, key, name, stored));
        EXPECT_FALSE(Holds(stored, "Vinter 2026!"));
        EXPECT_FALSE(Holds(stored, "key secret"));
    }

    // A network joined with a key afterwards leaves no EAP settings behind it.
    adapter->connectProfile = Profile("Home");
    adapter->connectEap.reset();
    // Saving a profile with no EAP settings removes the earlier ProfileEap value.
    adapter->SaveConnectProfile();
    EXPECT_FALSE(adapter->LoadEapSettings("ProfileEap", loaded));
    // Evicted, its settings go too.
    for (const char* ssid : {"n1", "n2", "n3", "n4"})
        Store(ssid);
    // With the four new networks and eduroam there are five; time 1 makes eduroam the oldest, so
    // storing n5 evicts it along with its EAP value.
    SetTime("eduroam", 1);
    Store("n5");
    EXPECT_FALSE(adapter->FindAutoSavedEapSettings("eduroam", loaded));
}

// A key the store no longer holds is gone from its files too: neither the
// database's free space nor its WAL keeps it.
TEST_F(AutoStoreTest, AForgottenKeyLeavesNoTraceInTheStoreFiles)
{
    auto keyed = [](const char* ssid, const char* passphrase) {
        VuvProfile p = Profile(ssid);
        snprintf(p.passphrase, sizeof p.passphrase, "%s", passphrase);
        p.passphraseLength = uint32_t(strlen(passphrase));
        return p;
    };
    // Concatenates the bytes of the store's database file and its -wal and -journal companions; a
    // file that does not exist gives a failed stream and adds no bytes.
    auto storeFiles = [this] {
        std::vector<uint8_t> bytes;
        for (const char* suffix : {"", "-wal", "-journal"}) {
            std::ifstream file(state.Path() + "/local-machine.db" + suffix, std::ios::binary);
            bytes.insert(bytes.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return bytes;
    };
    struct Case {
        const char* name;
        const char* key;
        std::function<void()> forget;
    };
    // One case forgets the key by eviction after backdating Cafe, and the other by overwriting
    // Cafe's entry and the current profile with a new key; both run in order on the same store.
    const std::vector<Case> cases = {
        {"evicted by a sixth network", "Q9v7-forget-me-evicted",
         [&] {
             for (const char* ssid : {"n1", "n2", "n3", "n4"})
                 Store(ssid);
             SetTime("Cafe", 1);
             Store("n5");
             // The current profile also held Cafe's key, so it is overwritten too, or the key
             // would remain in the files through that value.
             adapter->SaveProfile("Profile", Profile("n5"));
         }},
        {"joined again with a new key", "Q9v7-forget-me-replaced",
         [&] {
             adapter->StoreAutoSavedProfile(keyed("Cafe", "the new key"), "Cafe");
             adapter->SaveProfile("Profile", keyed("Cafe", "the new key"));
         }},
    };
    for (const Case& c : cases) {
        adapter->StoreAutoSavedProfile(keyed("Cafe", c.key), "Cafe");
        adapter->SaveProfile("Profile", keyed("Cafe", c.key));
        // Confirms the key actually reached the files, so the later absence check means something.
        ASSERT_TRUE(Holds(storeFiles(), c.key)) << c.name;
        c.forget();
        VuvProfile found{};
        bool isFound = false, full = false;
        std::string oldest, matched;
        adapter->FindAutoSavedProfile("Cafe", found, isFound, full, oldest, matched);
        // The lookup must not return the old key, whether Cafe is gone or now carries the new one.
        EXPECT_NE(std::string(found.passphrase), c.key) << c.name;
        EXPECT_FALSE(Holds(storeFiles(), c.key)) << c.name;
    }
}

// What the old reader finds in a store written with 802.1X networks: the same
// five profiles, and the profile of each as before.
TEST_F(AutoStoreTest, EapValuesAreNothingToTheProfileReader)
{
    for (const char* ssid : {"n1", "n2", "n3", "n4"})
        Store(ssid);
    // An EAP record is placed where the profile reader looks, under the EAP key as n5 and as a
    // profile-key value; full stays false with four networks, so it was not counted, and neither
    // name loads as a profile.
    registry.CreateKey(HiveLocalMachine, EapKey);
    registry.SetBinary(HiveLocalMachine, EapKey, "n5", StoredEapRecord(Campus()));
    registry.SetBinary(HiveLocalMachine, ProfileKey, "ProfileEap", StoredEapRecord(Campus()));
    VuvProfile found{};
    bool isFound = false, full = false;
    std::string oldest, matched;
    adapter->FindAutoSavedProfile("n5", found, isFound, full, oldest, matched);
    EXPECT_FALSE(full);
    EXPECT_FALSE(isFound);
    EXPECT_FALSE(adapter->LoadProfile("ProfileEap", found));
}

TEST(StoredEapRecordTest, ReadsBackWhatWasWrittenAndNothingDamaged)
{
    EapSettings eap = Campus();
    // Reading back yields only the first 4096 bytes of this certificate.
    eap.clientCertificate = std::string(5000, 'c'); // longer than a record keeps
    std::vector<uint8_t> record = StoredEapRecord(eap);
    EapSettings back;
    ASSERT_TRUE(ReadStoredEapRecord(record, back));
    EXPECT_EQ(back.identity, eap.identity);
    EXPECT_EQ(back.inner, InnerPap);
    EXPECT_EQ(back.clientCertificate, std::string(4096, 'c'));
    // Passwords are not written, so they read back empty.
    EXPECT_TRUE(back.password.empty());

    // Each damaged copy changes one thing in a good record: the first marker byte, version byte 8,
    // method byte 9 set to an unknown value, a missing last byte, or an identity length larger
    // than what follows; an empty record is rejected too.
    std::vector<uint8_t> wrongMarker = record;
    wrongMarker[0] = 'k';
    std::vector<uint8_t> laterVersion = record;
    laterVersion[8] = 0x02;
    std::vector<uint8_t> unknownMethod = record;
    unknownMethod[9] = 7;
    std::vector<uint8_t> cut(record.begin(), record.end() - 1);
    std::vector<uint8_t> overlong = record;
    overlong[12] = 0xff; // the identity claims more bytes than follow
    overlong[13] = 0x0f;
    for (const auto& bad : {wrongMarker, laterVersion, unknownMethod, cut, overlong, std::vector<uint8_t>{}})
        EXPECT_FALSE(ReadStoredEapRecord(bad, back));
}

} // namespace
