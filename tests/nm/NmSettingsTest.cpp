/*
 * Tests the settings that StationSettings and HotspotSettings build for NetworkManager from a link
 * or hotspot request, and the connection identity that IdentityFor gives them. Request and Wpa
 * assemble the requests, Enterprise and Peap the 802.1X ones, and each check reads one key of one
 * setting back through SettingText, which the tests expect to give "(none)" where that key is
 * absent. Several tests reuse one NmSettings across calls, so a value missing after an earlier
 * call wrote it shows that each call builds the settings afresh. Requests the settings cannot
 * express make the builders return false. Text that is not strict UTF-8 becomes hex or a derived
 * key instead of a string.
 */
#include <gtest/gtest.h>

#include <optional>

#include "nm/NmSettings.h"
#include "tests/nm/SettingText.h"

namespace {

// Sets only suite, cipher and passphrase. A LinkSecurity left at its default is an open network,
// as the first check shows.
LinkSecurity Wpa(LinkSuite suite, uint32_t cipher, const std::string& passphrase)
{
    LinkSecurity security;
    security.suite = suite;
    security.cipher = cipher;
    security.passphrase = passphrase;
    return security;
}

NmLinkRequest Request(const std::string& ssid, const LinkSecurity& security)
{
    NmLinkRequest request;
    request.ssid = ssid;
    request.security = security;
    return request;
}

// One identity for alice's "Lindqvist Home" serves every station build that does not test the
// identity itself.
const NmConnectionIdentity identity = IdentityFor("Lindqvist Home", true, "alice");

TEST(NmSettingsTest, EachSecurityBecomesTheSettingsNetworkManagerJoinsItWith)
{
    NmSettings settings;

    // Open: there is no security setting at all, and the wireless setting names none.
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", LinkSecurity{}), identity, settings));
    EXPECT_EQ(settings.count("802-11-wireless-security"), 0u);
    EXPECT_EQ(SettingText(settings, "802-11-wireless", "security"), "(none)");

    // WPA2-PSK with AES maps to key-mgmt wpa-psk, proto rsn and pairwise ccmp, and the passphrase
    // goes in unchanged as psk.
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", Wpa(SuiteWpa2Psk, CipherAes, "S6M2C5O9x")), identity,
                                settings));
    EXPECT_EQ(SettingText(settings, "802-11-wireless", "security"), "802-11-wireless-security");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "key-mgmt"), "wpa-psk");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "psk"), "S6M2C5O9x");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "proto"), "rsn");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "pairwise"), "ccmp");

    // WPA with TKIP changes only proto and pairwise.
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", Wpa(SuiteWpaPsk, CipherTkip, "old router")), identity,
                                settings));
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "proto"), "wpa");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "pairwise"), "tkip");

    // The 32-byte key itself, as 64 hexadecimal digits.
    LinkSecurity key = Wpa(SuiteWpa2Psk, CipherAes, "");
    // With the passphrase reset and a pmk given, psk becomes the key in lowercase hex: the two set
    // bytes ab and 01, then 30 zero bytes, 64 digits in all.
    key.passphrase.reset();
    key.pmk = std::array<uint8_t, 32>{0xAB, 0x01};
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", key), identity, settings));
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "psk"),
              "ab01000000000000000000000000000000000000000000000000000000000000");

    // Shared-key WEP with 13-byte keys, sending with key 2.
    LinkSecurity wep;
    wep.suite = SuiteWep;
    wep.sharedKey = true;
    wep.wepIndex = 2;
    wep.wepKeyLength = 13;
    wep.wepKeys = {"short", "", "0123456789abc", "DEFGHIJKLMNOP"};
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", wep), identity, settings));
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "key-mgmt"), "none");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "auth-alg"), "shared");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "wep-tx-keyidx"), "2");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "wep-key-type"), "1");
    // Only keys of wepKeyLength bytes are written, each as the hex of its characters, so
    // "0123456789abc" becomes 30 31 … 63. The 5-byte "short" in slot 0 does not match that length.
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "wep-key2"), "30313233343536373839616263");
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "wep-key3"), "4445464748494a4b4c4d4e4f50");
    // A key of the other size is no key of this link.
    EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "wep-key0"), "(none)");
}

// How NetworkManager takes a file: its path behind "file://", ending in a NUL.
std::string FileScheme(const std::string& path)
{
    // Adding a char to a std::string keeps the NUL inside the returned string, so the comparisons
    // include it.
    return "file://" + path + '\0';
}

// AES enterprise security carrying the given 802.1X settings.
LinkSecurity Enterprise(const EapSettings& eap)
{
    LinkSecurity security;
    security.suite = SuiteEnterprise;
    security.cipher = CipherAes;
    security.eap = eap;
    return security;
}

// PEAP with every field a later check needs. No inner method is set, yet PEAP's comes out as
// mschapv2. The server check is a CA file, with a domain to match.
EapSettings Peap()
{
    EapSettings eap;
    eap.method = EapPeap;
    eap.identity = "a.lindqvist@campus.example";
    eap.anonymousIdentity = "anonymous@campus.example";
    eap.password = "Vinter 2026!";
    eap.serverCheck = CheckCaFile;
    eap.caCertificate = "/home/alice/campus-ca.pem";
    eap.domain = "radius.campus.example";
    return eap;
}

TEST(NmSettingsTest, TheHotspotsChannelGoesWithItsBand)
{
    // In both band and shown, "(none)" means the key is absent from the wireless setting.
    const struct {
        int channel;
        const char* band;
        const char* shown; // the channel as the settings carry it
    } cases[] = {
        {1, "bg", "1"},        {14, "bg", "14"},      {36, "a", "36"},       {48, "a", "48"},
        // Neither radar channels nor the ones between are asked for: NetworkManager chooses.
        {52, "(none)", "(none)"}, {38, "(none)", "(none)"}, {0, "(none)", "(none)"}, {15, "(none)", "(none)"},
    };
    // Channels 1–14 set band bg and 36–48 set band a, each with the channel itself. Any other,
    // such as 52, 38, 0 or 15, leaves out both band and channel.
    for (const auto& c : cases) {
        NmHotspotRequest request;
        request.ssid = "Zarnwell-1A2B3C";
        request.channel = c.channel;
        NmSettings settings;
        // The hotspot's owner is passed as a plain user name, whereas station builds take a whole
        // identity.
        ASSERT_TRUE(HotspotSettings(request, "alice", settings));
        EXPECT_EQ(SettingText(settings, "802-11-wireless", "band"), c.band) << c.channel;
        EXPECT_EQ(SettingText(settings, "802-11-wireless", "channel"), c.shown) << c.channel;
    }
}

TEST(NmSettingsTest, TodaysSecuritiesBecomeTheSettingsNetworkManagerJoinsThemWith)
{
    NmSettings settings;
    const std::string security = "802-11-wireless-security";

    // SAE writes key-mgmt sae and keeps the passphrase, here with non-ASCII UTF-8, as psk.
    ASSERT_TRUE(StationSettings(Request("Lindqvist Home", Wpa(SuiteSae, CipherAes, "grüne Tür 7")), identity, settings));
    EXPECT_EQ(SettingText(settings, security, "key-mgmt"), "sae");
    EXPECT_EQ(SettingText(settings, security, "psk"), "grüne Tür 7");
    // NetworkManager chooses protocol and ciphers itself: SAE has but one of each.
    EXPECT_EQ(SettingText(settings, security, "proto"), "(none)");

    // OWE needs no secret: key-mgmt owe and no psk, even though the SAE build just before had
    // written one into the same settings.
    LinkSecurity owe;
    owe.suite = SuiteOwe;
    ASSERT_TRUE(StationSettings(Request("Cafe Amsel", owe), identity, settings));
    EXPECT_EQ(SettingText(settings, security, "key-mgmt"), "owe");
    EXPECT_EQ(SettingText(settings, security, "psk"), "(none)");

    // PEAP goes as wpa-eap, with an 802.1X setting holding the method, the inner method, both
    // identities and the password.
    ASSERT_TRUE(StationSettings(Request("eduroam", Enterprise(Peap())), identity, settings));
    EXPECT_EQ(SettingText(settings, security, "key-mgmt"), "wpa-eap");
    EXPECT_EQ(SettingText(settings, "802-1x", "eap"), "peap");
    EXPECT_EQ(SettingText(settings, "802-1x", "phase2-auth"), "mschapv2");
    EXPECT_EQ(SettingText(settings, "802-1x", "identity"), "a.lindqvist@campus.example");
    EXPECT_EQ(SettingText(settings, "802-1x", "anonymous-identity"), "anonymous@campus.example");
    EXPECT_EQ(SettingText(settings, "802-1x", "password"), "Vinter 2026!");
    // Kept by NetworkManager with the connection, as a key is.
    EXPECT_EQ(SettingText(settings, "802-1x", "password-flags"), "0");
    // The CA file checks the server, so system-ca-certs stays out.
    EXPECT_EQ(SettingText(settings, "802-1x", "ca-cert"), FileScheme("/home/alice/campus-ca.pem"));
    EXPECT_EQ(SettingText(settings, "802-1x", "domain-suffix-match"), "radius.campus.example");
    EXPECT_EQ(SettingText(settings, "802-1x", "system-ca-certs"), "(none)");

    // TTLS with PAP inside and the system's CAs. The CA file that Peap set is not written once the
    // check is CheckSystemCas, and an empty domain writes no suffix match.
    EapSettings ttls = Peap();
    ttls.method = EapTtls;
    ttls.inner = InnerPap;
    ttls.serverCheck = CheckSystemCas;
    ttls.domain.clear();
    ASSERT_TRUE(StationSettings(Request("eduroam", Enterprise(ttls)), identity, settings));
    EXPECT_EQ(SettingText(settings, "802-1x", "eap"), "ttls");
    EXPECT_EQ(SettingText(settings, "802-1x", "phase2-auth"), "pap");
    EXPECT_EQ(SettingText(settings, "802-1x", "system-ca-certs"), "true");
    EXPECT_EQ(SettingText(settings, "802-1x", "ca-cert"), "(none)");
    EXPECT_EQ(SettingText(settings, "802-1x", "domain-suffix-match"), "(none)");

    // TLS authenticates with a certificate and a key. The password and anonymous identity that
    // Peap carries are left out, and CheckNothing writes no CA.
    EapSettings tls = Peap();
    tls.method = EapTls;
    tls.serverCheck = CheckNothing;
    tls.clientCertificate = "/home/alice/me.pem";
    tls.privateKey = "/home/alice/me.key";
    tls.privateKeyPassword = "key secret";
    ASSERT_TRUE(StationSettings(Request("eduroam", Enterprise(tls)), identity, settings));
    EXPECT_EQ(SettingText(settings, "802-1x", "eap"), "tls");
    EXPECT_EQ(SettingText(settings, "802-1x", "client-cert"), FileScheme("/home/alice/me.pem"));
    EXPECT_EQ(SettingText(settings, "802-1x", "private-key"), FileScheme("/home/alice/me.key"));
    EXPECT_EQ(SettingText(settings, "802-1x", "private-key-password"), "key secret");
    EXPECT_EQ(SettingText(settings, "802-1x", "password"), "(none)");
    EXPECT_EQ(SettingText(settings, "802-1x", "anonymous-identity"), "(none)");
    EXPECT_EQ(SettingText(settings, "802-1x", "ca-cert"), "(none)");

    // No secret given: NetworkManager keeps the one it holds.
    EapSettings kept = Peap();
    // An empty password leaves out both the password and its flags, rather than writing an empty
    // secret.
    kept.password.clear();
    ASSERT_TRUE(StationSettings(Request("eduroam", Enterprise(kept)), identity, settings));
    EXPECT_EQ(SettingText(settings, "802-1x", "password"), "(none)");
    EXPECT_EQ(SettingText(settings, "802-1x", "password-flags"), "(none)");
}

TEST(NmSettingsTest, WhatNetworkManagerCannotJoinIsNeverActivated)
{
    NmSettings settings;
    // Each request here lacks what its suite needs: an unknown suite, WpaNone, a 7-character
    // passphrase below WPA's eight, neither passphrase nor key, WEP sending with an empty key
    // slot, SAE given only a derived key, 802.1X without identity, a CA-file check without the
    // file, TLS without a private key, and enterprise without any 802.1X settings.
    LinkSecurity unknown;
    unknown.suite = SuiteUnknown;
    LinkSecurity wpaNone = Wpa(SuiteWpaNone, CipherTkip, "adhoc key");
    LinkSecurity shortKey = Wpa(SuiteWpa2Psk, CipherAes, "1234567");
    LinkSecurity noKey = Wpa(SuiteWpa2Psk, CipherAes, "");
    noKey.passphrase.reset();
    LinkSecurity wepWithoutItsKey;
    wepWithoutItsKey.suite = SuiteWep;
    wepWithoutItsKey.wepIndex = 1;
    wepWithoutItsKey.wepKeys = {"abcde", "", "", ""};
    LinkSecurity saeWithKeyOnly = noKey;
    saeWithKeyOnly.suite = SuiteSae;
    saeWithKeyOnly.pmk = std::array<uint8_t, 32>{1};
    EapSettings noIdentity = Peap();
    noIdentity.identity.clear();
    EapSettings noCaFile = Peap();
    noCaFile.caCertificate.clear();
    EapSettings tlsWithoutKey = Peap();
    tlsWithoutKey.method = EapTls;
    tlsWithoutKey.clientCertificate = "/home/alice/me.pem";
    LinkSecurity enterpriseWithoutSettings = Enterprise(Peap());
    enterpriseWithoutSettings.eap.reset();
    for (const LinkSecurity& security :
         {unknown, wpaNone, shortKey, noKey, wepWithoutItsKey, saeWithKeyOnly, Enterprise(noIdentity),
          Enterprise(noCaFile), Enterprise(tlsWithoutKey), enterpriseWithoutSettings})
        EXPECT_FALSE(StationSettings(Request("Lindqvist Home", security), identity, settings)) << security.suite;
    // The SSID must be 1 to 32 bytes, so an empty one and one of 33 bytes both fail.
    EXPECT_FALSE(StationSettings(Request("", LinkSecurity{}), identity, settings));
    EXPECT_FALSE(StationSettings(Request(std::string(33, 'x'), LinkSecurity{}), identity, settings));
}

TEST(NmSettingsTest, OneConnectionPerNetworkOwnedByTheUserAndNeverStartedByNetworkManagerAlone)
{
    NmSettings settings;
    // hidden set to true is carried into the wireless setting's hidden key.
    NmLinkRequest hidden = Request("Basement Lab", LinkSecurity{});
    hidden.hidden = true;
    NmConnectionIdentity own = IdentityFor("Basement Lab", true, "alice");
    ASSERT_TRUE(StationSettings(hidden, own, settings));
    EXPECT_EQ(SettingText(settings, "connection", "uuid"), own.uuid);
    // The id is "Zarnwell " followed by the SSID. autoconnect false keeps NetworkManager from
    // starting the connection by itself, and permissions lists alice alone.
    EXPECT_EQ(SettingText(settings, "connection", "id"), "Zarnwell Basement Lab");
    EXPECT_EQ(SettingText(settings, "connection", "type"), "802-11-wireless");
    EXPECT_EQ(SettingText(settings, "connection", "autoconnect"), "false");
    EXPECT_EQ(SettingText(settings, "connection", "permissions"), "user:alice");
    EXPECT_EQ(SettingText(settings, "802-11-wireless", "ssid"), "Basement Lab");
    EXPECT_EQ(SettingText(settings, "802-11-wireless", "mode"), "infrastructure");
    EXPECT_EQ(SettingText(settings, "802-11-wireless", "hidden"), "true");
    EXPECT_EQ(SettingText(settings, "ipv4", "method"), "auto");
    // Linked means an address within the connect flow's wait.
    EXPECT_EQ(SettingText(settings, "ipv4", "may-fail"), "false");
    // Together with may-fail false, the connection fails when DHCP gives no IPv4 address within 20
    // seconds.
    EXPECT_EQ(SettingText(settings, "ipv4", "dhcp-timeout"), "20");

    // The same network, the same connection; another name or mode, another
    // one; another user, one of their own.
    EXPECT_EQ(IdentityFor("Basement Lab", true, "alice").uuid, own.uuid);
    // The uuid changes with the user, with a trailing space in the SSID, and with the second
    // argument.
    EXPECT_NE(IdentityFor("Basement Lab", true, "bob").uuid, own.uuid);
    EXPECT_NE(IdentityFor("Basement Lab ", true, "alice").uuid, own.uuid);
    EXPECT_NE(IdentityFor("Basement Lab", false, "alice").uuid, own.uuid);
    // 36 characters is the hyphenated UUID form. Index 14 holds its version digit, 5, which marks
    // a name-based UUID, so the same inputs give the same uuid each time.
    EXPECT_EQ(own.uuid.size(), 36u);
    EXPECT_EQ(own.uuid[14], '5');

    // An SSID that is not UTF-8 is named by its bytes.
    EXPECT_EQ(IdentityFor(std::string("\xC4\xE3\xBA\xC3", 4), true, "").id, "Zarnwell c4e3bac3");
}

// D-Bus takes only strict UTF-8 without NUL as a string: names and keys in the
// local code page, or bytes that merely look like UTF-8, never reach one.
TEST(NmSettingsTest, TextThatIsNoUtf8NeverGoesAsAString)
{
    // Invalid sequences (overlong forms, a surrogate, a lead byte above F4, an embedded NUL) put
    // the SSID into the id as lowercase hex of its bytes, while the ssid setting keeps the raw
    // bytes. A passphrase that is not valid UTF-8 goes as the 64-digit derived key, while a valid
    // UTF-8 one goes unchanged.
    struct Case {
        const char* name;
        std::string ssid;
        std::optional<std::string> passphrase;
        std::string id;
        std::string psk; // "(none)" for an open network
    } cases[] = {
        {"GbkSsid", std::string("\xC0\xB6\xC9\xAB", 4), std::nullopt, "Zarnwell c0b6c9ab", "(none)"},
        {"OverlongNul", std::string("\xC0\x80net", 5), std::nullopt, "Zarnwell c0806e6574", "(none)"},
        {"OverlongThreeBytes", std::string("\xE0\x80\xAF", 3), std::nullopt, "Zarnwell e080af", "(none)"},
        {"Surrogate", std::string("\xED\xA0\x80", 3), std::nullopt, "Zarnwell eda080", "(none)"},
        {"LeadPastTheRange", std::string("\xF5\x80\x80\x80", 4), std::nullopt, "Zarnwell f5808080", "(none)"},
        {"Nul", std::string("a\0b", 3), std::nullopt, "Zarnwell 610062", "(none)"},
        // The keys were derived with Python's hashlib.pbkdf2_hmac("sha1", ..., 4096, 32).
        {"Cp1252Passphrase", "Lindqvist Home", std::string("T\xEBst1234"), "Zarnwell Lindqvist Home",
         "0fcdae385e089df212c76be3813e0d3715c6224bc12e76bed39281ef499056ad"},
        {"GbkBoth", std::string("\xC0\xB6\xC9\xAB", 4), std::string("\xC3\xDC\xC2\xEB" "1234"),
         "Zarnwell c0b6c9ab", "4a870572626d41aa68f4f870218fc729e2476d42c6833713f40f7aa755182b9a"},
        {"Utf8Passphrase", "Lindqvist Home", std::string("T\xC3\xABst1234"), "Zarnwell Lindqvist Home",
         "T\xC3\xABst1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkSecurity security;
        // Rows without a passphrase stay open, so no psk is written for them.
        if (c.passphrase)
            security = Wpa(SuiteWpa2Psk, CipherAes, *c.passphrase);
        NmConnectionIdentity own = IdentityFor(c.ssid, true, "alice");
        NmSettings settings;
        bool built = false;
        // Building must not throw for any row, whatever its bytes.
        ASSERT_NO_THROW(built = StationSettings(Request(c.ssid, security), own, settings));
        ASSERT_TRUE(built);
        EXPECT_EQ(SettingText(settings, "connection", "id"), c.id);
        EXPECT_EQ(SettingText(settings, "802-11-wireless", "ssid"), c.ssid);
        EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "psk"), c.psk);
        if (c.passphrase) {
            // The access point gives its phones the same key.
            NmHotspotRequest hotspot;
            hotspot.ssid = c.ssid;
            // TakeSecurity hands the station's security to the hotspot, whose psk must match the
            // station's, derived key included.
            hotspot.TakeSecurity(security);
            ASSERT_NO_THROW(built = HotspotSettings(hotspot, "alice", settings));
            ASSERT_TRUE(built);
            EXPECT_EQ(SettingText(settings, "802-11-wireless-security", "psk"), c.psk);
        }
    }
}

} // namespace
