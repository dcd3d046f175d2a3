#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"

// Weston, the reference Wayland compositor, on its headless backend (one
// 1024 x 768 output, nothing drawn anywhere), with its desktop shell, its
// debug protocol (which tells its scene graph) and, when asked, Xwayland for
// X11 clients. Its runtime folder is its own; it is ended
// by its id, and takes its Xwayland with it, when this object goes. Usable()
// is false, with the reason in Problem(), when weston is not installed.
class CWeston {
public:
    explicit CWeston(bool xwayland);
    ~CWeston();
    CWeston(const CWeston&) = delete;
    CWeston& operator=(const CWeston&) = delete;

    bool Usable() const { return compositor != nullptr; }
    const std::string& Problem() const { return problem; }
    // The compositor's socket as a path, for WAYLAND_DISPLAY.
    std::string Socket() const { return folder.File("wayland-zarnwell"); }
    // Whether a top-level window of the process is on the output (in the
    // compositor's scene graph, which its debug protocol tells).
    bool ShowsWindowOf(pid_t pid) const;
    // Xwayland's display, ":N", once weston listens for X11 clients.
    const std::string& XDisplayName() const { return xDisplay; }

private:
    CTempDir folder;
    std::string problem;
    std::string xDisplay;
    std::unique_ptr<CSpawnedProcess> compositor;
};
