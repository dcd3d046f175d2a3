#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The 802.11i passphrase-to-key mapping: PBKDF2-HMAC-SHA1 of the passphrase
// with the SSID as salt, 4096 iterations, 32 bytes. False, `out` untouched,
// when the passphrase is longer than 63 bytes or the SSID longer than 32.
bool DerivePmk(std::string_view passphrase, std::string_view ssid, std::array<uint8_t, 32>& out);
