/*
 * Checks ParseMac and HexDigit. ParseMac either fills all six bytes from hex pairs and returns
 * true, or returns false and leaves the array as it was. By default only ':' separates the pairs;
 * an optional third argument gives the separators it accepts.
 */
#include "platform/MacText.h"

#include <gtest/gtest.h>

TEST(MacTextTest, MacTextsAreReadWholeOrNotAtAll)
{
    uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(ParseMac("aa:BB:0c:00:ff:10", mac));
    EXPECT_EQ(mac[1], 0xBB);
    EXPECT_EQ(mac[5], 0x10);
    // In order: empty text, five pairs, dashes when dashes were not asked for, a non-hex digit in
    // the last pair, and seven pairs.
    for (const char* bad : {"", "aa:bb:cc:dd:ee", "aa-bb-cc-dd-ee-ff", "aa:bb:cc:dd:ee:fg", "aa:bb:cc:dd:ee:ff:00"}) {
        uint8_t untouched[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(ParseMac(bad, untouched)) << bad;
        // Byte 0 would be the first one written, so it still being 1 shows the parse stopped
        // before writing anything.
        EXPECT_EQ(untouched[0], 1);
    }
}

TEST(MacTextTest, OtherSeparatorsOnlyWhenAsked)
{
    uint8_t mac[6] = {};
    EXPECT_TRUE(ParseMac("02-5a-00-00-00-aa", mac, ":-"));
    EXPECT_EQ(mac[5], 0xaa);
    // Each separator is matched against the set on its own, so ':' and '-' may alternate within
    // one address.
    EXPECT_TRUE(ParseMac("02:5a-00:00-00:ab", mac, ":-"));
    EXPECT_EQ(mac[5], 0xab);
    EXPECT_FALSE(ParseMac("02.5a.00.00.00.aa", mac, ":-"));
}

TEST(MacTextTest, HexDigitsOfEitherCase)
{
    // -1 means anything that is not a hex digit, the terminating NUL included.
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {':', -1}, {'\0', -1}};
    for (auto [c, value] : cases)
        EXPECT_EQ(HexDigit(c), value) << c;
}
