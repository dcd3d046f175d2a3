/*
 * Turns the key=value settings of a simulated access point into a SimNetwork and derives from it
 * what a survey reports, the WPS credential its registrar hands out, its link rate, its drifting
 * signal quality and its pairwise master key. Set parses and range-checks one setting at a time,
 * and Finish then checks the settings against each other. The Record methods fall back to the
 * Offered values, which follow from security and ciphers, unless an override was set. Pmk caches
 * its result in derivedPmk, which only Finish clears, so Finish must run after the last Set or a
 * key from older secrets is handed out. Free helpers format MACs and quoted text and parse numbers
 * and yes/no words for the rest of the simulator.
 */
#include "sim/SimNetwork.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "adapter/driver_library/Pmk.h"
#include "platform/AsciiCase.h"
#include "platform/HexText.h"

namespace {

// Accepts decimal or 0x-prefixed text through SimParseNumber and bounds it inclusively, so channel
// "0x0e" stores 14. On failure out is left unchanged and the message names the key, e.g. channel 0
// gives "channel must be a number from 1 to 196".
bool ParseInt(std::string_view value, int low, int high, int& out, std::string& error, std::string_view key)
{
    long long number = 0;
    if (!SimParseNumber(value, number) || number < low || number > high) {
        error = std::string(key) + " must be a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    out = int(number);
    return true;
}

// Works like ParseInt, but for the 32-bit override masks. Any value from 0 to 0xFFFFFFFF engages
// the optional, so even 0 overrides the offered value, and a negative number is refused.
bool ParseMask(std::string_view value, std::optional<uint32_t>& out, std::string& error, std::string_view key)
{
    long long number = 0;
    if (!SimParseNumber(value, number) || number < 0 || number > 0xFFFFFFFFLL) {
        error = std::string(key) + " must be a 32-bit number";
        return false;
    }
    out = uint32_t(number);
    return true;
}

// A WEP key as a user types it: 10 or 26 hexadecimal digits, or 5 or 13 characters.
bool ParseWepKey(std::string_view value, std::string& out)
{
    // An empty value clears the key slot, so a key can be removed again.
    if (value.empty()) {
        out.clear();
        return true;
    }
    // Ten or 26 digits become 5 or 13 key bytes. A 10-character text with a non-hex character
    // fails here rather than being taken as characters.
    if (value.size() == 10 || value.size() == 26)
        return ParseHex(value, out);
    // Five or 13 characters are used as the key bytes themselves.
    if (value.size() == 5 || value.size() == 13) {
        out = std::string(value);
        return true;
    }
    return false;
}

} // namespace

bool SimDerivePmk(std::string_view passphrase, std::string_view ssid, std::array<uint8_t, 32>& out)
{
    // Passphrases shorter than 8 bytes are refused here without calling DerivePmk; any other limit
    // is left to DerivePmk.
    return passphrase.size() >= 8 && DerivePmk(passphrase, ssid, out);
}

// Writes lowercase hex pairs joined by colons, e.g. bytes 00 1A 2B 3C 4D 5E give
// 00:1a:2b:3c:4d:5e.
std::string SimMacText(const std::array<uint8_t, 6>& mac)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 6; ++i) {
        if (i)
            text += ':';
        text += digits[mac[i] >> 4];
        text += digits[mac[i] & 15];
    }
    return text;
}

bool SimParseNumber(std::string_view text, long long& out)
{
    int base = 10;
    // A leading minus is stripped first and applied to the parsed value, so "-0x10" gives -16.
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    // The prefix needs at least one digit after it: "0x" alone stays base 10 and then fails,
    // because only its "0" is consumed.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be consumed, so "12abc" is refused, and so is a value outside the range
    // of long long.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = negative ? -value : value;
    return true;
}

// Besides the yes/no, on/off, true/false and 1/0 pairs, in and out are accepted. The FoldAscii
// form of the text is compared against lowercase words.
bool SimParseBool(std::string_view text, bool& out)
{
    std::string value = FoldAscii(text);
    if (value == "yes" || value == "on" || value == "true" || value == "1" || value == "in") {
        out = true;
        return true;
    }
    if (value == "no" || value == "off" || value == "false" || value == "0" || value == "out") {
        out = false;
        return true;
    }
    return false;
}

std::string SimQuoted(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Reads the length of a UTF-8 sequence from its lead byte: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. Continuation bytes and 0xF8 and above
        // give 0, which marks the byte invalid.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence that would run past the end, or whose following bytes are not 10xxxxxx
        // continuations, is invalid. Then only its first byte is escaped and the scan goes on at
        // the next byte, e.g. a lone 0xC3 at the end gives \xc3.
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        // Control characters and DEL become hex escapes, while quote and backslash stay valid and
        // get a backslash below. So the bytes a, quote, 0x01 come out as a, backslash, quote and
        // \x01 inside the outer quotes.
        if (valid && length == 1 && (c < 0x20 || c == 0x7F || c == '"' || c == '\\'))
            valid = c == '"' || c == '\\';
        if (!valid) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
            ++i;
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out + "\"";
}

const char* SimSecurityName(SimSecurity security)
{
    // These names are also the values Set accepts for security and the words printed in answers. A
    // value outside the enumeration falls back to open.
    switch (security) {
    case SecurityOpen: return "open";
    case SecurityWep: return "wep";
    case SecurityWpaPsk: return "wpa-psk";
    case SecurityWpa2Psk: return "wpa2-psk";
    case SecurityWpaWpa2Psk: return "wpa-wpa2-psk";
    }
    return "open";
}

bool SimNetwork::OffersWpa() const
{
    return security == SecurityWpaPsk || security == SecurityWpa2Psk || security == SecurityWpaWpa2Psk;
}

uint32_t SimNetwork::OfferedPairwiseCiphers() const
{
    // A configured cipher set wins. Otherwise 0 selects the defaults of the kind: TKIP for WPA,
    // AES for WPA2 and both for the mixed kind. Open and WEP networks offer no pairwise cipher.
    switch (security) {
    case SecurityWpaPsk: return ciphers ? ciphers : CipherTkip;
    case SecurityWpa2Psk: return ciphers ? ciphers : CipherAes;
    case SecurityWpaWpa2Psk: return ciphers ? ciphers : CipherTkip | CipherAes;
    default: return 0;
    }
}

uint32_t SimNetwork::OfferedKeyManagement() const
{
    switch (security) {
    case SecurityWpaPsk: return KeyManagementWpaPsk;
    case SecurityWpa2Psk: return KeyManagementWpa2Psk;
    case SecurityWpaWpa2Psk: return KeyManagementWpaPsk | KeyManagementWpa2Psk;
    default: return 0;
    }
}

uint8_t SimNetwork::RecordPrivacy() const
{
    // Without an override, 0 for open and 1 for every other kind.
    return uint8_t(privacy.value_or(OffersPrivacy() ? 1 : 0));
}

uint32_t SimNetwork::RecordCapability() const
{
    // Without an override, only the WPA kinds set CapabilityWpa.
    return capability.value_or(OffersWpa() ? CapabilityWpa : 0);
}

uint32_t SimNetwork::RecordPairwiseCiphers() const
{
    return pairwiseCiphers.value_or(OfferedPairwiseCiphers());
}

uint32_t SimNetwork::RecordGroupCiphers() const
{
    // An override is taken as is, even when it contradicts the pairwise ciphers.
    if (groupCiphers)
        return *groupCiphers;
    // Follows the announced pairwise set, an overridden one included: TKIP|AES gives TKIP, AES
    // alone gives AES, and any nonzero set without TKIP gives AES.
    uint32_t pairwise = RecordPairwiseCiphers();
    if (pairwise == 0)
        return 0;
    // The group cipher is the weakest one every member can use.
    return pairwise & CipherTkip ? CipherTkip : CipherAes;
}

uint32_t SimNetwork::RecordKeyManagement() const
{
    return keyManagement.value_or(OfferedKeyManagement());
}

uint32_t SimNetwork::RecordMixedPreference() const
{
    if (mixedPreference)
        return *mixedPreference;
    // By default only the mixed WPA/WPA2 kind prefers WPA2-PSK; every other kind announces 0.
    return security == SecurityWpaWpa2Psk ? KeyManagementWpa2Psk : 0;
}

uint32_t SimNetwork::LinkRateKbps() const
{
    // A configured rate wins, e.g. rate=2.0006 was stored as 2001 kbit/s.
    if (rateKbps > 0)
        return uint32_t(rateKbps);
    // 802.11n rates need AES or no encryption; WEP and TKIP stay at 54 Mbit/s.
    bool legacy = security == SecurityWep || (OffersWpa() && !(OfferedPairwiseCiphers() & CipherAes));
    // e.g. wpa-psk with default ciphers is TKIP only and gets 54000, while wpa-wpa2-psk includes
    // AES and gets 150000, as do open networks.
    return legacy ? 54000 : 150000;
}

void SimNetwork::FillRecord(NetworkRecord& record, int currentQuality) const
{
    // Zeroing first leaves as zeros the SSID bytes past its length, and the whole SSID of a hidden
    // network.
    std::memset(&record, 0, sizeof record);
    record.networkType = infrastructure ? 1 : 0;
    if (!hidden)
        std::memcpy(record.ssid, ssid.data(), std::min<size_t>(ssid.size(), 32));
    std::memcpy(record.bssid, bssid.data(), 6);
    // The quality is passed in rather than read from quality, so the caller can supply the
    // drifting value from QualityAt.
    record.quality = uint8_t(currentQuality);
    record.channel = uint8_t(channel);
    // Each announced field goes through its Record method, so overrides reach the survey while the
    // Offered values still decide what the network accepts.
    record.privacy = RecordPrivacy();
    record.capability = RecordCapability();
    record.groupCiphers = RecordGroupCiphers();
    record.pairwiseCiphers = RecordPairwiseCiphers();
    record.keyManagement = RecordKeyManagement();
    record.mixedPreference = RecordMixedPreference();
}

int SimNetwork::QualityAt(long long nowMs) const
{
    // Without drift the configured quality is returned unchanged.
    if (drift == 0)
        return quality;
    constexpr long long period = 20000;
    // The phase comes from the last two BSSID bytes so that networks drift out of step, e.g. bytes
    // 0x00 0x01 give a phase of 997 ms.
    long long phase = (bssid[4] * 257LL + bssid[5] * 997LL) % period;
    long long x = (nowMs + phase) % period;
    // A triangle wave from -drift to +drift and back.
    long long offset = x < period / 2 ? drift * (4 * x - period) / period : drift * (3 * period - 4 * x) / period;
    // The result is kept within 0 to 100, so quality 95 with drift 10 peaks at 100.
    return int(std::clamp<long long>(quality + offset, 0, 100));
}

bool SimNetwork::Set(std::string_view rawKey, std::string_view value, std::string& error)
{
    // Keys are compared in their FoldAscii form against lowercase names. Branches that validate
    // with ParseInt or ParseMask return its result directly; the others fall through to the true
    // at the end.
    std::string key = FoldAscii(rawKey);
    if (key == "ssid") {
        // The SSID is raw bytes and may be empty. Only its length is checked, against the 32-byte
        // limit of a survey record.
        if (value.size() > 32) {
            error = "ssid is longer than 32 bytes";
            return false;
        }
        ssid = std::string(value);
    } else if (key == "ssid_hex") {
        std::string bytes;
        // e.g. 0a0b gives a two-byte SSID. An odd digit count, a non-hex character or more than 64
        // digits fails.
        if (!ParseHex(value, bytes) || bytes.size() > 32) {
            error = "ssid_hex must be up to 32 bytes in hexadecimal digits";
            return false;
        }
        ssid = bytes;
    } else if (key == "hidden") {
        // SimParseBool writes into hidden only on success, so a refused value leaves the setting
        // as it was.
        if (!SimParseBool(value, hidden)) {
            error = "hidden must be yes or no";
            return false;
        }
    } else if (key == "bssid") {
        // ParseMac is given both colon and hyphen as separators.
        if (!ParseMac(value, bssid.data(), ":-")) {
            error = "bssid must look like 00:11:22:33:44:55";
            return false;
        }
    } else if (key == "channel") {
        // Channels 1 to 196 are accepted without being checked against a band.
        return ParseInt(value, 1, 196, channel, error, key);
    } else if (key == "quality") {
        return ParseInt(value, 0, 100, quality, error, key);
    } else if (key == "drift") {
        return ParseInt(value, 0, 100, drift, error, key);
    } else if (key == "type") {
        std::string type = FoldAscii(value);
        if (type != "infrastructure" && type != "adhoc") {
            error = "type must be infrastructure or adhoc";
            return false;
        }
        infrastructure = type == "infrastructure";
    } else if (key == "security") {
        std::string kind = FoldAscii(value);
        // The accepted names come from SimSecurityName, so the parser and every printed security
        // use the same words.
        static const SimSecurity kinds[] = {SecurityOpen, SecurityWep, SecurityWpaPsk, SecurityWpa2Psk,
                                            SecurityWpaWpa2Psk};
        auto found = std::find_if(std::begin(kinds), std::end(kinds),
                                  [&](SimSecurity each) { return kind == SimSecurityName(each); });
        if (found == std::end(kinds)) {
            error = "security must be open, wep, wpa-psk, wpa2-psk or wpa-wpa2-psk";
            return false;
        }
        security = *found;
    } else if (key == "cipher") {
        // Sets ciphers, which changes what WPA networks offer and accept. On open and WEP networks
        // the Offered values ignore it.
        std::string cipher = FoldAscii(value);
        if (cipher == "tkip")
            ciphers = CipherTkip;
        else if (cipher == "aes")
            ciphers = CipherAes;
        else if (cipher == "tkip+aes")
            ciphers = CipherTkip | CipherAes;
        else {
            error = "cipher must be tkip, aes or tkip+aes";
            return false;
        }
    } else if (key == "passphrase") {
        // The passphrase is stored unchecked here; Finish checks its length when no psk_hex is
        // set.
        passphrase = std::string(value);
    } else if (key == "psk_hex") {
        std::string bytes;
        // An empty value clears pskHex so that the passphrase is used again. Otherwise exactly 32
        // bytes are required, used as the key itself.
        if (!value.empty() && (!ParseHex(value, bytes) || bytes.size() != 32)) {
            error = "psk_hex must be 64 hexadecimal digits";
            return false;
        }
        pskHex = std::string(value);
    } else if (key.size() == 8 && key.starts_with("wep_key") && key[7] >= '0' && key[7] <= '3') {
        if (!ParseWepKey(value, wepKeys[key[7] - '0'])) {
            error = key + " must be 10 or 26 hexadecimal digits, or 5 or 13 characters";
            return false;
        }
    } else if (key == "wep_index") {
        // The index is range-checked here, and again in Finish before it selects a key.
        return ParseInt(value, 0, 3, wepIndex, error, key);
    } else if (key == "wep_auth") {
        std::string auth = FoldAscii(value);
        if (auth != "open" && auth != "shared") {
            error = "wep_auth must be open or shared";
            return false;
        }
        wepShared = auth == "shared";
    } else if (key == "wps") {
        if (!SimParseBool(value, wps)) {
            error = "wps must be yes or no";
            return false;
        }
    } else if (key == "dhcp") {
        if (!SimParseBool(value, dhcp)) {
            error = "dhcp must be yes or no";
            return false;
        }
    } else if (key == "in_range") {
        if (!SimParseBool(value, inRange)) {
            error = "in_range must be yes or no";
            return false;
        }
    } else if (key == "address") {
        in_addr parsed{};
        if (value.size() > 15 || inet_pton(AF_INET, std::string(value).c_str(), &parsed) != 1) {
            error = "address must be a dotted IPv4 address";
            return false;
        }
        address = std::string(value);
    } else if (key == "rate") {
        double mbps = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mbps);
        // Written so that NaN fails too.
        if (ec != std::errc() || end != value.data() + value.size() || !(mbps > 0 && mbps <= 10000)) {
            error = "rate must be a positive number of Mbit/s";
            return false;
        }
        // Adding 0.5 before truncation rounds to the nearest kbit/s, e.g. 2.0006 Mbit/s gives
        // 2001.1, stored as 2001.
        rateKbps = int(mbps * 1000 + 0.5);
    } else if (key == "privacy") {
        // The override keys feed the Record methods and are checked only as 32-bit numbers, so the
        // survey may announce combinations the network does not offer.
        return ParseMask(value, privacy, error, key);
    } else if (key == "capability") {
        return ParseMask(value, capability, error, key);
    } else if (key == "group_ciphers") {
        return ParseMask(value, groupCiphers, error, key);
    } else if (key == "pairwise_ciphers") {
        return ParseMask(value, pairwiseCiphers, error, key);
    } else if (key == "key_management") {
        return ParseMask(value, keyManagement, error, key);
    } else if (key == "mixed_preference") {
        return ParseMask(value, mixedPreference, error, key);
    } else {
        // The message carries the folded key, not the spelling given.
        error = "unknown key " + key;
        return false;
    }
    return true;
}

namespace {

void PutText(char* out, size_t capacity, std::string_view text)
{
    // Copies at most capacity bytes and writes no terminator. Callers rely on the credential
    // having been zeroed, and pass one less than the size where a final zero must remain.
    std::memcpy(out, text.data(), std::min(capacity, text.size()));
}

// Routers hand WEP keys over as uppercase digits.
std::string WepKeyText(std::string_view key)
{
    // Each key byte becomes two uppercase digits, e.g. bytes 0x1F 0xA0 give 1FA0.
    return HexText(reinterpret_cast<const uint8_t*>(key.data()), key.size(), true);
}

} // namespace

// Authentication 0x01 open, 0x02 WPA-PSK, 0x04 shared, 0x20 WPA2-PSK;
// encryption 0x01 none, 0x02 WEP, 0x04 TKIP, 0x08 AES, as the registrar
// attributes number them.
void SimNetwork::FillWpsCredential(WpsCredential& credential) const
{
    // Zeroing first supplies the terminators PutText leaves out, and clears the key fields that
    // open and WPA networks do not use.
    std::memset(&credential, 0, sizeof credential);
    PutText(credential.ssid, sizeof credential.ssid, ssid);
    switch (security) {
    case SecurityOpen:
        credential.authType = WpsAuthOpen;
        credential.encryptionType = WpsEncryptionNone;
        break;
    case SecurityWep: {
        credential.authType = wepShared ? WpsAuthShared : WpsAuthOpen;
        credential.encryptionType = WpsEncryptionWep;
        // The keys as hexadecimal text; one length holds for all of them, so
        // only the keys as long as the one in use go along.
        size_t length = wepKeys[wepIndex].size();
        // e.g. with 13-byte keys in slots 0 and 2 and a 5-byte key in slot 1, slots 0 and 2 get 26
        // digits and slot 1 stays zeroed.
        for (int i = 0; i < 4; ++i)
            if (wepKeys[i].size() == length)
                PutText(credential.wepKeyTexts[i], sizeof credential.wepKeyTexts[i], WepKeyText(wepKeys[i]));
        // The key in use also goes out as the network key; passing the size minus one keeps its
        // last byte zero.
        PutText(credential.networkKey, sizeof credential.networkKey - 1, WepKeyText(wepKeys[wepIndex]));
        credential.wepKeyIndex = uint16_t(wepIndex);
        // Two digits per byte: a 13-byte key gives 26 and a 5-byte key gives 10.
        credential.wepKeyTextLength = uint32_t(2 * length);
        break;
    }
    default: {
        // Only the WPA kinds remain for this branch; the mixed one announces both authentication
        // bits.
        credential.authType = security == SecurityWpaPsk    ? WpsAuthWpaPsk
                              : security == SecurityWpa2Psk ? WpsAuthWpa2Psk
                                                            : WpsAuthWpaPsk | WpsAuthWpa2Psk;
        uint32_t pairwise = OfferedPairwiseCiphers();
        // The encryption bits follow the offered pairwise ciphers, not the survey overrides, e.g.
        // wpa-wpa2-psk with default ciphers sets both TKIP and AES.
        credential.encryptionType =
            (pairwise & CipherTkip ? WpsEncryptionTkip : 0) | (pairwise & CipherAes ? WpsEncryptionAes : 0);
        // When pskHex is set, its 64 digits are handed out in place of the passphrase.
        PutText(credential.networkKey, sizeof credential.networkKey - 1, pskHex.empty() ? passphrase : pskHex);
        break;
    }
    }
}

bool SimNetwork::Pmk(std::array<uint8_t, 32>& out) const
{
    // Open and WEP networks have no PMK; false leaves out unchanged.
    if (security != SecurityWpaPsk && security != SecurityWpa2Psk && security != SecurityWpaWpa2Psk)
        return false;
    // The key is derived on the first call and kept in derivedPmk. A failed derivation caches
    // nothing, so every later call tries again.
    if (!derivedPmk) {
        std::array<uint8_t, 32> key{};
        // A psk_hex setting takes precedence over the passphrase, and its bytes are used as the
        // key directly.
        if (!pskHex.empty()) {
            std::string bytes;
            if (!ParseHex(pskHex, bytes) || bytes.size() != key.size())
                return false;
            std::memcpy(key.data(), bytes.data(), key.size());
        } else if (!SimDerivePmk(passphrase, ssid, key)) {
            return false;
        }
        derivedPmk = key;
    }
    out = *derivedPmk;
    return true;
}

bool SimNetwork::Finish(std::string& error)
{
    // A hidden network announces an empty SSID, so without its real one no station could name it.
    if (hidden && ssid.empty()) {
        error = "a hidden network needs its real ssid";
        return false;
    }
    // Any earlier derived key is dropped, so the next Pmk call uses the secrets as they now stand.
    derivedPmk.reset();
    // wepIndex must lie in 0 to 3 before it indexes wepKeys in the next check and in
    // FillWpsCredential.
    if (wepIndex < 0 || wepIndex > 3) {
        error = "wep_index must be a number from 0 to 3";
        return false;
    }
    // A WEP network needs a key in the slot wepIndex selects; the other slots may stay empty.
    if (security == SecurityWep && wepKeys[wepIndex].empty()) {
        error = "wep needs a key wep_key" + std::to_string(wepIndex);
        return false;
    }
    const bool wpa = security == SecurityWpaPsk || security == SecurityWpa2Psk || security == SecurityWpaWpa2Psk;
    // With psk_hex set no passphrase is needed; otherwise the passphrase must be 8 to 63
    // characters.
    if (wpa && pskHex.empty() && (passphrase.size() < 8 || passphrase.size() > 63 || ssid.size() > 32)) {
        error = "wpa needs a passphrase of 8 to 63 characters or psk_hex";
        return false;
    }
    return true;
}
