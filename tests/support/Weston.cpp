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
                                     "--idle-time=0"};
    if (xwayland)
        argv.push_back("--xwayland");
    const std::string log = folder.File("weston.log");
    CWakeups wakeups;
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
        const size_t at = text.find(listening);
        if (at == std::string::npos)
            return false;
        xDisplay = text.substr(at + listening.size(), text.find('\n', at) - at - listening.size());
        return true;
    };
    if (!wakeups.Until([&] { return ready() || !compositor->Running(); }, std::chrono::seconds(10)) || !ready()) {
        problem = "weston did not start: " + Read(log);
        compositor.reset();
    }
}

CWeston::~CWeston()
{
    // Asked to end, it ends its Xwayland and removes its sockets first.
    if (compositor)
        compositor->End(std::chrono::seconds(5));
}
