#pragma once

#include <cstdint>

#include "adapter/SecurityKind.h"

// What a window hands over for a connect, a network entered by hand, or the
// access point. Zeroed by its user before it is filled.
struct NetworkDescription {
    char ssid[36];
    uint8_t prefilled;          // station windows only
    uint8_t retryAfterFailure;  // station windows only
    uint32_t securityKind;      // a SecurityKind other than KindUnknown and KindWpaMixedPsk
    uint32_t cipher;            // 0 AES, 1 TKIP
    char passphrase[256];
    uint32_t passphraseLength;
    uint32_t wepAuthentication; // 0 open system, 1 shared key
    uint16_t wepKeyIndex;
    uint16_t wepKeyLength[4];
    char wepKeyText[4][27];
    uint8_t band;               // the access point's WifiBand: Band5, else 2.4 GHz
};
