#pragma once

#include <cstdlib>
#include <cstring>

#include "tests/support/CSilentDriverLibrary.h"

// A library that answers nothing and holds the adapter to what it promises
// about the buffers it hands over; a broken promise ends the process, so the
// fuzzer reports it.
class CCheckingLibrary : public CSilentDriverLibrary {
public:
    static void Require(bool promise)
    {
        if (!promise)
            abort();
    }

    void RT_SetDefaultKeyID(int index) override { Require(index >= 0 && index < 4); }
    void RT_SetWEPKey(int index, int length, const uint8_t (&)[16]) override
    {
        Require(index >= 0 && index < 4 && length >= 0 && length <= 16);
    }
    void RT_ADD_PSK_CONX(const char (&)[256], const uint32_t& length) override { Require(length <= 63); }
    // Joins every kind, so that stored profiles of each reach their calls.
    uint32_t RT_GetSecuritySupport() override { return SupportsSae | SupportsOwe | SupportsEnterprise; }
    void RT_SetEapSettings(const EapSettings& eap) override
    {
        Require(eap.method >= EapPeap && eap.method <= EapTls && eap.serverCheck >= CheckCaFile &&
                eap.serverCheck <= CheckNothing);
    }
    // The private side is the adapter or a name of ordinal 3's 50 bytes, the
    // public one a connection name of at most 259.
    void ICS_Ordinal2(int, const char* privateConnection, const char* publicConnection) override
    {
        Require(strnlen(privateConnection, 51) <= 50 && strnlen(publicConnection, 260) < 260);
    }
    void RT_ACM_LinkVuvProfileNew(const VuvProfile&, const char (&name)[33], const char (&ssid)[33], int, int,
                                  int) override
    {
        Require(name[32] == '\0' && ssid[32] == '\0');
    }
};
