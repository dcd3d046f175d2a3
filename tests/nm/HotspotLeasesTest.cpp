#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "nm/HotspotLeases.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int64_t Now = 1'700'000'000;
const char* const Phone1 = "1700003600 02:5a:00:00:00:01 192.168.159.23 phone1 01:02:5a:00:00:00:01\n";

std::array<uint8_t, 6> Mac(uint8_t last)
{
    return {0x02, 0x5a, 0, 0, 0, last};
}

void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(HotspotLeases, GivesEachPhonesMacAddressAndName)
{
    std::vector<CHotspotLease> leases =
        ParseHotspotLeases(std::string(Phone1) + "0 02:5A:00:00:00:02 192.168.159.77 * *\n", Now);

    ASSERT_EQ(leases.size(), 2u);
    EXPECT_EQ(leases[0].mac, Mac(1));
    EXPECT_EQ(leases[0].address, (std::array<uint8_t, 4>{192, 168, 159, 23}));
    EXPECT_EQ(leases[0].name, "phone1");
    EXPECT_EQ(leases[0].expiry, 1'700'003'600);
    // 0 is a lease without end; "*" a phone that gave no name.
    EXPECT_EQ(leases[1].mac, Mac(2));
    EXPECT_EQ(leases[1].address, (std::array<uint8_t, 4>{192, 168, 159, 77}));
    EXPECT_EQ(leases[1].name, "");
}

TEST(HotspotLeases, SkipsLinesThatAreNotAPhonesLease)
{
    const struct {
        const char* why;
        const char* line;
    } cases[] = {
        {"expired", "1699999999 02:5a:00:00:00:02 192.168.159.30 old *\n"},
        {"expiring now", "1700000000 02:5a:00:00:00:02 192.168.159.30 old *\n"},
        {"dnsmasq's IPv6 header", "duid 00:01:00:01:2c:5f:11:22:02:5a:00:00:00:09\n"},
        {"an IPv6 lease", "1700003600 1234 fd00::5 phone6 00:01:00:01:2c:5f\n"},
        {"another hardware type", "1700003600 06-02:5a:00:00:00:02 192.168.159.30 p *\n"},
        {"a short MAC", "1700003600 02:5a:00:00:00 192.168.159.30 p *\n"},
        {"a MAC that is not hexadecimal", "1700003600 02:5a:00:00:00:0g 192.168.159.30 p *\n"},
        {"a MAC with other separators", "1700003600 02-5a-00-00-00-02 192.168.159.30 p *\n"},
        {"an address out of range", "1700003600 02:5a:00:00:00:02 192.168.159.300 p *\n"},
        {"an address with text after it", "1700003600 02:5a:00:00:00:02 192.168.159.30x p *\n"},
        {"a negative expiry", "-5 02:5a:00:00:00:02 192.168.159.30 p *\n"},
        {"an expiry too large", "99999999999999999999 02:5a:00:00:00:02 192.168.159.30 p *\n"},
        {"no address", "1700003600 02:5a:00:00:00:02\n"},
        {"an empty line", "\n"},
        {"two spaces", "1700003600  02:5a:00:00:00:02 192.168.159.30 p *\n"},
        {"a line dnsmasq is still writing", "1700003600 02:5a:00:00:00:02 192.168.159.30 p *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<CHotspotLease> leases = ParseHotspotLeases(std::string(Phone1) + c.line, Now);
        ASSERT_EQ(leases.size(), 1u);
        EXPECT_EQ(leases[0].mac, Mac(1));
    }
}

TEST(HotspotLeases, KeepsOnlyNamesThatCanBeShownAsTheyAre)
{
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"phone-1.home_2", "phone-1.home_2"},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'a'), ""},
        {"ph\x1b[2Jone", ""},
        {"\xd1\x82\xd0\xb5\xd0\xbb", ""},
        {"*", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<CHotspotLease> leases =
            ParseHotspotLeases("0 02:5a:00:00:00:01 192.168.159.23 " + c.given + " *\n", Now);
        ASSERT_EQ(leases.size(), 1u);
        EXPECT_EQ(leases[0].name, c.kept);
    }
}

TEST(HotspotLeases, APhoneSeenTwiceCountsOnceAndASubnetIsTheMost)
{
    std::vector<CHotspotLease> twice = ParseHotspotLeases(
        std::string(Phone1) + "1700003600 02:5a:00:00:00:01 192.168.159.99 again *\n", Now);
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].address[3], 23);

    std::string many;
    for (int i = 0; i < 300; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "0 02:5a:00:00:%02x:%02x 192.168.159.1 p *\n", i >> 8, i & 255);
        many += line;
    }
    EXPECT_EQ(ParseHotspotLeases(many, Now).size(), MaxHotspotLeases);
}

TEST(HotspotLeaseFile, ReadsTheFileOfItsInterfaceOnly)
{
    CTempDir folder;
    Write(folder.File("dnsmasq-wl0.leases"), Phone1);
    Write(folder.File("dnsmasq-wl1.leases"), "0 02:5a:00:00:00:07 192.168.1.7 other *\n");

    std::vector<CHotspotLease> leases;
    ASSERT_TRUE(ReadHotspotLeases(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(1));

    EXPECT_FALSE(ReadHotspotLeases(folder.Path(), "wl2", Now, leases));
    EXPECT_TRUE(leases.empty());
}

TEST(HotspotLeaseFile, RefusesInterfaceNamesThatLeadElsewhere)
{
    CTempDir folder;
    // Each has a lease file where the name would lead, so that only the refusal keeps it unread.
    for (std::string name : {"", ".", "..", "../up", "a/b", "wl0:1", "wl 0", "wl\n0", "sixteen-letters!"}) {
        SCOPED_TRACE(name);
        Write(folder.File("lease/dnsmasq-" + name + ".leases"), Phone1);
        std::vector<CHotspotLease> leases(1);
        EXPECT_FALSE(ReadHotspotLeases(folder.File("lease"), name, Now, leases));
        EXPECT_TRUE(leases.empty());
    }
}

TEST(HotspotLeaseFile, OnlyARegularFileIsRead)
{
    CTempDir folder;
    // A FIFO would block a reader that opened it: it is never waited on.
    ASSERT_EQ(mkfifo(folder.File("dnsmasq-wl0.leases").c_str(), 0600), 0);
    Write(folder.File("real.leases"), Phone1);
    std::filesystem::create_symlink(folder.File("real.leases"), folder.File("dnsmasq-wl1.leases"));

    std::vector<CHotspotLease> leases;
    EXPECT_FALSE(ReadHotspotLeases(folder.Path(), "wl0", Now, leases));
    EXPECT_FALSE(ReadHotspotLeases(folder.Path(), "wl1", Now, leases));
}

TEST(HotspotLeaseFile, ReadsNoFurtherThanItsBound)
{
    CTempDir folder;
    std::string padding(MaxLeaseFileBytes - std::string(Phone1).size(), '#');
    padding.back() = '\n';
    Write(folder.File("dnsmasq-wl0.leases"),
          Phone1 + padding + "0 02:5a:00:00:00:02 192.168.159.77 beyond *\n");

    std::vector<CHotspotLease> leases;
    ASSERT_TRUE(ReadHotspotLeases(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(1));
}

// The client list asks every second: the file is read again only when what
// stat tells of it changed, and what is in effect is decided at each ask.
TEST(HotspotLeaseFile, IsReadAgainOnlyWhenItChangedAndExpiresAtEachAsk)
{
    CTempDir folder;
    const std::string path = folder.File("dnsmasq-wl0.leases");
    // dnsmasq rewrites its file in place: the same inode, a new time.
    auto rewrite = [&](const std::string& text, timespec modified) {
        Write(path, text);
        const timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const timespec anHourAgo = {std::time(nullptr) - 3600, 0};
    const std::string phone2 = "1700003600 02:5a:00:00:00:02 192.168.159.24 phone2 01:02:5a:00:00:00:02\n";
    CHotspotLeaseFile file;
    std::vector<CHotspotLease> leases;

    rewrite(Phone1, anHourAgo);
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(1));
    // Unchanged as stat tells it (size, time, inode): the leases kept are used.
    rewrite(phone2, anHourAgo);
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(1));
    // ... and expire when their time comes, read or not.
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", 1'700'003'600, leases));
    EXPECT_TRUE(leases.empty());

    // Another time: read again.
    rewrite(phone2, {anHourAgo.tv_sec, 1});
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(2));

    // Changed within the last seconds: a second change within the same tick
    // of the file system's clock would keep its time, so it is read at every
    // ask (here a time ahead of the clock, which no slow run can overtake).
    const timespec justNow = {std::time(nullptr) + 60, 0};
    rewrite(Phone1, justNow);
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", Now, leases));
    rewrite(phone2, justNow);
    ASSERT_TRUE(file.Read(folder.Path(), "wl0", Now, leases));
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].mac, Mac(2));

    // Gone: nothing kept is given.
    std::filesystem::remove(path);
    EXPECT_FALSE(file.Read(folder.Path(), "wl0", Now, leases));
    EXPECT_TRUE(leases.empty());
}
