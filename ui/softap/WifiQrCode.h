#pragma once

#include <string>
#include <string_view>

#include "ui/controls/CTQrCode.h"

// The Wi-Fi join text phones read from a QR code:
// "WIFI:T:WPA;S:<ssid>;P:<password>;;", or "WIFI:T:nopass;S:<ssid>;;" for an
// open access point (security 0), with \ ; , : and " escaped by a backslash.
// The SSID and password are the bytes the access point uses.
std::string WifiJoinText(std::string_view ssid, int securityKind, std::string_view password);

// `text` as a QR code (byte mode, error correction M, the smallest version
// that holds it); false when it does not fit any.
bool EncodeQrCode(const std::string& text, QrMatrix& out);
