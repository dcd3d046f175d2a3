#pragma once

#include <cstdint>
#include <string_view>

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);

// The six bytes of "xx:xx:xx:xx:xx:xx" (digits of either case, any one of
// `separators` between them) into `out`, which holds six; `out` is left as it
// was when the text is not such an address.
bool ParseMac(std::string_view text, uint8_t* out, std::string_view separators = ":");
