/*
 * Checks MakeWpsCredential, which turns wpa_supplicant's credential fields (SSID and key bytes,
 * auth and cipher names, WEP key number, BSSID) into a fixed-size WpsCredential and a six-byte
 * BSSID. Each test starts from the Wpa2 fields and changes one thing. Auth and cipher names map to
 * bits that are ORed together, and a WEP key lands in the slot its number picks. Anything the
 * record cannot hold makes the call return false and leaves both outputs all zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "nm/WpsCredentialFields.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A valid WPA2 field set with no BSSID; each case alters it.
CWpsCredentialFields Wpa2(const std::string& key = "correct horse")
{
    CWpsCredentialFields fields;
    fields.ssid = Bytes("Home");
    fields.authTypes = {"wpa2-psk"};
    fields.encrTypes = {"aes"};
    fields.key = Bytes(key);
    return fields;
}

bool AllZero(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

} // namespace

TEST(WpsCredentialFields, WpaCredentialsKeepTheirBitsAndKey)
{
    const std::string hexKey(64, 'c');
    const struct {
        const char* what;
        std::vector<std::string> authTypes;
        std::vector<std::string> encrTypes;
        std::string key;
        uint32_t authType;
        uint32_t encryptionType;
    } cases[] = {
        {"WPA2-PSK with AES", {"wpa2-psk"}, {"aes"}, "correct horse", 0x20, 0x08},
        {"WPA-PSK with TKIP", {"wpa-psk"}, {"tkip"}, "correct horse", 0x02, 0x04},
        {"mixed WPA/WPA2, both ciphers", {"wpa-psk", "wpa2-psk"}, {"tkip", "aes"}, "correct horse", 0x22, 0x0C},
        {"the 64-digit key", {"wpa2-psk"}, {"aes"}, hexKey, 0x20, 0x08},
        {"open", {"open"}, {"none"}, "", 0x01, 0x01},
        {"a kind wpa_supplicant may add later", {"sae"}, {"aes"}, "correct horse", 0x00, 0x08},
    };
    // Several names OR their bits together: wpa-psk 0x02 with wpa2-psk 0x20 gives 0x22, and tkip
    // 0x04 with aes 0x08 gives 0x0C. A name with no bit, such as sae, leaves the auth type at
    // 0x00.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWpsCredentialFields fields = Wpa2(c.key);
        fields.authTypes = c.authTypes;
        fields.encrTypes = c.encrTypes;
        fields.bssid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        WpsCredential credential;
        std::array<uint8_t, 6> bssid;
        ASSERT_TRUE(MakeWpsCredential(fields, credential, bssid));
        EXPECT_EQ(std::string(credential.ssid, 4), "Home");
        // The SSID array after its four bytes must be filled with zeros.
        EXPECT_TRUE(AllZero(credential.ssid + 4, sizeof credential.ssid - 4));
        EXPECT_EQ(credential.authType, c.authType);
        EXPECT_EQ(credential.encryptionType, c.encryptionType);
        EXPECT_EQ(std::string(credential.networkKey), c.key);
        EXPECT_EQ(credential.wepKeyTextLength, 0u);
        EXPECT_EQ(bssid, (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    }
}

// wpa_supplicant before 2.10 still handed out WEP; the router counts its keys from 1.
TEST(WpsCredentialFields, AWepKeyGoesToTheSlotTheRouterNamed)
{
    const struct {
        uint32_t keyIndex;
        uint16_t slot;
    } cases[] = {{0, 0}, {1, 0}, {3, 2}, {4, 3}};
    // keyIndex counts from 1 and the slot from 0, so number 3 lands in slot 2; number 0 is taken
    // like 1 and also lands in slot 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyIndex);
        CWpsCredentialFields fields = Wpa2("0123456789abcdef0123456789");
        fields.authTypes = {"shared"};
        fields.encrTypes = {"wep"};
        fields.keyIndex = c.keyIndex;
        WpsCredential credential;
        std::array<uint8_t, 6> bssid;
        ASSERT_TRUE(MakeWpsCredential(fields, credential, bssid));
        EXPECT_EQ(credential.authType, 0x04u);
        EXPECT_EQ(credential.encryptionType, 0x02u);
        EXPECT_EQ(credential.wepKeyIndex, c.slot);
        EXPECT_EQ(std::string(credential.wepKeyTexts[c.slot], 26), "0123456789abcdef0123456789");
        EXPECT_EQ(credential.wepKeyTextLength, 26u);
        // A WEP credential leaves networkKey empty, and the BSSID stays zero because the base
        // fields set none.
        EXPECT_EQ(credential.networkKey[0], '\0');
        EXPECT_EQ(bssid, (std::array<uint8_t, 6>{}));
    }
}

TEST(WpsCredentialFields, RefusesWhatTheRecordCannotHoldAsItIs)
{
    const struct {
        const char* why;
        void (*change)(CWpsCredentialFields&);
    } cases[] = {
        {"no SSID", [](CWpsCredentialFields& f) { f.ssid.clear(); }},
        {"an SSID of 33 bytes", [](CWpsCredentialFields& f) { f.ssid = Bytes(std::string(33, 's')); }},
        {"an SSID with a zero byte", [](CWpsCredentialFields& f) { f.ssid = {'H', 0, 'm', 'e'}; }},
        {"a key of 65 bytes", [](CWpsCredentialFields& f) { f.key = Bytes(std::string(65, 'k')); }},
        {"a key with a zero byte", [](CWpsCredentialFields& f) { f.key = {'p', 'a', 's', 's', 0, 'w', 'o', 'r'}; }},
        {"a WEP key longer than its slot",
         [](CWpsCredentialFields& f) {
             f.encrTypes = {"wep"};
             f.key = Bytes(std::string(27, 'a'));
         }},
        {"a WEP key number above 4",
         [](CWpsCredentialFields& f) {
             f.encrTypes = {"wep"};
             f.key = Bytes("abcde");
             f.keyIndex = 5;
         }},
        {"a BSSID of 5 bytes", [](CWpsCredentialFields& f) { f.bssid = {1, 2, 3, 4, 5}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CWpsCredentialFields fields = Wpa2();
        c.change(fields);
        WpsCredential credential;
        // Filling the outputs with 0xff first shows that a refusal zeroes them, not merely leaves
        // them alone.
        std::memset(&credential, 0xff, sizeof credential);
        std::array<uint8_t, 6> bssid;
        bssid.fill(0xff);
        EXPECT_FALSE(MakeWpsCredential(fields, credential, bssid));
        EXPECT_TRUE(AllZero(&credential, sizeof credential));
        EXPECT_EQ(bssid, (std::array<uint8_t, 6>{}));
    }
    // At the limits, both fit.
    CWpsCredentialFields fields = Wpa2(std::string(64, 'k'));
    fields.ssid = Bytes(std::string(32, 's'));
    WpsCredential credential;
    std::array<uint8_t, 6> bssid;
    EXPECT_TRUE(MakeWpsCredential(fields, credential, bssid));
}
