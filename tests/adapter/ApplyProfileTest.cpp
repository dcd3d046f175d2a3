/*
 * Checks that ApplyProfile turns a stored profile into the expected ordered list of driver library
 * calls, as captured by the fixture's recorder. Helper functions build open, WEP, WPA, mixed and
 * newer key-management profiles. Shared Lines fragments are joined to form each case's expected
 * sequence. A parameterised suite covers one branch per case, with OS kind, access-point mode and
 * the library's security support as further inputs. The buffer tests then inspect the raw bytes of
 * the key handover buffer, the ad-hoc key record and the linked profile copy.
 */
#include "tests/adapter/StationFixture.h"

namespace {

// Mode values start at bit 1 and cipher values at bit 10, so Mode(3) is 0x6 and Cipher(2) is
// 0x800.
constexpr uint32_t Mode(uint32_t mode) { return mode << 1; }
constexpr uint32_t Cipher(uint32_t cipher) { return cipher << 10; }
constexpr uint32_t Infra = ProfileInfrastructure;
constexpr uint32_t Privacy = ProfilePrivacy;

// The key bytes 0..31 make a shifted or cut-short key in any buffer show up as a wrong byte
// sequence.
const uint8_t CountingPmk[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// "Home" on channel 6 at 00:1a:2b:3c:4d:5e.
VuvProfile Profile(uint32_t flags)
{
    // Zero-initialised, so any field these helpers do not set reads as zero, such as WEP key
    // lengths in a WPA profile.
    VuvProfile profile = {};
    strcpy(profile.profileName, "Home");
    strcpy(profile.ssid, "Home");
    const uint8_t bssid[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    memcpy(profile.bssid, bssid, sizeof bssid);
    profile.channel = 6;
    // ProfileBuilt is added to every profile these helpers make.
    profile.flags = flags | ProfileBuilt;
    return profile;
}

VuvProfile Wpa(uint32_t flags, const char* passphrase = "secret123")
{
    VuvProfile profile = Profile(flags);
    strcpy(profile.passphrase, passphrase);
    // "secret123" gives 9, the length that GivePassphrase expects in RT_ADD_PSK_CONX.
    profile.passphraseLength = static_cast<uint32_t>(strlen(passphrase));
    memcpy(profile.pmk, CountingPmk, sizeof CountingPmk);
    return profile;
}

// Key 1 is 01..05 (64-bit), key 0 is 13 bytes 10..1c (128-bit).
VuvProfile Wep(uint32_t flags, uint16_t keyIndex)
{
    VuvProfile profile = Profile(flags);
    profile.keyIndex = keyIndex;
    // Slots 2 and 3 keep length 0, which is why every WEP case expects NoKey for them.
    profile.keyLength[0] = 13;
    for (int i = 0; i < 13; ++i)
        profile.keys[0][i] = static_cast<uint8_t>(0x10 + i);
    profile.keyLength[1] = 5;
    for (int i = 0; i < 5; ++i)
        profile.keys[1][i] = static_cast<uint8_t>(1 + i);
    return profile;
}

// A listed network of today's key management, joined with "secret123".
VuvProfile Modern(CAdapterWirelessZadidar& adapter, uint32_t keyManagement)
{
    VuvProfile profile;
    // Built through BuildProfileFromNetwork, so these cases also depend on how that method turns a
    // record and description into flags.
    adapter.BuildProfileFromNetwork(MakeRecord({.pairwiseCiphers = 0x10, .keyManagement = keyManagement}),
                                    MakeDescription({.securityKind = 8, .passphrase = "secret123"}), profile);
    return profile;
}

VuvProfile Mixed(CAdapterWirelessZadidar& adapter, uint32_t preference)
{
    VuvProfile profile;
    // The cases below show the outcome of each preference: 0x40 leads to the same calls as
    // Wpa2PskAes, and 0 leads to the WEP path.
    adapter.BuildProfileFromNetwork(
        MakeRecord({.pairwiseCiphers = 0x14, .keyManagement = 0x44, .mixedPreference = preference}),
        MakeDescription({.securityKind = 5, .passphrase = "secret123"}), profile);
    return profile;
}

// The expected hex of each 16-byte key field, which holds the key bytes followed by zero padding.
// Key0 is 13 bytes plus 3 zeros and Key1 is 5 bytes plus 11 zeros, 32 hex digits each.
const std::string Key0 = "101112131415161718191a1b1c000000";
const std::string Key1 = "01020304050000000000000000000000";
const std::string NoKey = "00000000000000000000000000000000";

// Every sequence: the settings the adapter keeps, after the profile clean-up.
Lines Settings(bool withBssid = true)
{
    // The 572-byte custom request fetches the handover buffer; InAccessPointMode expects it to be
    // missing. Passing withBssid false drops RT_SetBSSID, as the Open case expects after clearing
    // its BSSID.
    Lines lines = {"RT_Set802_1xStatus(0)", "RT_AP_GetIsAPMode()", "RT_CustomRequest(2168192544,{record},572)",
                   "RT_REMOVE_PSK_CONX()", "RT_SetChannel(6)"};
    if (withBssid)
        lines.push_back("RT_SetBSSID(001a2b3c4d5e)");
    return lines + Lines{"RT_GetPowerSaveMode()",  "RT_SetPowerSaveMode(2)", "RT_GetRates(0,0,0,0,0)",
                         "RT_SetRates(1,1,2,3,4)", "RT_GetPreambleMode()",   "RT_SetPreambleMode(1)"};
}

// DeleteProfiles is expected in every case except the 802.1X ones, which keep the library's stored
// profiles.
const Lines DeleteProfiles = {"RT_ACM_Delete_AllProfiles()"};
const Lines LinkInfra = {"RT_ACM_LinkVuvProfileNew({record},\"Home\",\"Home\",1,0,0)"};
const Lines LinkAdHoc = {"RT_ACM_LinkVuvProfileNew({record},\"Home\",\"Home\",0,0,0)"};
// A second custom request on the same 572-byte buffer comes before the passphrase, which is given
// with its byte length.
const Lines GivePassphrase = {"RT_CustomRequest(2168192540,{record},572)", "RT_ADD_PSK_CONX(\"secret123\",9)"};

// One parameter row: the profile builder, the full expected call list and the environment
// ApplyProfile sees.
struct ApplyCase {
    const char* name;
    VuvProfile (*profile)(CAdapterWirelessZadidar&);
    Lines calls;
    // 6 adds RT_Disassociate and RT_SetNetworkType at the front of the sequence, while 7 and the
    // default 13 do not, as BeforeWindows7 and Windows7 show.
    int osKind = 13;
    // When set, RT_AP_GetIsAPMode reports 1.
    bool apMode = false;
    // The value RT_GetSecuritySupport returns to ApplyProfile.
    uint32_t support = 0; // what the library joins beyond the chip maker's kinds
};

class ApplyProfileTest : public StationFixture, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyProfileTest, MakesTheDriverCallsOfItsKind)
{
    const ApplyCase& c = GetParam();
    // The profile is built before the calls are cleared, so only ApplyProfile's own calls are
    // compared. The overrides are set before ApplyProfile runs because it reads them during the
    // call.
    VuvProfile profile = c.profile(*adapter);
    recorder.ClearCalls();
    adapter->osKind = c.osKind;
    if (c.apMode)
        recorder.OverrideResult("RT_AP_GetIsAPMode", 1);
    recorder.OverrideResult("RT_GetSecuritySupport", c.support);
    adapter->ApplyProfile(profile);
    EXPECT_EQ(recorder.Calls(), c.calls);
}

// Each test is named after its case's name field, through the last lambda.
INSTANTIATE_TEST_SUITE_P(
    Branches, ApplyProfileTest,
    ::testing::Values(
        ApplyCase{"Open",
                  [](CAdapterWirelessZadidar&) {
                      VuvProfile profile = Profile(Infra);
                      memset(profile.bssid, 0, sizeof profile.bssid); // any access point
                      return profile;
                  },
                  DeleteProfiles + Settings(false) +
                      Lines{"RT_SetPrivacy(0,64)", "RT_SetAuthenticaionMode(0)", "RT_SetMHSecurityInfo(1,0,0)"} +
                      LinkInfra},
        ApplyCase{"WepOpen64",
                  [](CAdapterWirelessZadidar&) { return Wep(Infra | Privacy | Mode(0) | Cipher(1), 1); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(1,64)",
                            "RT_SetAuthenticaionMode(0)",
                            "RT_SetDefaultKeyID(1)",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetDefaultKeyID(1)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(1,0,6)"} +
                      LinkInfra},
        ApplyCase{"WepShared128",
                  [](CAdapterWirelessZadidar&) { return Wep(Infra | Privacy | Mode(1) | Cipher(1), 0); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(1,128)",
                            "RT_SetAuthenticaionMode(1)",
                            "RT_SetDefaultKeyID(0)",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetDefaultKeyID(0)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(1,1,6)"} +
                      LinkInfra},
        // Shared-key authentication is for access points only.
        ApplyCase{"WepSharedAdHoc",
                  [](CAdapterWirelessZadidar&) { return Wep(Privacy | Mode(1) | Cipher(1), 1); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(1,64)",
                            "RT_SetAuthenticaionMode(0)",
                            "RT_SetDefaultKeyID(1)",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetDefaultKeyID(1)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(0,0,6)"} +
                      LinkAdHoc},
        // Guard against a damaged stored profile: a key index beyond the four
        // slots would address past them, so key 0 is used.
        ApplyCase{"DamagedKeyIndexFallsBackToKey0",
                  [](CAdapterWirelessZadidar&) { return Wep(Infra | Privacy | Mode(0) | Cipher(1), 9); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(1,128)",
                            "RT_SetAuthenticaionMode(0)",
                            "RT_SetDefaultKeyID(0)",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetWEPKey(1,5," + Key1 + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(0,13," + Key0 + ")",
                            "RT_SetDefaultKeyID(0)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(1,0,6)"} +
                      LinkInfra},
        ApplyCase{"WpaPskTkip", [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(2) | Cipher(2)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(3)", "RT_SetEncryptionStatus(4)", "RT_SetMHSecurityInfo(1,3,2)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"WpaPskAes", [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(2) | Cipher(3)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(6)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,5,4)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"Wpa2PskAes", [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(3) | Cipher(3)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"Wpa2PskTkip", [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(3) | Cipher(2)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(7)", "RT_SetEncryptionStatus(4)", "RT_SetMHSecurityInfo(1,5,5)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"MixedPreferWpa2Aes", [](CAdapterWirelessZadidar& a) { return Mixed(a, 0x40); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"MixedPreferWpa2Tkip", [](CAdapterWirelessZadidar& a) { return Mixed(a, 0x20); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(7)", "RT_SetEncryptionStatus(4)", "RT_SetMHSecurityInfo(1,5,5)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"MixedPreferWpaTkip", [](CAdapterWirelessZadidar& a) { return Mixed(a, 0x02); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(3)", "RT_SetEncryptionStatus(4)", "RT_SetMHSecurityInfo(1,3,2)"} +
                      GivePassphrase + LinkInfra},
        ApplyCase{"MixedPreferWpaAes", [](CAdapterWirelessZadidar& a) { return Mixed(a, 0x04); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(6)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,5,4)"} +
                      GivePassphrase + LinkInfra},
        // Without a preference nothing chooses a mode, and mode 0 is WEP.
        ApplyCase{"MixedWithoutPreference", [](CAdapterWirelessZadidar& a) { return Mixed(a, 0); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(1,64)",
                            "RT_SetAuthenticaionMode(0)",
                            "RT_SetDefaultKeyID(0)",
                            "RT_SetWEPKey(0,0," + NoKey + ")",
                            "RT_SetWEPKey(1,0," + NoKey + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(0,0," + NoKey + ")",
                            "RT_SetDefaultKeyID(0)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(1,0,6)"} +
                      LinkInfra},
        // 63 bytes is still a passphrase; only longer texts go as the key.
        ApplyCase{"LongestPassphrase",
                  [](CAdapterWirelessZadidar&) {
                      // The temporary string lives until the end of this full-expression, after
                      // Wpa has copied it.
                      return Wpa(Infra | Privacy | Mode(3) | Cipher(3), std::string(63, 'p').c_str());
                  },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)",
                            "RT_CustomRequest(2168192540,{record},572)",
                            "RT_ADD_PSK_CONX(\"" + std::string(63, 'p') + "\",63)"} +
                      LinkInfra},
        ApplyCase{"HexKeyGoesAsPmk",
                  [](CAdapterWirelessZadidar&) {
                      // The passphrase field holds this hex text, and the expected call hands it
                      // over as RT_ADD_PMK_CONX with length 32 instead of a passphrase.
                      return Wpa(Infra | Privacy | Mode(3) | Cipher(3), CountingKeyHex().c_str());
                  },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)",
                            "RT_CustomRequest(2168192540,{record},572)",
                            "RT_ADD_PMK_CONX(" + CountingKeyHex() + ",32)"} +
                      LinkInfra},
        ApplyCase{"AdHocWpa2Aes", [](CAdapterWirelessZadidar&) { return Wpa(Privacy | Mode(3) | Cipher(3)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(5)", "RT_SetMHSecurityInfo(0,5,3)",
                            "RT_SetOID(218169629,{record},1000)"} +
                      LinkAdHoc},
        ApplyCase{"AdHocWpaPskTkip", [](CAdapterWirelessZadidar&) { return Wpa(Privacy | Mode(2) | Cipher(2)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(5)", "RT_SetMHSecurityInfo(0,5,2)",
                            "RT_SetOID(218169629,{record},1000)"} +
                      LinkAdHoc},
        ApplyCase{"AdHocWithoutCipher", [](CAdapterWirelessZadidar&) { return Wpa(Privacy | Mode(2)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(5)", "RT_SetOID(218169629,{record},1000)"} + LinkAdHoc},
        // An 802.1X network keeps the library's stored profiles and goes the WEP way.
        ApplyCase{"Marker8021xKeepsStoredProfiles",
                  [](CAdapterWirelessZadidar& a) {
                      // The expected list has no DeleteProfiles, unlike every non-802.1X case.
                      VuvProfile profile;
                      a.BuildProfileFromNetwork(MakeRecord({.pairwiseCiphers = 0x10, .keyManagement = 0x20}),
                                                MakeDescription({}), profile);
                      return profile;
                  },
                  Settings() +
                      Lines{"RT_SetPrivacy(1,64)",
                            "RT_SetAuthenticaionMode(0)",
                            "RT_SetDefaultKeyID(0)",
                            "RT_SetWEPKey(0,0," + NoKey + ")",
                            "RT_SetWEPKey(1,0," + NoKey + ")",
                            "RT_SetWEPKey(2,0," + NoKey + ")",
                            "RT_SetWEPKey(3,0," + NoKey + ")",
                            "RT_SetWEPKey(0,0," + NoKey + ")",
                            "RT_SetDefaultKeyID(0)",
                            "RT_GetDefaultEncryptionAlgorithm()",
                            "RT_SetMHSecurityInfo(1,0,6)"} +
                      LinkInfra},
        // WPA3-SAE and Enhanced Open where the library joins them; SAE takes the
        // password itself.
        ApplyCase{"SaeWhereJoined", [](CAdapterWirelessZadidar& a) { return Modern(a, KeyManagementSae); },
                  Lines{"RT_GetSecuritySupport()"} + DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(8)", "RT_SetEncryptionStatus(6)", "RT_ADD_PSK_CONX(\"secret123\",9)"} +
                      LinkInfra,
                  13, false, SupportsSae},
        // Elsewhere a WPA3 profile goes as the WPA2-PSK it is stored as.
        ApplyCase{"SaeOnALibraryOfOldKinds", [](CAdapterWirelessZadidar& a) { return Modern(a, KeyManagementSae); },
                  Lines{"RT_GetSecuritySupport()"} + DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra,
                  13, false, SupportsOwe},
        ApplyCase{"OweWhereJoined", [](CAdapterWirelessZadidar& a) { return Modern(a, KeyManagementOwe); },
                  Lines{"RT_GetSecuritySupport()"} + DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(9)", "RT_SetEncryptionStatus(6)"} + LinkInfra,
                  13, false, SupportsOwe},
        ApplyCase{"BeforeWindows7",
                  [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(3) | Cipher(3)); },
                  Lines{"RT_Disassociate()", "RT_SetNetworkType(1)"} + DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra,
                  6},
        // From Windows 7 on, the network type is left as it is.
        ApplyCase{"Windows7",
                  [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(3) | Cipher(3)); },
                  DeleteProfiles + Settings() +
                      Lines{"RT_SetAuthenticaionMode(4)", "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra,
                  7},
        ApplyCase{"AdHocBeforeWindows7", [](CAdapterWirelessZadidar&) { return Profile(0); },
                  Lines{"RT_Disassociate()", "RT_SetNetworkType(0)"} + DeleteProfiles + Settings() +
                      Lines{"RT_SetPrivacy(0,64)", "RT_SetAuthenticaionMode(0)", "RT_SetMHSecurityInfo(0,0,0)"} +
                      LinkAdHoc,
                  6},
        // In access-point mode the handover buffer is not fetched first.
        ApplyCase{"InAccessPointMode",
                  [](CAdapterWirelessZadidar&) { return Wpa(Infra | Privacy | Mode(3) | Cipher(3)); },
                  DeleteProfiles +
                      Lines{"RT_Set802_1xStatus(0)", "RT_AP_GetIsAPMode()", "RT_REMOVE_PSK_CONX()",
                            "RT_SetChannel(6)", "RT_SetBSSID(001a2b3c4d5e)", "RT_GetPowerSaveMode()",
                            "RT_SetPowerSaveMode(2)", "RT_GetRates(0,0,0,0,0)", "RT_SetRates(1,1,2,3,4)",
                            "RT_GetPreambleMode()", "RT_SetPreambleMode(1)", "RT_SetAuthenticaionMode(4)",
                            "RT_SetEncryptionStatus(6)", "RT_SetMHSecurityInfo(1,4,3)"} +
                      GivePassphrase + LinkInfra,
                  13, true}),
    [](const auto& info) { return std::string(info.param.name); });

using ApplyProfileBuffersTest = StationFixture;

// memcpy reads a possibly unaligned field in host byte order.
uint32_t U32(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    memcpy(&value, bytes + offset, sizeof value);
    return value;
}

TEST_F(ApplyProfileBuffersTest, HandoverCarriesTheKeyOverWhatTheLibraryFilledIn)
{
    // Expected layout: SSID length at 4, SSID at 8, BSSID at 44, key length at 52 and the 32-byte
    // key at 56, with byte 570 set to 1 for this WPA2 profile.
    adapter->ApplyProfile(Wpa(Infra | Privacy | Mode(3) | Cipher(3)));
    std::optional<KeyHandoverBuffer> handover = recorder.Handover();
    ASSERT_TRUE(handover);
    const uint8_t* b = handover->bytes;
    EXPECT_EQ(U32(b, 0), 0u);
    EXPECT_EQ(U32(b, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8), 4), "Home");
    EXPECT_EQ(Hex(b + 44, 6), "001a2b3c4d5e");
    EXPECT_EQ(U32(b, 52), 32u);
    EXPECT_EQ(Hex(b + 56, 32), CountingKeyHex());
    EXPECT_EQ(b[570], 1);
    // Everything else stays as the first request left it.
    for (size_t i : {size_t(12), size_t(43), size_t(50), size_t(51), size_t(88), size_t(569), size_t(571)})
        EXPECT_EQ(b[i], 0xa5) << "offset " << i;
}

TEST_F(ApplyProfileBuffersTest, HandoverMarksWpaPskWithZero)
{
    // The Mode(2) WPA profile puts 0 at byte 570, where WPA2 puts 1.
    adapter->ApplyProfile(Wpa(Infra | Privacy | Mode(2) | Cipher(2)));
    std::optional<KeyHandoverBuffer> handover = recorder.Handover();
    ASSERT_TRUE(handover);
    EXPECT_EQ(handover->bytes[570], 0);
}

// Guard against a damaged stored profile: an SSID without terminator is cut
// at 32 bytes, in the handover buffer and in the 33-byte names alike.
TEST_F(ApplyProfileBuffersTest, DamagedSsidWithoutTerminatorIsCutAt32Bytes)
{
    VuvProfile profile = Wpa(Infra | Privacy | Mode(3) | Cipher(3));
    memset(profile.ssid, 'S', sizeof profile.ssid); // no terminator at all
    memset(profile.profileName, 'N', sizeof profile.profileName);
    adapter->ApplyProfile(profile);
    std::optional<KeyHandoverBuffer> handover = recorder.Handover();
    ASSERT_TRUE(handover);
    // The length stops at 32 even though no terminator follows.
    EXPECT_EQ(U32(handover->bytes, 4), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handover->bytes + 8), 32), std::string(32, 'S'));
    // Byte 40 comes right after the 32 SSID bytes at 8..39 and keeps its filler.
    EXPECT_EQ(handover->bytes[40], 0xa5);
    EXPECT_EQ(recorder.Calls().back(), "RT_ACM_LinkVuvProfileNew({record},\"" + std::string(32, 'N') + "\",\"" +
                                           std::string(32, 'S') + "\",1,0,0)");
}

// Guard against a damaged stored profile: a key length beyond the 16-byte key
// field is cut to it, so the library never reads past a key.
TEST_F(ApplyProfileBuffersTest, DamagedWepKeyLengthIsBoundedByTheKeyField)
{
    VuvProfile profile = Wep(Infra | Privacy | Mode(0) | Cipher(1), 1);
    // Slot 1 is the default key, so its length of 65535 is cut to 16. Slot 3 is set to 17, also
    // cut to 16, and passes 16 zero bytes.
    profile.keyLength[1] = 65535;
    profile.keyLength[3] = 17;
    adapter->ApplyProfile(profile);
    EXPECT_EQ(recorder.CallsStartingWith("RT_SetWEPKey"),
              (Lines{"RT_SetWEPKey(0,13," + Key0 + ")", "RT_SetWEPKey(1,16," + Key1 + ")",
                     "RT_SetWEPKey(2,0," + NoKey + ")", "RT_SetWEPKey(3,16," + NoKey + ")",
                     "RT_SetWEPKey(1,16," + Key1 + ")"}));
    // Privacy follows the cut length of the default key: 16 bytes gives 128, where the original 5
    // bytes gave 64.
    EXPECT_EQ(recorder.CallsStartingWith("RT_SetPrivacy"), Lines{"RT_SetPrivacy(1,128)"});
}

TEST_F(ApplyProfileBuffersTest, AdHocKeyRecordSitsAtOffsetEight)
{
    adapter->ApplyProfile(Wpa(Privacy | Mode(3) | Cipher(3)));
    std::optional<OidBuffer> oid = recorder.AddKey();
    ASSERT_TRUE(oid);
    const uint8_t* b = oid->bytes;
    // Expected record: 8 zero bytes, then 71 at 8, 0 at 12, key length 32 at 16, an all-ones
    // address at 20, a zero address at 26, 8 zero bytes at 32, the key at 40..71 and zeros up to
    // the end.
    EXPECT_EQ(Hex(b, 8), "0000000000000000");
    EXPECT_EQ(U32(b, 8), 71u);
    EXPECT_EQ(U32(b, 12), 0u);
    EXPECT_EQ(U32(b, 16), 32u);
    EXPECT_EQ(Hex(b + 20, 6), "ffffffffffff");
    EXPECT_EQ(Hex(b + 26, 6), "000000000000");
    EXPECT_EQ(Hex(b + 32, 8), "0000000000000000");
    EXPECT_EQ(Hex(b + 40, 32), CountingKeyHex());
    EXPECT_TRUE(std::all_of(b + 72, b + sizeof oid->bytes, [](uint8_t x) { return x == 0; }));
}

TEST_F(ApplyProfileBuffersTest, LinksACopyWithoutTheMarkerAndLeavesTheCallersProfile)
{
    VuvProfile profile = Wep(Infra | Privacy | Profile8021x | Profile8021xWpa2, 0);
    VuvProfile before = profile;
    adapter->ApplyProfile(profile);
    std::optional<VuvProfile> linked = recorder.Linked();
    ASSERT_TRUE(linked);
    // Only the Profile8021x bit is removed from the linked copy.
    EXPECT_EQ(linked->flags, profile.flags & ~Profile8021x);
    // The caller's profile stays equal to its snapshot byte for byte.
    EXPECT_EQ(memcmp(&profile, &before, sizeof profile), 0);
}

// An 802.1X profile with its EAP settings, on a library that joins them; the
// stored profiles stay as the marker asks.
TEST_F(ApplyProfileBuffersTest, EnterpriseProfileHandsOverItsEapSettings)
{
    VuvProfile profile;
    adapter->BuildProfileFromNetwork(MakeRecord({.pairwiseCiphers = 0x10, .keyManagement = 0x20}),
                                     MakeDescription({}), profile);
    EapSettings eap;
    eap.identity = "alice@campus.example";
    eap.password = "secret";
    recorder.OverrideResult("RT_GetSecuritySupport", SupportsEnterprise);
    recorder.ClearCalls();
    adapter->ApplyProfile(profile, &eap);
    // With enterprise support: no DeleteProfiles, 802.1X status 1, the EAP settings and then
    // authentication mode 10.
    const Lines expected = Lines{"RT_GetSecuritySupport()"} + Settings() +
                           Lines{"RT_Set802_1xStatus(1)", "RT_SetEapSettings({record})", "RT_SetAuthenticaionMode(10)",
                                 "RT_SetEncryptionStatus(6)"} +
                           LinkInfra;
    EXPECT_EQ(recorder.Calls(), expected);

    // Without the library's support it goes the written way.
    recorder.OverrideResult("RT_GetSecuritySupport", SupportsSae | SupportsOwe);
    recorder.ClearCalls();
    adapter->ApplyProfile(profile, &eap);
    EXPECT_EQ(recorder.CallsStartingWith("RT_SetEap"), Lines{});
    EXPECT_EQ(recorder.CallsStartingWith("RT_SetPrivacy"), Lines{"RT_SetPrivacy(1,64)"});
}

} // namespace
