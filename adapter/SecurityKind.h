#pragma once

// A network's security as the windows name it (SecurityKindName): read from
// its survey record (GetSecurityKind) or its link, and asked for in a
// NetworkDescription (None, WEP, WPA-PSK or WPA2-PSK).
//
// WPA, WPA2 and WPA3 are the 802.1X (enterprise) networks; they, WPA3-SAE and
// Enhanced Open are joined only where the driver library says it can
// (RT_GetSecuritySupport).
enum SecurityKind {
    KindNone = 0,
    KindUnknown = 1, // secured in a way no profile holds
    KindWep = 2,
    KindWpaPsk = 3,
    KindWpa2Psk = 4,
    KindWpaMixedPsk = 5, // WPA-PSK and WPA2-PSK both
    KindWpa = 6,
    KindWpa2 = 7,
    KindWpa3Sae = 8, // WPA3-Personal alone; with WPA2-PSK beside it the network is KindWpa2Psk
    KindOwe = 9,     // Enhanced Open: encrypted, no key
    KindWpa3 = 10,   // WPA3-Enterprise 192-bit alone; with WPA2-Enterprise beside it the network is KindWpa2
};

inline bool IsEnterpriseKind(int kind)
{
    return kind == KindWpa || kind == KindWpa2 || kind == KindWpa3;
}
