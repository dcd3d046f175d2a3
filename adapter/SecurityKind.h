#pragma once

// A network's security as the windows name it (SecurityKindName): read from
// its survey record (GetSecurityKind) or its link, and asked for in a
// NetworkDescription (None, WEP, WPA-PSK or WPA2-PSK).
enum SecurityKind {
    KindNone = 0,
    KindUnknown = 1, // secured in a way no profile holds (WPA3's SAE, OWE, 802.1X alone)
    KindWep = 2,
    KindWpaPsk = 3,
    KindWpa2Psk = 4,
    KindWpaMixedPsk = 5, // WPA-PSK and WPA2-PSK both
    KindWpa = 6,
    KindWpa2 = 7,
};
