/*
 * Checks a network password or SSID by its length in the local code page, after conversion from
 * UTF-16.
 */
#include "ui/shared/PasswordRules.h"

#include "adapter/SecurityKind.h"
#include "platform/CodePage.h"
#include "shell/TextUtils.h"

PasswordVerdict CheckPassword(std::u16string_view password, int securityKind, std::string& local)
{
    local.clear();
    if (password.empty())
        return PasswordEmpty;
    const PasswordVerdict broken = securityKind == KindWep ? PasswordBreaksWepRule : PasswordBreaksKeyRule;
    // A text the local code page cannot hold breaks the kind's rule.
    if (!Utf16ToLocal(password, local))
        return broken;
    const std::size_t bytes = local.size();
    // Counts as hex only when each UTF-16 unit became one byte, e.g. 26 hex digits give 26 bytes.
    const bool hex = bytes == password.size() && IsHexText(password);
    if (securityKind == KindWep) {
        if (bytes == 5 || bytes == 13 || ((bytes == 10 || bytes == 26) && hex))
            return PasswordOk;
        return broken;
    }
    // Other kinds accept 8 to 63 bytes of any text, or exactly 64 hex digits.
    if ((bytes >= 8 && bytes <= 63) || (bytes == 64 && hex))
        return PasswordOk;
    return broken;
}

const char16_t* PasswordMessage(PasswordVerdict verdict)
{
    switch (verdict) {
    case PasswordEmpty:
        return u"Password can not be empty";
    case PasswordBreaksWepRule:
        return u"Password must be ASCII(5 or 13) or hexadecimal(10 or 26) characters!";
    case PasswordBreaksKeyRule:
        return u"Password must be 64 Hexadecimal or 8 to 63 ASCII characters!";
    default:
        return u"";
    }
}

bool SsidFits(std::u16string_view ssid, std::string& local)
{
    local.clear();
    return !ssid.empty() && Utf16ToLocal(ssid, local) && !local.empty() && local.size() <= 32;
}
