#pragma once

// How a profile's security reaches the driver: shared by the station
// connection and the access point, which configure it the same way, and by
// every backend that reads those calls back.

#include <cstdint>

#include "adapter/driver_library/Records.h"

// The mode and cipher fields of VuvProfile.flags.
enum SecurityMode { SecurityWepOpen, SecurityWepShared, SecurityWpaPsk, SecurityWpa2Psk };
enum CipherKind { CipherNone, CipherWep, CipherKindTkip, CipherKindAes };

inline int ModeOf(const VuvProfile& profile)
{
    return static_cast<int>((profile.flags & ProfileModeMask) >> 1);
}

inline int CipherOf(const VuvProfile& profile)
{
    return static_cast<int>((profile.flags & ProfileCipherMask) >> 10);
}

inline void SetMode(VuvProfile& profile, SecurityMode mode)
{
    profile.flags = (profile.flags & ~ProfileModeMask) | (static_cast<uint32_t>(mode) << 1);
}

inline void SetCipher(VuvProfile& profile, CipherKind cipher)
{
    profile.flags = (profile.flags & ~ProfileCipherMask) | (static_cast<uint32_t>(cipher) << 10);
}

// Authentication modes beyond the chip maker's library, for one that answers
// RT_GetSecuritySupport: each with encryption status 6 (AES); the 802.1X ones
// with RT_Set802_1xStatus(1) and RT_SetEapSettings. AuthModeEap joins WPA and
// WPA2-Enterprise alike, and a link reports it for WPA2; AuthModeEapWpa is
// only reported, for a link on WPA's older element.
constexpr int AuthModeSae = 8;
constexpr int AuthModeOwe = 9;
constexpr int AuthModeEap = 10;
constexpr int AuthModeEapWpa = 11;
constexpr int AuthModeEapSuiteB = 12; // WPA3-Enterprise 192-bit

// Authentication mode, encryption status and the security-info pair of an
// infrastructure WPA/WPA2-PSK link.
struct WpaSetting {
    int authentication;
    int encryption;
    int info1;
    int info2;
};

WpaSetting WpaSettingFor(int mode, int cipher);

class CDriverLibrary;

// The three calls that set an infrastructure WPA/WPA2-PSK link's security.
void SetWpaSecurity(CDriverLibrary& library, int mode, int cipher);
struct EapSettings;
// The calls that set an infrastructure link's security of the kinds beyond
// the chip maker's: `authMode` one of the three above; `eap` for AuthModeEap.
void SetModernSecurity(CDriverLibrary& library, int authMode, const EapSettings* eap);
// The calls that set an ad hoc WPA-None link's security: authentication 5,
// the cipher where the profile names one, and the group key.
void SetAdhocSecurity(CDriverLibrary& library, const VuvProfile& profile);
