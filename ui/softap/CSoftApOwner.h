#pragma once

#include <functional>

// What the SoftAP panels' pages tell the window that holds them (the main
// window), which sets each of these: it shows what happened on its tabs and
// panels, and the pages never reach into it.
struct CSoftApOwner {
    // While a shift runs both tabs are held disabled.
    std::function<void(bool hold)> holdTabs;
    // "Shifting..." on the panel of the tab the shift towards `mode` ends on.
    std::function<void(int mode)> showShifting;
    // A shift ended in `mode` (ModeSoftApDown when the access point did not
    // come up): the SoftAP tab's panel shows it; towards Station, the
    // Station tab's list, scanned afresh. A retry that brings the access
    // point up ends in ModeSoftAp too.
    std::function<void(int mode)> showShiftOutcome;
};
