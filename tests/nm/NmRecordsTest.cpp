/*
 * Checks how FillNetworkRecord turns one NetworkManager access point into the driver library's
 * NetworkRecord, and how SecurityInfoOfAccessPoint reports the security of a link. Each test
 * builds its point with Point. Its SSID, address, frequency and strength are fixed, so every case
 * can check the same copied fields while only the privacy flag, the WPA and RSN flag words, the
 * mode or the frequency changes. The security kind is read back through
 * CAdapterWirelessZadidar::GetSecurityKind, so these cases tie the record's key-management, cipher
 * and preference fields to the kind the adapter derives from them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/driver_library/ProfileSecurity.h"
#include "adapter/driver_library/WifiBand.h"
#include "nm/NmNames.h"
#include "nm/NmRecords.h"

namespace {

// Infrastructure by default. 2437 MHz is channel 6 on 2.4 GHz ((2437 − 2407) / 5), and strength 77
// becomes the record's quality, both of which the first test expects.
NmAccessPoint Point(uint32_t flags, uint32_t wpa, uint32_t rsn, uint32_t mode = nm::ModeInfrastructure)
{
    NmAccessPoint point;
    point.ssid = {'H', 'o', 'm', 'e'};
    point.hwAddress = "02:00:00:00:00:0A";
    point.frequency = 2437;
    point.strength = 77;
    point.mode = mode;
    point.flags = flags;
    point.wpaFlags = wpa;
    point.rsnFlags = rsn;
    return point;
}

// Shorthands for NetworkManager's key-management and cipher bits. Tkip and Ccmp each set both the
// pairwise and the group bit, so a row's flag word reads like the element it stands for.
constexpr uint32_t Psk = nm::SecKeyPsk;
constexpr uint32_t Eap = nm::SecKey8021x;
constexpr uint32_t Tkip = nm::SecPairTkip | nm::SecGroupTkip;
constexpr uint32_t Ccmp = nm::SecPairCcmp | nm::SecGroupCcmp;
constexpr uint32_t Sae = nm::SecKeySae;
constexpr uint32_t Owe = nm::SecKeyOwe;
constexpr uint32_t SuiteB = nm::SecKeyEapSuiteB192;

// What the survey shows of each kind of network, read the way the list names
// it: the record's security kind as the adapter computes it.
TEST(NmRecordsTest, EachAnnouncedSecurityBecomesTheKindTheListShows)
{
    // One row holds the point, the kind GetSecurityKind must give, and the key-management,
    // pairwise-cipher and mixed-preference values FillNetworkRecord must write. A zero means the
    // field stays empty for that security.
    struct Case {
        const char* what;
        NmAccessPoint point;
        int kind;
        uint32_t keyManagement;
        uint32_t pairwise;
        uint32_t preference;
    };
    // Rows where both the WPA and the RSN word announce PSK become the mixed kind, and their
    // preference follows the ciphers: PreferWpa2Aes with CCMP on offer, PreferWpa2Tkip with TKIP
    // alone. When PSK sits beside EAP or SAE in the RSN word, the key wins and the row is joined
    // as WPA2-PSK.
    const Case cases[] = {
        {"open", Point(0, 0, 0), 0, 0, 0, 0},
        {"WEP", Point(nm::ApPrivacy, 0, 0), 2, 0, 0, 0},
        {"WPA-PSK TKIP", Point(nm::ApPrivacy, Psk | Tkip, 0), 3, KeyManagementWpaPsk, CipherTkip, 0},
        {"WPA2-PSK AES", Point(nm::ApPrivacy, 0, Psk | Ccmp), 4, KeyManagementWpa2Psk, CipherAes, 0},
        {"mixed, both ciphers", Point(nm::ApPrivacy, Psk | Tkip | Ccmp, Psk | Tkip | Ccmp), 5,
         KeyManagementMixedPsk, CipherTkip | CipherAes, PreferWpa2Aes},
        {"mixed, TKIP only", Point(nm::ApPrivacy, Psk | Tkip, Psk | Tkip), 5, KeyManagementMixedPsk, CipherTkip,
         PreferWpa2Tkip},
        {"WPA enterprise", Point(nm::ApPrivacy, Eap | Tkip, 0), KindWpa, KeyManagementWpa, CipherTkip, 0},
        {"WPA2 enterprise", Point(nm::ApPrivacy, 0, Eap | Ccmp), KindWpa2, KeyManagementWpa2, CipherAes, 0},
        // GCMP-256, which NetworkManager has no flag for.
        {"WPA3 enterprise, Suite B", Point(nm::ApPrivacy, 0, SuiteB), KindWpa3, KeyManagementEapSuiteB, 0, 0},
        {"WPA2 and WPA3 enterprise, Suite B", Point(nm::ApPrivacy, 0, Eap | SuiteB | Ccmp), KindWpa2,
         KeyManagementWpa2 | KeyManagementEapSuiteB, CipherAes, 0},
        // NetworkManager reads WPA-EAP-SHA256 as 802.1X: a WPA3-Enterprise router with
        // management frames protected is WPA2-Enterprise to it.
        {"WPA3 enterprise, SHA-256", Point(nm::ApPrivacy, 0, Eap | Ccmp), KindWpa2, KeyManagementWpa2, CipherAes,
         0},
        // Joined with the key, as before.
        {"WPA2 with a key or enterprise", Point(nm::ApPrivacy, 0, Psk | Eap | Ccmp), KindWpa2Psk,
         KeyManagementWpa2Psk, CipherAes, 0},
        {"WPA3 only", Point(nm::ApPrivacy, 0, Sae | Ccmp), KindWpa3Sae, KeyManagementSae, CipherAes, 0},
        {"WPA2/WPA3 transition", Point(nm::ApPrivacy, 0, Psk | Sae | Ccmp), KindWpa2Psk, KeyManagementWpa2Psk,
         CipherAes, 0},
        {"OWE", Point(nm::ApPrivacy, 0, Owe | Ccmp), KindOwe, KeyManagementOwe, CipherAes, 0},
        // Its open side announces the transition alone; it is joined with Enhanced Open.
        {"Enhanced Open transition, its open side", Point(0, 0, nm::SecKeyOweTransition), KindOwe, KeyManagementOwe,
         CipherAes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkRecord record;
        // Filling the buffer with 0xEE first means that every field checked below, reserved bytes
        // included, must have been written by FillNetworkRecord rather than left over from the
        // buffer.
        std::memset(&record, 0xEE, sizeof record);
        ASSERT_TRUE(FillNetworkRecord(c.point, record));
        EXPECT_EQ(CAdapterWirelessZadidar::GetSecurityKind(record), c.kind);
        EXPECT_EQ(record.keyManagement, c.keyManagement);
        EXPECT_EQ(record.pairwiseCiphers, c.pairwise);
        EXPECT_EQ(record.mixedPreference, c.preference);
        EXPECT_STREQ(record.ssid, "Home");
        // The colon-separated hardware address is parsed into six bytes, 02 first and 0A last.
        EXPECT_EQ(record.bssid[0], 0x02);
        EXPECT_EQ(record.bssid[5], 0x0A);
        EXPECT_EQ(record.quality, 77);
        // Channel and band come from the 2437 MHz frequency. networkType 1 is what an
        // infrastructure point gives, against 0 for ad hoc in the test below.
        EXPECT_EQ(record.channel, 6);
        EXPECT_EQ(record.band, Band24);
        EXPECT_EQ(record.networkType, 1);
        // Nothing of what the buffer held before survives in the record.
        EXPECT_EQ(record.reserved1[0], 0);
    }
}

TEST(NmRecordsTest, TheRecordCarriesTheBandBesideTheChannel)
{
    // Frequency to channel and band: 2412 is channel 1 on 2.4 GHz, 5955 is channel 1 on 6 GHz
    // ((5955 − 5950) / 5), and 5180 is channel 36 on 5 GHz ((5180 − 5000) / 5). 3000 MHz lies in
    // no band, so it gives channel 0 with BandUnknown.
    const std::pair<uint32_t, std::pair<int, int>> cases[] = {
        {2412, {1, Band24}}, {5955, {1, Band6}}, {5180, {36, Band5}}, {3000, {0, BandUnknown}}};
    for (const auto& [mhz, expected] : cases) {
        NmAccessPoint point = Point(0, 0, 0);
        point.frequency = mhz;
        // Zero-initialised here, since only channel and band are checked.
        NetworkRecord record{};
        ASSERT_TRUE(FillNetworkRecord(point, record));
        EXPECT_EQ(record.channel, expected.first) << mhz;
        EXPECT_EQ(record.band, expected.second) << mhz;
    }
}

TEST(NmRecordsTest, AdHocNetworksAreListedAndTheAccessPointModeIsNot)
{
    NetworkRecord record{};
    // An ad hoc point still fills a record, marked networkType 0. A point in access-point mode
    // makes FillNetworkRecord return false and is not listed.
    ASSERT_TRUE(FillNetworkRecord(Point(0, 0, 0, nm::ModeAdhoc), record));
    EXPECT_EQ(record.networkType, 0);
    EXPECT_FALSE(FillNetworkRecord(Point(0, 0, 0, nm::ModeAccessPoint), record));
}

TEST(NmRecordsTest, ALinkMadeElsewhereReportsTheSecurityItsAccessPointAnnounces)
{
    struct Case {
        NmAccessPoint point;
        int encryption;
        int authentication;
    };
    // Encryption follows the cipher and authentication follows the element. RSN PSK with TKIP
    // alone keeps the TKIP encryption value but takes the RSN authentication value. With EAP on
    // both elements, the RSN one decides, giving AuthModeEap rather than AuthModeEapWpa.
    const Case cases[] = {
        {Point(0, 0, 0), 1, 0},
        {Point(nm::ApPrivacy, 0, 0), 0, 0},
        {Point(nm::ApPrivacy, Psk | Tkip, 0), 4, 4},
        {Point(nm::ApPrivacy, Psk | Tkip | Ccmp, Psk | Ccmp), 6, 7},
        {Point(nm::ApPrivacy, 0, Psk | Tkip), 4, 7},
        {Point(nm::ApPrivacy, 0, Psk | Sae | Ccmp), 6, 7},
        {Point(nm::ApPrivacy, 0, Sae | Ccmp), 6, AuthModeSae},
        {Point(0, 0, nm::SecKeyOweTransition), 6, AuthModeOwe},
        // 802.1X by the element it runs on, RSN first.
        {Point(nm::ApPrivacy, 0, Eap | Ccmp), 6, AuthModeEap},
        {Point(nm::ApPrivacy, Eap | Tkip, 0), 4, AuthModeEapWpa},
        {Point(nm::ApPrivacy, Eap | Tkip, Eap | Tkip | Ccmp), 6, AuthModeEap},
        {Point(nm::ApPrivacy, 0, SuiteB), 6, AuthModeEapSuiteB},
    };
    for (const Case& c : cases) {
        // SecurityInfoOfAccessPoint reads only the point, so each row needs one call and no
        // record.
        LinkSecurityInfo info = SecurityInfoOfAccessPoint(c.point);
        EXPECT_EQ(info.encryption, c.encryption);
        EXPECT_EQ(info.authentication, c.authentication);
    }
}

} // namespace
