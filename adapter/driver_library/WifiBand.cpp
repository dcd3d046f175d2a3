#include "adapter/driver_library/WifiBand.h"

namespace {

// The channel of `mhz` on a band whose channel 0 lies at `base`, within `first`..`last`.
bool OnGrid(uint32_t mhz, uint32_t first, uint32_t last, uint32_t base, int& channel)
{
    if (mhz < first || mhz > last || (mhz - base) % 5 != 0)
        return false;
    channel = int(mhz - base) / 5;
    return true;
}

} // namespace

ChannelAndBand ChannelOfFrequency(uint32_t mhz)
{
    int channel = 0;
    if (mhz == 2484)
        return {14, Band24};
    if (OnGrid(mhz, 2412, 2472, 2407, channel))
        return {channel, Band24};
    if (OnGrid(mhz, 5160, 5885, 5000, channel))
        return {channel, Band5};
    // 5935 MHz is 6 GHz's channel 2, below the band's 20 MHz grid.
    if (mhz == 5935)
        return {2, Band6};
    if (OnGrid(mhz, 5955, 7115, 5950, channel))
        return {channel, Band6};
    return {};
}
