#pragma once

#include <cstdint>

// What a WPS attempt is started with: the method word (0 push button, any
// other value PIN) and the PIN as NUL-terminated narrow text.
struct WpsRequest {
    uint32_t method;
    char pin[12];
};
static_assert(sizeof(WpsRequest) == 16);

enum WpsMethod : uint32_t { WpsPushButton = 0, WpsAdapterPin = 1, WpsRouterPin = 2 };

// wpsStatus
enum WpsStatus : int32_t { WpsIdle, WpsRunning, WpsSucceeded, WpsFailed, WpsOverlap };
