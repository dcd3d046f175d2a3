/*
 * Builds the interface arrival or removal record for a device name, and recognises such a record
 * in a notification by its event type, declared size, device type and name.
 */
#include "adapter/driver_library/DeviceBroadcast.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view Name(const char* text, size_t capacity)
{
    return std::string_view(text, strnlen(text, capacity));
}

} // namespace

DeviceBroadcast MakeDeviceBroadcast(std::string_view deviceName)
{
    DeviceBroadcast record{};
    record.size = sizeof record;
    record.deviceType = DeviceTypeInterface;
    // At most 255 name bytes go into the zeroed record, so the name stays NUL-terminated and
    // longer names are cut.
    std::memcpy(record.name, deviceName.data(), std::min(deviceName.size(), sizeof record.name - 1));
    return record;
}

bool IsDeviceChangeOf(const char* deviceName, uint32_t eventType, const void* eventData, bool& removed)
{
    if (!deviceName || !eventData || (eventType != DeviceArrival && eventType != DeviceRemoveComplete))
        return false;
    uint32_t size = 0;
    std::memcpy(&size, eventData, sizeof size);
    if (size != sizeof(DeviceBroadcast))
        return false;
    DeviceBroadcast record;
    std::memcpy(&record, eventData, sizeof record);
    if (record.deviceType != DeviceTypeInterface ||
        Name(record.name, sizeof record.name) != Name(deviceName, sizeof record.name))
        return false;
    removed = eventType == DeviceRemoveComplete;
    return true;
}
