/*
 * Builds the Wi-Fi join text for the access point and encodes it with libqrencode into a square
 * matrix of dark and light modules.
 */
#include "ui/softap/WifiQrCode.h"

#include <qrencode.h>

#include <memory>

#include "adapter/SecurityKind.h"

namespace {

std::string Escaped(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        // A backslash goes before each special character, e.g. a;b becomes a\;b.
        if (ch == '\\' || ch == ';' || ch == ',' || ch == ':' || ch == '"')
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

std::string WifiJoinText(std::string_view ssid, int securityKind, std::string_view password)
{
    if (securityKind == KindNone)
        return "WIFI:T:nopass;S:" + Escaped(ssid) + ";;";
    // Every kind other than none is written as WPA.
    return "WIFI:T:WPA;S:" + Escaped(ssid) + ";P:" + Escaped(password) + ";;";
}

bool EncodeQrCode(const std::string& text, QrMatrix& out)
{
    // Cleared first so a failure leaves an empty matrix.
    out = {};
    // The unique_ptr frees the QRcode on every return; version 0 lets the library pick the
    // smallest version that holds the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return false;
    out.size = code->width;
    out.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = code->data[i] & 1;
    return true;
}
