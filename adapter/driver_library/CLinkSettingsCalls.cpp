/*
 * Answers each link-setting call by checking its lengths and passing the values into the open
 * session's CLinkSettings through WithSettings, which runs under the backend's lock. Argument
 * copies and length checks happen before that lock is taken. When no session is open nothing is
 * stored, buffers are left untouched, and RT_GetDefaultEncryptionAlgorithm reports 0.
 */
#include "adapter/driver_library/CLinkSettingsCalls.h"

#include <algorithm>
#include <string_view>

void CLinkSettingsCalls::RT_REMOVE_PSK_CONX()
{
    WithSettings([](CLinkSettings& settings) { settings.ForgetWpaKeys(); });
}

void CLinkSettingsCalls::RT_Set802_1xStatus(int status)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetIeee8021x(status); });
}

void CLinkSettingsCalls::RT_SetEapSettings(const EapSettings& eap)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetEap(eap); });
}

void CLinkSettingsCalls::RT_SetChannel(int channel)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetChannel(channel); });
}

void CLinkSettingsCalls::RT_SetBSSID(const uint8_t (&bssid)[6])
{
    WithSettings([&](CLinkSettings& settings) { settings.SetBssid(bssid); });
}

void CLinkSettingsCalls::RT_SetPrivacy(int on, int keySize)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetPrivacy(on, keySize); });
}

void CLinkSettingsCalls::RT_SetAuthenticaionMode(int mode)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetAuthMode(mode); });
}

void CLinkSettingsCalls::RT_SetEncryptionStatus(int status)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetEncryptionStatus(status); });
}

// The infrastructure bit and the first number follow from the others; the
// second is the ad hoc cipher.
void CLinkSettingsCalls::RT_SetMHSecurityInfo(int, int, int value2)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetSecurityCipher(value2); });
}

void CLinkSettingsCalls::RT_SetDefaultKeyID(int index)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetDefaultKeyId(index); });
}

void CLinkSettingsCalls::RT_SetWEPKey(int index, int length, const uint8_t (&key)[16])
{
    // Key lengths 0 to 16 are passed on as the first length bytes of the key; the index is checked
    // later by SetWepKey.
    if (length < 0 || length > int(sizeof key))
        return;
    WithSettings([&](CLinkSettings& settings) {
        settings.SetWepKey(index, std::string_view(reinterpret_cast<const char*>(key), size_t(length)));
    });
}

int CLinkSettingsCalls::RT_GetDefaultEncryptionAlgorithm()
{
    // Stays 0, meaning no privacy, when no session runs the lambda.
    int algorithm = 0;
    WithSettings([&](CLinkSettings& settings) { algorithm = settings.DefaultEncryptionAlgorithm(); });
    return algorithm;
}

// The library keeps the last key handover and hands it back on a query.
void CLinkSettingsCalls::RT_CustomRequest(uint32_t request, KeyHandoverBuffer& buffer, int length)
{
    // A length other than the buffer's exact size does nothing and leaves the caller's buffer
    // unchanged. Request numbers other than fetch and give also do nothing.
    if (length != int(sizeof buffer.bytes))
        return;
    WithSettings([&](CLinkSettings& settings) {
        if (request == RequestFetchHandover)
            buffer = settings.Handover();
        else if (request == RequestGiveHandover)
            settings.SetHandover(buffer);
    });
}

void CLinkSettingsCalls::RT_SetOID(uint32_t oid, OidBuffer& buffer, int length)
{
    WithSettings([&](CLinkSettings& settings) { settings.SetOid(oid, buffer, length); });
}

void CLinkSettingsCalls::RT_ADD_PSK_CONX(const char (&passphrase)[256], const uint32_t& length)
{
    // Up to all 256 bytes are accepted and taken as given, so the text ends where length says, not
    // at a NUL.
    if (length > sizeof passphrase)
        return;
    WithSettings([&](CLinkSettings& settings) { settings.SetPassphrase(std::string_view(passphrase, length)); });
}

void CLinkSettingsCalls::RT_ADD_PMK_CONX(const uint8_t (&pmk)[32], int length)
{
    // Only exactly 32 bytes are taken as a PMK; the key is copied out before the lock so the
    // lambda reads a local array.
    if (length != int(sizeof pmk))
        return;
    std::array<uint8_t, 32> key{};
    std::copy(pmk, pmk + 32, key.begin());
    WithSettings([&](CLinkSettings& settings) { settings.SetPmk(key); });
}
