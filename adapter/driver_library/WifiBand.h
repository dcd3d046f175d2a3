#pragma once

#include <cstdint>

// The band a network is heard on (NetworkRecord.band). A library that knows
// one band leaves it unstated: the Kavlo stick is a 2.4 GHz adapter, and its
// channels 1 to 14 say everything.
enum WifiBand : uint8_t {
    BandUnstated = 0,
    Band24 = 1,
    Band5 = 2,
    Band6 = 3,
    BandUnknown = 4, // heard on a frequency none of the three bands has
};

struct ChannelAndBand {
    int channel = 0; // 0 with BandUnknown
    WifiBand band = BandUnknown;

    bool operator==(const ChannelAndBand&) const = default;
};

// A centre frequency in MHz as a channel and its band: 2.4 GHz 2412 to 2472
// (1 to 13) and 2484 (14), 5 GHz 5160 to 5885, 6 GHz 5955 to 7115 and 5935
// (channel 2), each on its 5 MHz grid. 6 GHz numbers its channels from 1
// again, so a channel alone never tells the band.
ChannelAndBand ChannelOfFrequency(uint32_t mhz);
