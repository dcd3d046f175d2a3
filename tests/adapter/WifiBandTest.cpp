#include <gtest/gtest.h>

#include "adapter/driver_library/WifiBand.h"

TEST(WifiBandTest, FrequenciesAsChannelsOfTheirBand)
{
    const std::pair<uint32_t, ChannelAndBand> cases[] = {
        // 2.4 GHz, its edges and Japan's channel 14
        {2412, {1, Band24}},
        {2437, {6, Band24}},
        {2472, {13, Band24}},
        {2484, {14, Band24}},
        // 5 GHz
        {5160, {32, Band5}},
        {5180, {36, Band5}},
        {5825, {165, Band5}},
        {5885, {177, Band5}},
        // 6 GHz: channel 1 is not 2.4 GHz's channel 1
        {5935, {2, Band6}},
        {5955, {1, Band6}},
        {6115, {33, Band6}},
        {7115, {233, Band6}},
        // unknown: nothing said, off the bands, off the grid, between the bands
        {0, {}},
        {2407, {}},
        {2477, {}},
        {2413, {}},
        {3000, {}},
        {5155, {}},
        {5890, {}},
        {5940, {}},
        {5957, {}},
        {7120, {}},
    };
    for (const auto& [mhz, expected] : cases) {
        const ChannelAndBand got = ChannelOfFrequency(mhz);
        EXPECT_EQ(got.channel, expected.channel) << mhz;
        EXPECT_EQ(got.band, expected.band) << mhz;
    }
}
