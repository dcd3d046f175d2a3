/*
 * Tests hex text helpers: parsing a MAC address with selectable separators, single hex digits, hex
 * strings into bytes, and bytes back into hex text. Every parser either reads its whole input or
 * leaves its output untouched.
 */
#include "platform/HexText.h"

#include <gtest/gtest.h>

TEST(HexTextTest, MacTextsAreReadWholeOrNotAtAll)
{
    uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(ParseMac("aa:BB:0c:00:ff:10", mac));
    EXPECT_EQ(mac[1], 0xBB);
    EXPECT_EQ(mac[5], 0x10);
    // Too few groups, an unasked separator, a bad digit and too many groups all fail.
    for (const char* bad : {"", "aa:bb:cc:dd:ee", "aa-bb-cc-dd-ee-ff", "aa:bb:cc:dd:ee:fg", "aa:bb:cc:dd:ee:ff:00"}) {
        uint8_t untouched[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(ParseMac(bad, untouched)) << bad;
        EXPECT_EQ(untouched[0], 1);
    }
}

TEST(HexTextTest, OtherSeparatorsOnlyWhenAsked)
{
    uint8_t mac[6] = {};
    // The third argument lists the allowed separators, and they may be mixed within one address.
    EXPECT_TRUE(ParseMac("02-5a-00-00-00-aa", mac, ":-"));
    EXPECT_EQ(mac[5], 0xaa);
    EXPECT_TRUE(ParseMac("02:5a-00:00-00:ab", mac, ":-"));
    EXPECT_EQ(mac[5], 0xab);
    EXPECT_FALSE(ParseMac("02.5a.00.00.00.aa", mac, ":-"));
}

TEST(HexTextTest, HexDigitsOfEitherCase)
{
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {':', -1}, {'\0', -1}};
    for (auto [c, value] : cases)
        EXPECT_EQ(HexDigit(c), value) << c;
}

TEST(HexTextTest, BytesAreReadWholeOrNotAtAll)
{
    std::string bytes = "kept";
    // Either case of digit is read, and the output is replaced only on success.
    EXPECT_TRUE(ParseHex("00fF7a", bytes));
    EXPECT_EQ(bytes, std::string("\x00\xff\x7a", 3));
    for (const char* bad : {"0", "0g", "00 1"}) {
        std::string untouched = "kept";
        EXPECT_FALSE(ParseHex(bad, untouched)) << bad;
        EXPECT_EQ(untouched, "kept");
    }

    uint8_t key[3] = {9, 9, 9};
    // Two bytes of hex cannot fill a count of three, so nothing is written.
    EXPECT_FALSE(ParseHexBytes("00ff", key, 3)); // too short for the count
    EXPECT_EQ(key[0], 9);
    ASSERT_TRUE(ParseHexBytes("00FF7a", key, 3));
    // Lower case unless the third argument asks for upper case.
    EXPECT_EQ(HexText(key, 3), "00ff7a");
    EXPECT_EQ(HexText(key, 3, true), "00FF7A");
}
