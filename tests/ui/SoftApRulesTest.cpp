/*
 * Checks the soft access point rules without any window. It covers the verdicts of
 * CheckSoftApSettings under several local code pages, the Wi-Fi join text and its QR code read
 * back with zbar, and the client roster kept from station entries. Each table case sets its code
 * page through a scope object, so SSID byte limits are measured in that code page.
 */
#include <gtest/gtest.h>

#include <zbar.h>

#include "platform/CodePage.h"
#include "ui/softap/CClientRoster.h"
#include "ui/softap/SoftApRules.h"
#include "ui/softap/WifiQrCode.h"

using namespace std::chrono_literals;

namespace {

// Sets the local code page for one case and resets it through an empty name at destruction, so a
// case's code page does not carry into the next.
class CodePageScope {
public:
    explicit CodePageScope(const char* codeset) { SetLocalCodePage(codeset); }
    ~CodePageScope() { SetLocalCodePage(""); }
};

// The cases run in table order. Where several rules are broken, the first one decides: the last
// row, with an empty SSID and a one-character password, gives SsidEmpty rather than a password
// verdict.
TEST(SoftApRules, TheFirstBrokenRuleDecidesInTableOrder)
{
    struct Case {
        const char* codeset;
        std::u16string ssid;
        int kind;
        std::u16string password;
        SoftApVerdict verdict;
    };
    // Ten CJK characters, counted as 30 by the rule, so two more ASCII letters reach exactly 32.
    const std::u16string cjk10(10, u'\u4E2D');
    // 64 hex digits, accepted as a raw key where 63 is the longest passphrase.
    const std::u16string hex64(64, u'F');
    const std::vector<Case> cases = {
        {"UTF-8", u"", 4, u"", SoftApSsidEmpty},
        {"UTF-8", std::u16string(32, u'a'), 4, u"12345678", SoftApOk},
        {"UTF-8", std::u16string(33, u'a'), 4, u"12345678", SoftApSsidTooLong},
        // Ten characters of U+4E00..U+9FA5 count 30: two ASCII more are 32, three are 33.
        {"UTF-8", cjk10 + u"ab", 0, u"", SoftApOk},
        {"UTF-8", cjk10 + u"abc", 0, u"", SoftApSsidTooLong},
        {"UTF-8", u"\u9FA5" + std::u16string(29, u'x'), 0, u"", SoftApOk},
        {"UTF-8", u"\u9FA5" + std::u16string(30, u'x'), 0, u"", SoftApSsidTooLong},
        // Other scripts count one a character, but must still fit 32 bytes
        // of the local code page: refused, never cut inside a character.
        {"UTF-8", std::u16string(16, u'\u00E9'), 0, u"", SoftApOk},
        {"UTF-8", std::u16string(17, u'\u00E9'), 0, u"", SoftApSsidTooLong},
        {"CP1252", std::u16string(32, u'\u00E9'), 0, u"", SoftApOk},
        {"UTF-8", std::u16string(11, u'\uAC00'), 0, u"", SoftApSsidTooLong}, // Hangul, 33 bytes
        {"CP1252", u"\u4E2D\u6587", 0, u"", SoftApSsidTooLong},              // not in the code page
        {"CP936", cjk10 + u"ab", 0, u"", SoftApOk},
        {"CP936", cjk10 + u"abc", 0, u"", SoftApSsidTooLong}, // 23 bytes, but counted 33
        // "None" checks no password at all.
        {"UTF-8", u"Kavlo_1", 0, u"x", SoftApOk},
        {"UTF-8", u"Kavlo_1", 3, u"", SoftApPasswordEmpty},
        {"UTF-8", u"Kavlo_1", 3, u"1234567", SoftApPasswordBreaksRule},
        {"UTF-8", u"Kavlo_1", 3, u"12345678", SoftApOk},
        {"UTF-8", u"Kavlo_1", 4, std::u16string(63, u'~'), SoftApOk},
        {"UTF-8", u"Kavlo_1", 4, hex64, SoftApOk},
        {"UTF-8", u"Kavlo_1", 4, hex64.substr(0, 63) + u"g", SoftApPasswordBreaksRule},
        {"UTF-8", u"Kavlo_1", 4, std::u16string(65, u'1'), SoftApPasswordBreaksRule},
        // WPA hashes printable ASCII: anything else is refused, whatever its length.
        {"UTF-8", u"Kavlo_1", 4, u"\u5BC6\u7801\u5BC6\u7801\u5BC6\u7801\u5BC6\u7801", SoftApPasswordBreaksRule},
        {"UTF-8", u"Kavlo_1", 4, u"caf\u00E9-latte", SoftApPasswordBreaksRule},
        {"UTF-8", u"Kavlo_1", 4, u"tab\there1", SoftApPasswordBreaksRule},
        {"UTF-8", u"", 4, u"1", SoftApSsidEmpty},
    };
    // The scope is inside the loop, so each case measures its SSID in its own code page.
    for (const Case& c : cases) {
        CodePageScope scope(c.codeset);
        EXPECT_EQ(CheckSoftApSettings(c.ssid, c.kind, c.password), c.verdict)
            << c.codeset << " " << Utf16ToUtf8(c.ssid) << " kind " << c.kind << " " << Utf16ToUtf8(c.password);
    }
    // The message for a long SSID must match this exact wording.
    EXPECT_EQ(std::u16string(SoftApMessage(SoftApSsidTooLong)),
              u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)");
}

// What a phone's camera reads back from the drawn modules.
std::string Decode(const QrMatrix& matrix)
{
    // Each module is drawn as a 4 by 4 pixel block.
    constexpr int scale = 4;
    // Four white modules of quiet zone on each side: a 21-module code gives (21 + 8) * 4 = 116
    // pixels square.
    const int side = (matrix.size + 8) * scale;
    // The whole image starts white (255), and only dark modules are painted black.
    std::vector<unsigned char> grey(std::size_t(side) * std::size_t(side), 255);
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.Dark(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        grey[std::size_t((y + 4) * scale + dy) * std::size_t(side) + std::size_t((x + 4) * scale + dx)] = 0;
    zbar::ImageScanner scanner;
    // Turns off every symbology, then enables QR alone. Binary mode keeps the raw bytes, so a
    // UTF-8 SSID is compared byte for byte.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    // Y800 is 8-bit greyscale, one byte per pixel, matching the grey buffer.
    zbar::Image image(static_cast<unsigned>(side), static_cast<unsigned>(side), "Y800", grey.data(), grey.size());
    // No symbol found gives an empty string, which never equals any expected join text below.
    if (scanner.scan(image) <= 0)
        return "";
    return image.symbol_begin()->get_data();
}

TEST(WifiQrCode, TheJoinTextEscapesAndTheCodeReadsBack)
{
    struct Case {
        std::string ssid;
        int kind;
        std::string password;
        std::string text;
    };
    // Kinds 3 and 4 both give T:WPA, and kind 0 gives nopass with the password dropped. Semicolon,
    // quote, backslash, colon and comma are each escaped with a backslash.
    const std::vector<Case> cases = {
        {"Kavlo_3F2A1C", 4, "38fa91c2", "WIFI:T:WPA;S:Kavlo_3F2A1C;P:38fa91c2;;"},
        {"Kavlo_3F2A1C", 3, "38fa91c2", "WIFI:T:WPA;S:Kavlo_3F2A1C;P:38fa91c2;;"},
        {"Open Cafe", 0, "ignored", "WIFI:T:nopass;S:Open Cafe;;"},
        {"a;b\"c", 4, "p\\a:s,s;\"1", "WIFI:T:WPA;S:a\\;b\\\"c;P:p\\\\a\\:s\\,s\\;\\\"1;;"},
        {"\xE4\xB8\xAD\xE6\x96\x87", 4, "12345678", "WIFI:T:WPA;S:\xE4\xB8\xAD\xE6\x96\x87;P:12345678;;"},
    };
    for (const Case& c : cases) {
        const std::string text = WifiJoinText(c.ssid, c.kind, c.password);
        EXPECT_EQ(text, c.text);
        QrMatrix matrix;
        ASSERT_TRUE(EncodeQrCode(text, matrix)) << text;
        // At least 21 modules, the smallest QR size, with one dark flag per module, row by row.
        EXPECT_GE(matrix.size, 21);
        EXPECT_EQ(matrix.dark.size(), std::size_t(matrix.size) * std::size_t(matrix.size));
        EXPECT_EQ(Decode(matrix), text);
    }
}

TEST(ClientRoster, ClientsKeepTheirFirstSightAndLoseItWhenTheyLeave)
{
    // Builds a station entry: byte 0 is set to 1, bytes 1 to 6 hold the MAC ending in last, bytes
    // 8 to 11 hold the IPv4 address, and byte 13 is set to 1.
    auto entry = [](uint8_t last, std::array<uint8_t, 4> address) {
        StationEntry station = {};
        station.bytes[0] = 1;
        const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
        std::copy(mac, mac + 6, station.bytes + 1);
        std::copy(address.begin(), address.end(), station.bytes + 8);
        station.bytes[13] = 1;
        return station;
    };
    CClientRoster roster;
    roster.Update({entry(1, {0, 0, 0, 0})}, 1000ms);
    ASSERT_EQ(roster.clients.size(), 1u);
    // An all-zero address shows as an empty string.
    EXPECT_EQ(roster.clients[0].address, "");
    roster.Update({entry(1, {192, 168, 159, 2}), entry(2, {192, 168, 159, 3})}, 5000ms);
    ASSERT_EQ(roster.clients.size(), 2u);
    EXPECT_EQ(MacText(roster.clients[0].mac), u"02:11:22:33:44:01");
    EXPECT_EQ(roster.clients[0].address, "192.168.159.2");
    // Each client keeps the time it was first seen, even though its address only arrived at 5000
    // ms.
    EXPECT_EQ(roster.clients[0].since, 1000ms);
    EXPECT_EQ(roster.clients[1].since, 5000ms);
    // Client 1 is absent at 6000 ms and so drops out. When it returns at 9000 ms, it comes after
    // client 2 with a new first-sight time.
    roster.Update({entry(2, {192, 168, 159, 3})}, 6000ms);
    roster.Update({entry(2, {192, 168, 159, 3}), entry(1, {192, 168, 159, 2})}, 9000ms);
    EXPECT_EQ(roster.clients[0].since, 5000ms);
    EXPECT_EQ(roster.clients[1].since, 9000ms); // back: counted from its return
    // Durations print as hours:mm:ss, so 65 s gives 0:01:05.
    EXPECT_EQ(DurationText(65s), u"0:01:05");
    EXPECT_EQ(DurationText(3h + 2min + 1s), u"3:02:01");
}

} // namespace
