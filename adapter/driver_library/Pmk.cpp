/*
 * Turns a WPA passphrase and SSID into the 32-byte PMK through OpenSSL's PBKDF2.
 */
#include "adapter/driver_library/Pmk.h"

#include <openssl/evp.h>

#include "adapter/driver_library/Records.h"

bool DerivePmk(std::string_view passphrase, std::string_view ssid, std::array<uint8_t, 32>& out)
{
    if (passphrase.size() > 63 || ssid.size() > MaxSsid)
        return false;
    // Derived into a local first, so a failed call leaves the caller's out untouched.
    std::array<uint8_t, 32> key{};
    if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), int(passphrase.size()),
                               reinterpret_cast<const unsigned char*>(ssid.data()), int(ssid.size()), 4096,
                               int(key.size()), key.data()) != 1)
        return false;
    out = key;
    return true;
}
