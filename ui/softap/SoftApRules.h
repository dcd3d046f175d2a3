#pragma once

#include <string>
#include <string_view>

// The access point's settings as the settings editor checks them, first
// failing rule first.
enum SoftApVerdict { SoftApOk, SoftApSsidEmpty, SoftApSsidTooLong, SoftApPasswordEmpty, SoftApPasswordBreaksRule };

// SSID: not empty; at most 32 characters, each of U+4E00 to U+9FA5 counting
// three once there is one; and its local code page form must hold it in at
// most 32 bytes: it is refused, never cut (a cut could end inside a character
// or name another network). Security 0 ("None") checks no password. Password:
// 8 to 63 printable ASCII characters (what WPA hashes as typed), or 64
// hexadecimal digits.
SoftApVerdict CheckSoftApSettings(std::u16string_view ssid, int securityKind, std::u16string_view password);

// The message box text of a refused setting, in English.
const char16_t* SoftApMessage(SoftApVerdict verdict);
