#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "adapter/driver_library/CDriverLibrary.h"
#include "platform/CPlatformServices.h"

// The machine the program runs on: the outside components behind the driver
// library, the system services around them, and the system's device-change
// notifications. The simulated adapter's world is one; the computer's own
// Wi-Fi through its network manager is the other. The program is handed one
// and never asks which.
class CMachine {
public:
    virtual ~CMachine() = default;

    virtual CDriverLibrary& Library() = 0;
    virtual const CPlatformServices& Services() = 0;

    // Where device-change notifications go, as (event type, event data) the
    // way the system notifies its windows; nullptr drops them. Replacing it
    // waits for a call in flight, so what the old one points to may go once
    // this returns.
    virtual void SetDeviceChangeListener(std::function<void(uint32_t, const void*)> listener) = 0;

    // The control socket at `path` that zarnwell-sim talks to, once this
    // process may run; false when it cannot serve there. StopControl ends it.
    virtual bool StartControl(const std::string& path) = 0;
    virtual void StopControl() = 0;
};
