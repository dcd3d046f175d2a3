#include "ui/shared/ShownTexts.h"

#include <cstring>

#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "shell/COperateCharacter.h"
#include "shell/TextUtils.h"

std::u16string FormatText(const std::u16string& pattern, const std::u16string& value)
{
    std::u16string text = pattern;
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, value);
    return text;
}

std::u16string SignalName(int quality)
{
    return FormatText(App().language.Text(u"signal %s of 3"), std::u16string(1, char16_t(u'0' + SignalLevel(quality))));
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
    LocalToUtf16(std::string_view(bytes, strnlen(bytes, size)), text);
    return text;
}

bool CopyLocal(const std::u16string& text, char* out, std::size_t size)
{
    std::string local;
    if (!Utf16ToLocal(text, local) || local.size() >= size)
        return false;
    std::memcpy(out, local.data(), local.size());
    out[local.size()] = 0;
    return true;
}
