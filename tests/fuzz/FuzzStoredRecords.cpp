// The store's binary values as the adapter reads them back: stored profiles
// (the last profile and the automatic store's data values) and the automatic
// store's index entries. A profile that reads as one is matched against a
// survey record and applied to the library, as an automatic connect does.
// The input is the SSID and survey record searched for, then the values.
#include <cstdint>
#include <cstring>
#include <vector>

#include "adapter/StoredRecords.h"
#include "tests/fuzz/CFuzzAdapter.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using CCheck = CCheckingLibrary;

std::vector<uint8_t> Blob(CFuzzInput& in)
{
    std::size_t size = in.Byte();
    size |= std::size_t(in.Byte()) << 8;
    std::vector<uint8_t> blob(size);
    for (uint8_t& b : blob)
        b = in.Byte();
    return blob;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzAdapter* adapter = new CFuzzAdapter; // its workers never start
    CFuzzInput in(data, size);
    char wanted[32];
    in.Fill(wanted, sizeof wanted);
    NetworkRecord record;
    in.Fill(&record, sizeof record);

    while (!in.AtEnd()) {
        bool isProfile = in.Byte() % 2 == 0;
        std::vector<uint8_t> value = Blob(in);
        if (isProfile) {
            VuvProfile profile;
            if (!ReadStoredProfile(value, profile))
                continue;
            VuvProfile again;
            CCheck::Require(ReadStoredProfile(StoredProfileRecord(profile), again) &&
                            memcmp(&again, &profile, sizeof profile) == 0);
            CAdapterWirelessZadidar::MatchesNetwork(record, profile);
            adapter->adapter.ApplyProfile(profile);
        } else {
            bool matches = false;
            uint32_t time = 0;
            if (!ReadIndexRecord(value, wanted, matches, time))
                continue;
            CCheck::Require(!matches || memcmp(value.data() + 6, wanted, sizeof wanted) == 0);
            // An entry written for the SSID reads back as its own, with its
            // time; the SSID ends at its first zero byte.
            char ssid[33] = {};
            memcpy(ssid, wanted, sizeof wanted);
            char terminated[32] = {};
            memcpy(terminated, wanted, strnlen(wanted, sizeof wanted));
            bool ownMatches = false;
            uint32_t ownTime = 0;
            CCheck::Require(ReadIndexRecord(IndexRecord(ssid, time), wanted, ownMatches, ownTime) && ownTime == time &&
                            ownMatches == (memcmp(terminated, wanted, sizeof wanted) == 0));
        }
    }
    return 0;
}
