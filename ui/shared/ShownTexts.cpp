/*
 * Turns values into the texts the dialogs show: translated patterns filled by FormatText, signal,
 * channel and band labels, and SSIDs moved between local code page bytes and UTF-16. LocalText
 * reads a fixed byte field up to its first zero. CopyLocal writes one back, terminated, and only
 * when the whole text fits.
 */
#include "ui/shared/ShownTexts.h"

#include <cstring>
#include <utility>

#include "adapter/driver_library/WifiBand.h"
#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "shell/COperateCharacter.h"
#include "shell/TextUtils.h"

std::u16string FormatText(const std::u16string& pattern, const std::u16string& value)
{
    std::u16string text = pattern;
    // Only the first "%s" is replaced; a translation without one comes back unchanged.
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, value);
    return text;
}

std::u16string SignalName(int quality)
{
    return FormatText(App().language.Text(u"signal %s of 3"), std::u16string(1, char16_t(u'0' + SignalLevel(quality))));
}

std::u16string ChannelText(int channel, uint8_t band)
{
    const std::u16string number = Utf8ToUtf16(std::to_string(channel));
    const CLanguageCatalog& language = App().language;
    switch (band) {
    case BandUnstated:
        return number;
    case Band24:
        return FormatText(language.Text(u"%s (2.4 GHz)"), number);
    case Band5:
        return FormatText(language.Text(u"%s (5 GHz)"), number);
    case Band6:
        return FormatText(language.Text(u"%s (6 GHz)"), number);
    default:
        return language.Text(u"UnKnown");
    }
}

std::u16string BandBadge(unsigned bands)
{
    // A network heard only on 2.4 GHz gets no badge. With the 2.4 and 5 GHz bits set, the loop
    // below gives "2.4/5 GHz".
    if (!(bands & (1u << Band5 | 1u << Band6)))
        return u"";
    std::u16string badge;
    const std::pair<WifiBand, const char16_t*> names[] = {{Band24, u"2.4"}, {Band5, u"5"}, {Band6, u"6"}};
    for (auto [band, name] : names)
        if (bands & (1u << band))
            badge += (badge.empty() ? u"" : u"/") + std::u16string(name);
    return badge + u" GHz";
}

std::u16string NetworkName(const char* ssid, std::size_t size)
{
    char local[68] = {};
    ToLocalIfUtf8(ssid, size, local, sizeof local);
    return LocalText(local, sizeof local);
}

std::u16string LocalText(const char* bytes, std::size_t size)
{
    std::u16string text;
    // strnlen stops at the first zero or at size, so a field filled to its end without a
    // terminator is still read within bounds.
    LocalToUtf16(std::string_view(bytes, strnlen(bytes, size)), text);
    return text;
}

bool CopyLocal(const std::u16string& text, char* out, std::size_t size)
{
    std::string local;
    // A local form of exactly size bytes is refused too, since one byte is kept for the
    // terminator: with size 33, 32 bytes fit and 33 do not.
    if (!Utf16ToLocal(text, local) || local.size() >= size)
        return false;
    std::memcpy(out, local.data(), local.size());
    out[local.size()] = 0;
    return true;
}
