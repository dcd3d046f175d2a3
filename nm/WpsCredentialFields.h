#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/driver_library/Records.h"

// A credential as wpa_supplicant's WPS Credentials signal carries it.
struct CWpsCredentialFields {
    std::vector<uint8_t> ssid;
    std::vector<std::string> authTypes; // "open", "wpa-psk", "wpa2-psk", "wpa-eap", "wpa2-eap"; "shared" before 2.10
    std::vector<std::string> encrTypes; // "none", "tkip", "aes"; "wep" before 2.10
    std::vector<uint8_t> key;           // passphrase, 64 hexadecimal digits, or a WEP key text
    uint32_t keyIndex = 0;              // the router's WEP key number, 1 to 4 (0 taken as 1)
    std::vector<uint8_t> bssid;         // empty or 6 bytes
};

// The credential as the WPS engine reads it, and the router's BSSID (all zero
// when none was named). False, with both zeroed, when the record cannot hold
// it faithfully: no SSID, or one longer than 32 bytes or with a zero byte (the
// engine reads it as text); a key longer than 64 bytes or with a zero byte; a
// WEP key longer than its 26-character slot or a key number above 4; a BSSID
// that is not 6 bytes. A shortened name or key would name another network or
// be a wrong key, so nothing is cut.
bool MakeWpsCredential(const CWpsCredentialFields& fields, WpsCredential& credential,
                       std::array<uint8_t, 6>& bssid);
