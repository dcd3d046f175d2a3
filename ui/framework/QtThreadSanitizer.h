#pragma once

// Included once by each executable that runs Qt windows (the program and the
// UI tests). Qt's own libraries are not built with ThreadSanitizer: their
// internal thread pool (image conversion, scaling and painting) reports races
// that are not ours. Its copies of pixels are not checked at all: it hands
// them over with a semaphore ThreadSanitizer cannot see, and checking every
// copied range only to suppress the report made painting twenty times slower.
// Qt's D-Bus thread, which the tray starts to look for a StatusNotifierItem
// host, runs libdbus and GLib's wake-ups, whose own locking is unseen too.
// Our own code is never suppressed.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\ncalled_from_lib:libQt6Gui.so\n"
           "race:libQt6DBus.so\nrace:libdbus-1.so\nrace:libglib-2.0.so\n";
}
#endif
