#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"

// An X server of the test's own (Xvfb, 1024 x 768) and the desktop programs
// a test puts on it (a window manager, an XEmbed tray), each ended by its id
// with this object. Usable() is false, with the reason in Problem(), when
// Xvfb is not installed; a test then skips.
class CXDisplay {
public:
    CXDisplay();
    // A display another server serves (Xwayland): connected to, not started.
    explicit CXDisplay(const std::string& served);
    ~CXDisplay();
    CXDisplay(const CXDisplay&) = delete;
    CXDisplay& operator=(const CXDisplay&) = delete;

    bool Usable() const { return connection != nullptr; }
    const std::string& Problem() const { return problem; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name; }

    // Starts `argv` on this display with `env` besides DISPLAY; its output
    // goes to a log in the display's folder. False when it is not installed.
    bool Start(const std::string& key, const std::vector<std::string>& argv,
               const std::vector<std::string>& env = {});
    // Ends the program started under `key` (a panel going away).
    void Stop(const std::string& key);

    struct Shown {
        unsigned long id;
        int x, y, width, height;
        bool iconic; // minimised: the window manager keeps it in the task bar
    };
    // The top-level windows of process `pid` that have been mapped and not
    // withdrawn, on screen or minimised; a tray icon (64 pixels or less) is
    // left out.
    std::vector<Shown> Windows(pid_t pid);
    // Whether an XEmbed tray holds an icon of process `pid`.
    bool HoldsTrayIcon(pid_t pid);
    // Asks the window to close, as a window manager's close button does.
    void Close(unsigned long id);

    // Looks at `done` every 50 ms until it holds or `limit` has passed.
    static bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit);

    const CTempDir& Folder() const { return folder; }

private:
    struct Connection;
    CTempDir folder;
    std::string name;
    std::string problem;
    std::unique_ptr<CSpawnedProcess> server;
    std::vector<std::pair<std::string, std::unique_ptr<CSpawnedProcess>>> programs;
    std::unique_ptr<Connection> connection;
};
