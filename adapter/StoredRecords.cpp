/*
 * Builds and parses the binary values kept in the profile store. These are a profile record that
 * wraps the raw VuvProfile bytes behind a marker, a fixed-size index entry for the automatic
 * store, and an EAP record of one-byte settings followed by length-prefixed texts. Each reader
 * checks size bounds and its marker before copying, and returns false otherwise. The profile and
 * EAP readers write their output only once the whole value has passed.
 */
#include "adapter/StoredRecords.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <string>

namespace {

constexpr size_t StoredProfileSize = 6 + sizeof(VuvProfile); // 1094
// 6 header bytes, 32 SSID bytes, 4 unused bytes and the 4-byte time: 6 + 32 + 4 + 4 = 46, with the
// time at offset 42.
constexpr size_t IndexRecordSize = 46;
// The read buffers: a longer value does not fit and reads as nothing.
constexpr size_t MaxIndexRead = 256;
constexpr size_t MaxProfileRead = 3000;

constexpr char EapMarker[] = "KavloEAP";
constexpr size_t EapMarkerSize = sizeof EapMarker - 1;
// The marker without its terminator, plus version, method, inner method and server check: 8 + 4 =
// 12 bytes.
constexpr size_t EapHeaderSize = EapMarkerSize + 4;
// Six paths and names of at most this many bytes each.
constexpr size_t MaxEapText = 4096;
// 12 + 6 × (2 + 4096) = 24600 bytes, the largest record StoredEapRecord can write.
constexpr size_t MaxEapRead = EapHeaderSize + 6 * (2 + MaxEapText);

// Fixes the order of the six texts; writer and reader share it, so both walk the same fields.
std::array<std::string*, 6> EapTexts(EapSettings& eap)
{
    return {&eap.identity, &eap.anonymousIdentity, &eap.caCertificate, &eap.domain, &eap.clientCertificate,
            &eap.privateKey};
}

} // namespace

std::vector<uint8_t> StoredProfileRecord(const VuvProfile& profile)
{
    std::vector<uint8_t> record(StoredProfileSize);
    memcpy(record.data(), "Merq", 4);
    record[4] = 0x04;
    record[5] = 0x01;
    memcpy(record.data() + 6, &profile, sizeof profile);
    return record;
}

std::vector<uint8_t> IndexRecord(const char* ssid, uint32_t time)
{
    std::vector<uint8_t> index(IndexRecordSize);
    memcpy(index.data(), "Kavlo", 5);
    index[5] = 0x01;
    // The SSID is copied up to its terminator or 32 bytes; the rest stays zero from the vector.
    memcpy(index.data() + 6, ssid, strnlen(ssid, 32));
    memcpy(index.data() + 42, &time, sizeof time);
    return index;
}

bool ReadStoredProfile(const std::vector<uint8_t>& data, VuvProfile& out)
{
    // The size must lie between the full record size and the read limit; extra bytes after the
    // profile are ignored.
    if (data.size() < StoredProfileSize || data.size() > MaxProfileRead || memcmp(data.data(), "Merq", 4) != 0 ||
        data[4] != 0x04)
        return false;
    memcpy(&out, data.data() + 6, sizeof out);
    return true;
}

bool ReadIndexRecord(const std::vector<uint8_t>& data, const char (&wanted)[32], bool& matches, uint32_t& time)
{
    matches = false;
    time = 0;
    if (data.size() > MaxIndexRead || data.size() < 5 || memcmp(data.data(), "Kavlo", 5) != 0)
        return false;
    // 38 = 6 + 32 bytes reach the end of the SSID. The comparison covers all 32 bytes, so trailing
    // zeros must match too.
    matches = data.size() >= 38 && memcmp(data.data() + 6, wanted, sizeof wanted) == 0;
    if (data.size() >= IndexRecordSize)
        memcpy(&time, data.data() + 42, sizeof time);
    return true;
}

std::vector<uint8_t> StoredEapRecord(const EapSettings& eap)
{
    std::vector<uint8_t> record(EapMarker, EapMarker + EapMarkerSize);
    record.push_back(0x01);
    record.push_back(uint8_t(eap.method));
    record.push_back(uint8_t(eap.inner));
    record.push_back(uint8_t(eap.serverCheck));
    // A copy is needed because EapTexts takes a non-const reference; the record is built from the
    // copy's texts.
    EapSettings copy = eap;
    for (const std::string* text : EapTexts(copy)) {
        // Texts longer than 4096 bytes are cut to 4096, and each length is written low byte first.
        // Example: identity "ab" adds 2, 0, 'a', 'b'.
        uint16_t length = uint16_t(std::min(text->size(), MaxEapText));
        record.push_back(uint8_t(length));
        record.push_back(uint8_t(length >> 8));
        record.insert(record.end(), text->begin(), text->begin() + length);
    }
    return record;
}

bool ReadStoredEapRecord(const std::vector<uint8_t>& data, EapSettings& out)
{
    if (data.size() < EapHeaderSize || data.size() > MaxEapRead || memcmp(data.data(), EapMarker, EapMarkerSize) != 0 ||
        data[EapMarkerSize] != 0x01)
        return false;
    EapSettings eap;
    eap.method = data[EapMarkerSize + 1];
    eap.inner = data[EapMarkerSize + 2];
    eap.serverCheck = data[EapMarkerSize + 3];
    // A setting past the last known value rejects the whole record.
    if (eap.method > EapTls || eap.inner > InnerPap || eap.serverCheck > CheckNothing)
        return false;
    size_t at = EapHeaderSize;
    for (std::string* text : EapTexts(eap)) {
        // at never passes the size, so the subtraction cannot wrap; fewer than two bytes left
        // means a missing length.
        if (data.size() - at < 2)
            return false;
        size_t length = data[at] | size_t(data[at + 1]) << 8;
        at += 2;
        if (length > MaxEapText || data.size() - at < length)
            return false;
        text->assign(reinterpret_cast<const char*>(data.data() + at), length);
        at += length;
    }
    // Assigned only after all six texts are read, so a false result leaves out unchanged.
    out = eap;
    return true;
}
