#include "adapter/StoredRecords.h"

#include <cstring>

namespace {

constexpr size_t StoredProfileSize = 6 + sizeof(VuvProfile); // 1094
constexpr size_t IndexRecordSize = 46;
// The read buffers: a longer value does not fit and reads as nothing.
constexpr size_t MaxIndexRead = 256;
constexpr size_t MaxProfileRead = 3000;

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
    memcpy(index.data() + 6, ssid, strnlen(ssid, 32));
    memcpy(index.data() + 42, &time, sizeof time);
    return index;
}

bool ReadStoredProfile(const std::vector<uint8_t>& data, VuvProfile& out)
{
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
    matches = data.size() >= 38 && memcmp(data.data() + 6, wanted, sizeof wanted) == 0;
    if (data.size() >= IndexRecordSize)
        memcpy(&time, data.data() + 42, sizeof time);
    return true;
}
