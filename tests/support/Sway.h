#pragma once

#include <memory>
#include <string>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"

// sway, a tiling Wayland compositor, on wlroots' headless backend (one
// 1024 x 768 output). sway refuses to run as root: a test running as root
// starts it as the unprivileged user "nobody". It is ended by its id when
// this object goes. Usable() is false, with the reason in Problem(), when
// sway is not installed.
class CSway {
public:
    CSway();
    ~CSway();
    CSway(const CSway&) = delete;
    CSway& operator=(const CSway&) = delete;

    bool Usable() const { return compositor != nullptr; }
    const std::string& Problem() const { return problem; }
    // The compositor's socket as a path, for WAYLAND_DISPLAY.
    std::string Socket() const { return folder.File("run/wayland-1"); }
    // How sway holds the window of `appId`: "floating_con 275x455" or
    // "con 1024x743"; empty while it has none.
    std::string Holds(const std::string& appId);

private:
    CTempDir folder;
    std::string problem;
    std::string ipcSocket;
    std::unique_ptr<CSpawnedProcess> compositor;
};
