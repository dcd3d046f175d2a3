#pragma once

#include <cstdint>
#include <string_view>

// Device-change notifications as the system gives them to its windows and
// the device-change filter reads them back.
constexpr uint32_t DeviceNodesChanged = 7;
constexpr uint32_t DeviceArrival = 0x8000;
constexpr uint32_t DeviceRemoveComplete = 0x8004;
constexpr uint32_t DeviceTypeInterface = 5;

// The event data of an arrival or removal: the device it is about, by the
// name the driver library lists it under.
struct DeviceBroadcast {
    uint32_t size;
    uint32_t deviceType;
    uint32_t reserved;
    char name[256];
};

DeviceBroadcast MakeDeviceBroadcast(std::string_view deviceName);

// EnumDevicesChange's reading of a notification: true when it is the arrival
// or removal of the device named `deviceName`, with `removed` telling which.
// Event data of another kind (shorter, its size first) is never read beyond
// its size.
bool IsDeviceChangeOf(const char* deviceName, uint32_t eventType, const void* eventData, bool& removed);
