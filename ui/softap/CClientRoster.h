#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/driver_library/Records.h"

// The devices on the access point as its station list gives them (the MAC,
// and the address the DHCP server leased, once there is one), each with the
// time it was first seen in the list; one that leaves is forgotten when the
// list is next read, so it counts from its return. The panel empties it at
// each new state of the access point.
class CClientRoster {
public:
    struct Client {
        std::array<uint8_t, 6> mac{};
        std::string address; // empty until leased
        std::chrono::milliseconds since{0};
    };

    void Update(const std::vector<StationEntry>& list, std::chrono::milliseconds now);

    std::vector<Client> clients;
};

// "00:0e:8e:5a:31:07"
std::u16string MacText(const std::array<uint8_t, 6>& mac);
// "0:01:05": hours, minutes and seconds of a duration.
std::u16string DurationText(std::chrono::milliseconds duration);
