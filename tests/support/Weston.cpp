/*
 * Starts weston headless with its socket in a private runtime folder, waits for that socket and,
 * with Xwayland, for the display line in its log, then reads its scene graph through weston-debug.
 * On a failed start problem holds the whole log and compositor stays empty; the destructor ends
 * the compositor only when one is held.
 */
#include "tests/support/Weston.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Wakeups.h"

namespace {

std::string Read(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

CWeston::CWeston(bool xwayland)
{
    if (access("/usr/bin/weston", X_OK) != 0) {
        problem = "weston is not installed (scripts/deps installs it)";
        return;
    }
    std::vector<std::string> argv = {"/usr/bin/weston", "--backend=headless-backend.so",
                                     "--socket=wayland-zarnwell", "--width=1024", "--height=768",
                                     "--idle-time=0", "--debug"};
    if (xwayland)
        argv.push_back("--xwayland");
    const std::string log = folder.File("weston.log");
    CWakeups wakeups;
    // The log lives in the watched folder, so both the socket's creation and each log write wake
    // Until.
    wakeups.Folder(folder.Path());
    compositor = std::make_unique<CSpawnedProcess>(
        argv, std::vector<std::string>{"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + folder.Path()}, log);
    wakeups.Exit(compositor->Pid());
    const std::string listening = "xserver listening on display ";
    auto ready = [&] {
        if (!std::filesystem::exists(Socket()))
            return false;
        if (!xwayland)
            return true;
        const std::string text = Read(log);
        // The display name is taken from the log, as it appears only there.
        const size_t at = text.find(listening);
        if (at == std::string::npos)
            return false;
        // The name runs from after the marker to the end of its line: "xserver listening on
        // display :1\n" gives ":1"; with no newline yet, npos makes substr take the rest.
        xDisplay = text.substr(at + listening.size(), text.find('\n', at) - at - listening.size());
        return true;
    };
    // Until also succeeds when weston has exited, so ready must hold again for the compositor to
    // be kept.
    if (!wakeups.Until([&] { return ready() || !compositor->Running(); }, std::chrono::seconds(10)) || !ready()) {
        problem = "weston did not start: " + Read(log);
        compositor.reset();
    }
}

bool CWeston::ShowsWindowOf(pid_t pid) const
{
    // weston-debug is pointed at this compositor's own socket and runtime folder; its error output
    // is discarded, so a failure just yields an empty graph.
    const std::string command = "WAYLAND_DISPLAY='" + Socket() + "' XDG_RUNTIME_DIR='" + folder.Path() +
                                "' /usr/bin/weston-debug scene-graph 2>/dev/null";
    std::string graph;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        graph.append(buffer, n);
    pclose(pipe);
    // A minimised window has left the layers that are drawn.
    return graph.find("role xdg_toplevel, PID " + std::to_string(pid) + ",") != std::string::npos;
}

CWeston::~CWeston()
{
    // Asked to end, it ends its Xwayland and removes its sockets first.
    if (compositor)
        compositor->End(std::chrono::seconds(5));
}
