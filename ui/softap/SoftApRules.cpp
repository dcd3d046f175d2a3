/*
 * Checks the access point's SSID, security kind and password in that order, returning the first
 * rule that fails, and maps each verdict to its English message.
 */
#include "ui/softap/SoftApRules.h"

#include <algorithm>

#include "adapter/SecurityKind.h"
#include "shell/TextUtils.h"
#include "ui/shared/PasswordRules.h"

SoftApVerdict CheckSoftApSettings(std::u16string_view ssid, int securityKind, std::u16string_view password)
{
    if (ssid.empty())
        return SoftApSsidEmpty;
    const int n = int(ssid.size());
    const int c = CountCjk(ssid);
    std::string local;
    // Once any CJK character is present each adds two more: 10 units with 8 CJK count 26 and pass,
    // 12 with 11 count 34 and fail. The local form SsidFits writes is not used here.
    if (n > 32 || (c > 0 && n + 2 * c > 32) || !SsidFits(ssid, local))
        return SoftApSsidTooLong;
    if (securityKind == KindNone)
        return SoftApOk;
    if (password.empty())
        return SoftApPasswordEmpty;
    const std::size_t length = password.size();
    // A 64-character password must be all hex digits; shorter than 8 or longer than 64 fails at
    // once.
    if (length < 8 || length > 64 || (length == 64 && !IsHexText(password)))
        return SoftApPasswordBreaksRule;
    // Every character must be printable ASCII, U+0020 to U+007E, including in the 64-digit form.
    if (!std::all_of(password.begin(), password.end(), [](char16_t ch) { return ch >= 0x20 && ch <= 0x7E; }))
        return SoftApPasswordBreaksRule;
    return SoftApOk;
}

const char16_t* SoftApMessage(SoftApVerdict verdict)
{
    switch (verdict) {
    case SoftApSsidEmpty:
        return u"SSID can not be empty";
    case SoftApSsidTooLong:
        return u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)";
    case SoftApPasswordEmpty:
        return u"Password can not be empty";
    case SoftApPasswordBreaksRule:
        return u"Password must be 64 Hexadecimal or 8 to 63 ASCII characters!";
    // SoftApOk and any other value give an empty string.
    default:
        return u"";
    }
}
