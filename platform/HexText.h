#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);

// The bytes an even number of hexadecimal digits spell; false, and `bytes`
// left as it was, for any other text.
bool ParseHex(std::string_view text, std::string& bytes);
// Exactly `count` bytes spelled by 2 * `count` digits into `out`; false, and
// `out` left as it was, for any other text.
bool ParseHexBytes(std::string_view text, uint8_t* out, size_t count);
// `length` bytes as two digits each, lowercase unless `upper`.
std::string HexText(const uint8_t* bytes, size_t length, bool upper = false);

// The six bytes of "xx:xx:xx:xx:xx:xx" (digits of either case, any one of
// `separators` between them) into `out`, which holds six; `out` is left as it
// was when the text is not such an address.
bool ParseMac(std::string_view text, uint8_t* out, std::string_view separators = ":");
