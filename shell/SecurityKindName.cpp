/*
 * Looks up the English name of a security kind in a fixed table and returns that name as
 * translated by the language catalog.
 */
#include "shell/SecurityKindName.h"

#include "shell/CLanguageCatalog.h"

#include <iterator>

std::u16string SecurityKindName(const CLanguageCatalog& language, int kind)
{
    static const char16_t* const names[] = {u"None",           u"UnKnown",         u"WEP",
                                            u"WPA-PSK",        u"WPA2-PSK",        u"WPA/WPA2-PSK",
                                            u"WPA-Enterprise", u"WPA2-Enterprise", u"WPA3-SAE",
                                            u"Enhanced Open",  u"WPA3-Enterprise"};
    // The table has eleven entries, so valid kinds are 0..10. Anything outside that range falls
    // back to index 1, "UnKnown"; for example, kind 11 and kind -1 both give the translated
    // "UnKnown".
    if (kind < 0 || kind >= int(std::size(names)))
        kind = 1;
    return language.Text(names[kind]);
}
