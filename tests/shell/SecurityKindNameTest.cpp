/*
 * Checks that SecurityKindName picks a text by security kind through a CLanguageCatalog. Kinds 0
 * to 10 map in order to the names in the table, and any other kind gives the "UnKnown" text. A
 * loaded Chinese catalogue must translate the names.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "adapter/SecurityKind.h"
#include "shell/CLanguageCatalog.h"
#include "shell/SecurityKindName.h"

namespace {

TEST(SecurityKindNameTest, NamesByKindWithUnknownOutside)
{
    CLanguageCatalog english; // nothing loaded: the English texts themselves
    const char16_t* expected[] = {u"None",           u"UnKnown",         u"WEP",
                                  u"WPA-PSK",        u"WPA2-PSK",        u"WPA/WPA2-PSK",
                                  u"WPA-Enterprise", u"WPA2-Enterprise", u"WPA3-SAE",
                                  u"Enhanced Open",  u"WPA3-Enterprise"};
    // The table has 11 entries, one for each kind from 0 to 10.
    for (int kind = 0; kind < 11; ++kind)
        EXPECT_EQ(SecurityKindName(english, kind), expected[kind]) << kind;
    EXPECT_EQ(SecurityKindName(english, 11), u"UnKnown");
    EXPECT_EQ(SecurityKindName(english, -1), u"UnKnown");
}

TEST(SecurityKindNameTest, NamesPassThroughTheCatalogue)
{
    CLanguageCatalog chinese;
    // The catalogue is loaded from the folder named by ZARNWELL_BIN_DIR; 2052 is the code that the
    // shipped index maps to Chinese.
    chinese.Load(std::string(getenv("ZARNWELL_BIN_DIR")) + "/", 2052);
    EXPECT_NE(SecurityKindName(chinese, 0), u"None");
    EXPECT_NE(SecurityKindName(chinese, 1), u"UnKnown");
    // A default-constructed catalogue gives the English names to compare with.
    for (int kind : {KindWpa, KindWpa2, KindWpa3})
        EXPECT_NE(SecurityKindName(chinese, kind), SecurityKindName(CLanguageCatalog(), kind)) << kind;
}

} // namespace
