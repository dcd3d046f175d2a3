/*
 * Converts between bytes and hexadecimal text: HexDigit reads one digit, and the parsers build
 * their result in a local buffer, so the caller's output changes only when parsing succeeds.
 */
#include "platform/HexText.h"

#include <cstring>

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view text, std::string& bytes)
{
    // An odd count cannot pair into bytes, so "abc" fails here before any digit is read.
    if (text.size() % 2)
        return false;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += char(high << 4 | low);
    }
    bytes = std::move(out);
    return true;
}

bool ParseHexBytes(std::string_view text, uint8_t* out, size_t count)
{
    std::string bytes;
    if (text.size() != count * 2 || !ParseHex(text, bytes))
        return false;
    std::memcpy(out, bytes.data(), count);
    return true;
}

std::string HexText(const uint8_t* bytes, size_t length, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High nibble first: byte 0xA5 gives "a5", or "A5" when upper is set.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

bool ParseMac(std::string_view text, uint8_t* out, std::string_view separators)
{
    constexpr size_t Bytes = 6;
    // Six two-digit bytes and five separators make 17 characters, as in "01:23:45:67:89:ab".
    if (text.size() != Bytes * 3 - 1)
        return false;
    uint8_t mac[Bytes];
    for (size_t i = 0; i < Bytes; ++i) {
        int high = HexDigit(text[i * 3]);
        int low = HexDigit(text[i * 3 + 1]);
        // A separator follows each byte but the last, at positions 2, 5, 8, 11 and 14.
        if (high < 0 || low < 0 || (i + 1 < Bytes && separators.find(text[i * 3 + 2]) == std::string_view::npos))
            return false;
        mac[i] = uint8_t(high << 4 | low);
    }
    std::memcpy(out, mac, Bytes);
    return true;
}
